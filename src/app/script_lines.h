#pragma once
// Input-script lines that are not input: "<frame> <command> <word>" lines for one run aid
// (purchase answers, ad ends), taken out of the script before the input parser reads it.
#include <functional>
#include <string>
#include <string_view>

namespace kelvarin {

// Takes the `command` lines out of script text, leaving blank lines so the other lines keep
// their numbers, and hands each one's frame (1 or later) and word to `take`. False with
// `error` = "<name>:<line>: \"<command>\" wants <wants> after a frame number" for a line
// whose frame is not a number, that has more than one word, or whose word `take` refuses.
bool TakeScriptLines(std::string& text, std::string_view name, std::string_view command, std::string_view wants,
                     const std::function<bool(int frame, const std::string& word)>& take, std::string* error);

}  // namespace kelvarin
