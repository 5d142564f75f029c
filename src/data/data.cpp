/*
 * Registers the data layer's components and data assets with the engine, after the animation
 * components they build on.
 */
#include "data/data.h"

void RegisterDataClasses() {
    // The enemy records name skeleton data assets.
    engine::anim::RegisterComponents();
    // Scene behaviours go through RegisterComponent and the assets below through
    // RegisterDataAsset; a new class needs the call that fits its base.
    engine::RegisterComponent<DBController>();
    engine::RegisterComponent<MusicDatabase>();
    engine::RegisterComponent<LevelDatabaseManager>();
    engine::RegisterDataAsset<UpgradeData>();
    engine::RegisterDataAsset<ShopData>();
    engine::RegisterDataAsset<SelectItemType>();
    engine::RegisterDataAsset<BuyItemDatabase>();
    engine::RegisterDataAsset<Skill>();
    engine::RegisterDataAsset<ShipDatabase>();
    engine::RegisterDataAsset<LevelDatabase>();
    engine::RegisterDataAsset<EndlessDatabase>();
    engine::RegisterDataAsset<LevelData>();
    engine::RegisterDataAsset<LandData>();
    engine::RegisterDataAsset<EnemyDatabase>();
    engine::RegisterDataAsset<GiftDatabase>();
}
