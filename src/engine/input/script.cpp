// Scripted input files: one event per line, by frame number.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/input/input_state.h"

namespace engine {

namespace {

// Thrown by the parsing helpers at whatever depth a line goes wrong, and caught in
// ParseInputScript, which puts the script name and line number in front of the text. It does not
// leave this file.
struct LineError {
    std::string what;
};

[[noreturn]] void Fail(std::string what) {
    throw LineError{std::move(what)};
}

// Splits off the next word (runs of spaces or tabs separate words).
std::string_view NextWord(std::string_view& rest) {
    // `rest` moves past the word but keeps the separator after it: "12 down 5" gives "12" and
    // leaves " down 5". The "text" command depends on that leftover separator. With no word left,
    // both the result and `rest` are empty, which callers test for.
    const std::size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    const std::size_t end = rest.find_first_of(" \t");
    const std::string_view word = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    return word;
}

int ParseFrame(std::string_view word) {
    int frame = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), frame);
    // The whole word has to be consumed, so "12x" fails although from_chars reads 12 from it. An
    // empty word, a leading "+" and a number too large for int fail here too.
    if (ec != std::errc() || end != word.data() + word.size() || frame < 0) {
        Fail("the line must start with a frame number (0 or more), not \"" + std::string(word) +
             "\"");
    }
    return frame;
}

// `what` names the value in the error text, so a missing coordinate is reported as "missing y".
float ParseNumber(std::string_view word, const char* what) {
    if (word.empty()) Fail(std::string("missing ") + what);
    // strtod accepts forms from_chars on floats may lack in older libraries; the whole word
    // must be the number.
    const std::string text(word);
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod also accepts "inf" and "nan", which the isfinite test refuses. The limit of 1e6
    // either way keeps the later narrowing to float within range.
    if (end != text.c_str() + text.size() || !std::isfinite(v) || std::fabs(v) > 1e6) {
        Fail(std::string(what) + " must be a number, not \"" + text + "\"");
    }
    return static_cast<float>(v);
}

// `rest` is taken by value, so looking for a surplus word leaves the caller's view as it was.
void ExpectEnd(std::string_view rest, std::string_view command) {
    if (!NextWord(rest).empty()) Fail("too many values after \"" + std::string(command) + "\"");
}

// Takes the last word of a line: anything after the key name fails, so a caller has nothing more
// to check.
KeyCode ParseKey(std::string_view& rest, std::string_view command) {
    const std::string_view name = NextWord(rest);
    if (name.empty()) Fail("\"" + std::string(command) + "\" needs a key name");
    const std::optional<KeyCode> key = KeyFromName(name);
    if (!key) Fail("unknown key \"" + std::string(name) + "\"");
    ExpectEnd(rest, command);
    return *key;
}

InputEvent ParseLine(std::string_view line) {
    std::string_view rest = line;
    InputEvent e;
    // The words are taken strictly left to right, because each NextWord call shortens `rest` for
    // the next one.
    e.frame = ParseFrame(NextWord(rest));
    const std::string_view command = NextWord(rest);
    using K = InputEvent::Kind;
    if (command == "down" || command == "move" || command == "up") {
        e.kind = command == "down"   ? K::PointerDown
                 : command == "move" ? K::PointerMove
                                     : K::PointerUp;
        const std::string_view x = NextWord(rest);
        // "up" alone is valid and carries no position, which hasPosition tells the reader of the
        // event. "up 5" is not: it goes on to the numbers and fails for the missing y. "down" and
        // "move" need both numbers.
        if (x.empty() && e.kind == K::PointerUp) {
            e.hasPosition = false;
            return e;
        }
        e.position.x = ParseNumber(x, "x");
        e.position.y = ParseNumber(NextWord(rest), "y");
        ExpectEnd(rest, command);
    } else if (command == "key" || command == "keydown" || command == "keyup") {
        e.kind = command == "key" ? K::KeyPress : command == "keydown" ? K::KeyDown : K::KeyUp;
        e.key = ParseKey(rest, command);
    } else if (command == "text") {
        e.kind = K::Text;
        // The rest of the line after the one separating space, spaces inside kept.
        if (rest.empty() || rest.size() < 2) Fail("\"text\" needs the text to type");
        e.text = std::string(rest.substr(1));
    } else if (command == "tilt") {
        // A tilt has no field of its own: its two values travel in `position`, and `kind` tells
        // how to read them.
        e.kind = K::Tilt;
        e.position.x = ParseNumber(NextWord(rest), "tilt x");
        e.position.y = ParseNumber(NextWord(rest), "tilt y");
        ExpectEnd(rest, command);
    } else if (command == "pause" || command == "resume" || command == "focus" ||
               command == "blur" || command == "quit") {
        e.kind = command == "pause"    ? K::Pause
                 : command == "resume" ? K::Resume
                 : command == "focus"  ? K::Focus
                 : command == "blur"   ? K::Blur
                                       : K::Quit;
        ExpectEnd(rest, command);
    } else if (command.empty()) {
        Fail("a command must follow the frame number");
    } else {
        Fail("unknown command \"" + std::string(command) +
             "\" (down, move, up, key, keydown, keyup, text, tilt, pause, resume, focus, blur, "
             "quit)");
    }
    return e;
}

}  // namespace

bool ParseInputScript(std::string_view text, std::string_view name, InputScript& out,
                      std::string* error) {
    // `out` is named and emptied first, and the events collect in a local list. A bad line
    // therefore leaves a script without events, not one filled halfway.
    out = InputScript{std::string(name), {}};
    std::vector<InputEvent> events;
    int lineNumber = 0;
    std::size_t at = 0;
    // The test is <= so that a last line without a line break is still read. For "a\nb", `at` goes
    // 0, 2, 4 and the loop ends at 4, past the size of 3.
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // Counted before blank lines and comments are skipped, so error messages and e.line match
        // the line numbers in an editor.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t first = line.find_first_not_of(" \t");
        // Only a # that is the first character after the indentation starts a comment; later in
        // the line it is ordinary text.
        if (first == std::string_view::npos || line[first] == '#') continue;
        try {
            InputEvent e = ParseLine(line);
            e.line = lineNumber;
            events.push_back(std::move(e));
        } catch (const LineError& e) {
            // The first bad line ends the parse, and a caller that passes no `error` still learns
            // of it from the false result.
            if (error)
                *error = std::string(name) + ":" + std::to_string(lineNumber) + ": " + e.what;
            return false;
        }
    }
    // Lines may be written in any frame order. The sort has to be stable: a "down" and an "up" on
    // the same frame must keep their order in the file.
    std::stable_sort(events.begin(), events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
    out.events = std::move(events);
    return true;
}

bool LoadInputScript(const std::filesystem::path& file, InputScript& out, std::string* error) {
    out = InputScript{file.string(), {}};
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) {
        if (error) *error = file.string() + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    // An empty file adds nothing to the stream and so gives a valid script with no events.
    text << in.rdbuf();
    return ParseInputScript(text.str(), file.string(), out, error);
}

}  // namespace engine
