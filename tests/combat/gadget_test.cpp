// Gadgets placed by a ram shield on the test ship, through physics on the manual clock: the
// contact tick (shared by the enemies, gated by the fire-rate factor, never reaching a boss,
// except through the flame), the shields' lives and blinking, the ship's protection, the
// mine's double explosion, the electric trail's points and the magnet's pull.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "battle/item_game_interface.h"
#include "combat/gadgets.h"
#include "weapons_fixture.h"

namespace {

using engine::Vector3;

// A damage target that records the game time of every hit.
class GadgetHitRecorder : public engine::Behaviour, public IHeath {
    ENGINE_BEHAVIOUR(GadgetHitRecorder, engine::Behaviour)
public:
    struct Hit {
        float time;
        float damage;
        bool direct;
    };
    std::vector<Hit> hits;
    // The hit is only recorded and no health is taken off, so a body goes on collecting hits for
    // as long as it is touched. That is what lets the tests count ticks over a whole second.
    void TakeDamage(float dame, bool directDam) override { hits.push_back({engine::Time::time(), dame, directDam}); }
};

// Ram builds a weapon, Place arms the ship with it and returns the gadget that appeared, and Body
// puts a recording target in its way. Tests then advance the clock with Step and read the recorded
// hits.
class GadgetTest : public weapons_testing::WeaponsFixture {
protected:
    static constexpr int kPlayerLayer = 9;
    static constexpr int kItemLayer = 13;

    void SetUp() override {
        WeaponsFixture::SetUp();
        // Passing false stops the pair from being ignored, so contacts between these layers are
        // reported.
        engine::Physics2D::IgnoreLayerCollision(kEnemyLayer, kPlayerLayer, false);
        engine::Physics2D::IgnoreLayerCollision(kItemLayer, kPlayerLayer, false);
    }

    // A negative life means the gadget does not expire. With the default damage of 50, a contact
    // tick is expected to deal a tenth of it, 5, while an area blast deals the full 50.
    std::shared_ptr<RamShield> Ram(const std::string& kind, float damage = 50.0f, float life = -1.0f) {
        auto ram = Make<RamShield>();
        ram->gadgetPrefab.SetPath("Pindle/Prefabs/Gadgets/" + kind);
        ram->damage = damage;
        ram->lifeTime = life;
        ram->damageType = Make<OneTimeDamage>();
        return ram;
    }

    // The ship at the origin armed with the gadget; the gadget it placed.
    BaseGadgetBehaviour* Place(std::shared_ptr<RamShield> ram) {
        // The ship is kept in the fixture so that a test can later move it or stop its weapon. A
        // null ship gives a null gadget, which the callers assert on.
        ship = Arm({std::move(ram)});
        return ship ? Gadget() : nullptr;
    }

    BaseGadgetBehaviour* Gadget() const {
        engine::Transform* t = bullets->transform();
        for (int i = 0; i < t->childCount(); ++i) {
            engine::GameObject* child = t->GetChild(i)->gameObject();
            // An expired or stopped gadget is deactivated rather than destroyed at once, so
            // inactive children are passed over to find the one now in use.
            if (!child->activeInHierarchy()) continue;
            if (auto* g = child->GetComponent<BaseGadgetBehaviour>()) return g;
        }
        return nullptr;
    }

    // Each body sits on the enemy layer whatever its tag, so an ordinary enemy and a boss differ
    // here by the tag alone.
    GadgetHitRecorder* Body(Vector3 at, std::string_view tag = "Enemy") {
        engine::GameObject* e = MakeObject("body");
        e->SetTag(std::string(tag));
        e->SetLayer(kEnemyLayer);
        e->transform()->SetPosition(at);
        auto* box = e->AddComponent<engine::BoxCollider2D>();
        box->SetIsTrigger(true);
        box->SetSize({0.3f, 0.3f});
        return e->AddComponent<GadgetHitRecorder>();
    }

    int ActiveEffects() const {
        int n = 0;
        engine::Transform* t = effects->transform();
        // Each bool adds 0 or 1, so this counts the direct children that are active.
        for (int i = 0; i < t->childCount(); ++i) n += t->GetChild(i)->gameObject()->activeInHierarchy();
        return n;
    }

