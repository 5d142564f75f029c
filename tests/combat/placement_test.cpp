// Where each projectile weapon puts each projectile of a shot: position, turn, sprite and kill
// effect, one row per pattern, fired from the test ship's muzzle (0.5 above the ship).
#include <gtest/gtest.h>

#include <cmath>

#include "weapons_fixture.h"

namespace {

using engine::Vector3;
using weapons_testing::Target;
using weapons_testing::WeaponsFixture;

constexpr const char* kPlain = "Pindle/Prefabs/Projectiles/Plain";
constexpr const char* kSpark = "Pindle/Prefabs/Effects/Spark";
constexpr const char* kBlast = "Pindle/Prefabs/Effects/MissileBlast";

// One projectile as seen from the muzzle: x and y are offsets from it in world units, and the
// angle is in degrees, positive to the left.
struct Placed {
    float x, y, angle;
    std::string sprite;  // sprite name
    std::string effect;  // kill effect path ("" for the built one)
};

// Folds Euler angles from [0, 360) into (-180, 180], so a projectile tilted to the right reads -15
// instead of 345 and matches the tables.
float Angle(const engine::Transform* t) {
    const float z = t->eulerAngles().z;
    return z > 180.0f ? z - 360.0f : z;
}

class PlacementTest : public WeaponsFixture {
protected:
    static constexpr Vector3 kShip{0.3f, -3.0f, 0.0f};
    // Must stay 0.5 above kShip, since Read subtracts it from each position; moving one without
    // the other shifts every row.
    static constexpr Vector3 kMuzzle{0.3f, -2.5f, 0.0f};

    // A weapon with the given projectile prefab, 1 damage dealt once, and no movement, so its
    // projectiles stay where they are placed until a test gives it one.
    template <class W>
    std::shared_ptr<W> Weapon(const char* prefab = kPlain) {
        auto w = Make<W>();
        w->projectilePrefab.SetPath(prefab);
        w->damage = 1;
        w->damageType = Make<OneTimeDamage>();
        return w;
    }
    // Fires once (delay 0, so in the first frame) and reads the projectiles relative to the muzzle.
    std::vector<Placed> FireOnce(std::shared_ptr<IWeapon> weapon) {
        MainCharacterController* ship = Arm({std::move(weapon)}, kShip);
        // An empty result makes the size check in Expect fail, so a ship that could not be armed
        // does not pass unnoticed.
        if (ship == nullptr) return {};
        Step();
        // Stops the fire after its first frame, so tests that step on after FireOnce still see
        // that one shot.
        ship->canShoot = false;
        return Read();
    }
    // Keeps the order of Flying, which the expected rows rely on. A projectile without a sprite
    // gives an empty name instead of a null dereference.
    std::vector<Placed> Read() const {
        std::vector<Placed> out;
        for (BaseProjectileBehaviour* p : Flying()) {
            const Vector3 at = p->transform()->position() - kMuzzle;
            out.push_back({at.x, at.y, Angle(p->transform()), p->sprite() ? p->sprite()->name() : "",
                           p->killEffect.GetPath()});
        }
        return out;
    }
    void Expect(const std::vector<Placed>& got, const std::vector<Placed>& want, const char* row) {
        // The assertion leaves this function on a different count, which keeps the loop from
        // indexing past the end of the shorter list.
        ASSERT_EQ(got.size(), want.size()) << row;
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_NEAR(got[i].x, want[i].x, 1e-4f) << row << " #" << i;
            EXPECT_NEAR(got[i].y, want[i].y, 1e-4f) << row << " #" << i;
            EXPECT_NEAR(got[i].angle, want[i].angle, 1e-3f) << row << " #" << i;
            EXPECT_EQ(got[i].sprite, want[i].sprite) << row << " #" << i;
            EXPECT_EQ(got[i].effect, want[i].effect) << row << " #" << i;
        }
    }
};

