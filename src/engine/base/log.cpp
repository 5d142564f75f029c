#include "engine/base/log.h"

#include <cstdio>
#include <mutex>

namespace engine::Console {
namespace {

// Game code runs on the main thread, but platform SDK threads log too, so every access to
// the captured lines and the switches takes the one lock. Lines() hands out the list itself:
// readers call it on the main thread once the writers are done.
struct State {
    std::mutex lock;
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
    std::lock_guard guard(s.lock);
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

void SetSilent(bool silent) {
    std::lock_guard guard(state().lock);
    state().silent = silent;
}
bool IsSilent() {
    std::lock_guard guard(state().lock);
    return state().silent;
}
void SetEcho(bool echo) {
    std::lock_guard guard(state().lock);
    state().echo = echo;
}
const std::vector<LogLine>& Lines() { return state().lines; }
void ClearLines() {
    std::lock_guard guard(state().lock);
    state().lines.clear();
}
void SetCaptureCapacity(std::size_t capacity) {
    State& s = state();
    std::lock_guard guard(s.lock);
    s.capacity = capacity;
    if (s.lines.size() > capacity) s.lines.erase(s.lines.begin(), s.lines.end() - static_cast<long>(capacity));
}

std::size_t Count(LogLevel level, std::string_view needle) {
    std::lock_guard guard(state().lock);
    std::size_t n = 0;
    for (const LogLine& line : state().lines) {
        if (line.level == level && line.text.find(needle) != std::string::npos) ++n;
    }
    return n;
}

bool Contains(std::string_view needle) {
    std::lock_guard guard(state().lock);
    for (const LogLine& line : state().lines) {
        if (line.text.find(needle) != std::string::npos) return true;
    }
    return false;
}

}  // namespace engine::Console
