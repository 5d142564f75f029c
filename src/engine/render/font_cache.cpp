/*
 * Opens font faces on demand and keeps each result under an integer made from its size and style,
 * so a repeated request is one map lookup. The font library starts with the first request and is
 * shut down by the destructor of the one static cache. A failed request is remembered as null and
 * not tried again.
 */
#include "engine/render/font_cache.h"

#include <map>
#include <string>

#include "engine/base/base.h"

namespace engine::detail {

namespace {

constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";

class Fonts {
public:
    // Faces have to be closed before TTF_Quit; failed requests have left null entries to step
    // over.
    ~Fonts() {
        for (auto& [key, font] : fonts_) {
            if (font) TTF_CloseFont(font);
        }
        if (initialised_) TTF_Quit();
    }
    TTF_Font* Get(int pixels, bool bold, bool italic) {
        // The style takes the two lowest bits, so sizes never collide: 20 pixels bold italic is
        // 83, 21 plain is 84.
        const int key = pixels * 4 + (bold ? 1 : 0) + (italic ? 2 : 0);
        if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
        if (!initialised_) {
            if (TTF_Init() != 0) {
                Fail(std::string("Fonts: the font library does not start: ") + TTF_GetError());
                return fonts_[key] = nullptr;
            }
            initialised_ = true;
        }
        const char* file = bold && italic ? "DejaVuSans-BoldOblique.ttf"
                           : bold         ? "DejaVuSans-Bold.ttf"
                           : italic       ? "DejaVuSans-Oblique.ttf"
                                          : "DejaVuSans.ttf";
        TTF_Font* font = TTF_OpenFont((std::string(kFontFolder) + file).c_str(), pixels);
        if (font == nullptr) {
            font = TTF_OpenFont((std::string(kFontFolder) + "DejaVuSans.ttf").c_str(), pixels);
            if (font != nullptr) {
                // Each key has its own opened face, so this style does not reach the plain entry
                // of the same size.
                TTF_SetFontStyle(font,
                                 (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0));
            } else {
                Fail(std::string("Fonts: cannot open the font ") + kFontFolder + file + ": " +
                     TTF_GetError());
            }
        }
        return fonts_[key] = font;
    }

private:
    void Fail(const std::string& message) {
        if (!warned_) Debug::LogError(message);
        warned_ = true;
    }
    std::map<int, TTF_Font*> fonts_;
    bool initialised_ = false;
    bool warned_ = false;
};

}  // namespace

TTF_Font* CachedFont(int pixels, bool bold, bool italic) {
    static Fonts fonts;
    return fonts.Get(pixels, bold, italic);
}

}  // namespace engine::detail
