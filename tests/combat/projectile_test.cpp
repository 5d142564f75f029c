// A projectile's life: flight off screen, timed detonation, hits, piercing, the hit box over
// reuse, the rainbow wave's segments and the bomb's effect and sound.
#include <gtest/gtest.h>

#include "weapons_fixture.h"

namespace {

using engine::Vector3;
using weapons_testing::Target;
using weapons_testing::WeaponsFixture;

// Keeps contacts (by object name) apart from detonations (by position), so a test can tell how a
// projectile ended. It deals no damage, so enemies that were hit stay in place for a later shot.
class RecordingDamage : public IDamage {
    ENGINE_STRATEGY(RecordingDamage, IDamage)
public:
    std::vector<std::string> hits;
    std::vector<Vector3> blasts;
    void Damage(engine::Transform* collider, float damage) override { hits.push_back(collider->gameObject()->name()); }
    void DamageOnPosition(Vector3 position, float damage) override { blasts.push_back(position); }
};

// Counts the runs of the action; the tests use it to see whether it ran per hit, per detonation or
// once for a whole wave.
class CountingAction : public IAction {
    ENGINE_STRATEGY(CountingAction, IAction)
public:
    int calls = 0;
    void DoAction(engine::GameObject* caller) override { ++calls; }
};

// Launches from a physics step, as a death action does from a hit.
class Launcher : public engine::Behaviour {
    ENGINE_BEHAVIOUR(Launcher, engine::Behaviour)
public:
    std::function<void()> launch;
    void FixedUpdate() override {
        // The exchange empties launch before the call, so one assignment gives one launch even
        // when further physics steps follow.
        if (launch) std::exchange(launch, nullptr)();
    }
};

class ProjectileTest : public WeaponsFixture {
protected:
    // A pooled projectile set up as a weapon sets it up, flying up at `speed`.
    template <class P = BaseProjectileBehaviour>
    P* Launch(const char* path, Vector3 at, float lifeTime, float speed = 30.0f) {
        engine::GameObject* prefab = LoadTemplate(path);
        if (prefab == nullptr) return nullptr;
        // Spawn may hand back a used copy, so movement, strategies, damage and life time are set
        // again at each launch. Piercing, box size and kill effect are not; a test that needs them
        // sets them on the returned projectile before stepping.
        auto* p = SimplePool::Spawn(prefab->GetComponent<P>(), at, engine::Quaternion::identity());
        auto movement = Make<LinearMovement>();
        movement->bullettSpeed = speed;
        p->SetMovement(movement);
        p->SetDamageType(damage);
        p->SetActionType(action);
        p->SetDamage(3);
        // The sign picks how the flight ends: above 0 it detonates after that many seconds, below
        // 0 it leaves once unseen, and at 0 neither happens.
        p->lifeTime = lifeTime;
        return p;
    }
    // Counts only the active children, because an effect that is over can remain under the root
    // switched off.
    int LiveEffects() const {
        int n = 0;
        for (int i = 0; i < effects->transform()->childCount(); ++i) {
            n += effects->transform()->GetChild(i)->gameObject()->activeSelf();
        }
        return n;
    }

