// Feeds arbitrary bytes to the binary object-stream reader and the land-save decoder.
#include <cstddef>
#include <cstdint>
#include <span>

#include "data/nrbf.h"
#include "data/save_game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    (void)nrbf::Read(bytes);
    (void)SaveGameStream::Read(bytes);
    return 0;
}
