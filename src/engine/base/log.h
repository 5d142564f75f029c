#pragma once
// The one log console of the process. Every log line of the engine and the game goes
// through here; colour mark-up such as "<color=yellow>" is kept as text. Tests read the
// captured lines back instead of scraping stderr.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Log, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

namespace Console {

void Write(LogLevel level, std::string_view text);

// When silent, lines are neither printed nor captured.
void SetSilent(bool silent);
bool IsSilent();

// Printing to stderr is on by default; tests turn it off and read the captured lines.
void SetEcho(bool echo);

// Captured lines, oldest first. Capture keeps at most `capacity` lines (oldest dropped).
const std::vector<LogLine>& Lines();
void ClearLines();
void SetCaptureCapacity(std::size_t capacity);

// Counts lines of a level whose text contains `needle` (empty needle: every line).
std::size_t Count(LogLevel level, std::string_view needle = {});
bool Contains(std::string_view needle);

}  // namespace Console

// The game's logging calls.
namespace Debug {
inline void Log(std::string_view text) { Console::Write(LogLevel::Log, text); }
inline void LogWarning(std::string_view text) { Console::Write(LogLevel::Warning, text); }
inline void LogError(std::string_view text) { Console::Write(LogLevel::Error, text); }
}  // namespace Debug

// `text` in double quotes, as messages show names and values.
inline std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

}  // namespace engine
