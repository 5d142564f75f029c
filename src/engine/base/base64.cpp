// Base64 in the standard and the URL-safe alphabet.
#include "engine/base/codec.h"

namespace engine::Base64 {

namespace {

constexpr char kStandard[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrlSafe[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string EncodeWith(std::span<const uint8_t> bytes, const char* alphabet) {
    std::string out;
    // Rounds up to whole groups of three: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes form 24 bits, cut from the top into four 6-bit indexes: "Man" (77, 97, 110)
        // gives 19, 22, 5, 46, which is "TWFu".
        uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    size_t rest = bytes.size() - i;
    if (rest > 0) {
        // The one or two bytes left over sit at the top with zero bits below, and '=' fills the
        // group: "M" gives 19, 16 and so "TQ==".
        uint32_t v = uint32_t{bytes[i]} << 16;
        if (rest == 2) v |= uint32_t{bytes[i + 1]} << 8;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += rest == 2 ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

bool IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Gives -1 for a character outside the chosen alphabet, which includes the other alphabet's last
// two.
int ValueOf(char c, bool urlSafe) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == (urlSafe ? '-' : '+')) return 62;
    if (c == (urlSafe ? '_' : '/')) return 63;
    return -1;
}

std::optional<Bytes> DecodeWith(std::string_view text, bool urlSafe) {
    // First pass: keep the significant characters, check padding sits only at the end.
    std::string chars;
    chars.reserve(text.size());
    size_t padding = 0;
    for (char c : text) {
        if (IsWhite(c)) continue;
        if (c == '=') {
            ++padding;
        } else {
            // Refusing bad characters here means the second pass can use ValueOf() unchecked.
            if (padding > 0 || ValueOf(c, urlSafe) < 0) return std::nullopt;
        }
        chars += c;
    }
    // Padding is required: "TQ" fails where "TQ==" passes. At most two '=' leaves each group two
    // significant characters, enough for one byte. Empty text gives empty bytes, not nullopt.
    if (chars.size() % 4 != 0 || padding > 2) return std::nullopt;
    Bytes out;
    out.reserve(chars.size() / 4 * 3);
    for (size_t i = 0; i < chars.size(); i += 4) {
        uint32_t v = 0;
        int significant = 0;
        for (size_t k = 0; k < 4; ++k) {
            char c = chars[i + k];
            // Shifts for '=' too, so the real bits end up at the top of the 24.
            v <<= 6;
            if (c != '=') {
                v |= static_cast<uint32_t>(ValueOf(c, urlSafe));
                ++significant;
            }
        }
        // Two significant characters carry one byte, three carry two, four carry three. Spare low
        // bits are dropped, so "TR==" also decodes to "M".
        out.push_back(static_cast<uint8_t>(v >> 16));
        if (significant >= 3) out.push_back(static_cast<uint8_t>(v >> 8));
        if (significant == 4) out.push_back(static_cast<uint8_t>(v));
    }
    return out;
}

}  // namespace

std::string Encode(std::span<const uint8_t> bytes) {
    return EncodeWith(bytes, kStandard);
}

std::string Encode(std::string_view bytes) {
    return Encode(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<Bytes> Decode(std::string_view text) {
    return DecodeWith(text, false);
}

std::string EncodeUrlSafe(std::span<const uint8_t> bytes) {
    return EncodeWith(bytes, kUrlSafe);
}

std::optional<Bytes> DecodeUrlSafe(std::string_view text) {
    return DecodeWith(text, true);
}

}  // namespace engine::Base64
