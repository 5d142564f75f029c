/*
 * Holds the built-in culture records and a process-wide pointer to the current one. Records are
 * built on first use as function statics, so their addresses stay valid and callers can pass plain
 * pointers around. Find searches the same table that SpecificCultures exposes, while ScopedCulture
 * swaps the current pointer and puts it back.
 */
#include "engine/base/culture.h"

#include <atomic>

namespace engine {
namespace {

// Folds only ASCII letters, independent of the C locale; other bytes must match exactly.
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The culture data the game's runtime shipped with (the older desktop tables, not the
// newer ICU ones): en-US keeps "n %" percents and "($n)" negative currency.
CultureInfo MakeEnUs() {
    // Fields not named here keep the member defaults, so en-US differs from the invariant culture
    // only in its name and currency symbols.
    return CultureInfo{.name = "en-US", .currencySymbol = "$", .isoCurrencySymbol = "USD"};
}

// Spanish (Spain) and Vietnamese share the continental layout: "," decimals, "." groups,
// currency after the number.
CultureInfo MakeContinental(const char* name, const char* currency, const char* isoCurrency,
                            const char* infinity, const char* negativeInfinity) {
    return CultureInfo{
        .name = name,
        .numberDecimalSeparator = ",",
        .numberGroupSeparator = ".",
        .positiveInfinitySymbol = infinity,
        .negativeInfinitySymbol = negativeInfinity,
        .percentDecimalSeparator = ",",
        .percentGroupSeparator = ".",
        .currencySymbol = currency,
        .currencyDecimalSeparator = ",",
        .currencyGroupSeparator = ".",
        .currencyPositivePattern = 3,  // "n $"
        .currencyNegativePattern = 8,  // "-n $"
        .isoCurrencySymbol = isoCurrency,
    };
}

CultureInfo MakeEsEs() {
    return MakeContinental("es-ES", "\u20AC", "EUR", "Infinito", "-Infinito");
}

CultureInfo MakeViVn() {
    return MakeContinental("vi-VN", "\u20AB", "VND", "Infinity", "-Infinity");
}

// A function static starts at the invariant culture even when first used during static
// initialisation, so the pointer is never null.
std::atomic<const CultureInfo*>& CurrentSlot() {
    static std::atomic<const CultureInfo*> slot{&CultureInfo::InvariantCulture()};
    return slot;
}

}  // namespace

const CultureInfo& CultureInfo::InvariantCulture() {
    static const CultureInfo invariant;
    return invariant;
}

std::span<const CultureInfo* const> CultureInfo::SpecificCultures() {
    static const CultureInfo enUs = MakeEnUs();
    static const CultureInfo esEs = MakeEsEs();
    static const CultureInfo viVn = MakeViVn();
    static const CultureInfo* const all[] = {&enUs, &esEs, &viVn};
    return all;
}

const CultureInfo* CultureInfo::Find(std::string_view name) {
    if (name.empty()) return &InvariantCulture();
    for (const CultureInfo* c : SpecificCultures()) {
        if (SameNameIgnoringCase(c->name, name)) return c;
    }
    return nullptr;
}

const CultureInfo& CultureInfo::CurrentCulture() {
    return *CurrentSlot().load(std::memory_order_acquire);
}

void CultureInfo::SetCurrentCulture(const CultureInfo& culture) {
    // Release pairs with the acquire in CurrentCulture: a thread that sees the new pointer also
    // sees the record's contents as written before this call.
    CurrentSlot().store(&culture, std::memory_order_release);
}

// The old pointer is saved before the body replaces it. Scopes must end in reverse order of
// creation, and other threads see the change too, because the slot is shared.
ScopedCulture::ScopedCulture(const CultureInfo& culture)
    : previous_(&CultureInfo::CurrentCulture()) {
    CultureInfo::SetCurrentCulture(culture);
}

ScopedCulture::~ScopedCulture() {
    CultureInfo::SetCurrentCulture(*previous_);
}

}  // namespace engine
