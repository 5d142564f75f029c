// The sprite registry: descriptions under Art/ painted once and packed into atlas pages.
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/base/base.h"
#include "engine/render/art.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene.h"

namespace engine {

// Sprite names this class a friend, so it can fill the private fields that have no setter. Create,
// the packer and Placeholder all build their sprites through Make, which keeps the corners in step
// with the rectangle and pivot.
class SpriteArtLoader {
public:
    static SpritePtr Make(Texture2DPtr texture, Rect rect, Vector2 pivotNormalised, float ppu,
                          std::string name, bool placeholder) {
        auto s = std::make_shared<Sprite>();
        s->texture_ = std::move(texture);
        s->rect_ = rect;
        // The pivot comes in normalised and is stored in pixels. A 64 x 48 rectangle with pivot
        // (0.5, 0.5) stores (32, 24), and at 100 pixels per unit its corners become (-0.32, -0.24)
        // and (0.32, 0.24).
        s->pivot_ = {pivotNormalised.x * rect.width, pivotNormalised.y * rect.height};
        // Zero, a negative number or NaN fails the test and becomes 100, so the corner divisions
        // below never divide by zero.
        s->pixelsPerUnit_ = ppu > 0 ? ppu : 100.0f;
        s->localMin_ = {-s->pivot_.x / s->pixelsPerUnit_, -s->pivot_.y / s->pixelsPerUnit_};
        s->localMax_ = {(rect.width - s->pivot_.x) / s->pixelsPerUnit_, (rect.height - s->pivot_.y) / s->pixelsPerUnit_};
        s->name_ = std::move(name);
        s->placeholder_ = placeholder;
        return s;
    }
    // Separate from Make because the box depends on neighbouring texels, which are complete only
    // when packing has ended.
    static void SetOpaqueBox(Sprite& s, TexelBox box) { s.opaque_ = box; }
};

SpritePtr Sprite::Create(Texture2DPtr texture, Rect rect, Vector2 pivot, float pixelsPerUnit) {
    if (!texture) return nullptr;
    return SpriteArtLoader::Make(std::move(texture), rect, pivot, pixelsPerUnit, "", false);
}

Bounds Sprite::bounds() const {
    Bounds b;
    b.SetMinMax(Vector3(localMin_.x, localMin_.y, 0.0f), Vector3(localMax_.x, localMax_.y, 0.0f));
    return b;
}

namespace {

// The non-transparent texels among those a sprite's bilinear reads can reach: its rectangle
// grown by one texel (clamped to the texture, as reads are).
TexelBox OpaqueBox(const Texture& t, int x, int y, int w, int h) {
    // The ranges are half open. For x 2 and w 10 the columns run from 1 up to but not including
    // 13, one more on either side than the sprite's own 2 to 11.
    const int x0 = std::max(0, x - 1), y0 = std::max(0, y - 1);
    const int x1 = std::min(t.width(), x + w + 1), y1 = std::min(t.height(), y + h + 1);
    // Starts inside out, with the low edges at the far end and the high edges at the near end, so
    // the first texel that is not transparent sets all four.
    TexelBox box{x1, y1, x0, y0};
    for (int row = y0; row < y1; ++row) {
        const Color32* texels = t.data() + static_cast<std::size_t>(row) * t.width();
        for (int col = x0; col < x1; ++col) {
            if (texels[col].a == 0) continue;
            box.x0 = std::min(box.x0, col), box.x1 = std::max(box.x1, col + 1);
            box.y0 = std::min(box.y0, row), box.y1 = std::max(box.y1, row + 1);
        }
    }
    // Still inside out means that no texel counted. Checking x is enough, since both axes are
    // updated together.
    if (box.x0 >= box.x1) box = TexelBox{};
    return box;
}

constexpr int kPageSize = 1024;
constexpr int kPadding = 2;  // transparent texels between sprites so filtering never bleeds

// The ordered map gives Names() its sorting, and std::less<> lets Find look up a string_view
// without building a string.
struct Registry {
    bool loaded = false;
    std::map<std::string, SpritePtr, std::less<>> sprites;
    std::vector<Texture2DPtr> pages;
};

Registry& State() {
    static Registry registry;
    return registry;
}

struct Painted {
    std::string name;
    art::Canvas canvas;
};

// Shelf packing: tallest first, left to right, a new shelf when a row is full, a new page
// when the page is full. Sprites larger than a page get a page of their own size.
void Pack(std::vector<Painted>& painted, Registry& registry) {
    // Equal heights are ordered by name, so the same art gives the same layout on every run.
    std::sort(painted.begin(), painted.end(), [](const Painted& a, const Painted& b) {
        return a.canvas.height != b.canvas.height ? a.canvas.height > b.canvas.height
                                                  : a.name < b.name;
    });
    Texture2DPtr page;
    // x and y are the next free spot, measured from the page's top left; shelf is the height of
    // the tallest sprite on the current row.
    int x = kPadding, y = kPadding, shelf = 0;
    // The sprite pointer is borrowed from the registry's map, which has to hold every sprite until
    // the opaque boxes are set.
    struct Placed {
        Sprite* sprite;
        int x, y, w, h;
    };
    std::vector<Placed> placed;
    auto newPage = [&](int w, int h) {
        page = std::make_shared<Texture2D>(w, h);
        page->SetName("Sprite Atlas " + std::to_string(registry.pages.size()));
        page->SetWrapMode(TextureWrapMode::Clamp);
        registry.pages.push_back(page);
        x = kPadding, y = kPadding, shelf = 0;
    };
    for (Painted& p : painted) {
        const int w = p.canvas.width, h = p.canvas.height;
        Texture2DPtr target;
        int px, py;
        // With padding on both sides, the largest sprite that still shares a page is 1020 pixels
        // wide or high.
        if (w + 2 * kPadding > kPageSize || h + 2 * kPadding > kPageSize) {
            // newPage overwrites the current page and cursor, so they are saved and put back. The
            // saved page may still be null, in which case the next smaller sprite opens one.
            Texture2DPtr keep = page;
            const int kx = x, ky = y, ks = shelf;
            newPage(w + 2 * kPadding, h + 2 * kPadding);
            target = page;
            px = kPadding, py = kPadding;
            page = keep, x = kx, y = ky, shelf = ks;  // go on filling the shared page
        } else {
            if (!page) newPage(kPageSize, kPageSize);
            // Three sprites 500 wide start at x 2 and x 504; the third would end at 1508 with its
            // padding, so it moves to a new shelf.
            if (x + w + kPadding > kPageSize) {
                x = kPadding;
                y += shelf + kPadding;
                shelf = 0;
            }
            // A fresh page always has room here, because anything too large was handled above.
            if (y + h + kPadding > kPageSize) newPage(kPageSize, kPageSize);
            target = page;
            px = x, py = y;
            x += w + kPadding;
            shelf = std::max(shelf, h);
        }
        // Canvas rows are top first; texture rows bottom first. The packer's y grows downward
        // from the page's top edge.
        const int bottom = target->height() - (py + h);
        // On a 1024 page a sprite 48 high placed at y 2 has bottom 974, so canvas row 0 lands in
        // texture row 1021 and row 47 in 974.
        for (int row = 0; row < h; ++row) {
            Color32* dst = target->data() +
                           static_cast<std::size_t>(bottom + (h - 1 - row)) * target->width() + px;
            std::copy_n(&p.canvas.pixels[static_cast<std::size_t>(row) * w], w, dst);
        }
        registry.sprites[p.name] =
            SpriteArtLoader::Make(target, Rect(float(px), float(bottom), float(w), float(h)),
                                  p.canvas.pivot, p.canvas.pixelsPerUnit, p.name, false);
        placed.push_back({registry.sprites[p.name].get(), px, bottom, w, h});
    }
    // Once every sprite is on its page, so a neighbour packed later is seen too.
    for (const Placed& s : placed)
        SpriteArtLoader::SetOpaqueBox(*s.sprite, OpaqueBox(*s.sprite->texture(), s.x, s.y, s.w, s.h));
    for (auto& t : registry.pages) t->Apply();
}

// The root must be the content root, not the Art folder, so that names keep their "Art/" prefix.
// generic_string gives forward slashes on every platform, as resource paths use.
std::string ResourceName(const std::filesystem::path& file, const std::filesystem::path& root) {
    std::filesystem::path rel = std::filesystem::relative(file, root);
    rel.replace_extension();
    return rel.generic_string();
}

}  // namespace

namespace Sprites {

SpritePtr Placeholder(int width, int height) {
    // Sizes come from descriptions that failed to load, so they are brought into a range a texture
    // can be made with.
    width = std::clamp(width, 1, 4096);
    height = std::clamp(height, 1, 4096);
    auto texture = std::make_shared<Texture2D>(width, height);
    std::fill_n(texture->data(), static_cast<std::size_t>(width) * height,
                Color32(255, 0, 255, 255));
    texture->SetName("Placeholder");
    texture->SetFilterMode(FilterMode::Point);
    texture->SetWrapMode(TextureWrapMode::Clamp);
    texture->Apply();
    return SpriteArtLoader::Make(texture, Rect(0, 0, float(width), float(height)), {0.5f, 0.5f},
                                 100.0f, "Placeholder", true);
}

void LoadArt() {
    LoadArt(Resources::ContentRoot());
}

void LoadArt(const std::filesystem::path& contentRoot) {
    Registry& registry = State();
    // Sprites from an earlier load live on while something holds them, since each shares ownership
    // of its texture.
    registry = Registry{};
    // Set before the folder is checked, so a missing folder is not searched again on every Find.
    registry.loaded = true;
    const std::filesystem::path artRoot = contentRoot / "Art";
    std::error_code ec;
    if (!std::filesystem::is_directory(artRoot, ec)) {
        Debug::LogWarning("Sprites: no art folder at " + artRoot.string());
        return;
    }
    std::vector<std::filesystem::path> files;
    // An error while opening or advancing the walk ends it instead of throwing, and the files
    // found so far are still loaded.
    for (auto it = std::filesystem::recursive_directory_iterator(artRoot, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    std::vector<Painted> painted;
    for (const auto& file : files) {
        const std::string name = ResourceName(file, contentRoot);
        const std::string shown = name + ".json";
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        Vector2Int declared{32, 32};
        std::optional<art::Canvas> canvas;
        // True when the file did not open; an empty file goes on to Paint as empty text.
        if (!in) {
            error = shown + ": cannot be read";
        } else {
            canvas = art::Paint(text.str(), shown, &error, &declared);
        }
        if (!canvas) {
            Debug::LogError("Sprite description " + error);
            // The placeholder enters the registry under the description's name without being
            // packed, so Find returns it like any other sprite and the remaining files still load.
            SpritePtr placeholder = Placeholder(declared.x, declared.y);
            placeholder->SetName(name);
            registry.sprites[name] = placeholder;
            continue;
        }
        painted.push_back({name, std::move(*canvas)});
    }
    // Packing waits for all canvases because it sorts them by height.
    Pack(painted, registry);
}

SpritePtr Find(std::string_view resourcePath) {
    Registry& registry = State();
    if (!registry.loaded) LoadArt();
    auto it = registry.sprites.find(resourcePath);
    if (it == registry.sprites.end()) {
        Debug::LogError("Sprite not found: \"" + std::string(resourcePath) + "\"");
        return nullptr;
    }
    return it->second;
}

std::vector<std::string> Names() {
    Registry& registry = State();
    if (!registry.loaded) LoadArt();
    std::vector<std::string> out;
    for (const auto& [name, sprite] : registry.sprites) out.push_back(name);
    return out;
}

// Does not trigger a load, unlike Find and Names: before the first one the list is empty.
std::vector<Texture2DPtr> AtlasPages() {
    return State().pages;
}

}  // namespace Sprites

// The path is kept even when Find returns null, so GetPath still gives what was set. An empty path
// clears the sprite without a log line.
void SpriteRef::SetPath(std::string_view path) {
    path_ = std::string(path);
    sprite_ = path_.empty() ? nullptr : Sprites::Find(path_);
}

}  // namespace engine