    MainCharacterController* ship = nullptr;
};

// ---- the tick

struct TickCase {
    const char* gadget;
    const char* tag;
    float firerate;
    float value;  // of each hit; 0: none
    float gap;    // at least this between two hits of the gadget (strictly more, but the step)
    // Selects the check made per body, where hits come one physics step apart and gap is not read.
    bool everyStep;
};

// GoogleTest finds this by argument-dependent lookup to describe a failing case, so it has to stay
// in the same namespace as TickCase.
void PrintTo(const TickCase& c, std::ostream* os) { *os << c.gadget << " on " << c.tag << " at " << c.firerate; }

class GadgetTickTest : public GadgetTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(GadgetTickTest, OneTickPerGadgetSharedByEveryBodyTouchingIt) {
    const TickCase c = GetParam();
    Context::firerate = c.firerate;
    BaseGadgetBehaviour* gadget = Place(Ram(c.gadget));
    ASSERT_NE(gadget, nullptr);
    // One step lets a following gadget take up its place before its position is read for the
    // bodies.
    Step();
    const Vector3 at = gadget->transform()->position();
    // The boxes are 0.3 wide and only 0.1 apart, so all three overlap the gadget's position at the
    // same time and compete for its ticks.
    std::vector<GadgetHitRecorder*> bodies = {Body(at, c.tag), Body(at + Vector3(0.1f, 0, 0), c.tag),
                                              Body(at - Vector3(0.1f, 0, 0), c.tag)};
    Step(60);

    std::vector<GadgetHitRecorder::Hit> all;
    for (GadgetHitRecorder* b : bodies) all.insert(all.end(), b->hits.begin(), b->hits.end());
    // Hits of the three bodies are merged in time order, because the gap belongs to the gadget and
    // not to a single body.
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    if (c.value == 0.0f) {
        EXPECT_TRUE(all.empty());
        return;
    }
    // Two hits are the least that give a gap to measure; with fewer, the loops below would pass
    // without checking anything.
    ASSERT_GE(all.size(), 2u);
    for (const auto& hit : all) EXPECT_FLOAT_EQ(hit.damage, c.value);
    if (c.everyStep) {
        // Here each body is compared with its own previous hit, since several bodies may be hit in
        // the same step. Steps of 0.02 s make about 50 in a second, and 49 allows for one lost at
        // the start.
        for (GadgetHitRecorder* b : bodies) {
            for (std::size_t i = 1; i < b->hits.size(); ++i) {
                EXPECT_NEAR(b->hits[i].time - b->hits[i - 1].time, engine::Time::fixedDeltaTime(), 1e-4f);
            }
            EXPECT_GE(b->hits.size(), 49u) << "every physics step of a second";
        }
        return;
    }
    // Two bodies hit in the same step would be 0 s apart and fail, so this also proves that a tick
    // reaches only one body.
    for (std::size_t i = 1; i < all.size(); ++i) {
        EXPECT_GT(all[i].time - all[i - 1].time, c.gap - 1e-4f) << "hit " << i << ": one tick for all of them";
    }
    // A gap may stretch by up to a physics step, and only 0.8 s of the second is counted on. For a
    // gap of 0.1 that is 0.8 / 0.12, so at least 6 hits; for 0.05 it is 0.8 / 0.07, so at least
    // 11.
    EXPECT_GE(all.size(), static_cast<std::size_t>(0.8f / (c.gap + 0.02f))) << "the ticks go on";
}

// Halving the fire-rate factor halves the expected gap, from 0.1 to 0.05, and leaves the damage of
// a tick at 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, GadgetTickTest,
    ::testing::Values(TickCase{"RamShield", "Enemy", 1.0f, 5.0f, 0.1f, false},
                      TickCase{"RamShield", "Enemy", 0.5f, 5.0f, 0.05f, false},
                      TickCase{"RamShield", "EnemyBoss", 1.0f, 0.0f, 0.0f, false},
                      TickCase{"Flame", "EnemyBoss", 1.0f, 50.0f, 0.0f, true},
                      TickCase{"Flame", "Enemy", 1.0f, 5.0f, 0.1f, false}),
    [](const auto& info) {
        // The suffix keeps the two cases of a ram shield on an enemy apart, as GoogleTest requires
        // unique names within a suite.
        return std::string(info.param.gadget) + "On" + info.param.tag + (info.param.firerate < 1.0f ? "MaxPower" : "");
    });

