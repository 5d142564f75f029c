/*
 * Hands out wait objects from one process-wide cache. Timed waits are made on demand and looked up
 * by their seconds; the other two exist from the cache's creation.
 */
#include "core/yielders.h"

#include <memory>
#include <unordered_map>

namespace {
struct Cache {
    // Node-based, so references handed out stay valid as it grows.
    std::unordered_map<float, engine::WaitForSeconds> timeInterval;
    engine::WaitForEndOfFrame endOfFrame;
    engine::WaitForFixedUpdate fixedUpdate;
    Cache() { timeInterval.reserve(100); }
};
Cache& TheCache() {
    // Never deleted, so the references stay usable even while other statics are being destroyed at
    // exit.
    static Cache* cache = new Cache();  // process lifetime
    return *cache;
}
}  // namespace

const engine::WaitForSeconds& Yielders::Get(float seconds) {
    auto& map = TheCache().timeInterval;
    auto it = map.find(seconds);
    if (it == map.end()) it = map.emplace(seconds, engine::WaitForSeconds(seconds)).first;
    return it->second;
}

const engine::WaitForEndOfFrame& Yielders::EndOfFrame() { return TheCache().endOfFrame; }
const engine::WaitForFixedUpdate& Yielders::FixedUpdate() { return TheCache().fixedUpdate; }
