#pragma once
// Private to the data layer: the writes the progress and account stores share.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/prefs/prefs.h"

namespace data_detail {

// Writes every pending value to disk; false when the store could not.
inline bool Flush() {
    return engine::Prefs::Save();
}

inline bool SetIntFlushed(std::string_view key, int32_t value) {
    engine::Prefs::SetInt(key, value);
    return Flush();
}

// `a` followed by `b`: a key made of a prefix and an id.
inline std::string Cat(std::string_view a, std::string_view b) {
    std::string s(a);
    s += b;
    return s;
}

}  // namespace data_detail
