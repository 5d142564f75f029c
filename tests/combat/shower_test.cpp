/*
 * Runs rock and gift showers from wave events and checks what falls, when the event ends and what
 * is credited. A test builds a controller first, then an event whose optional override data sets
 * the shower; the rocks or gifts appear as children of the controller, where the test counts,
 * moves or shoots them. Results come back through game messages, which static handlers collect in
 * lists shared by the tests and emptied in SetUp. The last test uses the shower and HUD of the
 * battle scene instead and starts the shower without an event.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/coin_controller.h"
#include "battle/damage.h"
#include "combat/showers.h"
#include "combat/wave_event.h"
#include "core/game_utils.h"
#include "core/messages.h"
#include "engine/physics/physics.h"
#include "engine/time/time.h"
#include "enemy_fixture.h"

namespace {

using engine::GameObject;
using engine::LogLevel;
using engine::Vector3;
using Type = WaveEvent::WaveEventType;

struct ShowerMessages {
    static inline std::vector<std::string> bigTexts;
    static inline std::vector<std::pair<int, int>> deaths;  // (id, score)
    static void OnBig(GameEvent::InGameBigScore* m) { bigTexts.push_back(m->text.value_or("<none>")); }
    static void OnDead(GameEvent::OnAEnemyDead* m) { deaths.emplace_back(m->ID, m->score); }
};

// Index 0 is the big rock and any other index a small one; the quota test counts by the same rule.
RockInfor RockSize(int index, int hp) {
    RockInfor info;
    info.index = index;
    info.rockSprite.SetPath(index == 0 ? "Art/Showers/RockBig" : "Art/Showers/RockSmall");
    info.radius = index == 0 ? 0.4f : 0.25f;
    info.HP = hp;
    return info;
}

// The short gap between rocks lets even 60 of them drop soon. Angles are in degrees, with -90
// straight down.
RockAttackData Rocks(int total, int percent, float speed, int angle = -90) {
    return {.totalRock = total, .percentBigRock = percent, .offsetRock = 0.02f, .speedRock = speed, .angleRock = angle};
}

class ShowerTest : public enemy_testing::EnemyFixture {
protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        ShowerMessages::bigTexts.clear();
        ShowerMessages::deaths.clear();
        GameUtils::AddHandler<GameEvent::InGameBigScore>(&ShowerMessages::OnBig);
        GameUtils::AddHandler<GameEvent::OnAEnemyDead>(&ShowerMessages::OnDead);
    }

    RockAttackController* RockShower() {
        auto* rocks = MakeWith<RockAttackController>("RockAttack");
        rocks->rockPrefab.SetPath("Pindle/Prefabs/Showers/Rock");
        // The big size comes first, then the small one, and the shower needs both: with one size
        // missing it refuses to fall.
        rocks->rockInfors = {RockSize(0, 6), RockSize(1, 2)};
        return rocks;
    }
    // With the default range any draw from 2.0 to 2.9 is cut down to 2 coins.
    GiftAttackController* GiftShower(float coinsMin = 2.0f, float coinsMax = 2.9f) {
        auto* gifts = MakeWith<GiftAttackController>("GiftAttack");
        gifts->giftPrefab.SetPath("Pindle/Prefabs/Showers/Gift");
        gifts->giftInfors = {GiftInfor{.scale = 1.0f, .HP = 3, .coinDrop = Kivo::ValueObject(coinsMin, coinsMax)}};
        gifts->sprite_gifts.resize(2);
        gifts->sprite_gifts[0].SetPath("Art/Showers/Gift1");
        gifts->sprite_gifts[1].SetPath("Art/Showers/Gift2");
        return gifts;
    }
    // A wave event of `type`; with data, its override.
    WaveEvent* Event(Type type, const RockAttackData* rocks = nullptr, const GiftAttackData* gifts = nullptr) {
        // Without data the override flags are left alone, so the shower runs on its own defaults.
        WaveEvent* e = MakeWith<WaveEvent>("event");
        e->waveEvent = type;
        if (rocks) {
            e->overrideRockAttackData = true;
            e->rockAttackData = *rocks;
        }
        if (gifts) {
            e->overrideGiftAttackData = true;
            e->giftAttackData = *gifts;
        }
        return e;
    }
    // Skips children that are switched off, since a shot or fallen one can stay under the
    // controller. The result is a separate list, so a test may kill what it holds while looping
    // over it.
    template <class T>
    std::vector<T*> Falling(engine::Component* controller) const {
        std::vector<T*> out;
        for (engine::Transform* child : controller->transform()->children()) {
            if (child->gameObject()->activeSelf()) out.push_back(child->GetComponent<T>());
        }
        return out;
    }
    // The added half rounds to the nearest frame: 2.1 s is meant as 126 frames, and a product
    // slightly below that would otherwise be cut to 125.
    void StepSeconds(float seconds) { Step(static_cast<int>(seconds * 60.0f + 0.5f)); }
    // Steps until the rock shower's drops are done (its event is gone).
    void DropAll(WaveEvent* event) {
        // The reference turns false once the event is destroyed, where a plain pointer would
        // dangle. The limit is 1200 frames, or 20 s. A failed assertion here leaves only this
        // helper, and the calling test goes on.
        engine::Ref<GameObject> o = event->gameObject();
        ASSERT_TRUE(StepUntil([&] { return !o; }, 1200));
    }
};

// ---- rocks

TEST_F(ShowerTest, RockQuotasHoldWhateverTheDraws) {
    struct Case {
        int total, percent, big, small;
    };
    // The big share is a fixed quota, not a chance per rock: 30 percent of 7 is 2.1, so 2 are big
    // and the other 5 small.
    for (const Case& c : {Case{50, 50, 25, 25}, Case{10, 0, 0, 10}, Case{10, 100, 10, 0}, Case{7, 30, 2, 5}}) {
        RockAttackController* rocks = RockShower();
        // Speed 0 keeps the rocks at the top edge, so none has left before they are counted.
        const RockAttackData data = Rocks(c.total, c.percent, 0.0f);
        DropAll(Event(Type::CALLROCKATTACK, &data));
        int big = 0, small = 0;
        for (EnemyRock* rock : Falling<EnemyRock>(rocks)) ++(rock->_index == 0 ? big : small);
        EXPECT_EQ(big, c.big) << c.total << " at " << c.percent;
        EXPECT_EQ(small, c.small) << c.total << " at " << c.percent;
        EXPECT_EQ(rocks->_numBigRockCount, c.big);
        // Removed at once, so the next case's event meets only its own controller.
        engine::DestroyImmediate(rocks->gameObject());
    }
    // Only the first case has 25 of each, so its line must appear exactly once.
    EXPECT_EQ(Lines(LogLevel::Log, "INIT ROCK,rock big=25,small =25").size(), 1u);
}

// Rocks start on the top edge: straight above within 4 of the middle at -90; at -60 from the
// drop point left of the screen (x = -H / tan 60) minus 4 to the right edge plus 1, falling
// down and to the right; mirrored at -120.
TEST_F(ShowerTest, DropPointAndRangeFollowTheAngle) {
    for (int angle : {-90, -60, -120}) {
        RockAttackController* rocks = RockShower();
        const float W = rocks->sceneSize.x, H = rocks->sceneSize.y;
        ASSERT_FLOAT_EQ(H, 9.6f);
        // With H = 9.6 and tan 60 about 1.732 the drop point is at x = -5.54 for -60. For -120 the
        // tangent changes sign and it is at +5.54.
        const float dropX = angle == -90 ? 0.0f : -H / std::tan(-angle * engine::Mathf::Deg2Rad);
        const RockAttackData data = Rocks(60, 50, 0.0f, angle);
        DropAll(Event(Type::CALLROCKATTACK, &data));
        EXPECT_NEAR(rocks->startDrop.x, dropX, 1e-4f) << angle;
        EXPECT_FLOAT_EQ(rocks->startDrop.y, H / 2.0f);
        // At -60 the range runs from about -9.54 to W / 2 + 1, and at -120 it is the mirror image.
        // At -90 it is -4 to 4 whatever the width.
        const float lo = angle == -90 ? -4.0f : angle == -60 ? dropX - 4.0f : -W / 2.0f - 1.0f;
        const float hi = angle == -90 ? 4.0f : angle == -60 ? W / 2.0f + 1.0f : dropX + 4.0f;
        float minX = 1e9f, maxX = -1e9f;
        const std::vector<EnemyRock*> fallen = Falling<EnemyRock>(rocks);
        ASSERT_EQ(fallen.size(), 60u);
        for (EnemyRock* rock : fallen) {
            const Vector3 p = rock->transform()->position();
            EXPECT_FLOAT_EQ(p.y, H / 2.0f);
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
        }
        EXPECT_GE(minX, lo - 1e-4f) << angle;
        EXPECT_LE(maxX, hi + 1e-4f) << angle;
        // The bounds alone would also pass if all rocks fell at one spot. At -90 the range is 8
        // wide, so the 60 drops must spread over more than 6.4.
        EXPECT_GT(maxX - minX, 0.8f * (hi - lo)) << angle << ": the drops cover the range";
        EnemyRock* rock = fallen.front();
        const Vector3 from = rock->transform()->position();
        // The rocks were dropped with speed 0, so one is set moving by hand. Half a second at 1
        // unit/s along -60 gives 0.25 to the right and 0.43 down, which explains both limits
        // below.
        rock->Move(static_cast<float>(angle), 1.0f);
        StepSeconds(0.5f);
        const Vector3 moved = rock->transform()->position() - from;
        EXPECT_LT(moved.y, -0.4f) << angle;
        EXPECT_NEAR(moved.x, angle == -90 ? 0.0f : angle == -60 ? 0.25f : -0.25f, 0.02f) << angle;
        engine::DestroyImmediate(rocks->gameObject());
    }
}

TEST_F(ShowerTest, TheEventEndsAfterTheLastDropWhileRocksStillFall) {
    RockAttackController* rocks = RockShower();
    const RockAttackData data = Rocks(10, 50, 1.0f);
    WaveEvent* event = Event(Type::CALLROCKATTACK, &data);
    engine::Ref<GameObject> o = event->gameObject();
    StepSeconds(2.1f);
    EXPECT_TRUE(o) << "drops still running";
    DropAll(event);
    // At 1 unit/s the way down takes almost 10 s, so all ten rocks still fall when the event goes.
    EXPECT_EQ(Falling<EnemyRock>(rocks).size(), 10u);
    EXPECT_TRUE(ShowerMessages::bigTexts.empty());
    EXPECT_FALSE(rocks->isEndRockWave());
    // They fall below -5 (from 4.8 at 1 unit/s) and go back uncounted; then the bonus comes.
    ASSERT_TRUE(StepUntil([] { return !ShowerMessages::bigTexts.empty(); }, 60 * 12));
    // The shower counts as over only when its last rock is gone, which is later than the end of
    // its event.
    EXPECT_TRUE(rocks->isEndRockWave());
    EXPECT_EQ(ShowerMessages::bigTexts.back(), "0BIG ROCKS 0SMALL ROCKS +0 SCORE");
}

// The bonus counts the kills of its own shower; it is credited once, as a kill of id 0.
TEST_F(ShowerTest, BonusTextAndCreditCountOnlyThisShowersKills) {
    RockAttackController* rocks = RockShower();
    const RockAttackData first = Rocks(8, 38, 0.0f);  // 3 big, 5 small
    DropAll(Event(Type::CALLROCKATTACK, &first));
    // 100 damage is far above the 6 and 2 hit points, so one hit kills either size.
    for (EnemyRock* rock : Falling<EnemyRock>(rocks)) rock->TakeDamage(100.0f, true);
    ASSERT_TRUE(StepUntil([] { return !ShowerMessages::bigTexts.empty(); }, 60));
    // A big rock counts 200 and a small one 50: 3 x 200 + 5 x 50 = 850.
    EXPECT_EQ(ShowerMessages::bigTexts.back(), "3BIG ROCKS 5SMALL ROCKS +850 SCORE");
    // Eight rocks died but one message came: the rocks send none of their own, and the bonus
    // stands for them all.
    ASSERT_EQ(ShowerMessages::deaths.size(), 1u);
    EXPECT_EQ(ShowerMessages::deaths.back(), std::make_pair(0, 850));
    // The message object is shared, so the bonus must not carry an enemy in it.
    EXPECT_FALSE(GameEvent::OnAEnemyDead::Instance()->enemy);

    const RockAttackData second = Rocks(4, 0, 0.0f);
    DropAll(Event(Type::CALLROCKATTACK, &second));
    std::vector<EnemyRock*> fallen = Falling<EnemyRock>(rocks);
    ASSERT_EQ(fallen.size(), 4u);
    fallen[0]->TakeDamage(100.0f, true);
    // At 40 units/s the other three cross the 9.8 units to the lower limit in about a quarter of a
    // second and leave without being counted.
    for (std::size_t i = 1; i < fallen.size(); ++i) fallen[i]->Move(-90.0f, 40.0f);
    ASSERT_TRUE(StepUntil([] { return ShowerMessages::bigTexts.size() == 2; }, 120));
    // If the counts of the first shower were carried over, this would read 3 big and 6 small.
    EXPECT_EQ(ShowerMessages::bigTexts.back(), "0BIG ROCKS 1SMALL ROCKS +50 SCORE");
    EXPECT_EQ(ShowerMessages::deaths.back(), std::make_pair(0, 50));
}

// An angle whose fall does not go down would never leave the screen (and 0 or 180 divide by
// tan 0): it falls at -90 instead, with a warning.
TEST_F(ShowerTest, AnAngleThatDoesNotFallDownFallsStraight) {
    RockAttackController* rocks = RockShower();
    GiftAttackController* gifts = GiftShower();
    // 0, 180 and -180 are level, while 45 and 90 go up.
    for (int angle : {0, 180, -180, 45, 90}) {
        const RockAttackData data = Rocks(5, 50, 1.0f, angle);
        rocks->Init(&data, nullptr);
        EXPECT_EQ(rocks->_angle, -90) << angle;
        EXPECT_FLOAT_EQ(rocks->startDrop.x, 0.0f) << angle;
        const GiftAttackData giftData{.angle = angle};
        gifts->Init(&giftData, nullptr);
        EXPECT_EQ(gifts->_angle, -90) << angle;
    }
    // Five angles in two showers give ten warnings.
    EXPECT_EQ(Lines(LogLevel::Warning, "never leaves the screen").size(), 10u);
    // -30 is shallow but still goes down, so it is kept, without being replaced by -90.
    const RockAttackData steep = Rocks(5, 50, 1.0f, -30);
    rocks->Init(&steep, nullptr);
    EXPECT_EQ(rocks->_angle, -30);
}

// A shower without its template, sizes, kinds or sprites would never fall (or crash): it
// logs an error and its event ends.
TEST_F(ShowerTest, AShowerThatCannotFallEndsItsEvent) {
    struct Case {
        const char* what;
        Type type;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*spoil)(RockAttackController*, GiftAttackController*);
    };
    const Case cases[] = {
        {"one rock size", Type::CALLROCKATTACK, [](RockAttackController* r, GiftAttackController*) { r->rockInfors.resize(1); }},
        {"no rock template", Type::CALLROCKATTACK, [](RockAttackController* r, GiftAttackController*) { r->rockPrefab.SetPath(""); }},
        {"no gift kind", Type::CALLGIFTATTACK, [](RockAttackController*, GiftAttackController* g) { g->giftInfors.clear(); }},
        {"no gift sprite", Type::CALLGIFTATTACK, [](RockAttackController*, GiftAttackController* g) { g->sprite_gifts.clear(); }},
    };
    for (const Case& c : cases) {
        RockAttackController* rocks = RockShower();
        GiftAttackController* gifts = GiftShower();
        // Both showers exist in each case and one is spoiled, before its event is made, so the
        // failure comes from the missing part and not from a missing controller.
        c.spoil(rocks, gifts);
        // Errors add up over the cases, so each case checks for one more than before.
        const std::size_t errors = ErrorCount(", the event ends");
        engine::Ref<GameObject> event = Event(c.type)->gameObject();
        Step(2);
        EXPECT_FALSE(event) << c.what;
        EXPECT_EQ(ErrorCount(", the event ends"), errors + 1) << c.what;
        // Waits beyond the 2 s before a first gift, so a drop that was still scheduled would show
        // up. The check below wants no children at all, not even inactive ones.
        StepSeconds(2.5f);
        EXPECT_TRUE(rocks->transform()->children().empty() && gifts->transform()->children().empty()) << c.what;
        engine::DestroyImmediate(rocks->gameObject());
        engine::DestroyImmediate(gifts->gameObject());
    }
}

// ---- gifts

TEST_F(ShowerTest, GiftsWithoutAnOverrideComeTwoSecondsApart) {
    GiftAttackController* gifts = GiftShower();
    engine::Ref<GameObject> event = Event(Type::CALLGIFTATTACK)->gameObject();
    // The checks stand 0.05 s on either side of 2 s and 4 s: none at 1.95, one at 2.05, still one
    // at 3.95, two at 4.05.
    StepSeconds(1.95f);
    EXPECT_EQ(Falling<EnemyGift>(gifts).size(), 0u);
    StepSeconds(0.1f);
    EXPECT_EQ(Falling<EnemyGift>(gifts).size(), 1u);
    StepSeconds(1.9f);
    EXPECT_EQ(Falling<EnemyGift>(gifts).size(), 1u);
    StepSeconds(0.1f);
    EXPECT_EQ(Falling<EnemyGift>(gifts).size(), 2u);
    EXPECT_EQ(gifts->_totalgift, 50);
    // Two of the 50 gifts have come, so the event has to be alive.
    EXPECT_TRUE(event);
}

TEST_F(ShowerTest, AShotGiftReportsMinusHundredAndDropsItsTruncatedCoins) {
    GiftAttackController* gifts = GiftShower(2.0f, 2.99f);
    // Speed 0 holds the gift where it appears, and one gift is all that can drop coins or send a
    // message.
    const GiftAttackData data{.totalGift = 1, .offset = 0.1f, .speed = 0.0f};
    Event(Type::CALLGIFTATTACK, nullptr, &data);
    StepSeconds(2.1f);
    ASSERT_EQ(Falling<EnemyGift>(gifts).size(), 1u);
    EnemyGift* gift = Falling<EnemyGift>(gifts).front();
    // Cut, not rounded: rounding would turn a draw from 2.5 upwards into 3 coins.
    EXPECT_EQ(gift->coinGet, 2);
    const Vector3 at = gift->transform()->position();
    gift->TakeDamage(100.0f, true);
    ASSERT_EQ(ShowerMessages::deaths.size(), 1u);
    EXPECT_EQ(ShowerMessages::deaths[0], std::make_pair(EnemyGift::kKillId, 30));
    EXPECT_EQ(GameEvent::OnAEnemyDead::Instance()->pos, at);
    EXPECT_FALSE(gift->gameObject()->activeSelf());
    // No frame runs between the kill and this search, so the coins are still exactly where they
    // appeared.
    const std::vector<CoinController*> coins = engine::FindObjectsOfType<CoinController>();
    EXPECT_EQ(coins.size(), 2u);
    for (CoinController* coin : coins) EXPECT_EQ(coin->transform()->position(), at);
}

TEST_F(ShowerTest, GiftsTurnAFifthOfADegreePerFrameAndNotAtTimeScaleZero) {
    GiftAttackController* gifts = GiftShower();
    const GiftAttackData data{.totalGift = 1, .offset = 0.1f, .speed = 0.0f};
    Event(Type::CALLGIFTATTACK, nullptr, &data);
    StepSeconds(2.1f);
    EnemyGift* gift = Falling<EnemyGift>(gifts).front();
    // Compares the gift's own running angle, because the angle read back from a rotation wraps
    // around. Ten frames at 0.2 degrees make 2.
    const float before = gift->_ro.z;
    Step(10);
    EXPECT_NEAR(gift->_ro.z - before, 2.0f, 1e-3f);
    const Vector3 euler = gift->transform()->rotation().eulerAngles();
    engine::Time::SetTimeScale(0.0f);
    Step(10);
    EXPECT_EQ(gift->transform()->rotation().eulerAngles(), euler);
    // The time scale is global, so it has to be put back for the tests that follow.
    engine::Time::SetTimeScale(1.0f);
}

// A blast reaching a gift through its own collider and a linked one kills it once: one
// message, one burst of coins.
TEST_F(ShowerTest, AnAreaBlastKillsAGiftOnce) {
    // Equal limits fix the burst at 3 coins; a second kill would make it 6.
    GiftAttackController* gifts = GiftShower(3.0f, 3.0f);
    const GiftAttackData data{.totalGift = 1, .offset = 0.1f, .speed = 0.0f};
    Event(Type::CALLGIFTATTACK, nullptr, &data);
    StepSeconds(2.1f);
    EnemyGift* gift = Falling<EnemyGift>(gifts).front();
    GameObject* link = MakeObject("link", gift->gameObject());
    // The link takes the gift's layer and lies 0.3 from its centre, so the blast of radius 2,
    // masked to that layer, finds both colliders and reaches the same gift twice.
    link->SetLayer(gift->gameObject()->layer());
    link->transform()->SetLocalPosition({0.3f, 0.0f, 0.0f});
    link->AddComponent<engine::CircleCollider2D>()->SetIsTrigger(true);
    link->AddComponent<DamageLink>()->baseE = gift;
    // The collider was added and placed with no physics step since, so its position is pushed to
    // the physics world before the blast looks for it.
    engine::Physics2D::SyncTransforms();
    AreaDamage blast;
    blast.radius = 2.0f;
    blast.maskLayer = 1 << gift->gameObject()->layer();
    blast.DamageOnPosition(gift->transform()->position(), 100.0f);
    EXPECT_EQ(ShowerMessages::deaths.size(), 1u);
    EXPECT_EQ(engine::FindObjectsOfType<CoinController>().size(), 3u);
}

// ---- in the shipped battle scene

class RockBonusInBattleTest : public battle_testing::BattleFixture {};

// The bonus text shows, and the bonus reaches the HUD's score once.
TEST_F(RockBonusInBattleTest, TheBonusReachesTheHudScoreOnce) {
    LoadBattle();
    battle()->SpawnLevel = false;  // no waves, so nothing else scores
    Step(2);
    RockAttackController* rocks = RockAttackController::Instance.get();
    ASSERT_NE(rocks, nullptr);
    const RockAttackData data = Rocks(8, 38, 0.0f);
    // Init comes first, as it hands over the data that PlayAttack then drops. The null stands
    // where an event would be, since none started this shower.
    rocks->Init(&data, nullptr);
    rocks->PlayAttack();
    StepSeconds(2.5f);
    int shot = 0;
    for (engine::Transform* child : rocks->transform()->children()) {
        if (!child->gameObject()->activeSelf()) continue;
        child->GetComponent<EnemyRock>()->TakeDamage(1000.0f, true);
        ++shot;
    }
    // All eight have to be shot here, or the 850 expected below would not be reached.
    ASSERT_EQ(shot, 8);
    // Read after the kills and before the bonus arrives, so the difference holds the bonus alone.
    const int before = hud()->Score();
    StepSeconds(0.6f);
    EXPECT_EQ(GameEvent::InGameBigScore::Instance()->text, "3BIG ROCKS 5SMALL ROCKS +850 SCORE");
    EXPECT_EQ(hud()->Score() - before, 850);
    StepSeconds(1.0f);
    // Another second without change shows that the bonus is not credited again while the shower
    // stays over.
    EXPECT_EQ(hud()->Score() - before, 850);
}

}  // namespace
