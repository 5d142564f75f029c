/*
 * Checks the source tree's text against two sets of rules: which layer may use which, and which
 * files may make certain calls. CheckSourceTree gathers the files below src/ in sorted order and
 * reads each one. A CMakeLists.txt goes to CheckTargets; a header or source file goes through
 * Blank and then to CheckIncludes and CheckCalls. All three append to one list of findings, which
 * is sorted by file and line at the end. The layer checks share kLayers through FindLayer and
 * Reachable, so a change to that table changes both.
 */
#include "source_rules.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string_view>

namespace fs = std::filesystem;

namespace tree {

namespace {

// The one order of the layers: each stands on the ones it names, and through them on
// theirs. Combat stands on the battle (its enemies are the battle's characters); the battle
// reaches combat only through the interfaces combat registers with it.
struct Layer {
    std::string_view name;
    std::vector<std::string_view> standsOn;
};
// Every name in a standsOn list needs a row of its own, because Reachable uses what FindLayer
// returns without a null check. Only direct neighbours are listed; the rest follows from them.
const Layer kLayers[] = {
    {"engine", {}},
    {"geometry", {"engine"}},
    {"services", {"engine"}},
    {"data", {"services"}},
    {"core", {"data"}},
    {"battle", {"core", "geometry"}},
    {"combat", {"battle"}},
    {"store", {"combat"}},
    {"frontend", {"store"}},
    {"app", {"frontend"}},
};

// Calls that only their owners make.
struct CallRule {
    std::string_view what;
    std::vector<std::string_view> words;  // a line without one of them cannot match
    std::regex pattern;
    std::string_view owner;               // what owns the call, for the message
    // Compared as whole strings with the path CheckSourceTree builds, so they start with "src/"
    // and use forward slashes.
    std::vector<std::string_view> files;  // the owner's files
};
const std::vector<CallRule>& CallRules() {
    // Static, so the patterns are compiled once and not for each file. The character class before
    // a name keeps members out: in "Time::time()" a letter stands before the "::", so the time
    // rule does not match, while "std::time(" after a space does.
    static const std::vector<CallRule> rules = {
        {"std::chrono::system_clock", {"system_clock"}, std::regex(R"(\bsystem_clock\b)"), "the wall clock",
         {"src/engine/base/clock.cpp"}},
        // The C library's time() takes a pointer; Time::time() and members named time are
        // the game clock's.
        {"time()", {"time"},
         std::regex(R"((^|[^\w])(std)?::time\s*\(|(^|[^\w.>:])time\s*\(\s*(nullptr|NULL|0\s*\)|&))"),
         "the wall clock", {"src/engine/base/clock.cpp"}},
        {"rand()", {"rand"}, std::regex(R"((^|[^\w.>:])(std)?(::)?rand\s*\(\s*\))"), "the random source",
         {"src/engine/base/random.cpp"}},
        {"srand()", {"srand"}, std::regex(R"(\bsrand\s*\()"), "the random source",
         {"src/engine/base/random.cpp"}},
        {"std::random_device", {"random_device"}, std::regex(R"(\brandom_device\b)"), "the random source",
         {"src/engine/base/random.cpp"}},
        {"getenv", {"getenv"}, std::regex(R"(\b(secure_)?getenv\b)"), "the data folder",
         {"src/engine/platform/data_folder.cpp"}},
        {"console output", {"printf", "puts", "std::c"}, std::regex(R"(\b(printf|puts|fprintf|fputs)\s*\(|\bstd::(cout|cerr|clog)\b)"),
         "the log and main", {"src/engine/base/log.cpp", "src/app/main.cpp"}},
        {"fopen", {"fopen"}, std::regex(R"(\b(fopen|fopen64|freopen)\s*\()"), "the data folder",
         {"src/engine/platform/data_folder.cpp"}},
    };
    return rules;
}

// The result points into kLayers and stays valid for the whole run; null means the name is no
// layer.
const Layer* FindLayer(std::string_view name) {
    for (const Layer& layer : kLayers) {
        if (layer.name == name) return &layer;
    }
    return nullptr;
}

// The layers `from` may include: itself and everything it stands on, directly or not.
std::set<std::string_view> Reachable(const Layer& from) {
    // Walks down from the layer with a list of work to do. For battle it adds core and geometry,
    // then engine, data and services; engine is reached by two ways but queued once, because
    // insert reports it as already seen.
    std::set<std::string_view> seen{from.name};
    std::vector<const Layer*> todo{&from};
    while (!todo.empty()) {
        const Layer* layer = todo.back();
        todo.pop_back();
        for (std::string_view below : layer->standsOn) {
            if (seen.insert(below).second) todo.push_back(FindLayer(below));
        }
    }
    return seen;
}

// Names come out in alphabetical order, as the set keeps them. For data, skipping itself, this
// gives "engine, services"; for engine nothing is left, hence the word "nothing".
std::string Join(const std::set<std::string_view>& names, std::string_view skip) {
    std::string out;
    for (std::string_view name : names) {
        if (name == skip) continue;
        if (!out.empty()) out += ", ";
        out += name;
    }
    return out.empty() ? "nothing" : out;
}

bool IsIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The text with comments blanked, and with blankStrings the contents of string and character
// literals too; line breaks stay where they were, so line numbers hold.
std::string Blank(const std::string& text, bool blankStrings) {
    // The scan reads `text` and writes to `out`, so blanking never affects what is recognised
    // next. Literals are stepped over even when their contents are kept, since a // inside a
    // string must not start a comment.
    std::string out = text;
    auto blank = [&](size_t from, size_t to) {
        // The check against the size is needed because an escape at the very end can carry the
        // caller's index past the text.
        for (size_t i = from; i < to && i < out.size(); ++i) {
            if (out[i] != '\n') out[i] = ' ';
        }
    };
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const char c = text[i];
        if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            const size_t end = text.find('\n', i);
            const size_t stop = end == std::string::npos ? n : end;
            blank(i, stop);
            i = stop;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            const size_t end = text.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? n : end + 2;
            blank(i, stop);
            i = stop;
        } else if (c == '"' && i > 0 && text[i - 1] == 'R' &&
                   (i < 2 || !IsIdentifierChar(text[i - 2]) || text[i - 2] == '8' ||
                    text[i - 2] == 'L' || text[i - 2] == 'u' || text[i - 2] == 'U')) {
            // R"delimiter( ... )delimiter"
            const size_t open = text.find('(', i);
            if (open == std::string::npos) break;
            // The delimiter is what stands between the quote and the bracket: for R"re( it is
            // "re", so the literal ends at )re" and quotes inside it do not count.
            const std::string close = ")" + text.substr(i + 1, open - i - 1) + "\"";
            const size_t end = text.find(close, open);
            const size_t stop = end == std::string::npos ? n : end + close.size();
            if (blankStrings) blank(open + 1, stop - close.size());
            i = stop;
        } else if (c == '"' || (c == '\'' && !(i > 0 && IsIdentifierChar(text[i - 1]) &&
                                               i + 1 < n && IsIdentifierChar(text[i + 1])))) {
            // A quote between two digits or letters is a digit separator (1'000), not a literal.
            size_t j = i + 1;
            while (j < n && text[j] != c && text[j] != '\n') j += text[j] == '\\' ? 2 : 1;
            // The quotes themselves stay; only what is between them is blanked. A literal without
            // its closing quote ends at the line break, so it cannot swallow the rest of the file.
            if (blankStrings) blank(i + 1, j);
            i = j + 1;
        } else {
            ++i;
        }
    }
    return out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The layer of a path below src/ ("core/context.cpp", "engine/base/log.h"): its first part.
std::string_view FirstPart(std::string_view path) {
    // A path without a slash is returned whole, so a file directly in src/ has no layer. The view
    // borrows from `path`, which must outlive it.
    return path.substr(0, path.find('/'));
}

// Builds the reason part of a message, for example "store is above combat, which stands on battle,
// core, data, engine, geometry, services".
std::string Above(const Layer& target, const Layer& own, const std::set<std::string_view>& allowed) {
    return std::string(target.name) + " is above " + std::string(own.name) + ", which stands on " +
           Join(allowed, own.name);
}

// The layer of a CMake target, or null for one outside the layers (a package, an alias).
const Layer* TargetLayer(std::string_view target) {
    // The engine is split into several targets with a common prefix, all one layer here; the other
    // layers have a target of the same name.
    if (target.rfind("engine_", 0) == 0) return FindLayer("engine");
    if (target == "kelvarin_app" || target == "kelvarin") return FindLayer("app");
    return FindLayer(target);
}

// The targets a folder's CMakeLists.txt links (kelvarin_library DEPS and PRIVATE_DEPS,
// target_link_libraries) come from its own layer and the layers below.
void CheckTargets(const std::string& file, std::string_view inSrc, const std::string& text,
                  std::vector<Finding>& findings) {
    // A CMakeLists.txt outside the layer folders, such as the one directly in src/, is passed over
    // without a finding.
    const Layer* own = FindLayer(FirstPart(inSrc));
    if (own == nullptr) return;
    const std::set<std::string_view> allowed = Reachable(*own);
    struct Token {
        std::string text;
        int line;
    };
    std::vector<Token> tokens;
    const std::vector<std::string> lines = Lines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        // Drops a CMake comment; with no # in the line, the whole line is kept.
        const std::string code = lines[i].substr(0, lines[i].find('#'));
        std::string word;
        // The added space ends the last word of the line, which would otherwise be lost.
        for (char c : code + " ") {
            if (c == '(' || c == ')' || c == ' ' || c == '\t') {
                if (!word.empty()) tokens.push_back({word, static_cast<int>(i) + 1});
                word.clear();
                // Brackets become tokens of their own, so "target_link_libraries(core data)" gives
                // the command, "(", "core", "data" and ")", with or without spaces.
                if (c != ' ' && c != '\t') tokens.push_back({std::string(1, c), static_cast<int>(i) + 1});
            } else {
                word += c;
            }
        }
    }
    // Written as i + 2 < size so that a file with fewer than three tokens does not wrap below
    // zero.
    for (size_t i = 0; i + 2 < tokens.size(); ++i) {
        const bool library = tokens[i].text == "kelvarin_library";
        if ((!library && tokens[i].text != "target_link_libraries") || tokens[i + 1].text != "(") continue;
        // kelvarin_library lists sources before its DEPS; target_link_libraries only targets.
        bool linking = !library;
        // Starts at i + 3 to skip the command, the bracket and the name of the target being
        // defined, and ends at the closing bracket, possibly many lines later.
        for (size_t j = i + 3; j < tokens.size() && tokens[j].text != ")"; ++j) {
            const std::string& word = tokens[j].text;
            if (word == "SOURCES") linking = false;
            if (word == "DEPS" || word == "PRIVATE_DEPS") linking = true;
            // Keywords such as PUBLIC and outside packages have no layer, so they give null and
            // are ignored.
            const Layer* target = linking ? TargetLayer(word) : nullptr;
            if (target != nullptr && allowed.count(target->name) == 0) {
                findings.push_back({file, tokens[j].line, "links " + word + ": " + Above(*target, *own, allowed)});
            }
        }
    }
}

