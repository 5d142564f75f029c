#pragma once
// Typed values over the preference store, which itself keeps only 32-bit ints, floats and
// texts. Every layout written here is a stored format that later builds must read back:
//
//   bool          int 1 / 0 under the key
//   64-bit int    the low half under key + "_lowBits", the high half under key + "_highBits",
//                 each as the signed int with the same bits; nothing under the bare key
//   date          text: decimal digits of the date's 64-bit binary form (kind in bits 62-63)
//   arrays        text: Base64 (standard alphabet, "=" padding) of [type byte][payload],
//                 every number little-endian, floats IEEE single precision:
//                   fixed width  [type][4 bytes per component, element by element]
//                   bool         [2][count, int32][bits, element i = bit i%8 of byte 5+i/8]
//                   text         Base64([3][UTF-16 length of each element, one byte]) + "|"
//                                + the elements back to back
//   single vector, rotation, colour: a float array of 2, 3 or 4 components
//
// Only SetDateTime asks the store to write to disk; every other setter leaves the flush to
// its caller. Nothing is cached between calls.
//
// Reading never throws and never writes: a stored text that does not decode (broken
// Base64, a foreign array type, a date text that is not a number) is logged at error level
// and reads as the getter's default (an empty array, the given default date).
//
// The store's setters cannot refuse a write (a full disk shows up only when it is saved),
// so the setters that report success return true whenever the value itself can be stored;
// SetDateTime, which saves, returns the outcome of that save.
//
// Main thread only, like the store.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/base.h"

class DovrelX {
public:
    // First byte of every coded array.
    enum class ArrayType : uint8_t {
        Float = 0,
        Int32 = 1,
        Bool = 2,
        String = 3,
        Vector2 = 4,
        Vector3 = 5,
        Quaternion = 6,
        Color = 7,
    };

    static bool SetBool(std::string_view name, bool value);
    // True exactly when the stored int is 1 (absent reads as 0).
    static bool GetBool(std::string_view name);
    // The int is read with default 1 or 0; true exactly when it is 1, so a stored 2 is false.
    static bool GetBool(std::string_view name, bool defaultValue);

    static void SetLong(std::string_view key, int64_t value);
    static int64_t GetLong(std::string_view key);
    // Each half falls back to the matching half of `defaultValue` on its own, so a key with
    // only one half stored mixes it with the default's other half.
    static int64_t GetLong(std::string_view key, int64_t defaultValue);
    static void SplitLong(int64_t input, int32_t& lowBits, int32_t& highBits);

    // Stores the date's binary form as decimal text, then saves the store. Returns what the
    // save returned (false when storage refused; the value stays readable).
    static bool SetDateTime(std::string_view key, engine::DateTime time);
    // The stored date with its kind (a local date is converted with the current offset), or
    // `defaultValue` when the key is absent, holds "0", or does not decode.
    static engine::DateTime GetDateTime(std::string_view key, engine::DateTime defaultValue);

    static bool SetBoolArray(std::string_view key, const std::vector<bool>& array);
    static bool SetIntArray(std::string_view key, std::span<const int32_t> array);
    static bool SetFloatArray(std::string_view key, std::span<const float> array);
    // False, with an error logged and nothing stored, when an element is 256 or more UTF-16
    // units long.
    static bool SetStringArray(std::string_view key, std::span<const std::string> array);
    static bool SetVector2Array(std::string_view key, std::span<const engine::Vector2> array);
    static bool SetVector3Array(std::string_view key, std::span<const engine::Vector3> array);
    static bool SetQuaternionArray(std::string_view key, std::span<const engine::Quaternion> array);
    static bool SetColorArray(std::string_view key, std::span<const engine::Color> array);

    // An absent or undecodable key gives an empty array.
    static std::vector<bool> GetBoolArray(std::string_view key);
    static std::vector<int32_t> GetIntArray(std::string_view key);
    static std::vector<float> GetFloatArray(std::string_view key);
    static std::vector<std::string> GetStringArray(std::string_view key);
    static std::vector<engine::Vector2> GetVector2Array(std::string_view key);
    static std::vector<engine::Vector3> GetVector3Array(std::string_view key);
    static std::vector<engine::Quaternion> GetQuaternionArray(std::string_view key);
    static std::vector<engine::Color> GetColorArray(std::string_view key);

    // An absent key gives `defaultSize` copies of `defaultValue`; a present one reads as the
    // one-argument form.
    static std::vector<bool> GetBoolArray(std::string_view key, bool defaultValue, int defaultSize);
    static std::vector<int32_t> GetIntArray(std::string_view key, int32_t defaultValue,
                                            int defaultSize);
    static std::vector<float> GetFloatArray(std::string_view key, float defaultValue,
                                            int defaultSize);
    static std::vector<std::string> GetStringArray(std::string_view key,
                                                   const std::string& defaultValue,
                                                   int defaultSize);
    static std::vector<engine::Vector2> GetVector2Array(std::string_view key,
                                                        engine::Vector2 defaultValue,
                                                        int defaultSize);
    static std::vector<engine::Vector3> GetVector3Array(std::string_view key,
                                                        engine::Vector3 defaultValue,
                                                        int defaultSize);
    static std::vector<engine::Quaternion> GetQuaternionArray(std::string_view key,
                                                              engine::Quaternion defaultValue,
                                                              int defaultSize);
    static std::vector<engine::Color> GetColorArray(std::string_view key,
                                                    engine::Color defaultValue, int defaultSize);

    static bool SetVector2(std::string_view key, engine::Vector2 vector);
    static bool SetVector3(std::string_view key, engine::Vector3 vector);
    static bool SetQuaternion(std::string_view key, engine::Quaternion rotation);
    static bool SetColor(std::string_view key, engine::Color color);
    // Too few stored components give the zero vector, the identity rotation or the colour
    // (0, 0, 0, 0); extra components are ignored.
    static engine::Vector2 GetVector2(std::string_view key);
    static engine::Vector3 GetVector3(std::string_view key);
    static engine::Quaternion GetQuaternion(std::string_view key);
    static engine::Color GetColor(std::string_view key);
    // The default when the key is absent, else the one-argument form.
    static engine::Vector2 GetVector2(std::string_view key, engine::Vector2 defaultValue);
    static engine::Vector3 GetVector3(std::string_view key, engine::Vector3 defaultValue);
    static engine::Quaternion GetQuaternion(std::string_view key, engine::Quaternion defaultValue);
    static engine::Color GetColor(std::string_view key, engine::Color defaultValue);

    // Logs key + " is a " + type name + " array" for a stored array of at least one byte.
    static void ShowArrayType(std::string_view key);

    // "Float", "Int32", ... as the type is named in log lines.
    static std::string_view ArrayTypeName(ArrayType type);

    // The decimal text a date is stored as. Other stores of dates use this and DecodeDate so
    // that one form is written and read everywhere.
    static std::string DateText(engine::DateTime time);
    // The date of a stored text: `defaultValue` for "0", and for text that is not a decimal
    // 64-bit number or a binary form no date has (logged as an error naming `key`).
    static engine::DateTime DecodeDate(std::string_view key, std::string_view text,
                                       engine::DateTime defaultValue);
};
