// Feeds arbitrary stored texts to the typed-preference array and date readers: the bytes as
// they stand, their Base64 (so the decoders get past the text check), and a split form with
// a "|" for the text-array header.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "data/dovrelx.h"
#include "engine/base/base.h"
#include "engine/prefs/prefs.h"

namespace {

void ReadEverything() {
    (void)DovrelX::GetBoolArray("k");
    (void)DovrelX::GetIntArray("k");
    (void)DovrelX::GetFloatArray("k");
    (void)DovrelX::GetStringArray("k");
    (void)DovrelX::GetVector2Array("k");
    (void)DovrelX::GetVector3Array("k");
    (void)DovrelX::GetQuaternionArray("k");
    (void)DovrelX::GetColorArray("k");
    (void)DovrelX::GetVector3("k");
    (void)DovrelX::GetColor("k");
    (void)DovrelX::GetDateTime("k", engine::DateTime());
    DovrelX::ShowArrayType("k");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::Console::SetSilent(true);
        return true;
    }();
    (void)quiet;
    const std::span<const uint8_t> bytes(data, size);
    const std::string raw(reinterpret_cast<const char*>(data), size);

    engine::Prefs::SetString("k", raw);
    ReadEverything();
    engine::Prefs::SetString("k", engine::Base64::Encode(bytes));
    ReadEverything();
    const size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    engine::Prefs::SetString("k", engine::Base64::Encode(bytes.first(cut)) + "|" + raw.substr(cut));
    ReadEverything();
    return 0;
}