// Test records under Test/Weapons/Props.
template <class W>
void SetProps(W& weapon, std::initializer_list<const char*> names) {
    // Drops the entries already on the weapon, so the shot consists of just the named records.
    weapon.bulletProps.clear();
    for (const char* name : names) weapon.bulletProps.emplace_back(std::string("Test/Weapons/Props/") + name);
}

// The second entry brings its own sprite and kill effect, and these win. The first and third bring
// none and take the weapon's defaults.
TEST_F(PlacementTest, StraightCannonsPlaceEachEntry) {
    auto canon = Weapon<DefaultCanon>();
    SetProps(*canon, {"Center", "Left15", "Right15"});
    canon->defaultBulletSprite.SetPath("Art/Projectiles/Hornet");
    canon->defaultKillEffect.SetPath(kSpark);
    Expect(FireOnce(canon), {{0, 0, 0, "Art/Projectiles/Hornet", kSpark},
                             {-0.2f, 0.1f, 15, "Art/Projectiles/Falcon_Plain", kBlast},
                             {0.2f, 0.1f, -15, "Art/Projectiles/Hornet", kSpark}},
           "three default cannon entries");
}

TEST_F(PlacementTest, GatlingShiftsWithinItsSpread) {
    auto gatling = Weapon<GatlingCannon>();
    SetProps(*gatling, {"GatlingLeft", "GatlingRight"});
    // The greatest random shift to either side: a left shot at home on -0.1 lands between -0.18
    // and -0.02.
    gatling->offsetXPos = 0.08f;
    MainCharacterController* ship = Arm({gatling}, kShip);
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(gatling->Clone()->WeaponId(), "PROJECTILE_WEAPON_ID_GatlingCannon");
    Step(20);
    const std::vector<Placed> shots = Read();
    // Twenty frames give at least twenty projectiles, enough draws for the spread check at the end
    // to mean something.
    ASSERT_GE(shots.size(), 20u);
    float spread = 0;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        // Without a movement each stays where it was placed.
        const float home = i % 2 == 0 ? -0.1f : 0.1f;
        EXPECT_LE(std::fabs(shots[i].x - home), 0.08f + 1e-5f) << i;
        spread = std::max(spread, std::fabs(shots[i].x - home));
    }
    EXPECT_GT(spread, 0.02f) << "fresh draws, not one fixed shift";
}

// Both projectiles show the lance, though the weapon is given no default sprite. The kill effect
// still follows the entry: the first falls back to the weapon's spark, the second names its blast.
TEST_F(PlacementTest, PiercingKeepsItsOwnSprite) {
    auto piercing = Weapon<PiercingCannon>("Pindle/Prefabs/Projectiles/Piercing");
    SetProps(*piercing, {"OwnSprite", "Blast5"});
    piercing->defaultKillEffect.SetPath(kSpark);
    Expect(FireOnce(piercing), {{0, 0, 0, "Art/Projectiles/Lancer_Lance", kSpark},
                                {0.1f, 0, 5, "Art/Projectiles/Lancer_Lance", kBlast}},
           "piercing");
    for (BaseProjectileBehaviour* p : Flying()) EXPECT_TRUE(p->isPiercing);
}

TEST_F(PlacementTest, FansSitLowerOutwardsAndAlternateTheirEntries) {
    auto fan = Weapon<FolkCannon>();
    fan->bulletProps = {{.angle = 10, .offset = 0.3f, .count = 3}};
    Expect(FireOnce(fan), {{0.3f, -0.05f, -10, "Art/Projectiles/Falcon_Plain", ""},
                           {0, 0, 0, "Art/Projectiles/Falcon_Plain", ""},
                           {-0.3f, -0.05f, 10, "Art/Projectiles/Falcon_Plain", ""}},
           "fan of three");
}