// ---- lives

class GadgetLifeTest : public GadgetTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(GadgetLifeTest, AShieldOfLife8IsWhiteTo5BlinksTo8AndThenBlasts) {
    auto ram = Ram(GetParam(), 50.0f, 8.0f);
    auto area = Make<AreaDamage>();
    area->radius = 3.0f;
    area->maskLayer = 1 << kEnemyLayer;
    ram->damageType = area;
    BaseGadgetBehaviour* gadget = Place(ram);
    ASSERT_NE(gadget, nullptr);
    // At 2 units the body is within the blast radius of 3 but out of reach of the shield's
    // contact, so its one hit can only come from the blast.
    GadgetHitRecorder* near = Body({2.0f, 0.0f, 0.0f});
    auto* renderer = gadget->GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(renderer, nullptr);

    bool blinked = false;
    while (engine::Time::time() < 7.95f) {
        Step();
        const bool white = renderer->color() == engine::Color::white();
        // The tenth of a second around 5 s is left unchecked, because the frame on which blinking
        // starts depends on rounding.
        if (engine::Time::time() < 4.95f) {
            ASSERT_TRUE(white) << "at " << engine::Time::time();
        } else if (engine::Time::time() > 5.05f) {
            // Blinking returns to white in between, so one frame of another colour is enough.
            blinked |= !white;
        }
    }
    EXPECT_TRUE(blinked);
    EXPECT_TRUE(gadget->gameObject()->activeSelf());
    EXPECT_TRUE(near->hits.empty());
    // Six frames are 0.1 s, which carries the clock from about 7.95 past the end of life at 8.
    Step(6);
    EXPECT_FALSE(gadget->gameObject()->activeSelf()) << "gone after 8 s";
    ASSERT_EQ(near->hits.size(), 1u) << "the blast at the end";
    EXPECT_FLOAT_EQ(near->hits[0].damage, 50.0f);
    EXPECT_GE(ActiveEffects(), 1) << "the kill effect";
}

TEST_P(GadgetLifeTest, AShieldWithoutLifeNeverBlinksAndAStoppedOneLeavesQuietly) {
    BaseGadgetBehaviour* gadget = Place(Ram(GetParam(), 50.0f, -1.0f));
    ASSERT_NE(gadget, nullptr);
    auto* renderer = gadget->GetComponent<engine::SpriteRenderer>();
    // 600 frames are 10 s, well beyond the 5 s at which a shield of life 8 starts to blink.
    for (int frame = 0; frame < 600; frame += 10) {
        Step(10);
        ASSERT_EQ(renderer->color(), engine::Color::white()) << "at " << engine::Time::time();
    }
    EXPECT_TRUE(gadget->gameObject()->activeSelf());
    ship->StopCurrentWeapon();
    Step();
    EXPECT_FALSE(gadget->gameObject()->activeSelf());
    EXPECT_EQ(ActiveEffects(), 0) << "no kill effect";
}

INSTANTIATE_TEST_SUITE_P(Shields, GadgetLifeTest, ::testing::Values("RamShield", "TailShield", "ImmobileShield"));

TEST_F(GadgetTest, TheRamShieldProtectsTheShipFromArmingToStoppingAlsoAfterItsGadgetExpired) {
    BaseGadgetBehaviour* gadget = Place(Ram("RamShield", 50.0f, 1.0f));
    ASSERT_NE(gadget, nullptr);
    EXPECT_FALSE(ship->canTakeDamage);
    EXPECT_TRUE(ship->canShoot);
    // 90 frames are 1.5 s, past the life of 1 s. The protection belongs to the weapon, so it
    // outlasts the gadget and ends as soon as the weapon is stopped, without a further step.
    Step(90);
    EXPECT_FALSE(gadget->gameObject()->activeSelf()) << "expired";
    EXPECT_FALSE(ship->canTakeDamage) << "still protected";
    ship->StopCurrentWeapon();
    EXPECT_TRUE(ship->canTakeDamage);
    EXPECT_TRUE(ship->canShoot);
}

