/*
 * Rebuilds script text line by line, handing the lines of one command to the caller's callback and
 * keeping the rest.
 */
#include "app/script_lines.h"

#include <optional>
#include <sstream>

#include "engine/base/base.h"

namespace kelvarin {

bool TakeScriptLines(std::string& text, std::string_view name, std::string_view command, std::string_view wants,
                     const std::function<bool(int frame, const std::string& word)>& take, std::string* error) {
    std::istringstream in(text);
    std::string kept;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string frame, found, word, extra;
        words >> frame >> found >> word >> extra;
        // Only the second word decides: "120 iap complete" is taken for "iap", while other lines
        // are kept unchecked.
        if (found != command) {
            kept += line + "\n";
            continue;
        }
        const std::optional<int> at = engine::ParseInt32(frame, engine::CultureInfo::InvariantCulture());
        // `take` comes last, so it sees only frames from 1 up; a missing word reaches it as an
        // empty string.
        if (!at || *at < 1 || !extra.empty() || !take(*at, word)) {
            if (error != nullptr) {
                *error = std::string(name) + ":" + std::to_string(number) + ": \"" + std::string(command) +
                         "\" wants " + std::string(wants) + " after a frame number";
            }
            return false;
        }
        kept += "\n";
    }
    // Replaced only on success; a failed call leaves the caller's text as it was.
    text = std::move(kept);
    return true;
}

}  // namespace kelvarin
