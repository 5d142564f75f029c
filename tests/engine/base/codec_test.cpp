/*
 * Checks the byte and text conversions of the base library against fixed vectors: Base64, SHA-256,
 * URL encoding and UTF-8/UTF-16. Valid input is mostly run in both directions, and malformed input
 * must be refused, replaced or passed through, depending on the converter. The two B helpers build
 * the byte arrays that the Base64 and UTF-16 tests compare with.
 */
#include <gtest/gtest.h>

#include <random>

#include "engine/base/base.h"

using namespace engine;

namespace {
// Takes ints so that values such as 0xFF can be listed without a cast; each is cut to its low
// eight bits.
Bytes B(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) out.push_back(static_cast<uint8_t>(v));
    return out;
}
// A literal passed here ends at its first null, so bytes that include zeros need the list form.
Bytes B(std::string_view text) {
    return Bytes(text.begin(), text.end());
}
}  // namespace

TEST(Base64, KnownVectorsBothWays) {
    struct Case {
        Bytes bytes;
        const char* text;
    };
    // The last row reaches both non-alphanumeric symbols: FB FF splits into the six-bit values 62,
    // 63 and 60, written as "+", "/" and "8", then one pad.
    const Case cases[] = {
        // RFC 4648 section 10.
        {B(""), ""},
        {B("f"), "Zg=="},
        {B("fo"), "Zm8="},
        {B("foo"), "Zm9v"},
        {B("foob"), "Zm9vYg=="},
        {B("fooba"), "Zm9vYmE="},
        {B("foobar"), "Zm9vYmFy"},
        // Stored preference layouts.
        {B({2, 0, 0, 0, 0}), "AgAAAAA="},
        {B({2, 3, 0, 0, 0, 5}), "AgMAAAAF"},
        {B({2, 10, 0, 0, 0, 0, 2}), "AgoAAAAAAg=="},
        {B({3, 2, 0, 3}), "AwIAAw=="},
        {B({1, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), "AQEAAAD/////"},
        {B({0xFB, 0xFF}), "+/8="},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Base64::Encode(c.bytes), c.text);
        auto decoded = Base64::Decode(c.text);
        ASSERT_TRUE(decoded.has_value()) << c.text;
        EXPECT_EQ(*decoded, c.bytes) << c.text;
    }
    EXPECT_EQ(Base64::Encode(std::string_view("me")), "bWU=");
}

TEST(Base64, DecodeToleratesWhiteSpaceAndRejectsBadText) {
    EXPECT_EQ(Base64::Decode("Zm9v\r\nYmFy"), B("foobar"));
    EXPECT_EQ(Base64::Decode(" Zm 9v\t"), B("foo"));
    // White space is skipped even between the two padding signs.
    EXPECT_EQ(Base64::Decode("Zg= =\n"), B("f"));
    // The rows cover missing padding, padding in the middle or in excess, text after padding,
    // characters outside the alphabet, and bytes above 0x7F.
    for (const char* bad : {"Zm9", "Zm=v", "Zm9v=", "Zg===", "Z===", "Zm9v!",
                            "====", "Zg==Zg==", "Zm9v-_", "\x80\x80\x80\x80"}) {
        EXPECT_FALSE(Base64::Decode(bad).has_value()) << bad;
    }
}

TEST(Base64, UrlSafeAlphabetNeverProducesSlash) {
    // These bytes split into 62, 63, 62, 63, so they use just the two symbols in which the
    // alphabets differ.
    Bytes bytes = B({0xFB, 0xFF, 0xBF});
    EXPECT_EQ(Base64::Encode(bytes), "+/+/");
    EXPECT_EQ(Base64::EncodeUrlSafe(bytes), "-_-_");
    EXPECT_EQ(Base64::DecodeUrlSafe("-_-_"), bytes);
    EXPECT_FALSE(Base64::DecodeUrlSafe("+/+/").has_value());
}

TEST(Base64, RandomBytesRoundTripAndGarbageNeverCrashes) {
    // The fixed seed makes each run repeat the same inputs.
    std::mt19937 rng(99);
    for (int i = 0; i < 500; ++i) {
        Bytes bytes(rng() % 40);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
        EXPECT_EQ(Base64::Decode(Base64::Encode(bytes)), bytes);
        std::string garbage(rng() % 16, ' ');
        // The literal has 14 characters, and index 14 is its terminating null, so null bytes turn
        // up in the garbage too.
        for (char& c : garbage) c = "AZaz09+/=- \r\n!"[rng() % 15];
        (void)Base64::Decode(garbage);
    }
}

