// Supporters on the manual clock: the follow strategies, the stop timers of a launch (a beam
// weapon of 10 s, two launches), the one-salvo launcher, the bazooka's charge, the dragon
// head's trigger, the bomber's contact ticks, and the HUD button's lock and countdown.
#include <gtest/gtest.h>

#include "combat/gadgets.h"
#include "combat/supporter_ui.h"
#include "combat/supporters.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "weapons_fixture.h"

namespace {

using engine::Vector3;
using weapons_testing::Target;

// Runs supporters, their weapons and the HUD button on stepped frames and checks what can be seen
// from outside. A test builds a supporter with its weapon, calls Shoot, steps the clock, then
// reads CanShoot, the flying projectiles, the played sounds or the animator. The fixture keeps the
// leader, so that the follow cases can move it after the supporter has been set up. The button
// tests add an input system and reach the supporter through a click or a key, and the supporter's
// own flag tells whether the launch went through.
class SupporterTest : public weapons_testing::WeaponsFixture {
protected:
    // Passed to Step as the frame length, so that one frame advances one physics step and
    // FollowTest can look at the position after each.
    static constexpr double kPhysicsStep = 0.02;

    // A supporter of class S beside a leader at `at`, with `weapon`.
    template <class S>
    S* Supporter(std::shared_ptr<IWeapon> weapon = nullptr, Vector3 at = {}) {
        // Every call replaces the leader, so after building a second supporter the fixture only
        // reaches the leader of the second one.
        leader = MakeObject("leader");
        engine::GameObject* o = MakeObject("supporter");
        o->transform()->SetPosition(at);
        S* s = o->AddComponent<S>();
        // For a class without a supWeapon member this line is compiled out, and a weapon passed in
        // is dropped without notice. The weapon is in place before Init runs.
        if constexpr (requires { s->supWeapon; }) s->supWeapon = std::move(weapon);
        s->Init(leader->transform());
        return s;
    }

    // totalTime is the length of a launch in seconds, which the timer tests measure; fireDelay is
    // the gap between shots, so it decides how many shots a test can expect.
    std::shared_ptr<DefaultCanon> Canon(float totalTime, float fireDelay = 0.2f) {
        auto canon = Make<DefaultCanon>();
        canon->projectilePrefab.SetPath("Pindle/Prefabs/Projectiles/Plain");
        canon->fireDelay = fireDelay;
        canon->totalTime = totalTime;
        canon->damageType = Make<OneTimeDamage>();
        canon->bulletProps.emplace_back("Pindle/Weapons/Props/Ap0_Xp000_Yp000");
        return canon;
    }

    // The two bullet entries make a salvo of two missiles, the number the salvo test counts in
    // flight.
    std::shared_ptr<SupporterMissile> Launcher() {
        auto missile = Make<SupporterMissile>();
        missile->projectilePrefab.SetPath("Pindle/Prefabs/Projectiles/Missile");
        missile->damageType = Make<OneTimeDamage>();
        missile->movement = Make<LinearMovement>();
        missile->shotsound.SetPath("Pindle/Audio/Missile");
        missile->bulletProps.emplace_back("Pindle/Weapons/Props/Ap0_Xm020_Ym020");
        missile->bulletProps.emplace_back("Pindle/Weapons/Props/Ap0_Xp020_Ym020");
        return missile;
    }

    // Adding a half before the cast rounds to the nearest frame, so a float product just under a
    // whole number loses none: 9.9 s is 594 frames, 0.15 s is 9.
    void StepSeconds(float seconds) { Step(static_cast<int>(seconds * 60.0f + 0.5f)); }

