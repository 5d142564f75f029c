// The shipped arsenals: every ship's 20 sets load, every weapon can fire (templates, records
// and clips resolve, projectile weapons have a damage strategy, beams can be resized), seven
// top sets carry the seven gadgets no supporter places, and the nominal damage per second
// never falls from one power level to the next.
#include <gtest/gtest.h>

#include "combat/gadgets.h"
#include "data/ship_catalogue.h"
#include "weapons_fixture.h"

namespace {

using weapons_testing::WeaponsFixture;

// Projectiles x damage / delay, beams x damage / tick, gadgets their damage (a tenth of it a
// tenth of a second). A fan or ring counts its entries' mean size, a wave one projectile.
float NominalDps(const WeaponsInstance& set) {
    float total = 0;
    // Averages the bullet count over the entries: counts of 3 and 5 give 4. An empty list gives 0
    // here, as the division by its size would otherwise give no usable number.
    auto mean = [](const auto& entries) {
        float n = 0;
        for (const auto& e : entries) n += static_cast<float>(e.count);
        return entries.empty() ? 0.0f : n / static_cast<float>(entries.size());
    };
    for (const auto& weapon : set.weaponArray) {
        // The casts are tried in order and the first that succeeds picks the formula, so a weapon
        // is counted once even if it would match several branches.
        if (auto* fan = dynamic_cast<const FolkCannon*>(weapon.get())) {
            total += mean(fan->bulletProps) * fan->damage / fan->fireDelay;
        } else if (auto* ring = dynamic_cast<const SwampCannon*>(weapon.get())) {
            total += mean(ring->bulletProps) * ring->damage / ring->fireDelay;
        } else if (auto* wave = dynamic_cast<const RainbowCannon*>(weapon.get())) {
            total += wave->damage / wave->fireDelay;
        } else if (auto* flick = dynamic_cast<const FlickLazer*>(weapon.get())) {
            // The tick rate is a divisor, the seconds between two ticks: a beam of damage 2 with a
            // tick rate of 0.1 counts as 20.
            for (const auto& entry : flick->lazerProps) total += entry->damage / flick->tickRate;
        } else if (auto* twin = dynamic_cast<const TwinLazerRay*>(weapon.get())) {
            // All beams of this weapon share one tick rate, which is read from the beam prefab and
            // not from the entries.
            for (const auto& entry : twin->lazerProps) total += entry.damage / twin->lazerPrefab->tickRate;
        } else if (auto* gadget = dynamic_cast<const BaseGadgetWeapon*>(weapon.get())) {
            total += gadget->damage;
        } else {
            // A failed cast gives -1, which keeps "not this type" apart from a weapon of this type
            // with an empty list, which gives 0. Each cast below runs only while no earlier one
            // has matched.
            auto count = [](const auto* w) { return w ? static_cast<float>(w->bulletProps.size()) : -1.0f; };
            float n = count(dynamic_cast<const DefaultCanon*>(weapon.get()));
            if (n < 0) n = count(dynamic_cast<const GatlingCannon*>(weapon.get()));
            if (n < 0) n = count(dynamic_cast<const PiercingCannon*>(weapon.get()));
            if (n < 0) n = count(dynamic_cast<const DefaultMissile*>(weapon.get()));
            auto* projectile = dynamic_cast<const BaseProjectileWeapon*>(weapon.get());
            // A weapon class without a branch fails here by name instead of quietly lowering the
            // total, so a new class needs its formula added above.
            EXPECT_TRUE(n >= 0 && projectile) << weapon->TypeName();
            // Three entries of damage 2 with a delay of 0.5 s give 3 * 2 / 0.5 = 12.
            if (projectile) total += n * projectile->damage / projectile->fireDelay;
        }
    }
    return total;
}

class ArsenalContentTest : public WeaponsFixture {};

TEST_F(ArsenalContentTest, EveryShipHasTwentySetsThatFireAndGrow) {
    auto ships = engine::Resources::Load<ShopData>("Data/Shop/Ships");
    ASSERT_NE(ships, nullptr);
    ASSERT_EQ(ships->itemDatas.size(), 10u);
    // Gathered over all ships and compared after the loop, so no single ship has to use every
    // class or movement.
    std::set<std::string> classes, movements, gadgets;
    for (const auto& entry : ships->itemDatas) {
        // The item's name builds both the prefab path and the arsenal path, so renaming a shop
        // entry means moving its assets too.
        const std::string name = entry.itemName;
        engine::GameObject* prefab = LoadTemplate("Pindle/Prefabs/Ships/" + name);
        ASSERT_NE(prefab, nullptr) << name;
        auto* ship = prefab->GetComponent<MainCharacterController>();
        ASSERT_NE(ship, nullptr) << name;
        auto* db = dynamic_cast<WeaponDatabase*>(ship->WeaponDatabase());
        ASSERT_NE(db, nullptr) << name;
        EXPECT_EQ(db->resourcePath(), "Pindle/Weapons/" + name + "/Arsenal");
        EXPECT_EQ(db->ID, entry.ID) << name;
        EXPECT_EQ(db->MaxPower(), 10) << name;
        ASSERT_EQ(db->SetCount(), 20) << name;
        // Starts again at 0 for each ship: a ship's growth is measured against its own lower
        // levels and not against another ship.
        float previous = 0;
        float first = 0;
        for (int level = 0; level < 20; ++level) {
            const WeaponsInstance* set = db->arsenalArray[static_cast<std::size_t>(level)].get();
            ASSERT_NE(set, nullptr) << name << " " << level;
            char expected[64];
            // The level is padded to two digits, so level 7 must come from Power07 and level 19
            // from Power19. This also catches sets listed in the wrong order.
            std::snprintf(expected, sizeof expected, "Pindle/Weapons/%s/Power%02d", name.c_str(), level);
            EXPECT_EQ(set->resourcePath(), expected);
            if (level == 0) {
                EXPECT_EQ(set->weaponArray.size(), 1u) << name;
            }
            if (level == 19) {
                EXPECT_GE(set->weaponArray.size(), 3u) << name;
                EXPECT_LE(set->weaponArray.size(), 5u) << name;
            }
            for (const auto& weapon : set->weaponArray) {
                ASSERT_NE(weapon, nullptr);
                // An empty string means the weapon found nothing wrong with itself; any other text
                // is shown with the set's path.
                EXPECT_EQ(weapon->Fault(), "") << set->resourcePath() << " " << weapon->TypeName();
                classes.insert(std::string(weapon->TypeName()));
                if (auto* g = dynamic_cast<const BaseGadgetWeapon*>(weapon.get())) {
                    gadgets.insert(g->gadgetPrefab.GetPath());
                    EXPECT_EQ(level, 19) << name << ": gadgets come with the top set";
                }
                if (auto* p = dynamic_cast<const BaseProjectileWeapon*>(weapon.get())) {
                    EXPECT_NE(p->damageType, nullptr);
                    // A movement is optional, unlike the damage type above, so only those present
                    // are collected.
                    if (p->movement) movements.insert(std::string(p->movement->TypeName()));
                }
            }
            const float dps = NominalDps(*set);
            // Two levels may be equal; only a fall fails.
            EXPECT_GE(dps, previous) << set->resourcePath();
            if (level == 0) first = dps;
            if (level == 19) {
                // If the first set counts 5 a second, the top set must reach at least 20.
                EXPECT_GE(dps, 4 * first) << name;
            }
            previous = dps;
        }
    }
    // Compared for equality, so a class that drops out of the arsenals fails just as a new one
    // does.
    EXPECT_EQ(classes, (std::set<std::string>{"DefaultCanon", "DefaultMissile", "FlickLazer", "FolkCannon",
                                              "GatlingCannon", "PiercingCannon", "RainbowCannon", "RamShield",
                                              "SwampCannon", "TwinLazerRay"}));
    EXPECT_EQ(movements, (std::set<std::string>{"BendLinearMovement", "DelaySeekerMovement", "HeatSeekerMovement",
                                                "LinearMovement", "SenoidalMovement"}));
    // With the supporter Guardian's ram shield, every gadget kind is in play.
    EXPECT_EQ(gadgets.size(), 7u);
    // The ram shield's class is in the list above although its gadget prefab must not be among the
    // ships' own seven.
    EXPECT_EQ(gadgets.count("Pindle/Prefabs/Gadgets/RamShield"), 0u);
    EXPECT_EQ(ErrorCount(), 0u);
}

}  // namespace
