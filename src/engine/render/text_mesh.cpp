/*
 * Turns a text mesh's string into one texture of white glyphs with rectangles that carry the run
 * colours, and then into world-space quads. Content checks, bounds and geometry all go through
 * Image(), which parses, lays out and rasterises only when the text or a layout setting has
 * changed and no other mesh holds the same image. Character size, anchor, colour and transform are
 * applied afterwards, so changing them needs no new image. Image() updates the mesh and a static
 * cache from const methods without a lock, so calls must stay on one thread at a time.
 */
#include "engine/render/text_mesh.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/base/base.h"
#include "engine/render/font_cache.h"

namespace engine {

namespace detail {

// One rectangle of the rasterised text that shares a colour: a run of one line.
struct TextPiece {
    Rect pixels;  // in texels, bottom-left origin
    bool tinted = false;
    Color tint;  // the run's own colour when tinted
};

// The texture holds only coverage, in the alpha of white texels. The mesh's own colour is not part
// of it, so meshes of different colours can share one image.
struct TextImage {
    std::shared_ptr<Texture2D> texture;
    std::vector<TextPiece> pieces;
    float width = 0, height = 0;  // texels
};

}  // namespace detail

namespace {

constexpr int kDefaultFontSize = 13;
// Texels per font pixel: glyphs are drawn a little finer than asked, as the text is often
// scaled up in the world.
constexpr int kOversample = 2;
// Applies before oversampling, so fonts are asked for at up to 1024.
constexpr int kMaxPixelSize = 512;
constexpr int kMaxTexture = 4096;

// ---- mark-up

using Run = MarkupRun;

// The mark-up's runs, at sizes the fonts take.
std::vector<Run> ParseRuns(std::string_view text, bool rich, int size, bool bold, bool italic) {
    std::vector<Run> runs = ParseMarkup(text, rich, {.size = size, .bold = bold, .italic = italic});
    // Each run carries its own size, so the limit Image() puts on the base size does not cover it.
    for (Run& r : runs) r.size = std::clamp(r.size, 1, kMaxPixelSize);
    return runs;
}

// ---- layout and rasterising

struct Piece {
    std::string text;
    TTF_Font* font;
    // Points into the runs vector passed to Rasterise, which must outlive the lines.
    const Run* run;
    int width = 0;
};

struct Line {
    std::vector<Piece> pieces;
    int width = 0, height = 0, ascent = 0;
};

// A null font, empty text or a failed measurement counts as width 0, so the piece takes no room in
// its line.
int WidthOf(TTF_Font* font, const std::string& s) {
    int w = 0, h = 0;
    if (font == nullptr || s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Works in two passes: the first splits the runs into lines and measures them, the second draws
// each piece into one shared pixel buffer. Returns null when a font is unavailable or the text has
// no extent, as with nothing but line breaks.
std::shared_ptr<detail::TextImage> Rasterise(const std::vector<Run>& runs, float lineSpacing,
                                             TextAlignment alignment, int baseSize) {
    std::vector<Line> lines(1);
    TTF_Font* baseFont =
        detail::CachedFont(std::clamp(baseSize, 1, kMaxPixelSize) * kOversample, false, false);
    if (baseFont == nullptr) return nullptr;
    auto grow = [](Line& line, TTF_Font* font) {
        line.height = std::max(line.height, TTF_FontLineSkip(font));
        line.ascent = std::max(line.ascent, TTF_FontAscent(font));
    };
    // Every line starts with the base font's height and ascent, so blank lines take up room and
    // small runs do not shrink a line.
    grow(lines.back(), baseFont);
    for (const Run& run : runs) {
        TTF_Font* font = detail::CachedFont(run.size * kOversample, run.bold, run.italic);
        if (font == nullptr) return nullptr;
        std::size_t start = 0;
        // A run without a line break continues the current line. "ab\ncd" adds "ab", opens a new
        // line, goes on from index 3 and adds "cd"; the next run then follows "cd".
        while (start <= run.text.size()) {
            const std::size_t nl = run.text.find('\n', start);
            const std::string part =
                run.text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            if (!part.empty()) {
                grow(lines.back(), font);
                Piece p{part, font, &run, WidthOf(font, part)};
                lines.back().width += p.width;
                lines.back().pieces.push_back(std::move(p));
            }
            if (nl == std::string::npos) break;
            lines.emplace_back();
            grow(lines.back(), baseFont);
            start = nl + 1;
        }
    }
    // Negative spacing becomes 0, so a line never starts above the one before it; infinity and NaN
    // become 1.
    const float spacing = std::isfinite(lineSpacing) ? std::max(0.0f, lineSpacing) : 1.0f;
    int width = 0;
    for (const Line& l : lines) width = std::max(width, l.width);
    // Every line takes its own height; the gap below a line follows the spacing.
    std::vector<int> tops(lines.size());
    int y = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        tops[i] = y;
        // The last line keeps its full height whatever the spacing. Two lines of 30 at spacing 0.5
        // start at 0 and 15 and make a block 45 high.
        y += i + 1 < lines.size() ? int(std::lround(float(lines[i].height) * spacing))
                                  : lines[i].height;
    }
    const int height = y;
    if (width <= 0 || height <= 0) return nullptr;
    if (width > kMaxTexture || height > kMaxTexture) {
        Debug::LogWarning("TextMesh: the text is too large to draw (" + std::to_string(width) +
                          " x " + std::to_string(height) + " texels); it is cut");
    }
    const int tw = std::min(width, kMaxTexture), th = std::min(height, kMaxTexture);

    auto image = std::make_shared<detail::TextImage>();
    image->width = float(tw);
    image->height = float(th);
    // The empty texels are white too, so bilinear filtering at glyph edges blends only alpha and
    // leaves no dark fringe.
    std::vector<Color32> pixels(static_cast<std::size_t>(tw) * th, Color32(255, 255, 255, 0));
    const SDL_Color white{255, 255, 255, 255};
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        // Lines are aligned within the widest one: with a width of 200, a line of 120 starts at 0,
        // 40 or 80.
        int x = alignment == TextAlignment::Left     ? 0
                : alignment == TextAlignment::Center ? (width - line.width) / 2
                                                     : width - line.width;
        for (const Piece& p : line.pieces) {
            // Lines the runs up on a common baseline. In a line of ascent 40, a font of ascent 24
            // starts 16 rows lower.
            const int runTop = tops[li] + line.ascent - TTF_FontAscent(p.font);
            if (SDL_Surface* s = TTF_RenderUTF8_Blended(p.font, p.text.c_str(), white)) {
                // The conversion fixes the byte order as R, G, B, A, so alpha is the fourth byte
                // of each texel read below.
                if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0)) {
                    SDL_LockSurface(rgba);
                    const auto* src = static_cast<const std::uint8_t*>(rgba->pixels);
                    for (int sy = 0; sy < rgba->h; ++sy) {
                        const int ty = runTop + sy;  // from the top
                        if (ty < 0 || ty >= th) continue;
                        // The surface counts rows from the top and the texture from the bottom, so
                        // row 0 of the text goes to th - 1.
                        Color32* row = pixels.data() + static_cast<std::size_t>(th - 1 - ty) * tw;
                        // Rows are stepped by pitch, since a surface may pad them beyond four
                        // bytes per texel.
                        const std::uint8_t* srow = src + static_cast<std::size_t>(sy) * rgba->pitch;
                        for (int sx = 0; sx < rgba->w; ++sx) {
                            const int tx = x + sx;
                            if (tx < 0 || tx >= tw) continue;
                            // Taking the larger alpha keeps what is already drawn where glyphs
                            // overhang a neighbour or tight lines overlap; a plain copy would
                            // erase it with transparent texels.
                            row[tx].a = std::max(row[tx].a, srow[sx * 4 + 3]);
                        }
                    }
                    SDL_UnlockSurface(rgba);
                    SDL_FreeSurface(rgba);
                }
                SDL_FreeSurface(s);
            }
            detail::TextPiece piece;
            // The piece covers the whole line's height, so pieces tile without gaps.
            piece.pixels = Rect(float(x), float(height - tops[li] - line.height), float(p.width),
                                float(line.height));
            piece.tinted = p.run->tinted;
            piece.tint = p.run->color;
            image->pieces.push_back(piece);
            // Advances by the measured width, the same number that was summed into the line's
            // width, and not by the surface's width.
            x += p.width;
        }
    }
    image->texture = std::make_shared<Texture2D>(tw, th);
    image->texture->SetPixels32(pixels);
    image->texture->SetWrapMode(TextureWrapMode::Clamp);
    image->texture->SetFilterMode(FilterMode::Bilinear);
    image->texture->Apply();
    return image;
}

