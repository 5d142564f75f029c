#pragma once
// Number-format records of the cultures the game formats and parses numbers in, and the
// current culture that formatting uses when no culture is named.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The number part of a .NET culture. Every string is UTF-8. Group sizes follow the .NET
// rule: sizes apply from the decimal point leftwards, the last size repeats, and a last
// size of 0 leaves the remaining digits ungrouped.
struct CultureInfo {
    std::string name;  // "" for the invariant culture, otherwise e.g. "en-US"

    std::string numberDecimalSeparator = ".";
    std::string numberGroupSeparator = ",";
    std::vector<int> numberGroupSizes{3};
    int numberDecimalDigits = 2;
    int numberNegativePattern = 1;  // 0 "(n)", 1 "-n", 2 "- n", 3 "n-", 4 "n -"

    std::string negativeSign = "-";
    std::string positiveSign = "+";
    std::string nanSymbol = "NaN";
    std::string positiveInfinitySymbol = "Infinity";
    std::string negativeInfinitySymbol = "-Infinity";

    std::string percentSymbol = "%";
    std::string perMilleSymbol = "\u2030";
    std::string percentDecimalSeparator = ".";
    std::string percentGroupSeparator = ",";
    std::vector<int> percentGroupSizes{3};
    int percentDecimalDigits = 2;
    int percentPositivePattern = 0;  // 0 "n %", 1 "n%", 2 "%n", 3 "% n"
    int percentNegativePattern = 0;  // 0 "-n %", 1 "-n%", 2 "-%n", ... as .NET numbers them

    std::string currencySymbol = "\u00A4";
    std::string currencyDecimalSeparator = ".";
    std::string currencyGroupSeparator = ",";
    std::vector<int> currencyGroupSizes{3};
    int currencyDecimalDigits = 2;
    int currencyPositivePattern = 0;  // 0 "$n", 1 "n$", 2 "$ n", 3 "n $"
    int currencyNegativePattern = 0;  // 0 "($n)", 1 "-$n", ... 15 "(n $)" as .NET numbers them
    std::string isoCurrencySymbol;    // the region's ISO 4217 code, e.g. "EUR"; "" when none

    // The invariant culture: "." decimals, "," groups of three, "NaN", "Infinity".
    static const CultureInfo& InvariantCulture();

    // A built-in culture by name, compared without regard to case: "" (invariant),
    // "en-US", "es-ES", "vi-VN". Returns nullptr for any other name. The records live for
    // the whole process.
    static const CultureInfo* Find(std::string_view name);

    // The built-in specific (country) cultures, in a fixed order: en-US, es-ES, vi-VN.
    static std::span<const CultureInfo* const> SpecificCultures();

    // The culture that formatting and parsing use when none is given; invariant until set.
    // SetCurrentCulture keeps a pointer: the record must outlive its use as current (the
    // built-in records always do). Safe to read from worker threads.
    static const CultureInfo& CurrentCulture();
    static void SetCurrentCulture(const CultureInfo& culture);
};

// Makes a culture current for a scope and restores the previous one afterwards.
class ScopedCulture {
public:
    explicit ScopedCulture(const CultureInfo& culture);
    ~ScopedCulture();
    ScopedCulture(const ScopedCulture&) = delete;
    ScopedCulture& operator=(const ScopedCulture&) = delete;

private:
    const CultureInfo* previous_;
};

}  // namespace engine
