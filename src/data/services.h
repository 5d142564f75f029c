#pragma once
// What the data layer calls of the layers built on top of it: the store controller's ship
// catalogue and prices, the leaderboard report, the ads front's ad removal, the front end's
// trial-ship offer. Those layers depend on data, so data cannot name their classes; instead
// each of them implements one of these interfaces and registers its scene object here when
// it is created. A registration is a weak handle: a destroyed service reads as absent, and
// the data layer then does what the game does without that service (no price refresh, no
// report), logging where a report is lost.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/object/ref.h"

class ShopData;
struct InfinityItemData;

// The store controller (InappController).
class IStoreFront {
public:
    virtual ~IStoreFront() = default;
    // The localised price text of a store product by its short id; "?" while unknown.
    virtual std::string GetPrice(std::string_view id) = 0;
    // The price before a sale of `salePercent` percent; "?" while unknown.
    virtual std::string GetFakePrice(std::string_view id, int salePercent) = 0;
    // The ship catalogue the store loaded; may be null.
    virtual ShopData* ShipCatalogue() = 0;
};

// The game-services leaderboard (GoogleService).
class ILeaderboards {
public:
    virtual ~ILeaderboards() = default;
    virtual void SubmitScore(int indexNumberLeaderboards, int64_t score) = 0;
};

// The ads front (MyAPI::Advertisements).
class IAdsFront {
public:
    virtual ~IAdsFront() = default;
    virtual void RemoveAds() = 0;
};

// The front end's trial-ship purchase offer (TryShipBuy).
class ITryShipBuy {
public:
    virtual ~ITryShipBuy() = default;
    virtual void InitData(InfinityItemData& ship) = 0;
};

struct DataServices {
    static inline engine::Ref<IStoreFront> storeFront;
    static inline engine::Ref<ILeaderboards> leaderboards;
    static inline engine::Ref<IAdsFront> adsFront;
    // The ship the player will try in the next battle, -1 for none. The front end's
    // TryShipPanel::ID_ShipInTry names this same variable.
    static inline int32_t shipInTry = -1;
};