// With an even count no projectile sits in the middle, so the places are 0.5 and 1.5 steps out.
// The outermost is at 1.5 x 0.2 = 0.3 sideways, 1.5 x 0.05 = 0.075 down and 1.5 x 10 = 15 degrees.
TEST_F(PlacementTest, AnEvenFanSitsAtHalfSpacings) {
    auto fan = Weapon<FolkCannon>();
    fan->bulletProps = {{.angle = 10, .offset = 0.2f, .count = 4}};
    Expect(FireOnce(fan), {{0.3f, -0.075f, -15, "Art/Projectiles/Falcon_Plain", ""},
                           {0.1f, -0.025f, -5, "Art/Projectiles/Falcon_Plain", ""},
                           {-0.1f, -0.025f, 5, "Art/Projectiles/Falcon_Plain", ""},
                           {-0.3f, -0.075f, 15, "Art/Projectiles/Falcon_Plain", ""}},
           "fan of four");
}

TEST_F(PlacementTest, TwoFanEntriesAlternateShotByShot) {
    auto fan = Weapon<FolkCannon>();
    // 0.105 s is 6.3 frames, so the delay has run out on the seventh; each Step(7) below then
    // covers one shot.
    fan->fireDelay = 0.105f;  // 7 frames
    fan->bulletProps = {{.angle = 0, .offset = 0.1f, .count = 1}, {.angle = 0, .offset = 0.1f, .count = 2}};
    ASSERT_NE(Arm({fan}, kShip), nullptr);
    std::vector<std::size_t> perShot;
    std::size_t seen = 0;
    for (int shot = 0; shot < 4; ++shot) {
        Step(7);
        // The difference to the last count is the size of this shot, which works because earlier
        // projectiles are still there.
        perShot.push_back(Flying().size() - seen);
        seen = Flying().size();
    }
    EXPECT_EQ(perShot, (std::vector<std::size_t>{1, 2, 1, 2}));
}

class RingTest : public PlacementTest {
protected:
    // A ring of six, 60 degrees apart and starting at 15. Each flies straight for 0.1 s, about six
    // frames, before it turns to its aim, so the ten frames stepped by the tests take it past the
    // turn.
    std::shared_ptr<SwampCannon> Ring() {
        auto ring = Weapon<SwampCannon>();
        auto seeker = Make<DelaySeekerMovement>();
        seeker->bullettSpeed = 0;  // they stay where they turn
        ring->movement = seeker;
        ring->bulletProps = {{.offsetAngle = 15, .linerTime = 0.1f, .count = 6}};
        return ring;
    }
    // After the straight flight, each projectile's nose points at its aim.
    static Vector3 NoseOf(const BaseProjectileBehaviour* p) { return p->transform()->up(); }
};

// From the muzzle the enemies are about 5.8, 7.4 and 2 units away. Aiming at the nearest would
// pick the one below, so the three cases tell the rules apart.
TEST_F(RingTest, ARingAimsAtTheFarthestEnemyAbove) {
    Enemy({2.0f, 3.0f, 0}, {0.5f, 0.5f}, "near");
    Enemy({-2.0f, 4.5f, 0}, {0.5f, 0.5f}, "far");
    Enemy({0.3f, -4.5f, 0}, {0.5f, 0.5f}, "below");
    auto ring = Ring();
    const std::vector<Placed> shots = FireOnce(ring);
    ASSERT_EQ(shots.size(), 6u);
    for (int j = 0; j < 6; ++j) {
        EXPECT_NEAR(shots[static_cast<std::size_t>(j)].x, 0, 1e-4f);
        // Brings the ring's angles into one turn about zero: the fourth is 195, which becomes
        // -165. The difference is folded once more below, so a result on the other side of 180
        // still matches.
        const float angle = std::remainder(60.0f * j + 15.0f, 360.0f);
        EXPECT_NEAR(std::remainder(shots[static_cast<std::size_t>(j)].angle - angle, 360.0f), 0, 1e-3f) << j;
    }
    std::vector<BaseProjectileBehaviour*> flying = Flying();
    EXPECT_NE(flying[0]->GetMovement(), flying[1]->GetMovement()) << "a seeker per projectile";
    // The weapon's own seeker serves as a template and is not itself in flight; otherwise one
    // target would steer the whole ring.
    EXPECT_NE(flying[0]->GetMovement(), ring->movement);
    // A retarget of one clone leaves the others aiming at the far enemy.
    std::dynamic_pointer_cast<DelaySeekerMovement>(flying[0]->GetMovement())->SetTargetPosition(kMuzzle + Vector3(1, 0, 0));
    Step(10);
    const Vector3 toFar = (Vector3(-2.0f, 4.5f, 0) - kMuzzle).normalized();
    // A dot product of 1 means the nose points straight at the aim; the tolerance admits about 2.6
    // degrees.
    EXPECT_NEAR(Vector3::Dot(NoseOf(flying[0]), Vector3(1, 0, 0)), 1.0f, 1e-3f);
    for (std::size_t i = 1; i < flying.size(); ++i) EXPECT_NEAR(Vector3::Dot(NoseOf(flying[i]), toFar), 1.0f, 1e-3f) << i;
}