TEST(Sha256, KnownDigests) {
    struct Case {
        std::string input;
        const char* hex;
    };
    // Padding adds one byte and an eight-byte length, so 55 bytes just fill one block (55 + 1 + 8
    // = 64) and 56 spill into a second. 119 and 120 repeat this one block later.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        // Lengths around the padding boundaries of a 64-byte block.
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(65, 'a'), "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
        {std::string(119, 'a'), "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
        {std::string(120, 'a'), "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"},
    };
    for (const Case& c : cases) EXPECT_EQ(Sha256::HashHex(c.input), c.hex) << c.input.size();
}

TEST(Sha256, PiecewiseUpdatesMatchOneShot) {
    // One million 'a' fed in uneven pieces that straddle block boundaries.
    Sha256 sha;
    size_t fed = 0;
    // Piece sizes run from 1 to 97 and start again, so the pieces end at shifting offsets within
    // the 64-byte block.
    for (size_t size = 1; fed < 1000000; size = size % 97 + 1) {
        // Cuts the last piece so that the total is exactly one million.
        size_t n = std::min(size, 1000000 - fed);
        sha.Update(std::string(n, 'a'));
        fed += n;
    }
    EXPECT_EQ(ToHexLower(sha.Finish()),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha256, OfUtf16LittleEndianText) {
    // The digest covers the six bytes 61 00 62 00 63 00, not the three of the UTF-8 text.
    EXPECT_EQ(Sha256::HashHex(Utf8::ToUtf16LeBytes("abc")),
              "13e228567e8249fce53337f25d7970de3bd68ab2653424c7b8f9fd05e33caedf");
    EXPECT_EQ(Sha256::HashHex(Utf8::ToUtf16LeBytes("Kelvarin \xC3\xA9")),
              "b8f4f6ae9acf011ad97b27d4966bd968d746cdf2d9c70b1197b6af2170f3ff8a");
}

TEST(Url, FormEncodingAndDecoding) {
    const std::string text = "a b&c=d/\xC3\xA9~-_.*+";
    EXPECT_EQ(Url::FormEncode(text), "a+b%26c%3Dd%2F%C3%A9~-_.%2A%2B");
    EXPECT_EQ(Url::Escape(text), "a%20b%26c%3Dd%2F%C3%A9~-_.%2A%2B");
    EXPECT_EQ(Url::FormDecode(Url::FormEncode(text)), text);
    // One decoder can read both forms because a real plus sign is written as %2B in each, leaving
    // a bare "+" to mean a space.
    EXPECT_EQ(Url::FormDecode(Url::Escape(text)), text);
    struct Case {
        const char* in;
        const char* out;
    };
    // Hex digits may be in either case. A percent sign without two hex digits after it is kept as
    // it stands.
    const Case decodes[] = {
        {"a+b", "a b"},   {"%41%62", "Ab"}, {"%c3%a9", "\xC3\xA9"}, {"%zz", "%zz"}, {"%4", "%4"},
        {"100%", "100%"}, {"%", "%"},
    };
    for (const Case& c : decodes) EXPECT_EQ(Url::FormDecode(c.in), c.out) << c.in;
}

TEST(Utf8, ConvertsToUtf16AndReplacesInvalidBytes) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // a é € and an emoji
    std::u16string units = Utf8::ToUtf16(text);
    // The emoji U+1F600 lies above U+FFFF and so takes a surrogate pair, which makes five units
    // out of four characters.
    EXPECT_EQ(units, (std::u16string{u'a', 0x00E9, 0x20AC, 0xD83D, 0xDE00}));
    EXPECT_EQ(Utf8::Utf16Length(text), 5u);
    EXPECT_EQ(Utf8::FromUtf16(units), text);
    struct Case {
        const char* in;
        size_t replacements;
    };
    // Each byte of a bad sequence gets its own U+FFFD. The rows are a stray byte, an overlong
    // form, a truncated one, an encoded surrogate and a value above U+10FFFF.
    const Case invalid[] = {
        {"\xFF", 1}, {"\xC0\xAF", 2}, {"\xE2\x82", 2}, {"\xED\xA0\x80", 3}, {"\xF4\x90\x80\x80", 4},
    };
    for (const Case& c : invalid) {
        EXPECT_EQ(Utf8::ToUtf16(c.in), std::u16string(c.replacements, 0xFFFD)) << c.in;
    }
    // A high surrogate with no partner is replaced, and the character after it is kept.
    EXPECT_EQ(Utf8::FromUtf16(std::u16string{0xD800, u'x'}),
              "\xEF\xBF\xBD"
              "x");
    EXPECT_EQ(Utf8::ToUtf16LeBytes("A\xC3\xA9"), B({0x41, 0, 0xE9, 0}));
}