TEST_F(GadgetTest, AFollowerStaysAtItsTargetPlusItsOffsetAndAnImmobileShieldWhereItWasPlaced) {
    BaseGadgetBehaviour* tail = Place(Ram("TailShield"));
    ASSERT_NE(tail, nullptr);
    ship->transform()->SetPosition({1.0f, 2.0f, 0.0f});
    Step();
    EXPECT_EQ(tail->transform()->position(), Vector3(1.0f, 2.0f, 0.0f) + static_cast<BaseFollowerBehaviour*>(tail)->offsetPosition);

    ship->StopCurrentWeapon();
    // The ship is still at (1, 2, 0) when the wall is placed, and that is the position the wall
    // must keep after the ship has moved away.
    TestSet()->weaponArray = {Ram("ImmobileShield")};
    ship->SetWeapon(0);
    BaseGadgetBehaviour* wall = Gadget();
    ASSERT_NE(wall, nullptr);
    ship->transform()->SetPosition({-1.0f, -1.0f, 0.0f});
    Step(5);
    EXPECT_EQ(wall->transform()->position(), Vector3(1.0f, 2.0f, 0.0f));
}

// ---- mines, trail, magnet

TEST_F(GadgetTest, AMineExplodesAtItsFirstContactTwiceOverWithOneTick) {
    auto* mine = static_cast<MinesBehaviour*>(Place(Ram("Mines", 40.0f)));
    ASSERT_NE(mine, nullptr);
    mine->_modifySize = 0.5f;
    Step(30);  // grown in, the gate open
    GadgetHitRecorder* enemy = Body({0.1f, 0.0f, 0.0f});
    Step(2);
    EXPECT_FALSE(mine->gameObject()->activeSelf());
    // Both explosions sound and show a blast, yet the enemy takes a single tick of 4, a tenth of
    // the mine's 40.
    EXPECT_EQ(Played("Explosion"), 2);
    ASSERT_EQ(enemy->hits.size(), 1u);
    EXPECT_FLOAT_EQ(enemy->hits[0].damage, 4.0f);
    int blasts = 0;
    for (engine::ParticleSystem* p : engine::FindObjectsOfType<engine::ParticleSystem>()) {
        if (p->gameObject()->name().find("MineBlast") == std::string::npos) continue;
        ++blasts;
        EXPECT_FLOAT_EQ(p->main().startSize.constant, 3.5f);
    }
    EXPECT_EQ(blasts, 2) << "one at the enemy, one at the mine";
}

TEST_F(GadgetTest, TheElectricTrailRecordsAPointEverySegmentAndKeepsTheNewest) {
    auto* trail = static_cast<ElectroTrailBehaviour*>(Place(Ram("ElectroTrail")));
    ASSERT_NE(trail, nullptr);
    trail->segmentLength = 5.0f;
    trail->offsetPosition = Vector3::zero();
    auto travel = [&](float units) {
        // Steps of 0.25 are exact in floating point, so the ship lands precisely on each multiple
        // of 5 and the points can be compared for equality.
        for (float done = 0.0f; done < units; done += 0.25f) {
            ship->transform()->SetPosition(ship->transform()->position() + Vector3(0.0f, 0.25f, 0.0f));
            Step();
        }
    };
    const Vector3 start = ship->transform()->position();
    Step();
    travel(12.0f);
    const Vector3 p5 = start + Vector3(0, 5, 0), p10 = start + Vector3(0, 10, 0), p12 = start + Vector3(0, 12, 0);
    // The start is stored twice, then a point at 5 and at 10. The line has one more point than the
    // list, the ship's present position at 12.
    EXPECT_EQ(trail->positionList, (std::vector<Vector3>{start, start, p5, p10}));
    EXPECT_EQ(trail->line->positions(), (std::vector<Vector3>{start, start, p5, p10, p12}));

    travel(60.0f);
    // After 72 units the points would run to 70, but only ten are kept: 25, 30 and so on up to 70.
    ASSERT_EQ(trail->positionList.size(), 10u);
    EXPECT_EQ(trail->positionList.front(), start + Vector3(0, 25, 0)) << "the oldest dropped";
    EXPECT_EQ(trail->positionList.back(), start + Vector3(0, 70, 0));
    EXPECT_EQ(trail->line->positions().back(), start + Vector3(0, 72, 0));
}