// The projectiles start out at six different angles, yet end up facing the same point above the
// muzzle, at (0.3, 2.5).
TEST_F(RingTest, WithNothingToAimAtARingTurnsToFiveUnitsAbove) {
    FireOnce(Ring());
    Step(10);
    for (BaseProjectileBehaviour* p : Flying()) {
        const Vector3 toAim = (kMuzzle + Vector3(0, 5, 0) - p->transform()->position()).normalized();
        EXPECT_NEAR(Vector3::Dot(NoseOf(p), toAim), 1.0f, 1e-3f);
    }
}

TEST_F(RingTest, AnUntaggedTargetIsForgotten) {
    auto ring = Ring();
    ring->fireDelay = 0.105f;
    Target* first = Enemy({1.0f, 4.0f, 0});
    MainCharacterController* ship = Arm({ring}, kShip);
    ASSERT_NE(ship, nullptr);
    Step(7);
    // The new enemy is nearer to the muzzle (about 4.7 units) than the first (about 6.5). By
    // distance alone the second ring would still go for the first, so it is the lost tag that
    // decides.
    Enemy({-1.0f, 2.0f, 0});
    first->gameObject()->SetTag("Untagged");
    const std::size_t before = Flying().size();
    Step(7);
    ASSERT_EQ(Flying().size(), before + 6);
    ship->canShoot = false;
    Step(10);
    // The last projectile belongs to the second ring, fired after the target was lost; the first
    // ring had already taken its aim.
    const BaseProjectileBehaviour* p = Flying().back();
    const Vector3 toNew = (Vector3(-1.0f, 2.0f, 0) - p->transform()->position()).normalized();
    EXPECT_NEAR(Vector3::Dot(NoseOf(p), toNew), 1.0f, 1e-3f);
}

TEST_F(PlacementTest, TheRainbowGrowsToItsMaxSizeOverNineTenthsOfItsLife) {
    auto cannon = Make<RainbowCannon>();
    cannon->rainbowPrefab.SetPath("Pindle/Prefabs/Projectiles/Rainbow");
    cannon->damageType = Make<OneTimeDamage>();
    cannon->maxSize = 1.5f;
    cannon->lifeTime = 2.0f;
    // Much longer than the test, so a second wave cannot be mistaken for the first.
    cannon->fireDelay = 10;
    ASSERT_NE(Arm({cannon}, kShip), nullptr);
    RainbowBehaviour* wave = nullptr;
    // The frame limit ends the search if no wave appears, and the assertion after the loop then
    // reports it.
    while (wave == nullptr && engine::Time::frameCount() < 700) {
        Step();
        for (int i = 0; i < bullets->transform()->childCount(); ++i) {
            auto* w = bullets->transform()->GetChild(i)->GetComponent<RainbowBehaviour>();
            if (w && w->gameObject()->activeSelf()) wave = w;
        }
    }
    ASSERT_NE(wave, nullptr);
    EXPECT_FLOAT_EQ(wave->MaxSize(), 1.5f);
    // Nine tenths of the 2 s life.
    EXPECT_FLOAT_EQ(wave->animTime, 1.8f);
    EXPECT_NEAR(wave->transform()->position().x, kMuzzle.x, 1e-4f);
    // 118 frames are about 1.97 s, past the 1.8 s of growth but short of the end of its life, when
    // it would no longer be active.
    Step(118);  // 2 s of flight less a frame: the curve has ended, the wave is full grown
    ASSERT_TRUE(wave->gameObject()->activeSelf());
    EXPECT_NEAR(wave->transform()->localScale().x, 1.5f, 1e-3f);
}

