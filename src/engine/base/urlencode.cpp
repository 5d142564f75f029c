// WWW form encoding and decoding.
#include "engine/base/codec.h"

namespace engine::Url {

namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Works byte by byte, so a multi-byte character becomes several escapes: "é" gives %C3%A9. `blank`
// is the only difference between the two public encoders.
std::string Encode(std::string_view text, std::string_view blank) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // A plain char may be negative, which would make the shift below index outside kDigits.
        auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out += ch;
        } else if (c == ' ') {
            out += blank;
        } else {
            out += '%';
            out += kDigits[c >> 4];
            out += kDigits[c & 15];
        }
    }
    return out;
}

}  // namespace

std::string FormEncode(std::string_view text) {
    return Encode(text, "+");
}

std::string Escape(std::string_view text) {
    return Encode(text, "%20");
}

std::string FormDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            // A literal plus sign must therefore arrive as %2B.
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            // "%C3" gives 12 * 16 + 3 = 195. Decoded output is not scanned again, so "%2525"
            // becomes "%25".
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            // An incomplete or non-hex escape, as in "100%", is kept as text.
            out += c;
        }
    }
    return out;
}

}  // namespace engine::Url
