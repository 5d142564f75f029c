#pragma once
// Asking for memory ahead of a pass that chases pointers across the heap (behaviours,
// routine frames, renderers): the pass is bound by waiting for memory, not by its work.
#include <cstddef>

namespace engine {

inline constexpr std::size_t kCacheLine = 64;

// Asks for the first `lines` cache lines at `p`; nothing for null. Only a hint: the memory
// is not read, so a stale pointer does no harm.
inline void PrefetchLines(const void* p, std::size_t lines = 1) {
    if (p == nullptr) return;
    const char* bytes = static_cast<const char*>(p);
    for (std::size_t line = 0; line < lines; ++line) __builtin_prefetch(bytes + line * kCacheLine);
}

}  // namespace engine