class SalvoTest : public PlacementTest {
protected:
    // One salvo is four missiles, one for each record, released 0.1 s apart. The delay counts
    // between the starts of salvos, so one below 0.3 s lets the next begin before the last missile
    // is out.
    std::shared_ptr<DefaultMissile> Salvo(float delay) {
        auto salvo = Weapon<DefaultMissile>("Pindle/Prefabs/Projectiles/Missile");
        SetProps(*salvo, {"Missile1", "Missile2", "Missile3", "Missile4"});
        salvo->fireDelay = delay;
        return salvo;
    }
};

TEST_F(SalvoTest, MissilesLeaveTenthsApartFromWhereTheShootPointIsThen) {
    MainCharacterController* ship = Arm({Salvo(0.0f)}, kShip);
    ASSERT_NE(ship, nullptr);
    Step();  // one salvo
    // Fire and weapon are both stopped after the first missile's frame, yet the other three must
    // still come.
    ship->canShoot = false;
    ship->StopCurrentWeapon();  // the salvo runs on
    for (int frame = 0; frame < 40; ++frame) {
        // The ship drifts 0.01 before each frame, so the place of a missile tells when it left.
        ship->transform()->SetPosition(ship->transform()->position() + Vector3(0.01f, 0, 0));
        Step();
    }
    std::vector<BaseProjectileBehaviour*> missiles = Flying();
    ASSERT_EQ(missiles.size(), 4u);
    const float offsets[] = {-0.2f, 0.2f, -0.3f, 0.3f};
    float lastSpawnX = -100;
    for (std::size_t i = 0; i < 4; ++i) {
        // Missiles without movement stay where they were placed.
        EXPECT_EQ(missiles[i]->GetMovement(), nullptr);
        // Taking off the record's own sideways offset leaves the x of the shoot point at the
        // moment of release.
        const float spawnX = missiles[i]->transform()->position().x - offsets[i];
        if (i > 0) {
            // The tolerance allows a release to fall one frame early or late.
            EXPECT_NEAR(spawnX - lastSpawnX, 0.06f, 0.011f) << "six frames of 0.01 between two missiles";
        }
        lastSpawnX = spawnX;
        EXPECT_NEAR(Angle(missiles[i]->transform()), i == 2 ? 10 : (i == 3 ? -10 : 0), 1e-3f);
        EXPECT_EQ(missiles[i]->sprite()->name(), "Art/Projectiles/Titan_Missile") << "the missile's own sprite";
    }
}

TEST_F(SalvoTest, ShortDelaysOverlapSalvos) {
    MainCharacterController* ship = Arm({Salvo(0.15f)}, kShip);
    ASSERT_NE(ship, nullptr);
    // Salvos start at about 0.17 and 0.33 s; the first needs 0.3 s for its four missiles.
    Step(27);
    // By 0.45 s the first salvo has released three missiles (0.17, 0.27 and 0.37 s) and the second
    // two (0.33 and 0.43 s). Without overlap there could be at most four.
    EXPECT_GE(Flying().size(), 5u);
    ship->canShoot = false;
    // Forty frames, about 0.67 s, are more than the 0.3 s a salvo needs, so one begun just before
    // the stop can finish. A salvo cut short would leave a count that four does not divide.
    Step(40);
    EXPECT_EQ(Flying().size() % 4, 0u) << "every salvo completes: " << Flying().size();
}

}  // namespace
