/*
 * Splits text into styled runs in one pass from left to right. ParseMarkup gathers characters in a
 * pending string, and a tag that changes the style first closes that string as a run in the old
 * style. Colours and sizes are stacks while bold and italic are depth counters, so tags of
 * different kinds may overlap without nesting properly. ParseMarkupColor resolves colour values
 * for it, and StripMarkup joins the text of the runs.
 */
#include "engine/base/markup.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace engine {

namespace {

int HexDigit(char c) {
    // tolower needs a value in the unsigned char range, so a negative char must be converted
    // first.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// "#rrggbb" or "#rrggbbaa".
bool ParseHexColor(std::string_view s, Color& out) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    // Alpha starts at 255, which leaves the six-digit form opaque.
    int v[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        const int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) return false;
        // i moves by digit pairs, so i / 2 is the channel: "#ffa500" fills 255, 165 and 0 at i =
        // 0, 2 and 4.
        v[i / 2] = hi * 16 + lo;
    }
    out = Color(float(v[0]) / 255.0f, float(v[1]) / 255.0f, float(v[2]) / 255.0f,
                float(v[3]) / 255.0f);
    return true;
}

}  // namespace

bool ParseMarkupColor(std::string_view value, Color& out) {
    static const std::unordered_map<std::string_view, std::string_view> named = {
        {"aqua", "#00ffff"},    {"black", "#000000"},     {"blue", "#0000ff"},
        {"brown", "#a52a2a"},   {"cyan", "#00ffff"},      {"darkblue", "#0000a0"},
        {"fuchsia", "#ff00ff"}, {"green", "#008000"},     {"grey", "#808080"},
        {"gray", "#808080"},    {"lightblue", "#add8e6"}, {"lime", "#00ff00"},
        {"magenta", "#ff00ff"}, {"maroon", "#800000"},    {"navy", "#000080"},
        {"olive", "#808000"},   {"orange", "#ffa500"},    {"purple", "#800080"},
        {"red", "#ff0000"},     {"silver", "#c0c0c0"},    {"teal", "#008080"},
        {"white", "#ffffff"},   {"yellow", "#ffff00"},
    };
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    std::string lower(value);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (auto it = named.find(lower); it != named.end()) return ParseHexColor(it->second, out);
    return ParseHexColor(value, out);
}

std::vector<MarkupRun> ParseMarkup(std::string_view text, bool rich, MarkupStyle start) {
    std::vector<MarkupRun> runs;
    std::vector<Color> colors;
    // The start size stays at the bottom, since "/size" pops only above one entry, so sizes.back()
    // is valid throughout.
    std::vector<int> sizes{start.size};
    // With a bold start the depth begins at its floor of 1, so an unmatched "/b" is refused and
    // stays as text.
    const int boldFloor = start.bold ? 1 : 0, italicFloor = start.italic ? 1 : 0;
    int boldDepth = boldFloor, italicDepth = italicFloor;
    std::string pending;
    // Has to run before a style change, because it reads the current stacks and depths. The clear
    // gives the moved-from string a known empty state.
    auto flush = [&] {
        if (pending.empty()) return;
        MarkupRun r;
        r.text = std::move(pending);
        r.tinted = !colors.empty();
        if (r.tinted) r.color = colors.back();
        r.bold = boldDepth > 0;
        r.italic = italicDepth > 0;
        r.size = sizes.back();
        runs.push_back(std::move(r));
        pending.clear();
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (rich && text[i] == '<') {
            const std::size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                // Tag names must match exactly, so "<B>" stays as text, although colour names
                // ignore case.
                const std::string_view tag = text.substr(i + 1, close - i - 1);
                bool known = true;
                Color c;
                if (tag == "b") {
                    flush();
                    ++boldDepth;
                } else if (tag == "/b" && boldDepth > boldFloor) {
                    flush();
                    --boldDepth;
                } else if (tag == "i") {
                    flush();
                    ++italicDepth;
                } else if (tag == "/i" && italicDepth > italicFloor) {
                    flush();
                    --italicDepth;
                } else if (tag.starts_with("color=") && ParseMarkupColor(tag.substr(6), c)) {
                    flush();
                    colors.push_back(c);
                } else if (tag == "/color" && !colors.empty()) {
                    flush();
                    colors.pop_back();
                } else if (tag.starts_with("size=") && tag.size() > 5 &&
                           std::all_of(tag.begin() + 5, tag.end(),
                                       [](char d) { return d >= '0' && d <= '9'; })) {
                    flush();
                    int s = 0;
                    // Capping after each digit keeps the sum at 1000009 or less, so a long number
                    // cannot overflow: "250000" ends as 100000.
                    for (char d : tag.substr(5)) s = std::min(s * 10 + (d - '0'), kMaxMarkupSize);
                    sizes.push_back(s);
                } else if (tag == "/size" && sizes.size() > 1) {
                    flush();
                    sizes.pop_back();
                } else {
                    // Only the '<' is then copied and the scan goes on right after it, so in "a<b
                    // <i>" the inner "<i>" is still recognised.
                    known = false;
                }
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        pending.push_back(text[i]);
        ++i;
    }
    // Emits the text after the last tag; tags left open simply last to the end.
    flush();
    return runs;
}

std::string StripMarkup(std::string_view text) {
    std::string out;
    for (const MarkupRun& r : ParseMarkup(text, true, {})) out += r.text;
    return out;
}

}  // namespace engine
