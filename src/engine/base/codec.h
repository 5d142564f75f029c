#pragma once
// Byte and text codecs: Base64, SHA-256, URL form encoding and UTF-8 / UTF-16 conversion.
// All functions are pure; decoders take outside input and report bad input with nullopt,
// never by reading past it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

using Bytes = std::vector<uint8_t>;

namespace Base64 {

// Standard alphabet (RFC 4648) with "=" padding and no line breaks.
std::string Encode(std::span<const uint8_t> bytes);
std::string Encode(std::string_view bytes);
// Accepts what C#'s Convert.FromBase64String accepts: the standard alphabet, white space
// (blank, tab, CR, LF) anywhere, at most two "=" at the end, a length without white space
// that is a multiple of 4. Anything else gives nullopt.
std::optional<Bytes> Decode(std::string_view text);

// The URL and file name safe alphabet ("-" and "_" for "+" and "/"), same padding. Use it for
// names in a file system: the standard alphabet can contain "/".
std::string EncodeUrlSafe(std::span<const uint8_t> bytes);
std::optional<Bytes> DecodeUrlSafe(std::string_view text);

}  // namespace Base64

// SHA-256 (FIPS 180-4). Feed data in any number of pieces, then Finish once.
class Sha256 {
public:
    using Digest = std::array<uint8_t, 32>;

    Sha256();
    void Update(std::span<const uint8_t> bytes);
    void Update(std::string_view bytes);
    Digest Finish();  // the object must not be used again afterwards

    static Digest Hash(std::span<const uint8_t> bytes);
    static Digest Hash(std::string_view bytes);
    // 64 lower-case hex digits.
    static std::string HashHex(std::span<const uint8_t> bytes);
    static std::string HashHex(std::string_view bytes);

private:
    void Block(const uint8_t* block);

    std::array<uint32_t, 8> state_;
    std::array<uint8_t, 64> buffer_{};
    size_t buffered_ = 0;
    uint64_t length_ = 0;  // bytes fed so far
};

// Lower-case hexadecimal of bytes, two digits per byte.
std::string ToHexLower(std::span<const uint8_t> bytes);

namespace Url {

// WWW form encoding of UTF-8 text: letters, digits and "-" "_" "." "~" stay, a blank becomes
// "+", every other byte becomes "%XX" with upper-case hex.
std::string FormEncode(std::string_view text);
// The same with "%20" for a blank, for places that read "+" literally (mailto links).
std::string Escape(std::string_view text);
// Reverses both: "+" is a blank, "%XX" (either case) a byte. A "%" not followed by two hex
// digits is kept as it stands, as C#'s decoders do.
std::string FormDecode(std::string_view text);

}  // namespace Url

namespace Utf8 {

// UTF-8 to UTF-16 code units; bytes that are not valid UTF-8 become U+FFFD.
std::u16string ToUtf16(std::string_view text);
std::string FromUtf16(std::u16string_view text);  // unpaired surrogates become U+FFFD
// The UTF-16 little-endian bytes of UTF-8 text (what C#'s Encoding.Unicode.GetBytes gives).
Bytes ToUtf16LeBytes(std::string_view text);
// The length of UTF-8 text in UTF-16 code units (C#'s string.Length).
size_t Utf16Length(std::string_view text);

}  // namespace Utf8

}  // namespace engine