    // Both recorders are shared by all launches of a test, so their counts add up until the test
    // clears them.
    std::shared_ptr<RecordingDamage> damage = Make<RecordingDamage>();
    std::shared_ptr<CountingAction> action = Make<CountingAction>();
};

TEST_F(ProjectileTest, AnUntimedProjectileLeavesInTheFirstFrameItIsUnseen) {
    Step();
    auto* p = Launch("Pindle/Prefabs/Projectiles/Plain", {0, 3.5f, 0}, -1.0f);
    ASSERT_NE(p, nullptr);
    // At 30 units a second the projectile climbs half a unit per frame, so 30 frames are ample.
    // The wait ends after the frame whose drawing found it out of view, and its own update can
    // react only in the next one.
    ASSERT_TRUE(StepUntil([&] { return !p->renderer->isVisible(); }, 30));
    EXPECT_TRUE(p->gameObject()->activeSelf()) << "its update of this frame ran before the drawing";
    Step();
    EXPECT_FALSE(p->gameObject()->activeSelf());
    // Leaving the screen is not a detonation, so no blast may be recorded.
    EXPECT_TRUE(damage->blasts.empty());
}

TEST_F(ProjectileTest, ATimedProjectileFliesOffScreenAndDetonatesOnTime) {
    Step();
    auto* p = Launch("Pindle/Prefabs/Projectiles/Plain", {0, 3.5f, 0}, 2.0f);
    ASSERT_NE(p, nullptr);
    // 120 frames are the full 2 s, yet the detonation is due only in the frame after them. By then
    // the projectile has climbed 60 units from 3.5, to about 63.5, which the height check below
    // uses.
    Step(120);
    EXPECT_TRUE(p->gameObject()->activeSelf());
    EXPECT_TRUE(damage->blasts.empty());
    Step();
    ASSERT_EQ(damage->blasts.size(), 1u);
    EXPECT_GT(damage->blasts[0].y, 60.0f) << "far above the screen";
    EXPECT_FALSE(p->gameObject()->activeSelf());
    EXPECT_EQ(action->calls, 1);
}

TEST_F(ProjectileTest, ATimedPiercingProjectileDetonatesOnceAndLeaves) {
    Step();
    // Speed 0 keeps it in view, so only the timer can end it. It is due after about 30 frames; the
    // other 30 of the 60 would show a second blast if piercing kept it alive.
    auto* p = Launch("Pindle/Prefabs/Projectiles/Piercing", {0, 0, 0}, 0.5f, 0.0f);
    ASSERT_NE(p, nullptr);
    p->isPiercing = true;
    Step(60);
    EXPECT_EQ(damage->blasts.size(), 1u);
    EXPECT_FALSE(p->gameObject()->activeSelf());
}

TEST_F(ProjectileTest, ALifeTimeOfZeroNeitherDetonatesNorLeavesOffScreen) {
    Step();
    auto* p = Launch("Pindle/Prefabs/Projectiles/Plain", {0, 4.5f, 0}, 0.0f);
    ASSERT_NE(p, nullptr);
    // After 2 s at 30 units a second it is near 64.5, far out of view, and still has to be active.
    Step(120);
    EXPECT_TRUE(p->gameObject()->activeSelf());
    EXPECT_TRUE(damage->blasts.empty());
}

TEST_F(ProjectileTest, HitsOnItsLayersEndAFlightOrPierce) {
    Step();
    Enemy({0, 1.0f, 0}, {0.6f, 0.3f}, "first");
    Enemy({0, 2.0f, 0}, {0.6f, 0.3f}, "second");
    engine::GameObject* other = MakeObject("wall");
    other->SetLayer(11);
    // The wall stands between the start at -1 and the first enemy at 1, so the shot must cross it
    // before it can hit anything else.
    other->transform()->SetPosition({0, 0.5f, 0});
    other->AddComponent<engine::BoxCollider2D>()->SetIsTrigger(true);

    // Speed 6 is 0.1 unit per frame, so the first enemy is reached in about 20 frames. The shot
    // ends there and never gets to the second.
    auto* plain = Launch("Pindle/Prefabs/Projectiles/Plain", {0, -1.0f, 0}, -1.0f, 6.0f);
    ASSERT_NE(plain, nullptr);
    ASSERT_TRUE(StepUntil([&] { return !plain->gameObject()->activeSelf(); }, 60));
    EXPECT_EQ(damage->hits, (std::vector<std::string>{"first"})) << "the wall on another layer is passed";
    EXPECT_EQ(action->calls, 1);
    EXPECT_EQ(LiveEffects(), 1);

    Step(40);  // the first kill effect is over
    // Only the names are cleared. The action count runs on, so the two piercing hits bring it from
    // 1 to 3.
    damage->hits.clear();
    auto* piercing = Launch("Pindle/Prefabs/Projectiles/Piercing", {0, -1.0f, 0}, -1.0f, 6.0f);
    ASSERT_NE(piercing, nullptr);
    piercing->isPiercing = true;
    // 40 frames carry it 4 units, from -1 to 3: past both enemies but still in view, so it has no
    // reason to leave.
    Step(40);
    EXPECT_EQ(damage->hits, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(action->calls, 3);
    EXPECT_TRUE(piercing->gameObject()->activeSelf());
    EXPECT_EQ(LiveEffects(), 2) << "a kill effect at every hit";
}

TEST_F(ProjectileTest, TheHitBoxScalesTheBuiltSizeOverReuse) {
    Step();
    auto* p = Launch("Pindle/Prefabs/Projectiles/Plain", {0, 0, 0}, 0.0f, 0.0f);
    ASSERT_NE(p, nullptr);
    // Read before any scaling, as the reference for the reused copy. Scaling the current size
    // instead of the built one would compound 2 and 0.5 into 1 times the built size, where 0.5 is
    // expected.
    const engine::Vector2 built = p->boxCollider->size();
    p->SetBoxSize(2.0f);
    SimplePool::Despawn(p->gameObject());
    auto* again = Launch("Pindle/Prefabs/Projectiles/Plain", {0, 0, 0}, 0.0f, 0.0f);
    // Without the same copy the size check would prove nothing about reuse.
    ASSERT_EQ(again, p) << "the same pooled copy";
    again->SetBoxSize(0.5f);
    EXPECT_NEAR(again->boxCollider->size().x, built.x * 0.5f, 1e-6f);
    EXPECT_NEAR(again->boxCollider->size().y, built.y * 0.5f, 1e-6f);
}

TEST_F(ProjectileTest, AProjectileSwitchedOnInAPhysicsStepCountsAsSeen) {
    Step();
    BaseProjectileBehaviour* p = nullptr;
    // The life time of -1 makes the projectile leave when unseen, and here it is switched on
    // before it was ever drawn. If that counted as unseen, it would vanish in its first frame.
    MakeWith<Launcher>("launcher")->launch = [&] { p = Launch("Pindle/Prefabs/Projectiles/Plain", {0, 0, 0}, -1.0f); };
    ASSERT_TRUE(StepUntil([&] { return p != nullptr; }, 10));
    EXPECT_TRUE(p->gameObject()->activeSelf());
    Step();
    EXPECT_TRUE(p->gameObject()->activeSelf()) << "seen once drawn";
}

TEST_F(ProjectileTest, EachWaveSegmentHitsOnceAndTheWaveDiesWithItsLast) {
    Step();
    engine::GameObject* prefab = LoadTemplate("Pindle/Prefabs/Projectiles/Rainbow");
    ASSERT_NE(prefab, nullptr);
    // Spawned directly rather than through Launch, because the wave gets no movement here and its
    // segments are hit by hand.
    auto* wave = SimplePool::Spawn(prefab->GetComponent<RainbowBehaviour>(), {0, 0, 0}, engine::Quaternion::identity());
    wave->SetDamageType(damage);
    wave->SetActionType(action);
    wave->lifeTime = -1.0f;
    ASSERT_EQ(wave->parts.size(), 3u);
    Target* enemies[] = {Enemy({-2, 4, 0}, {0.3f, 0.3f}, "a"), Enemy({0, 4, 0}, {0.3f, 0.3f}, "b"),
                         Enemy({2, 4, 0}, {0.3f, 0.3f}, "c")};
    for (int i = 0; i < 3; ++i) {
        engine::Collider2D* collider = enemies[i]->GetComponent<engine::Collider2D>();
        // Calling the trigger handler directly fixes which segment meets which enemy and in what
        // order, with no flight or physics step in between.
        wave->parts[static_cast<std::size_t>(i)]->OnTriggerEnter2D(collider);
        EXPECT_FALSE(wave->parts[static_cast<std::size_t>(i)]->gameObject()->activeSelf()) << "it vanishes";
        // The wave stays active after segments 0 and 1 and goes off with segment 2.
        EXPECT_EQ(wave->gameObject()->activeSelf(), i < 2) << i;
    }
    EXPECT_EQ(damage->hits, (std::vector<std::string>{"a", "b", "c"}));
    // Three hits but one action: it belongs to the wave as a whole, not to its segments.
    EXPECT_EQ(action->calls, 1);
    EXPECT_EQ(wave->transform()->position(), RainbowBehaviour::kParkedAt);
}

TEST_F(ProjectileTest, ABombSoundsWithoutAnEffectAndSizesTheOneItHas) {
    Step();
    auto* bomb = Launch<ExplosiveBombBehaviour>("Pindle/Prefabs/Projectiles/Bomb", {0, 0, 0}, 0.1f, 0.0f);
    ASSERT_NE(bomb, nullptr);
    // An empty effect reference, to show that the sound does not depend on there being an effect.
    // The bomb is due after 0.1 s, about 6 frames, which the 10 steps cover.
    bomb->SetKillEffect({});
    Step(10);
    EXPECT_FALSE(bomb->gameObject()->activeSelf());
    EXPECT_EQ(Played("Explosion"), 1);

    auto* sized = Launch<ExplosiveBombBehaviour>("Pindle/Prefabs/Projectiles/Bomb", {0, 0, 0}, 0.1f, 0.0f);
    // The pool may return the bomb whose effect was cleared above, so the effect is set before the
    // detonation.
    sized->SetKillEffect(engine::AssetRef<engine::ParticleSystem>("Pindle/Prefabs/Effects/BombBlast"));
    sized->Resize(2.0f);
    Step(10);
    // Played counts over the whole test, so the second bomb brings it to 2.
    EXPECT_EQ(Played("Explosion"), 2);
    engine::ParticleSystem* blast = nullptr;
    for (engine::ParticleSystem* ps : engine::FindObjectsOfType<engine::ParticleSystem>()) {
        if (ps->gameObject()->name().find("BombBlast") != std::string::npos) blast = ps;
    }
    ASSERT_NE(blast, nullptr);
    EXPECT_FLOAT_EQ(blast->main().startSize.constant, 10.0f);
}

}  // namespace