    engine::GameObject* leader = nullptr;
};

// ---- follow

struct FollowCase {
    // Becomes the suffix of the generated test's name, so it must be unique in the list and hold
    // only letters, digits and underscores.
    const char* name;
    // A factory rather than an object: the strategy is made inside the running test, and no state
    // passes from one case to another.
    std::function<std::shared_ptr<IFollow>()> make;
    Vector3 from;
    Vector3 steps[2];  // after one and after two physics steps; the leader stands at (10, 0)
};

// GoogleTest finds this through the type's namespace; without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const FollowCase& c, std::ostream* os) { *os << c.name; }

class FollowTest : public SupporterTest, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(FollowTest, EveryPhysicsStepMovesTheFollowerByItsRule) {
    const FollowCase& c = GetParam();
    BaseSupporter* s = Supporter<BaseSupporter>(nullptr, c.from);
    // The leader moves before the strategy is assigned and before any step, so the first step
    // already works with the full distance to (10, 0, 0).
    leader->transform()->SetPosition({10.0f, 0.0f, 0.0f});
    s->followTarget = c.make();
    for (const Vector3& expected : c.steps) {
        // The distance to the expected point is compared with a small tolerance, since repeated
        // interpolation in floats does not land exactly on values such as 3.6.
        Step(1, kPhysicsStep);
        EXPECT_NEAR((s->transform()->position() - expected).magnitude(), 0.0f, 1e-4f)
            << s->transform()->position().x << ", " << s->transform()->position().y;
    }
}

// Fixed lands on leader plus offset at once. The lerp covers a fifth of what is left: 0 + 0.2 * 10
// = 2, then 2 + 0.2 * 8 = 3.6. The ring leaves a follower 0.6 away alone, but brings one 3 away to
// distance 1 in a single step, where it then stays.
INSTANTIATE_TEST_SUITE_P(
    Strategies, FollowTest,
    ::testing::Values(
        FollowCase{"Fixed", [] { auto f = std::make_shared<FixedFollow>(); f->offset = {0, -1, 0}; return std::shared_ptr<IFollow>(f); },
                   {0, 0, 0}, {{10, -1, 0}, {10, -1, 0}}},
        FollowCase{"LerpTwentyPercent", [] { return std::shared_ptr<IFollow>(std::make_shared<FixedLerpFollow>()); },
                   {0, 0, 0}, {{2, 0, 0}, {3.6f, 0, 0}}},
        FollowCase{"RingKeepsANearOne", [] { return std::shared_ptr<IFollow>(std::make_shared<RingFollow>()); },
                   {9.4f, 0, 0}, {{9.4f, 0, 0}, {9.4f, 0, 0}}},
        FollowCase{"RingPullsAFarOne", [] { return std::shared_ptr<IFollow>(std::make_shared<RingFollow>()); },
                   {10, 3, 0}, {{10, 1, 0}, {10, 1, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- launches

TEST_F(SupporterTest, ABeamWeaponOf10SecondsRunsThatLongAndThenItsBeamsAreBackInThePool) {
    // No duration is set here, so the 10 s under test are the weapon's own. The single entry in
    // lazerProps gives exactly one beam.
    auto twin = Make<TwinLazerRay>();
    twin->lazerPrefab.SetPath("Pindle/Prefabs/Lasers/Lightning");
    twin->lazerProps = {{.size = 0.3f, .damage = 1.0f}};
    auto* s = Supporter<BaseSupporter>(twin);
    s->Shoot();
    ASSERT_EQ(twin->lazers->size(), 1u);
    // Kept from the start because the weapon's list is emptied when the launch ends; the object
    // itself lives on, switched off.
    engine::GameObject* beam = twin->lazers->front()->gameObject();
    EXPECT_EQ(beam->transform()->parent(), s->transform()) << "armed on the supporter itself";
    // The two waits bracket the end of the launch: 9.9 s is just before it, 10.1 s just after.
    StepSeconds(9.9f);
    EXPECT_TRUE(beam->activeSelf());
    EXPECT_TRUE(s->CanShoot());
    StepSeconds(0.2f);
    EXPECT_FALSE(beam->activeSelf()) << "back in the pool";
    EXPECT_TRUE(twin->lazers->empty());
    EXPECT_FALSE(s->CanShoot());
}

TEST_F(SupporterTest, TheLauncherFiresOneSalvoPerLaunchHoweverLongItStaysLaunched) {
    auto missile = Launcher();
    auto* s = Supporter<BaseSupporter>(missile);
    s->Shoot();
    StepSeconds(0.3f);
    EXPECT_EQ(Flying().size(), 2u) << "both entries, 0.1 s apart";
    // The sound plays once per salvo, not per missile, so its count gives the number of salvos
    // even after the missiles have gone.
    EXPECT_EQ(Played("Missile"), 1);
    StepSeconds(3.0f);
    EXPECT_EQ(Played("Missile"), 1) << "no second salvo while launched";
    s->Shoot();
    StepSeconds(0.3f);
    EXPECT_EQ(Played("Missile"), 2) << "a new launch, a new salvo";
}

TEST_F(SupporterTest, ASecondLaunchAddsATimerAndTheFirstToEndStopsTheWeapon) {
    auto* s = Supporter<BaseSupporter>(Canon(10.0f));
    s->Shoot();
    StepSeconds(4.0f);
    s->Shoot();
    // This is 10.1 s after the first launch but only 6.1 s after the second, whose own timer would
    // run until 14 s. A second launch therefore does not prolong the first.
    StepSeconds(6.1f);
    EXPECT_FALSE(s->CanShoot()) << "stopped 10 s after the first launch";
    const std::size_t shots = Flying().size();
    StepSeconds(0.5f);
    // At most, not equal: projectiles already in the air may disappear during the wait, while a
    // canon still firing every 0.2 s would add new ones.
    EXPECT_LE(Flying().size(), shots) << "nothing fired after the stop";
}

TEST_F(SupporterTest, TheBazookaChargesForASecondBeforeItLaunches) {
    auto* s = Supporter<BazookaSupporter>(Canon(5.0f));
    engine::GameObject* charge = MakeObject("charge", s->gameObject());
    s->chargeParticle = charge->AddComponent<engine::ParticleSystem>();
    s->chargeSound.SetPath("Pindle/Audio/Charge");
    s->Shoot();
    // The particles start inside Shoot itself, whereas the sound is looked for only after a frame
    // has run.
    EXPECT_TRUE(s->chargeParticle->isPlaying());
    Step();
    EXPECT_EQ(Played("Charge"), 1);
    // With the single frame above, 55 frames or about 0.92 s have passed, so the charge is still
    // running. The next 9 frames bring it to about 1.07 s.
    StepSeconds(0.9f);
    EXPECT_FALSE(s->CanShoot());
    StepSeconds(0.15f);
    EXPECT_TRUE(s->CanShoot());
}

TEST_F(SupporterTest, TheDragonHeadPlaysShootWheneverItsWeaponFires) {
    auto* s = Supporter<DragonHeadSupporter>(Canon(10.0f, 0.5f));
    s->animator = s->gameObject()->AddComponent<engine::Animator>();
    s->animator->SetRuntimeAnimatorController("Animators/Supporter");
    s->Shoot();
    int triggers = 0;
    for (int frame = 0; frame < 120; ++frame) {
        const std::size_t before = Flying().size();
        Step();
        // A shot shows as a rise in the flying count within one frame. One that appears just as
        // another vanishes goes unseen, so the total is a lower bound: 2 s at a 0.5 s delay leaves
        // room for more than the 3 required.
        const bool fired = Flying().size() > before;
        triggers += fired;
        if (fired) {
            // During a transition the animator still reports the old state as current, so Shoot
            // may be found as the next state instead.
            const bool shooting = s->animator->GetCurrentAnimatorStateInfo(0).IsName("Shoot") ||
                                  s->animator->GetNextAnimatorStateInfo(0).IsName("Shoot");
            EXPECT_TRUE(shooting) << "frame " << frame;
        }
    }
    EXPECT_GE(triggers, 3);
}

TEST_F(SupporterTest, TheBomberTicksOnContactLaunchedOrNotAndLaunchingOnlyShowsIt) {
    auto* s = Supporter<BomberSupporter>();
    s->followTarget = std::make_shared<RingFollow>();
    // The mask holds one bit per layer, hence the shift; the enemy's layer number itself would
    // select other layers.
    s->layermask = 1 << kEnemyLayer;
    s->_damageType = Make<OneTimeDamage>();
    s->Damage = 50.0f;
    s->gameObject()->SetLayer(kProjectileLayer);
    auto* circle = s->gameObject()->AddComponent<engine::CircleCollider2D>();
    circle->SetIsTrigger(true);
    circle->SetRadius(0.3f);
    s->animator = s->gameObject()->AddComponent<engine::Animator>();
    s->animator->SetRuntimeAnimatorController("Animators/Supporter");
    // The enemy stands at the origin, where leader and bomber also start, so the contact exists
    // without any launch.
    Target* enemy = Enemy({0, 0, 0});
    StepSeconds(0.55f);
    // Each tick deals a tenth of Damage, 50 / 10 = 5, and ticks come about every 0.1 s. In 0.55 s
    // that is about five; the range allows one either way for where the first tick falls.
    ASSERT_GE(enemy->hits.size(), 4u) << "before any launch";
    EXPECT_LE(enemy->hits.size(), 6u);
    for (float hit : enemy->hits) EXPECT_FLOAT_EQ(hit, 5.0f);
    s->Shoot();
    EXPECT_TRUE(s->CanShoot());
    EXPECT_TRUE(s->animator->GetBool(BomberSupporter::ACTIVE_ANIMKEY));
    StepSeconds(30.0f);
    EXPECT_TRUE(s->CanShoot()) << "nothing stops it";
    // No timer ends a bomber's launch, so the animator flag falls only through this explicit call.
    s->StopWeapon();
    EXPECT_FALSE(s->animator->GetBool(BomberSupporter::ACTIVE_ANIMKEY));
}

TEST_F(SupporterTest, WithoutWeaponOrFollowOnlyTheFlagIsSetAndAMissingStrategyIsNamedOnce) {
    auto* s = Supporter<BaseSupporter>();
    s->Shoot();
    StepSeconds(20.0f);
    EXPECT_TRUE(s->CanShoot()) << "no weapon, no timer";
    EXPECT_EQ(ErrorCount(), 0u);

    // Placed away from its leader at the origin, so any following would show as a change of
    // position. The error must come once, not on every step of the half second.
    auto* bomber = Supporter<BomberSupporter>(nullptr, {3, 0, 0});
    StepSeconds(0.5f);
    EXPECT_EQ(bomber->transform()->position(), Vector3(3, 0, 0));
    EXPECT_EQ(ErrorCount("has no follow strategy"), 1u);
}

TEST_F(SupporterTest, TheLauncherArmedOffASupporterWarnsAndFiresNothing) {
    auto missile = Launcher();
    engine::GameObject* root = MakeObject("player root");
    missile->InitWeapon(root);
    // Both calls report failure through their return value, but the warning is logged for the
    // first alone.
    EXPECT_FALSE(missile->Shoot(root));
    EXPECT_FALSE(missile->Shoot(root));
    StepSeconds(0.5f);
    EXPECT_TRUE(Flying().empty());
    EXPECT_EQ(Lines(engine::LogLevel::Warning, "without a supporter").size(), 1u);
}

TEST_F(SupporterTest, EveryShippedSupporterRunsItsWeaponForAWhile) {
    for (const char* name : {"Guardian", "Bazooka", "DragonHead", "Bomber", "Missile"}) {
        engine::GameObject* prefab = LoadTemplate(std::string("Pindle/Prefabs/Supporters/") + name);
        ASSERT_NE(prefab, nullptr) << name;
        ASSERT_NE(prefab->GetComponent<ISupporter>(), nullptr) << name;
        const IWeapon* weapon = nullptr;
        // supWeapon is declared by separate classes, so the prefab is asked for each. When neither
        // yields a weapon, carrying an ISupporter is all that is required.
        if (auto* s = prefab->GetComponent<BaseSupporter>()) weapon = s->supWeapon.get();
        if (auto* s = prefab->GetComponent<DragonHeadSupporter>()) weapon = s->supWeapon.get();
        if (weapon == nullptr) continue;
        EXPECT_EQ(weapon->Fault(), "") << name;
        // The launcher fires one salvo per launch however long that lasts, so it alone may go
        // without a positive total time.
        if (dynamic_cast<const SupporterMissile*>(weapon) == nullptr) {
            EXPECT_GT(weapon->TotalTime(), 0.0f) << name;
        }
    }
    EXPECT_EQ(ErrorCount(), 0u);
}

// ---- the HUD button

class SupporterButtonTest : public SupporterTest {
protected:
    void SetUp() override {
        // The base goes first, because the lines below use the effects and the engine it provides.
        SupporterTest::SetUp();
        effects->Ping_effect.SetPath("Pindle/Prefabs/Effects/Ping");
        input_ = std::make_unique<engine::InputSystem>(engine());
    }
    void TearDown() override {
        // Released before the base tears down, while the engine it was built on still exists.
        input_.reset();
        SupporterTest::TearDown();
    }

    // The button with its countdown text, wired to `supporter` (none: no supporter).
    SupporterUI* Button(engine::GameObject* supporter) {
        engine::GameObject* b = MakeObject("SupporterButton");
        b->AddComponent<engine::Button>();
        // SupporterUI is added after the Button it works with, and its text and supporter are
        // filled in afterwards; the tests step a frame before they read its state.
        auto* ui = b->AddComponent<SupporterUI>();
        ui->UI_Text_cd = MakeWith<engine::Text>("Countdown", b);
        ui->currentSupportObject = supporter;
        return ui;
    }
    static engine::Button* ButtonOf(SupporterUI* ui) { return ui->GetComponent<engine::Button>(); }
    static std::string Shown(SupporterUI* ui) { return ui->UI_Text_cd->text(); }
    int Pings() const {
        int n = 0;
        for (engine::ParticleSystem* p : engine::FindObjectsOfType<engine::ParticleSystem>()) {
            // Tests for a name that begins with Ping, so an instance with a suffix after the
            // prefab's name counts too.
            n += p->gameObject()->name().rfind("Ping", 0) == 0;
        }
        return n;
    }
    void PressP() {
        engine::InputEvent e;
        e.kind = engine::InputEvent::Kind::KeyPress;
        e.key = engine::KeyCode::P;
        // The event is only queued; it takes effect in the next Step.
        input_->Queue(e);
    }

    std::unique_ptr<engine::InputSystem> input_;
};

TEST_F(SupporterButtonTest, AClickLaunchesShows44NextAndUnlocksWithAPingAfter45SecondsOfPlay) {
    auto* s = Supporter<BaseSupporter>();
    SupporterUI* ui = Button(s->gameObject());
    Step();
    EXPECT_EQ(Shown(ui), "");
    ButtonOf(ui)->onClick.Invoke();
    EXPECT_TRUE(s->CanShoot());
    EXPECT_FALSE(ButtonOf(ui)->interactable());
    Step();
    // One frame into the 45 s lock about 44.98 s are left, and the text shows whole seconds
    // rounded down.
    EXPECT_EQ(Shown(ui), "44");

    engine::Time::SetTimeScale(0.0f);
    Step(120);
    EXPECT_EQ(Shown(ui), "44") << "the countdown stands while paused";
    engine::Time::SetTimeScale(1.0f);

    // Play time is now about 44.52 s, leaving less than a second, shown as 0 with the button still
    // locked. The last half second passes 45.
    StepSeconds(44.5f);
    EXPECT_EQ(Shown(ui), "0");
    EXPECT_EQ(Pings(), 0);
    StepSeconds(0.5f);
    EXPECT_TRUE(ButtonOf(ui)->interactable());
    EXPECT_EQ(Shown(ui), "");
    EXPECT_EQ(Pings(), 1);
}

TEST_F(SupporterButtonTest, TheKeyLaunchesOnlyWhileTheButtonCanBeClicked) {
    auto* s = Supporter<BaseSupporter>(Canon(60.0f));
    SupporterUI* ui = Button(s->gameObject());
    Step();
    PressP();
    Step();
    EXPECT_TRUE(s->CanShoot());
    EXPECT_FALSE(ButtonOf(ui)->interactable());
    const float left = ui->_timeCountdown;
    PressP();
    Step();
    // A relaunch would set the countdown back to 45 s, which could not end up below the value
    // saved before the key press.
    EXPECT_LT(ui->_timeCountdown, left) << "locked: the key restarts nothing";
}

TEST_F(SupporterButtonTest, WithoutASupporterTheButtonStaysLockedAndEmpty) {
    SupporterUI* ui = Button(nullptr);
    Step();
    EXPECT_FALSE(ButtonOf(ui)->interactable());
    EXPECT_EQ(Shown(ui), "");

    // An object that is present but has no supporter component locks the button just as null does,
    // and is also named in the log.
    SupporterUI* wrong = Button(MakeObject("not a supporter"));
    Step();
    EXPECT_FALSE(ButtonOf(wrong)->interactable());
    EXPECT_EQ(ErrorCount("\"not a supporter\" is no supporter"), 1u);
}

}  // namespace