void CheckIncludes(const std::string& file, std::string_view inSrc, const std::string& code,
                   std::vector<Finding>& findings) {
    // Only the quoted form matches; includes in angle brackets are not checked.
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    const Layer* own = FindLayer(FirstPart(inSrc));
    if (own == nullptr) {
        findings.push_back({file, 1, "is not inside a layer folder"});
        return;
    }
    const std::set<std::string_view> allowed = Reachable(*own);
    const std::vector<std::string> lines = Lines(code);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        // The plain search comes first because it is much cheaper than the regex and rules out
        // most lines.
        if (lines[i].find("include") == std::string::npos || !std::regex_search(lines[i], m, include)) continue;
        const std::string header = m[1];
        const int line = static_cast<int>(i) + 1;
        const Layer* target = FindLayer(FirstPart(header));
        // A header named only by its file name, even one in the same folder, ends up here:
        // includes have to be written from src/.
        if (target == nullptr) {
            findings.push_back({file, line,
                                "includes \"" + header +
                                    "\", which is not a header of a layer (name it from src/)"});
        } else if (allowed.count(target->name) == 0) {
            findings.push_back({file, line,
                                "includes \"" + header + "\": " + Above(*target, *own, allowed)});
        } else if (target->name == "engine" && own->name != "engine") {
            // engine/<module>/<file>: only <module>.h is public.
            const std::string rest = header.substr(header.find('/') + 1);
            // For "engine/base/log.h" the rest is "base/log.h" and the module "base", so only
            // "base/base.h" would pass. Files of the engine itself are exempt.
            const std::string module = rest.substr(0, rest.find('/'));
            if (rest != module + "/" + module + ".h") {
                findings.push_back({file, line,
                                    "includes \"" + header + "\", a private header of engine/" +
                                        module + ": include \"engine/" + module + "/" + module +
                                        ".h\""});
            }
        }
    }
}

