#pragma once
// The rich-text mark-up read by UI texts and text meshes: <b>...</b>, <i>...</i>,
// <color=NAME>, <color=#rrggbb> or <color=#rrggbbaa> (the value may be in double quotes),
// <size=PIXELS>, each closed by its own closing tag. A tag that is not understood, or a
// closing tag with nothing open, stays in the text as it is.
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/color.h"

namespace engine {

// A stretch of text in one style; newlines stay inside the text.
struct MarkupRun {
    std::string text;
    bool tinted = false;  // inside a <color> tag
    Color color;          // that tag's colour when tinted
    bool bold = false;
    bool italic = false;
    int size = 0;  // the innermost <size> value (at most kMaxMarkupSize), else the start size
};

// The style outside every tag. Tags cannot close a bold or italic start.
struct MarkupStyle {
    int size = 0;
    bool bold = false;
    bool italic = false;
};

inline constexpr int kMaxMarkupSize = 100000;

// The runs of `text`; with `rich` false the whole text is one run. No empty runs.
std::vector<MarkupRun> ParseMarkup(std::string_view text, bool rich, MarkupStyle start);

// A colour value of a <color> tag: a name (aqua, black, blue, brown, cyan, darkblue,
// fuchsia, green, grey/gray, lightblue, lime, magenta, maroon, navy, olive, orange, purple,
// red, silver, teal, white, yellow; any case) or #rrggbb / #rrggbbaa, optionally in double
// quotes. False (out untouched) when it is neither.
bool ParseMarkupColor(std::string_view value, Color& out);

// The text with every understood tag removed.
std::string StripMarkup(std::string_view text);

}  // namespace engine