TEST_F(GadgetTest, AMagnetPullsAnItemAndNamesAnItemItCannotPull) {
    BaseGadgetBehaviour* magnet = Place(Ram("Magnet"));
    ASSERT_NE(magnet, nullptr);
    Step(40);
    auto item = [&](std::string name, bool pickup) {
        engine::GameObject* o = MakeObject(std::move(name));
        o->SetTag("Item");
        o->SetLayer(kItemLayer);
        o->transform()->SetPosition(magnet->transform()->position() + Vector3(1.0f, 0.0f, 0.0f));
        o->AddComponent<engine::CircleCollider2D>()->SetIsTrigger(true);
        // Without the pickup component the object still has the item's tag and layer, so the
        // magnet meets it and has to report it by name.
        return pickup ? o->AddComponent<ItemGameInterface>() : nullptr;
    };
    ItemGameInterface* coin = item("coin", true);
    item("stray", false);
    Step(3);
    EXPECT_EQ(coin->targetMove.get(), magnet->transform());
    EXPECT_EQ(ErrorCount("\"stray\" has no ItemGameInterface"), 1u);
}

// ---- faults

TEST_F(GadgetTest, AGadgetWeaponWithoutATemplateOrAGadgetWithoutStrategySaysSoAndPlacesOrHitsNothing) {
    auto bare = Make<RamShield>();
    EXPECT_EQ(bare->Fault(), "gadgetPrefab") << "a set leaves it out";
    // Initialising with neither a template nor a ship must log the error and leave the follower
    // empty.
    bare->InitWeapon(nullptr);
    EXPECT_FALSE(bare->follower);
    EXPECT_EQ(ErrorCount("RamShield has no gadgetPrefab"), 1u);

    auto ram = Ram("RamShield");
    ram->damageType = nullptr;
    BaseGadgetBehaviour* gadget = Place(ram);
    ASSERT_NE(gadget, nullptr);
    GadgetHitRecorder* enemy = Body(gadget->transform()->position());
    // Half a second of contact has room for several ticks, so a single error shows that it is not
    // repeated at each one.
    Step(30);
    EXPECT_TRUE(enemy->hits.empty());
    EXPECT_EQ(ErrorCount("has no damage strategy"), 1u) << "once per gadget";
}

TEST_F(GadgetTest, TheUpgradeLengthensOnlyALifeThatIsNotNegative) {
    // Zero counts as a life and is lengthened, 0 + 2 = 2, just as 3 + 2 = 5, while -1 stays as it
    // is and keeps meaning no expiry.
    for (const auto& [life, placed] : {std::pair{3.0f, 5.0f}, {0.0f, 2.0f}, {-1.0f, -1.0f}}) {
        auto ram = Ram("TailShield", 50.0f, life);
        ram->UpgradedValue = 2.0f;
        BaseGadgetBehaviour* gadget = Place(ram);
        ASSERT_NE(gadget, nullptr);
        EXPECT_EQ(gadget->lifeTime, placed) << life;
        ship->StopCurrentWeapon();
    }
}

TEST_F(GadgetTest, WeaponIdsAreTheGadgetPrefixAndTheClassAndClonesShareTheirStrategies) {
    auto ram = Ram("RamShield");
    EXPECT_EQ(ram->WeaponId(), "GADGET_ID_RamShield");
    auto clone = std::static_pointer_cast<RamShield>(ram->Clone());
    // The clone holds the same strategy object, so a change made to it through one weapon shows in
    // the other.
    EXPECT_EQ(clone->damageType, ram->damageType);
    EXPECT_EQ(clone->TotalTime(), 10.0f);
}

}  // namespace