// Expects text with comments and literals already blanked, or a mention of a call in a message
// would count as one.
void CheckCalls(const std::string& file, const std::string& code, std::vector<Finding>& findings) {
    const std::vector<std::string> lines = Lines(code);
    for (const CallRule& rule : CallRules()) {
        // Owners are exempt from their own rule only; the other rules still apply to them.
        if (std::find(rule.files.begin(), rule.files.end(), file) != rule.files.end()) continue;
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string& text = lines[i];
            const bool candidate = std::any_of(rule.words.begin(), rule.words.end(), [&](std::string_view w) {
                return text.find(w) != std::string::npos;
            });
            // One finding per rule and line, however many times the call occurs in it.
            if (!candidate || !std::regex_search(text, rule.pattern)) continue;
            std::string owners;
            for (std::string_view f : rule.files) owners += (owners.empty() ? "" : ", ") + std::string(f);
            findings.push_back({file, static_cast<int>(i) + 1,
                                std::string(rule.what) + " outside " + std::string(rule.owner) +
                                    " (" + owners + ")"});
        }
    }
}

}  // namespace

std::vector<Finding> CheckSourceTree(const fs::path& root) {
    std::vector<Finding> findings;
    const fs::path src = root / "src";
    std::vector<fs::path> files;
    // Throws if src/ does not exist, so a wrong root cannot pass as a tree without findings.
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const fs::path& p = entry.path();
        if (entry.is_regular_file() && (p.extension() == ".h" || p.extension() == ".cpp" ||
                                        p.filename() == "CMakeLists.txt")) {
            files.push_back(p);
        }
    }
    // Directory order is unspecified; sorting makes the visit the same on every machine.
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files) {
        std::ifstream in(p, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // generic_string gives forward slashes on every platform, which FirstPart and the owners'
        // file lists depend on.
        const std::string inSrc = p.lexically_relative(src).generic_string();
        const std::string file = "src/" + inSrc;
        if (p.filename() == "CMakeLists.txt") {
            CheckTargets(file, inSrc, text, findings);
            continue;
        }
        // Includes need the strings kept, because the header's name is one; the call check needs
        // them blanked. Both texts keep their line breaks, so line numbers match the file.
        CheckIncludes(file, inSrc, Blank(text, false), findings);
        CheckCalls(file, Blank(text, true), findings);
    }
    // Stable, so findings on the same line keep the order of the checks: includes first, then
    // calls in the order of the rules.
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        return a.file != b.file ? a.file < b.file : a.line < b.line;
    });
    return findings;
}

std::string ToString(const Finding& finding) {
    return finding.file + ":" + std::to_string(finding.line) + ": " + finding.message;
}

}  // namespace tree
