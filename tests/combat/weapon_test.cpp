// The weapon interface through the test ship: the fire gate, the weapon ids, member-wise
// clones, the pool top-ups and the faults a set leaves out.
#include <gtest/gtest.h>

#include "weapons_fixture.h"

namespace {

using engine::Vector3;
using weapons_testing::Target;
using weapons_testing::WeaponsFixture;

// A default cannon that counts its volleys in a counter its clones share.
class CountingCanon : public DefaultCanon {
    ENGINE_STRATEGY(CountingCanon, DefaultCanon)
public:
    // The ship fires a clone, not the object the test holds. Copying the weapon copies this
    // pointer and not the number, so the test can read the clone's volleys from its own original.
    std::shared_ptr<int> volleys = std::make_shared<int>(0);
    // Without this override a clone would come from the base class as a plain DefaultCanon and
    // count nothing.
    std::shared_ptr<IWeapon> Clone() const override { return std::make_shared<CountingCanon>(*this); }
    bool Shoot(engine::GameObject* owner) override {
        // False while the gate is closed, so calls between volleys add 0 to the counter.
        const bool fired = DefaultCanon::Shoot(owner);
        *volleys += fired;
        return fired;
    }
};

// A beam that cannot be resized.
class TestPlainBeam : public BaseLazerBehaviour {
    ENGINE_BEHAVIOUR(TestPlainBeam, BaseLazerBehaviour)
public:
    void UpdateObjectTexture(float range) override {}
};

class WeaponTest : public WeaponsFixture {
protected:
    // Sets what a working cannon needs: a set leaves out a weapon without projectilePrefab or
    // damageType. The single bulletProps entry makes one projectile per volley.
    std::shared_ptr<CountingCanon> Canon(float delay) {
        auto canon = Make<CountingCanon>();
        canon->projectilePrefab.SetPath("Pindle/Prefabs/Projectiles/Plain");
        canon->fireDelay = delay;
        canon->damage = 1;
        canon->damageType = Make<OneTimeDamage>();
        canon->bulletProps.emplace_back("Pindle/Weapons/Props/Ap0_Xp000_Yp000");
        return canon;
    }
    // Gives -1 when the ship could not be made, a value no expected count can match. Each call has
    // a cannon and counter of its own, so a ship left over from an earlier call does not add to
    // the result.
    int VolleysOver(float delay, int frames) {
        auto canon = Canon(delay);
        if (Arm({canon}) == nullptr) return -1;
        Step(frames);
        return *canon->volleys;
    }
};

TEST_F(WeaponTest, FirstVolleyComesOneDelayAfterArming) {
    // Arming at 1 s instead of 0 tells a gate that counts from the arming apart from one that
    // counts from the start of the clock.
    Step(60);
    const float armedAt = engine::Time::time();
    ASSERT_NEAR(armedAt, 1.0f, 1e-4f);
    auto canon = Canon(0.2f);
    ASSERT_NE(Arm({canon}), nullptr);
    float before = armedAt;
    // When the loop ends, before holds the time of the last frame without a volley and the clock
    // that of the first frame with one; the two checks below enclose the gate between them. The
    // limit of 200 frames stops the loop if nothing ever fires.
    while (*canon->volleys == 0 && engine::Time::frameCount() < 200) {
        before = engine::Time::time();
        Step();
    }
    EXPECT_GT(engine::Time::time(), armedAt + 0.2f) << "the gate is strict";
    EXPECT_LE(before, armedAt + 0.2f) << "and opens at the first frame past it";
    EXPECT_EQ(Flying().size(), 1u);
}

TEST_F(WeaponTest, FireRateFactorDoublesTheVolleys) {
    // 0.21 s is 12.6 frames, so the gate opens on the 13th, and 120 / 13 gives 9 whole volleys.
    const int normal = VolleysOver(0.21f, 120);
    EXPECT_EQ(normal, 9) << "a volley every 13 frames over 2 s";
    // A fresh ship for the second count: the factor applies to every gate from now on.
    Context::firerate = Context::FIRERATE_INACTION;
    // Half the delay is 6.3 frames, rounded up to 7, and 120 / 7 gives 17. The count is not
    // exactly doubled because each wait ends on a whole frame.
    const int fast = VolleysOver(0.21f, 120);
    EXPECT_EQ(fast, 17) << "a volley every 7 frames";
}

TEST_F(WeaponTest, ZeroDelayFiresOnceAFrameAndNothingWhileTimeStands) {
    EXPECT_EQ(VolleysOver(0.0f, 30), 30);
    // The gate needs the clock to be strictly past the last stamp. With the time standing still
    // even a delay of 0 is not passed, and the first moving frame then fires exactly once.
    engine::Time::SetTimeScale(0.0f);
    auto paused = Canon(0.0f);
    ASSERT_NE(Arm({paused}), nullptr);
    Step(30);
    EXPECT_EQ(*paused->volleys, 0) << "game time stands still at time scale 0";
    engine::Time::SetTimeScale(1.0f);
    Step();
    EXPECT_EQ(*paused->volleys, 1);
}

TEST_F(WeaponTest, RearmingRestartsTheGateAndTheFanIndex) {
    auto fan = Make<FolkCannon>();
    fan->projectilePrefab.SetPath("Pindle/Prefabs/Projectiles/Plain");
    fan->fireDelay = 0.105f;  // 7 frames
    fan->damageType = Make<OneTimeDamage>();
    fan->bulletProps = {{.count = 1}, {.count = 3}};
    MainCharacterController* ship = Arm({fan});
    ASSERT_NE(ship, nullptr);
    // Counts by the growth of the flying list, so it is right only over spans in which no
    // projectile leaves flight.
    auto spawnedBy = [&](int frames) {
        const std::size_t before = Flying().size();
        Step(frames);
        return Flying().size() - before;
    };
    EXPECT_EQ(spawnedBy(7), 1u) << "entry 0";
    EXPECT_EQ(spawnedBy(7), 3u) << "entry 1";
    ship->SetWeapon(0);
    EXPECT_EQ(spawnedBy(6), 0u) << "the new clone waits one delay from its arming";
    EXPECT_EQ(spawnedBy(1), 1u) << "and starts again at entry 0";
}

TEST_F(WeaponTest, AFanOrRingWithoutEntriesSoundsAndWarnsOnce) {
    auto fan = Make<FolkCannon>();
    auto ring = Make<SwampCannon>();
    ring->movement = Make<DelaySeekerMovement>();
    // The casts give both weapons one common type, which the braced list needs to be iterated.
    for (BaseProjectileWeapon* w : {static_cast<BaseProjectileWeapon*>(fan.get()), static_cast<BaseProjectileWeapon*>(ring.get())}) {
        w->projectilePrefab.SetPath("Pindle/Prefabs/Projectiles/Plain");
        w->damageType = Make<OneTimeDamage>();
        w->shotsound.SetPath("Pindle/Audio/Cannon");
    }
    engine::GameObject* owner = MakeObject("owner");
    // Two armings of two weapons make four shots and so four sounds, but only two warnings: every
    // arming uses a fresh clone, so having warned must outlast the clone.
    for (int arming = 0; arming < 2; ++arming) {
        for (const std::shared_ptr<IWeapon>& w : {fan->Clone(), std::shared_ptr<IWeapon>(ring->Clone())}) {
            w->InitWeapon(owner);
            Step();
            EXPECT_TRUE(w->Shoot(owner)) << w->TypeName();
            EXPECT_FALSE(w->Shoot(owner)) << w->TypeName() << ": the time was stamped";
        }
    }
    Step();
    EXPECT_TRUE(Flying().empty());
    EXPECT_EQ(Played("Cannon"), 4);
    EXPECT_EQ(Lines(engine::LogLevel::Warning, "has no bulletProps entry").size(), 2u) << "once per weapon";
}

TEST_F(WeaponTest, IdsAreThePrefixAndTheClassName) {
    const struct {
        std::shared_ptr<IWeapon> weapon;
        const char* id;
    } rows[] = {
        {Make<DefaultCanon>(), "PROJECTILE_WEAPON_ID_DefaultCanon"},
        {Make<GatlingCannon>(), "PROJECTILE_WEAPON_ID_GatlingCannon"},
        {Make<PiercingCannon>(), "PROJECTILE_WEAPON_ID_PiercingCannon"},
        {Make<FolkCannon>(), "PROJECTILE_WEAPON_ID_FolkCannon"},
        {Make<SwampCannon>(), "PROJECTILE_WEAPON_ID_SwampCannon"},
        {Make<RainbowCannon>(), "PROJECTILE_WEAPON_ID_RainbowCannon"},
        {Make<DefaultMissile>(), "PROJECTILE_WEAPON_ID_DefaultMissile"},
        {Make<FlickLazer>(), "LAZER_WEAPON_ID_FlickLazer"},
        {Make<TwinLazerRay>(), "LAZER_WEAPON_ID_TwinLazerRay"},
        {std::dynamic_pointer_cast<IWeapon>(engine::StrategyRegistry::Create("TwinLazerRay")), "LAZER_WEAPON_ID_TwinLazerRay"},
    };
    for (const auto& row : rows) {
        ASSERT_NE(row.weapon, nullptr) << row.id;
        EXPECT_EQ(row.weapon->WeaponId(), row.id);
        EXPECT_EQ(row.weapon->Clone()->WeaponId(), row.id);
    }
}

// Clones are shallow: strategies, bullet records and the beam list are the same objects in the
// original and the copy, so a change made to one of them through either is seen by both.
TEST_F(WeaponTest, ClonesShareStrategiesRecordsAndTheBeamList) {
    auto canon = Canon(0.1f);
    canon->movement = Make<LinearMovement>();
    auto copy = std::dynamic_pointer_cast<CountingCanon>(canon->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->movement, canon->movement);
    EXPECT_EQ(copy->damageType, canon->damageType);
    EXPECT_EQ(copy->bulletProps[0].get(), canon->bulletProps[0].get());
    EXPECT_EQ(copy->projectilePrefab.get(), canon->projectilePrefab.get());

    auto beams = Make<FlickLazer>();
    auto beamsCopy = std::dynamic_pointer_cast<FlickLazer>(beams->Clone());
    EXPECT_EQ(beamsCopy->lazers, beams->lazers) << "one list of live beams";

    auto ring = Make<SwampCannon>();
    ring->movement = Make<DelaySeekerMovement>();
    EXPECT_EQ(std::dynamic_pointer_cast<SwampCannon>(ring->Clone())->movement, ring->movement)
        << "the ring copies its seeker per projectile, not per clone";
}

TEST_F(WeaponTest, TopUpsReturnOnlyTheCopiesTheyMade) {
    auto canon = Canon(0.1f);
    engine::GameObject* prefab = canon->projectilePrefab->gameObject();
    // A cannon tops its shelf up to 60 copies: with 25 shelved it makes 35, and with 75 it makes
    // none and removes none.
    const struct {
        int shelvedBefore;
        std::size_t made;
    } rows[] = {{0, 60}, {25, 35}, {60, 0}, {75, 0}};
    for (const auto& row : rows) {
        // Empties the shelf left by the previous row, so that shelvedBefore is the real starting
        // count.
        SimplePool::ClearAllPoolType(prefab);
        if (row.shelvedBefore > 0) SimplePool::Preload(prefab, row.shelvedBefore);
        const std::vector<engine::GameObject*> made = canon->PreloadObject();
        EXPECT_EQ(made.size(), row.made) << row.shelvedBefore << " shelved";
        EXPECT_EQ(SimplePool::GetStackCount(prefab), std::max(60, row.shelvedBefore));
        for (engine::GameObject* copy : made) EXPECT_FALSE(copy->activeSelf());
    }

    // The amount depends on the weapon class; for FlickLazer three lazerProps entries give three
    // beams. Every row has a prefab of its own, so no row finds copies shelved by another.
    const struct {
        std::shared_ptr<IWeapon> weapon;
        const char* prefab;
        std::size_t made;
    } kinds[] = {
        {[] { auto w = std::make_shared<GatlingCannon>(); w->projectilePrefab.SetPath("Pindle/Prefabs/Projectiles/Piercing"); return w; }(),
         "Pindle/Prefabs/Projectiles/Piercing", 5},
        {[] { auto w = std::make_shared<DefaultMissile>(); w->projectilePrefab.SetPath("Pindle/Prefabs/Projectiles/Missile"); return w; }(),
         "Pindle/Prefabs/Projectiles/Missile", 10},
        {[] { auto w = std::make_shared<RainbowCannon>(); w->rainbowPrefab.SetPath("Pindle/Prefabs/Projectiles/Rainbow"); return w; }(),
         "Pindle/Prefabs/Projectiles/Rainbow", 6},
        {[] { auto w = std::make_shared<PiercingCannon>(); w->projectilePrefab.SetPath("Pindle/Prefabs/Projectiles/Seeker"); return w; }(),
         "Pindle/Prefabs/Projectiles/Seeker", 0},
        {[] {
             auto w = std::make_shared<FlickLazer>();
             w->lazerPrefab.SetPath("Pindle/Prefabs/Lasers/FlickLightning");
             w->lazerProps.resize(3);
             return w;
         }(),
         "Pindle/Prefabs/Lasers/FlickLightning", 3},
    };
    for (const auto& kind : kinds) {
        EXPECT_EQ(kind.weapon->PreloadObject().size(), kind.made) << kind.prefab;
        EXPECT_TRUE(kind.weapon->PreloadObject().empty()) << kind.prefab << ": topped up already";
    }

    auto twin = Make<TwinLazerRay>();
    twin->lazerPrefab.SetPath("Pindle/Prefabs/Lasers/Lightning");
    EXPECT_EQ(twin->PreloadObject().size(), 2u);
    // The hit particles are shelved along with the beams, but PreloadObject returns only the two
    // beams. A caller cannot learn of the 20 particles from the result.
    EXPECT_EQ(SimplePool::GetStackCount(twin->lazerPrefab->hitParticle->gameObject()), 20) << "kept ready, not returned";
    EXPECT_TRUE(twin->PreloadObject().empty()) << "beams shelved already";
}

TEST_F(WeaponTest, AFaultySetNamesItselfOnceAndFiresTheRest) {
    auto set = engine::Resources::Load<WeaponsInstance>("Test/Weapons/Broken");
    ASSERT_NE(set, nullptr);
    // Counting from here leaves out lines that loading the set may have logged.
    const std::size_t errorsBefore = ErrorCount("Test/Weapons/Broken");
    std::unique_ptr<WeaponsInstance> armed = set->Clone();
    // The second clone must add no error: the faults are reported once per set, not once per
    // clone.
    set->Clone();
    EXPECT_EQ(ErrorCount("Test/Weapons/Broken") - errorsBefore, 1u);
    const std::vector<std::string> lines = Lines(engine::LogLevel::Error, "Test/Weapons/Broken");
    ASSERT_FALSE(lines.empty());
    // All three faults are looked for in the same last line, so the set has to gather them into
    // one message.
    for (const char* fault : {"weapon 0 (DefaultCanon): damageType", "weapon 1 (DefaultCanon): projectilePrefab",
                              "weapon 2 (FlickLazer): a lazerPrefab that can be resized"}) {
        EXPECT_NE(lines.back().find(fault), std::string::npos) << lines.back();
    }
    ASSERT_EQ(armed->weaponArray.size(), 1u) << "only the sound weapon is armed";

    engine::GameObject* owner = MakeObject("owner");
    armed->InitWeapon(owner);
    Step(10);
    armed->Shoot(owner);
    EXPECT_EQ(Flying().size(), 1u);
}

}  // namespace
