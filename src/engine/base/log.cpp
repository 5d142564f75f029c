#include "engine/base/log.h"

#include <cstdio>

namespace engine::Console {
namespace {

// All game code runs on the main thread; worker threads hand their results over before
// logging, so the console keeps no lock.
struct State {
    bool silent = false;
    bool echo = true;
    std::size_t capacity = 100000;
    std::vector<LogLine> lines;
};

State& state() {
    static State s;
    return s;
}

const char* prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Log: return "";
        case LogLevel::Warning: return "warning: ";
        case LogLevel::Error: return "error: ";
    }
    return "";
}

}  // namespace

void Write(LogLevel level, std::string_view text) {
    State& s = state();
    if (s.silent) return;
    if (s.echo) {
        std::fprintf(stderr, "%s%.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
    }
    if (s.capacity == 0) return;
    if (s.lines.size() >= s.capacity) {
        s.lines.erase(s.lines.begin(), s.lines.begin() + static_cast<long>(s.lines.size() / 2));
    }
    s.lines.push_back({level, std::string(text)});
}

void SetSilent(bool silent) { state().silent = silent; }
bool IsSilent() { return state().silent; }
void SetEcho(bool echo) { state().echo = echo; }
const std::vector<LogLine>& Lines() { return state().lines; }
void ClearLines() { state().lines.clear(); }
void SetCaptureCapacity(std::size_t capacity) {
    State& s = state();
    s.capacity = capacity;
    if (s.lines.size() > capacity) s.lines.erase(s.lines.begin(), s.lines.end() - static_cast<long>(capacity));
}

std::size_t Count(LogLevel level, std::string_view needle) {
    std::size_t n = 0;
    for (const LogLine& line : state().lines) {
        if (line.level == level && line.text.find(needle) != std::string::npos) ++n;
    }
    return n;
}

bool Contains(std::string_view needle) {
    for (const LogLine& line : state().lines) {
        if (line.text.find(needle) != std::string::npos) return true;
    }
    return false;
}

}  // namespace engine::Console
