// Text layout and rasterisation with SDL2_ttf in the DejaVu Sans faces.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <tuple>
#include <unordered_map>

#include "engine/base/base.h"
#include "engine/render/font_cache.h"
#include "engine/ui/ui_internal.h"

namespace engine::ui::detail {

namespace {

// A stretch of text in one style, with the mark-up already resolved by ParseRuns.
struct Run {
    std::string text;
    Color color;
    bool bold = false;
    bool italic = false;
    // It starts as the request's fontSize, still in canvas units; LayOut multiplies it by the
    // scale, so size 14 at scale 2 asks for a 28 pixel font.
    int size = 0;  // pixels
};

// The mark-up's runs, each with its colour: the tag's, else the text's own.
std::vector<Run> ParseRuns(std::string_view text, bool rich, Color base, int size) {
    std::vector<Run> runs;
    for (MarkupRun& m : ParseMarkup(text, rich, {.size = size})) {
        runs.push_back({std::move(m.text), m.tinted ? m.color : base, m.bold, m.italic, m.size});
    }
    return runs;
}

// A piece of a line: one run's text in one font.
struct Piece {
    std::string text;
    // Borrowed from the font cache, so nothing here closes it.
    TTF_Font* font;
    Color color;
    int width = 0;
};
// Height and ascent are the largest among the fonts used on the line, and width is the sum of its
// pieces, all in pixels.
struct Line {
    std::vector<Piece> pieces;
    int width = 0;
    int height = 0;
    int ascent = 0;
};

// Text that cannot be measured (no font, empty, or an SDL_ttf error) counts as taking no room.
int Width(TTF_Font* font, const std::string& s) {
    if (font == nullptr || s.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Lays runs out in lines, breaking at '\n' and, with wrapping, before a word that would
// pass `maxWidth` pixels (a word longer than a line stays whole).
std::vector<Line> LayOut(const std::vector<Run>& runs, float scale, bool wrap, int maxWidth,
                         float& lineSpacingOut) {
    std::vector<Line> lines(1);
    auto addPiece = [&](const std::string& text, TTF_Font* font, Color color) {
        if (text.empty() || font == nullptr) return;
        Line& line = lines.back();
        const int w = Width(font, text);
        if (!line.pieces.empty() && line.pieces.back().font == font &&
            line.pieces.back().color == color) {
            // Neighbours in the same font and colour become one piece, so they are drawn in a
            // single call. The joined text is measured afresh because kerning across the joint can
            // make it differ from the sum of the two widths.
            line.pieces.back().text += text;
            line.pieces.back().width = Width(font, line.pieces.back().text);
        } else {
            line.pieces.push_back({text, font, color, w});
        }
        line.width = 0;
        for (const Piece& p : line.pieces) line.width += p.width;
    };
    // Called whenever a run or a new line starts, not only when text is added, so a blank line
    // such as the middle one of "a\n\nb" still has the height of its font.
    auto lineHeightOf = [](Line& line, TTF_Font* font) {
        if (font == nullptr) return;
        line.height = std::max(line.height, TTF_FontLineSkip(font));
        line.ascent = std::max(line.ascent, TTF_FontAscent(font));
    };
    for (const Run& run : runs) {
        TTF_Font* font = engine::detail::CachedFont(
            std::clamp(int(std::lround(float(run.size) * scale)), 1, 512), run.bold, run.italic);
        // A run without a font adds nothing, not even its line breaks.
        if (font == nullptr) continue;
        lineHeightOf(lines.back(), font);
        std::size_t i = 0;
        while (i < run.text.size()) {
            if (run.text[i] == '\n') {
                lines.emplace_back();
                lineHeightOf(lines.back(), font);
                ++i;
                continue;
            }
            // A word with the spaces before it.
            std::size_t j = i;
            while (j < run.text.size() && run.text[j] == ' ') ++j;
            while (j < run.text.size() && run.text[j] != ' ' && run.text[j] != '\n') ++j;
            // Spaces travel with the word after them: "a bb" is taken as "a" and then " bb".
            // Spaces at the end of a run or before '\n' form a word of their own. The character at
            // i is never '\n' here, so j moves past i and the loop advances.
            std::string word = run.text.substr(i, j - i);
            // The width includes the leading spaces. With maxWidth 100 and 80 already used, a word
            // of 30 breaks while one of 20 still fits. Requiring a width above 0 keeps an overlong
            // word from leaving an empty line before it.
            if (wrap && maxWidth > 0 && lines.back().width > 0 &&
                lines.back().width + Width(font, word) > maxWidth) {
                lines.emplace_back();
                lineHeightOf(lines.back(), font);
                // The spaces that led to the break are dropped so the new line starts flush; a
                // word of spaces alone becomes empty, which addPiece ignores.
                const std::size_t k = word.find_first_not_of(' ');
                word = k == std::string::npos ? std::string() : word.substr(k);
            }
            addPiece(word, font, run.color);
            i = j;
        }
    }
    lineSpacingOut = 1.0f;
    return lines;
}

// The iterator points at this entry's key in the age list, so a hit can move it to the front
// without searching. List iterators stay valid through such moves.
struct CacheEntry {
    TextPicture picture;
    std::list<std::string>::iterator age;
};

// Whatever changes the picture must be part of the key, so a new TextRequest field that affects
// drawing belongs here too, or stale pictures would be returned. Floats are rounded to fixed
// steps: pixel scales 1.0 and 1.0004 both give 1000 and share a picture. Alpha is left out because
// LayOutRequest ignores it.
std::string KeyOf(const TextRequest& r) {
    std::string k = r.text;
    k += '\x1f';
    k += std::to_string(r.fontSize) + ',' + std::to_string(int(r.style)) + ',' +
         std::to_string(int(r.alignment)) + ',' + (r.wrap ? "w" : "n") + ',' +
         (r.richText ? "r" : "p") + ',' + std::to_string(std::lround(r.wrapWidth * 100)) + ',' +
         std::to_string(std::lround(r.pixelScale * 1000)) + ',' +
         std::to_string(std::lround(r.lineSpacing * 1000)) + ',' +
         std::to_string(Color32(r.color).r) + ',' + std::to_string(Color32(r.color).g) + ',' +
         std::to_string(Color32(r.color).b);
    return k;
}

// Sizes are in pixels; dividing by scale gives canvas units.
struct Laid {
    std::vector<Line> lines;
    int width = 0;
    int height = 0;
    float scale = 1.0f;
};

Laid LayOutRequest(const TextRequest& r) {
    Laid out;
    // A zero, negative or non-finite scale becomes 1, which keeps the later divisions by scale
    // valid.
    out.scale = r.pixelScale > 0.0f && std::isfinite(r.pixelScale) ? r.pixelScale : 1.0f;
    Color base = r.color;
    // Requests that differ only in alpha can thus share one picture; a run with a mark-up colour
    // keeps that colour's own alpha.
    base.a = 1.0f;
    const bool bold = r.style == FontStyle::Bold || r.style == FontStyle::BoldAndItalic;
    const bool italic = r.style == FontStyle::Italic || r.style == FontStyle::BoldAndItalic;
    std::vector<Run> runs = ParseRuns(r.text, r.richText, base, r.fontSize);
    for (Run& run : runs) {
        // The request's style adds to the mark-up and cannot take bold or italic away from a run.
        run.bold = run.bold || bold;
        run.italic = run.italic || italic;
    }
    float ignored = 1.0f;
    // Rounded down so lines do not exceed the box: 100.5 units at scale 1.5 give 150 pixels. A
    // result of 0 turns wrapping off.
    out.lines = LayOut(runs, out.scale, r.wrap, int(std::floor(r.wrapWidth * out.scale)), ignored);
    const float spacing = r.lineSpacing > 0 ? r.lineSpacing : 1.0f;
    for (std::size_t i = 0; i < out.lines.size(); ++i) {
        const Line& l = out.lines[i];
        out.width = std::max(out.width, l.width);
        // Spacing applies between lines but not after the last: two lines of 20 pixels at spacing
        // 1.5 take 30 + 20 = 50. RenderText must step with the same rounding and fallback for its
        // rows to fit this height.
        out.height +=
            i + 1 < out.lines.size() ? int(std::lround(float(l.height) * spacing)) : l.height;
    }
    return out;
}

}  // namespace

// Uses the same layout as RenderText, so the sizes agree unless the picture hits its 4096 pixel
// limit. Results are not cached, so each call lays the text out again.
Vector2 MeasureText(const TextRequest& request) {
    if (request.text.empty()) return {};
    const Laid laid = LayOutRequest(request);
    return {float(laid.width) / laid.scale, float(laid.height) / laid.scale};
}

// On a miss, draws each piece in white, tints it and merges it into one texture, then stores the
// result. Callers receive a copy that shares the cached texture: writing to it would alter later
// hits, while eviction leaves it alive for whoever still holds it. The static cache has no lock,
// so calls must not overlap across threads.
TextPicture RenderText(const TextRequest& request) {
    if (request.text.empty()) return {};
    static std::unordered_map<std::string, CacheEntry> cache;
    static std::list<std::string> ages;  // most recent first
    const std::string key = KeyOf(request);
    if (auto it = cache.find(key); it != cache.end()) {
        ages.splice(ages.begin(), ages, it->second.age);
        return it->second.picture;
    }
    const Laid laid = LayOutRequest(request);
    TextPicture pic;
    // Text beyond 4096 pixels on a side is cut off by the bounds checks below.
    const int w = std::clamp(laid.width, 0, 4096), h = std::clamp(laid.height, 0, 4096);
    if (w > 0 && h > 0) {
        auto texture = std::make_shared<Texture2D>(w, h);
        texture->SetWrapMode(TextureWrapMode::Clamp);
        Color32* px = texture->data();
        const float spacing = request.lineSpacing > 0 ? request.lineSpacing : 1.0f;
        int top = 0;  // rows from the top of the picture
        for (const Line& line : laid.lines) {
            // Relies on TextAnchor listing left, centre and right in turn. In a picture 100 wide,
            // a line of 60 starts at 0, 20 or 40. The vertical part of the anchor plays no role
            // here.
            const int a = static_cast<int>(request.alignment) % 3;
            int x = a == 0 ? 0 : (a == 1 ? (laid.width - line.width) / 2 : laid.width - line.width);
            for (const Piece& piece : line.pieces) {
                SDL_Surface* s = TTF_RenderUTF8_Blended(piece.font, piece.text.c_str(),
                                                        SDL_Color{255, 255, 255, 255});
                if (s == nullptr) continue;
                // RGBA32 fixes the byte order on every platform, which is why the coverage can be
                // read from byte 3 of each pixel.
                SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
                SDL_FreeSurface(s);
                if (rgba == nullptr) continue;
                // Lines up the baselines of mixed sizes: in a line with ascent 30, a piece with
                // ascent 18 starts 12 rows lower.
                const int baseline = top + line.ascent - TTF_FontAscent(piece.font);
                const Color32 tint(piece.color);
                for (int sy = 0; sy < rgba->h; ++sy) {
                    const int ty = baseline + sy;
                    if (ty < 0 || ty >= h) continue;
                    const auto* row =
                        static_cast<const std::uint8_t*>(rgba->pixels) + sy * rgba->pitch;
                    // The texture's rows run from the bottom up, so row 0 of a picture 40 high
                    // goes to texture row 39.
                    Color32* dst = px + (h - 1 - ty) * w;
                    for (int sx = 0; sx < rgba->w; ++sx) {
                        const int tx = x + sx;
                        if (tx < 0 || tx >= w) continue;
                        const std::uint8_t alpha = row[sx * 4 + 3];
                        if (alpha == 0) continue;
                        // Glyph coverage scaled by the tint's alpha: 200 with a tint alpha of 128
                        // gives 100.
                        const int cov = alpha * tint.a / 255;
                        Color32& d = dst[tx];
                        // Where glyphs overlap, the stronger coverage replaces the weaker instead
                        // of blending, so a faint edge cannot erase a solid stroke.
                        if (cov >= d.a) d = Color32(tint.r, tint.g, tint.b, std::uint8_t(cov));
                    }
                }
                x += rgba->w;
                SDL_FreeSurface(rgba);
            }
            top += int(std::lround(float(line.height) * spacing));
        }
        texture->Apply();
        pic.texture = std::move(texture);
        pic.width = float(w) / laid.scale;
        pic.height = float(h) / laid.scale;
    }
    ages.push_front(key);
    // Pictures without a texture are stored too, so text that yields nothing is not laid out again
    // on each request.
    cache[key] = {pic, ages.begin()};
    // Text that changes every frame (counters) must not pile up.
    while (cache.size() > 512) {
        // The map entry goes first because its key is read from the list node that pop_back
        // destroys. Both containers hold the same keys and must shrink together.
        cache.erase(ages.back());
        ages.pop_back();
    }
    return pic;
}

}  // namespace engine::ui::detail
