/*
 * Builds typewriter tweens. The plugin cuts the string into tags and characters once, in its
 * constructor; after that each Apply turns progress into a character count and rebuilds the
 * visible string from those pieces. The setter runs only when that count changes, so a long tween
 * over a short text makes few strings.
 */
#include "engine/tween/values.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::tween {
namespace {

// The text split into pieces: mark-up tags (kept whole, never counted) and characters.
struct Piece {
    std::string text;
    bool tag = false;
};

// The top bits of the lead byte give the length: 0xE2 shifted right by 4 is 0xE, so it starts a
// 3-byte character.
std::size_t CodePointLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;  // a stray continuation byte stands alone
}

std::vector<Piece> Split(const std::string& text, bool richText) {
    std::vector<Piece> pieces;
    std::size_t i = 0;
    while (i < text.size()) {
        if (richText && text[i] == '<') {
            const std::size_t close = text.find('>', i + 1);
            // A '<' opens a tag only when its '>' comes before any further '<'; otherwise it is
            // typed as an ordinary character.
            const std::size_t reopen = text.find('<', i + 1);
            if (close != std::string::npos && (reopen == std::string::npos || close < reopen)) {
                pieces.push_back({text.substr(i, close - i + 1), true});
                i = close + 1;
                continue;
            }
        }
        // A sequence cut off by the end of the string is limited to the bytes left, so i never
        // passes text.size().
        const std::size_t n =
            std::min(CodePointLength(static_cast<unsigned char>(text[i])), text.size() - i);
        pieces.push_back({text.substr(i, n), false});
        i += n;
    }
    return pieces;
}

class TextPlugin final : public detail::Plugin {
public:
    TextPlugin(std::function<void(std::string)> setter, const std::string& text, bool richText)
        : setter_(std::move(setter)), pieces_(Split(text, richText)) {
        for (const Piece& p : pieces_) {
            if (!p.tag) ++characters_;
        }
    }

    void Capture(bool) override {}

    void Apply(float p, const detail::ApplyState&) override {
        const float clamped = std::clamp(p, 0.0f, 1.0f);
        // Progress can overshoot 0..1, hence the clamp. With 5 characters, p = 0.5 gives 2.5,
        // which lround takes to 3.
        const auto shown = static_cast<std::size_t>(
            std::lround(clamped * static_cast<float>(characters_)));
        if (shown == lastShown_) return;
        lastShown_ = shown;
        // Every tag stays in, also those past the cut, so open tags are always closed.
        std::string out;
        std::size_t count = 0;
        for (const Piece& piece : pieces_) {
            if (piece.tag) {
                out += piece.text;
            } else if (count < shown) {
                out += piece.text;
                ++count;
            }
        }
        if (setter_) setter_(std::move(out));
    }

    // Speed-based typing counts characters per second.
    float Distance() const override { return static_cast<float>(characters_); }

private:
    std::function<void(std::string)> setter_;
    std::vector<Piece> pieces_;
    std::size_t characters_ = 0;
    // The largest size_t stands for "nothing shown yet", so the first Apply calls the setter even
    // for 0 characters.
    std::size_t lastShown_ = static_cast<std::size_t>(-1);
};

}  // namespace

Tween Text(std::function<void(std::string)> setter, std::string text, float duration,
           TextOptions options) {
    return detail::Create(std::make_unique<TextPlugin>(std::move(setter), text, options.richText),
                          duration);
}

}  // namespace engine::tween