// Images by what they show; an entry lives while a text mesh holds it.
std::unordered_map<std::string, std::weak_ptr<const detail::TextImage>>& ImageCache() {
    static std::unordered_map<std::string, std::weak_ptr<const detail::TextImage>> cache;
    return cache;
}

// Where the anchor puts the block's lower-left corner, in texels from the origin.
Vector2 Corner(TextMesh::Anchor anchor, float w, float h) {
    // Relies on the anchor values running row by row from upper left to lower right. Value 4 gives
    // 0.5 and 0.5, so a 100 x 40 block has its corner at (-50, -20); value 0 gives (0, -40), which
    // hangs the block below the origin.
    const int a = static_cast<int>(anchor);
    const float fx = (a % 3) * 0.5f;         // 0 left, 0.5 centre, 1 right
    const float fy = 1.0f - (a / 3) * 0.5f;  // 1 upper, 0.5 middle, 0 lower
    return {-w * fx, -h * fy};
}

}  // namespace

TextMesh::~TextMesh() = default;

std::string TextMesh::plainText() const {
    return richText_ ? StripMarkup(text_) : text_;
}

// Looks first at the image this mesh already holds, then in the shared cache, and rasterises last.
// The mesh keeps ownership, so the returned pointer is good only until a later call replaces or
// drops the image.
const detail::TextImage* TextMesh::Image() const {
    if (text_.empty()) {
        image_.reset();
        imageSettings_.reset();
        imageText_.clear();
        return nullptr;
    }
    // Asked for several times a frame (content, bounds, triangles): the settings and text it
    // was made for are compared before any key is written.
    const int size = fontSize_ > 0 ? std::min(fontSize_, kMaxPixelSize) : kDefaultFontSize;
    const ImageSettings settings{size, fontStyle_, richText_, lineSpacing_, alignment_};
    if (imageSettings_ == settings && imageText_ == text_) return image_.get();
    // The text comes last, so a '|' inside it cannot be mistaken for a separator. "Hi" at size 13,
    // with style 0, rich text, spacing 1 and alignment 0, gives "13|0|1|1.000000|0|Hi".
    std::string key = std::to_string(size) + '|' + std::to_string(int(fontStyle_)) + '|' +
                      (richText_ ? '1' : '0') + '|' + std::to_string(lineSpacing_) + '|' +
                      std::to_string(int(alignment_)) + '|' + text_;
    auto& cache = ImageCache();
    std::shared_ptr<const detail::TextImage> image;
    // An entry whose image has died locks to null and is treated as a miss; the new image then
    // takes its place.
    if (auto it = cache.find(key); it != cache.end()) image = it->second.lock();
    if (!image) {
        const bool bold = fontStyle_ == Style::Bold || fontStyle_ == Style::BoldAndItalic;
        const bool italic = fontStyle_ == Style::Italic || fontStyle_ == Style::BoldAndItalic;
        image = Rasterise(ParseRuns(text_, richText_, size, bold, italic), lineSpacing_, alignment_,
                          size);
        // Sweeps only when a new image is needed, and drops only dead entries, so the cache can
        // hold more than 512 live ones.
        if (cache.size() > 512)
            std::erase_if(cache, [](const auto& e) { return e.second.expired(); });
        if (image) cache[key] = image;
    }
    image_ = std::move(image);
    // Recorded even when no image could be made, so the same failing text is not tried again on
    // every call.
    imageSettings_ = settings;
    imageText_ = text_;
    return image_.get();
}

bool TextMesh::hasContent() const {
    return Image() != nullptr;
}

Bounds TextMesh::bounds() const {
    const detail::TextImage* image = Image();
    const Transform* t = transform();
    if (image == nullptr || t == nullptr) return Renderer::bounds();
    // World units per texel before the transform: character size 1 gives 0.05, so an image 200
    // texels wide spans 10 units.
    const float s = characterSize_ / 10.0f / float(kOversample);
    const Vector2 c = Corner(anchor_, image->width, image->height);
    const AffineMatrix m = t->localToWorldMatrix();
    const float x0 = c.x * s, y0 = c.y * s, x1 = (c.x + image->width) * s,
                y1 = (c.y + image->height) * s;
    // All four corners are needed, because under a rotation two opposite ones no longer span the
    // block.
    Bounds b(m.MultiplyPoint(Vector3(x0, y0, 0)), Vector3());
    b.Encapsulate(m.MultiplyPoint(Vector3(x1, y0, 0)));
    b.Encapsulate(m.MultiplyPoint(Vector3(x1, y1, 0)));
    b.Encapsulate(m.MultiplyPoint(Vector3(x0, y1, 0)));
    return b;
}

bool TextMesh::BuildGeometry(DrawGeometry& out) const {
    const detail::TextImage* image = Image();
    const Transform* t = transform();
    if (image == nullptr || t == nullptr || image->pieces.empty()) return false;
    // A borrowed pointer: the texture lives as long as some mesh holds the image.
    out.texture = image->texture.get();
    const float s = characterSize_ / 10.0f / float(kOversample);
    const Vector2 c = Corner(anchor_, image->width, image->height);
    const AffineMatrix m = t->localToWorldMatrix();
    const float iw = 1.0f / image->width, ih = 1.0f / image->height;
    for (const detail::TextPiece& p : image->pieces) {
        // A tinted run keeps its own colour but takes on the mesh's alpha, so fading the mesh
        // fades every run.
        const Color color =
            p.tinted ? Color(p.tint.r, p.tint.g, p.tint.b, p.tint.a * color_.a) : color_;
        // Takes texels within the image. The local coordinates equal the texture ones, so an
        // effect sweeps across the whole block and not across each piece.
        auto vertex = [&](float px, float py) {
            return DrawVertex{m.MultiplyPoint(Vector3((c.x + px) * s, (c.y + py) * s, 0)),
                              {px * iw, py * ih},
                              color,
                              {px * iw, py * ih}};
        };
        const Rect r = p.pixels;
        out.AddQuad(vertex(r.x, r.y), vertex(r.x + r.width, r.y),
                    vertex(r.x + r.width, r.y + r.height), vertex(r.x, r.y + r.height));
    }
    return true;
}

// Nothing needs resetting after a visitor changes a value, since Image() compares the text and
// settings on its next call.
void TextMesh::VisitFields(FieldVisitor& v) {
    Renderer::VisitFields(v);
    v("text", text_);
    v("color", color_);
    v("characterSize", characterSize_);
    v("fontSize", fontSize_);
    v("fontStyle", fontStyle_);
    v("anchor", anchor_);
    v("alignment", alignment_);
    v("lineSpacing", lineSpacing_);
    v("richText", richText_);
}

}  // namespace engine
