/*
 * Plays small wave scripts, single wave events and group containers through frames of 1/60 s and
 * checks when they end. WaveScriptTest builds a level holding a script object whose children are
 * the waves; Build has to follow them, because the manager reads its children while it is being
 * added. Waves and events show that they are over by being destroyed, so the tests hold a Ref and
 * watch it turn false. TimedWave and Messages record into statics, which SetUp clears before each
 * test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/gameplay_controller.h"
#include "combat/boss_controller.h"
#include "combat/enemy_move_controller.h"
#include "combat/enemy_house_controller.h"
#include "idle_group.h"
#include "combat/golden_bird.h"
#include "combat/kelvarin_boss.h"
#include "combat/showers.h"
#include "combat/wave_contain_manager.h"
#include "combat/wave_event.h"
#include "combat/wave_spawn_manager.h"
#include "core/game_utils.h"
#include "core/kivo.h"
#include "core/messages.h"
#include "engine/time/time.h"
#include "support/engine_fixture.h"

namespace {

using engine::GameObject;
using engine::LogLevel;
using Type = WaveEvent::WaveEventType;

// A wave that lasts `seconds` once it is switched on (a group flying through), and notes when
// it started.
class TimedWave : public engine::Behaviour {
    ENGINE_BEHAVIOUR(TimedWave, engine::Behaviour)
public:
    static inline std::vector<std::string> started;
    float seconds = 1.0f;
    void Start() override {
        // Start waits until the object is active, so the names land here in the order the waves
        // were switched on, not made. The delayed Destroy is what tells the manager that the wave
        // is over.
        started.push_back(gameObject()->name());
        engine::Destroy(gameObject(), seconds);
    }
};

// Notes what a container reports to the boss that dropped it.
class ReportedBoss : public BossController {
    ENGINE_BEHAVIOUR(ReportedBoss, BossController)
public:
    int ended = 0;
    void EndCurrentShot(BossShotEdit::BossShotType type) override {
        // Only nullvalue counts: an end reported under another shot type leaves the count at 0 and
        // fails the test.
        if (type == BossShotEdit::BossShotType::nullvalue) ++ended;
    }
};

struct Messages {
    static inline std::vector<std::pair<int, int>> waveStarts;  // (current, total)
    static inline int waveClears = 0;
    static void OnWaveStart(GameEvent::OnAMainWaveStart* m) { waveStarts.emplace_back(m->currentWave, m->totalWave); }
    static void OnWaveClear(GameEvent::OnAWaveClear*) { ++waveClears; }
};

class WaveScriptTest : public engine::testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        GameUtils::EventHandlerIni();
        GameUtils::AddHandler<GameEvent::OnAMainWaveStart>(&Messages::OnWaveStart);
        GameUtils::AddHandler<GameEvent::OnAWaveClear>(&Messages::OnWaveClear);
        // No budget here is negative, so -1 shows whether the manager wrote the value at all: an
        // empty script and a stored wave list must both turn it into 0.
        GameUtils::currentLevelTime = -1.0f;
        TimedWave::started.clear();
        Messages::waveStarts.clear();
        Messages::waveClears = 0;
        Kivo::SeedShuffle(kSeed);
    }

    // The battle controller as the script sees it: present, never started.
    GameplayController* Battle(GameplayController::GameMode mode) {
        GameObject* o = MakeObject("battle");
        // Switched off before the component is added, which keeps its start-up from running;
        // Instance is therefore set by hand below.
        o->SetActive(false);
        GameplayController* battle = o->AddComponent<GameplayController>();
        battle->gameMode = mode;
        GameplayController::Instance = battle;
        return battle;
    }
    // Made on first use, then reused. A finished script destroys the level, so tests that wait for
    // the end take a Ref before stepping; level_ is a raw pointer and does not notice.
    GameObject* Level() { return level_ ? level_ : (level_ = MakeObject("Level_test")); }
    GameObject* Wave(std::string name, GameObject* parent, float seconds = 1.0f) {
        TimedWave* w = MakeWith<TimedWave>(std::move(name), parent);
        w->seconds = seconds;
        return w->gameObject();
    }
    WaveEvent* Event(std::string name, GameObject* parent, Type type,
                     WaveEvent::BossType boss = WaveEvent::BossType::MINIBOSS) {
        WaveEvent* e = MakeWith<WaveEvent>(std::move(name), parent);
        e->waveEvent = type;
        e->bossType = boss;
        return e;
    }
    GameObject* Count(std::string name, GameObject* parent) {
        return MakeWith<WaveCount>(std::move(name), parent)->gameObject();
    }
    GameObject* ScriptObject() { return script_ ? script_ : (script_ = MakeObject("WaveScript", Level())); }
    // Builds the script over the children made so far.
    WaveSpawnManager* Build() { return ScriptObject()->AddComponent<WaveSpawnManager>(); }
    size_t BossLoads() const { return Lines(LogLevel::Log, "load Boss ID").size(); }

    GameObject* level_ = nullptr;
    GameObject* script_ = nullptr;
};

// ---- script

TEST_F(WaveScriptTest, BuildTable) {
    struct Case {
        const char* what;
        bool endless;
        // Main waves: "g" group, "b"/"B" mini/big boss event, "r" rock, "f" gift, "h" formation,
        // "[..]" a sequencer of such sub-waves.
        std::vector<std::string> waves;
        // The sum over the main waves. A bare wave counts 5, a plain sub-wave 15 and a mini boss
        // in a sequencer 90, so "[bg]" gives 90 + 15 = 105. A big boss that is the script's first
        // boss assigns 300 instead of adding: in the second row the sums of "[gg]" and "[h]" are
        // lost, then "[gr]" and "g" add 30 + 5, which makes 335.
        int budget;
        size_t bossLoads;
        size_t kept;  // main waves left to play
    };
    const std::vector<Case> cases = {
        {"endless keeps groups and rocks", true, {"g", "b", "r", "f"}, 5 + 5 + 5 + 5, 1, 2},
        {"big boss third assigns 300", false, {"[gg]", "[h]", "[Bg]", "[gr]", "g"}, 300 + 30 + 5, 1, 5},
        {"mini boss in a sequencer adds 90", false, {"[bg]"}, 105, 1, 1},
        {"mini boss bare adds 5", false, {"b"}, 5, 1, 1},
        {"a second sub-wave boss preloads nothing", false, {"[gb]", "[gB]"}, 15 + 90 + 15 + 90, 0, 2},
        {"only the first boss preloads", false, {"b", "[Bg]"}, 5 + 105, 1, 2},
        {"endless still preloads a dropped boss", true, {"[Bg]", "g"}, 300 + 5, 1, 2},
        {"empty script", false, {}, 0, 0, 0},
    };
    GameplayController* battle = Battle(GameplayController::GameMode::MISSION);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        battle->gameMode = c.endless ? GameplayController::GameMode::ENDLESS : GameplayController::GameMode::MISSION;
        const size_t loadsBefore = BossLoads();
        // The previous case destroyed its level, so the cached pointers must be emptied or
        // ScriptObject would hand out a dead object.
        level_ = nullptr;
        script_ = nullptr;
        GameObject* script = ScriptObject();
        int n = 0;
        auto make = [&](char kind, GameObject* parent) {
            const std::string name = std::string(1, kind) + std::to_string(n++);
            switch (kind) {
                case 'g': Wave(name, parent); break;
                case 'b': Event(name, parent, Type::CALLBOSSSTART); break;
                case 'B': Event(name, parent, Type::CALLBOSSSTART, WaveEvent::BossType::BIGBOSS); break;
                case 'r': Event(name, parent, Type::CALLROCKATTACK); break;
                case 'f': Event(name, parent, Type::CALLGIFTATTACK); break;
                case 'h': MakeWith<EnemyHouseController>(name, parent); break;
            }
        };
        for (const std::string& wave : c.waves) {
            if (wave[0] != '[') {
                make(wave[0], script);
                continue;
            }
            GameObject* count = Count("count" + std::to_string(n++), script);
            // Strips the brackets: "[Bg]" has four characters, so substr(1, 2) leaves "Bg", a big
            // boss followed by a group.
            for (char kind : wave.substr(1, wave.size() - 2)) make(kind, count);
        }
        WaveSpawnManager* manager = Build();
        EXPECT_EQ(manager->totalWave, static_cast<int>(c.waves.size()));
        EXPECT_EQ(manager->totalTime, c.budget);
        EXPECT_FLOAT_EQ(GameUtils::currentLevelTime, static_cast<float>(c.budget));
        EXPECT_EQ(BossLoads() - loadsBefore, c.bossLoads);
        EXPECT_EQ(manager->waves.size(), c.kept);
        EXPECT_EQ(manager->control_SuffleWave, c.endless);
        // Kept or dropped, a child must be off after the build, or it would run before its turn.
        for (int i = 0; i < script->transform()->childCount(); ++i) {
            EXPECT_FALSE(script->transform()->GetChild(i)->gameObject()->activeSelf());
        }
        // Immediate, because no frame passes between cases and a deferred destroy would leave this
        // level beside the next one.
        engine::DestroyImmediate(Level());
    }
}

// Two of the four waves are played, yet the messages say "of 4": the total is taken before endless
// mode drops the boss and the gift. The checks hold for either shuffled order.
TEST_F(WaveScriptTest, EndlessPlaysGroupAndRockShuffledAndCountsAllMainWaves) {
    Battle(GameplayController::GameMode::ENDLESS);
    // A controller without templates is enough: the error it logs proves that the rock event
    // reached it.
    MakeWith<RockAttackController>("rocks");
    Wave("group", ScriptObject());
    Event("boss", ScriptObject(), Type::CALLBOSSSTART);
    Event("rock", ScriptObject(), Type::CALLROCKATTACK);
    Event("gift", ScriptObject(), Type::CALLGIFTATTACK);
    WaveSpawnManager* manager = Build();
    ASSERT_EQ(manager->waves.size(), 2u);
    engine::Ref<GameObject> level = Level();
    ASSERT_TRUE(StepUntil([&] { return !level; }, 600));
    ASSERT_EQ(Messages::waveStarts.size(), 2u);
    EXPECT_EQ(Messages::waveStarts[0], std::make_pair(1, 4));
    EXPECT_EQ(Messages::waveStarts[1], std::make_pair(2, 4));
    EXPECT_EQ(ErrorCount("no rock template or fewer than two rock sizes"), 1u) << "the rock shower was called once";
}

// Two sub-waves at 15 and a bare wave at 5 give a budget of 35. Start messages go out per main
// wave, so "a" and "b" share (1, 2) and "c" gets (2, 2).
TEST_F(WaveScriptTest, PlaysMainAndSubWavesInOrderAndEndsTheLevel) {
    GameObject* first = Count("first", ScriptObject());
    Wave("a", first, 0.5f);
    Wave("b", first, 0.5f);
    Wave("c", ScriptObject(), 0.5f);
    WaveSpawnManager* manager = Build();
    EXPECT_EQ(Lines(LogLevel::Log, "<color=blue>cshould be on waveCount</color>").size(), 1u);
    EXPECT_EQ(manager->totalTime, 15 + 15 + 5);
    engine::Ref<GameObject> level = Level();
    ASSERT_TRUE(StepUntil([&] { return !level; }, 300));
    EXPECT_EQ(TimedWave::started, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Messages::waveStarts, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
    EXPECT_EQ(Lines(LogLevel::Log, "WaveScript End all waves").size(), 1u);
}

TEST_F(WaveScriptTest, NextWaveStartsTheFrameAfterItsPredecessorIsGone) {
    // Lifetimes of 100 s keep the waves from ending by themselves, so only the Destroy calls below
    // move the script on.
    GameObject* a = Wave("a", ScriptObject(), 100.0f);
    GameObject* gone = Wave("gone", ScriptObject(), 100.0f);
    GameObject* b = Wave("b", ScriptObject(), 100.0f);
    WaveSpawnManager* manager = Build();
    Step();
    ASSERT_EQ(manager->currentWave.get(), a);
    // Destroyed before its turn, it stays in the manager's list as a dead entry. Passing over it
    // takes a frame of its own, which is why b is still off after the third step.
    engine::Destroy(gone);
    engine::Destroy(a);
    Step();  // both go at the end of this frame
    EXPECT_FALSE(manager->currentWave);
    Step();  // the destroyed entry is skipped
    EXPECT_FALSE(manager->currentWave);
    EXPECT_FALSE(b->activeSelf());
    Step();
    EXPECT_EQ(manager->currentWave.get(), b);
    EXPECT_TRUE(b->activeSelf());
}

TEST_F(WaveScriptTest, StoredWaveListSkipsTheBuild) {
    Battle(GameplayController::GameMode::ENDLESS);
    GameObject* boss = Event("boss", ScriptObject(), Type::CALLBOSSSTART, WaveEvent::BossType::BIGBOSS)->gameObject();
    GameObject* group = Wave("group", ScriptObject());
    // Adding the component to an inactive object holds back its start-up until the list is filled;
    // SetActive(true) then runs it with the waves already there.
    ScriptObject()->SetActive(false);
    WaveSpawnManager* manager = ScriptObject()->AddComponent<WaveSpawnManager>();
    manager->waves = {group, boss};
    ScriptObject()->SetActive(true);
    // A build in endless mode would have dropped the boss event. Both entries survive, without
    // budget or boss load, while the level time is still written.
    EXPECT_EQ(manager->waves.size(), 2u);
    EXPECT_EQ(manager->totalTime, 0);
    EXPECT_FLOAT_EQ(GameUtils::currentLevelTime, 0.0f);
    EXPECT_EQ(BossLoads(), 0u);
    EXPECT_TRUE(manager->control_SuffleWave);
    EXPECT_FALSE(boss->activeSelf());
    Step(2);
    EXPECT_EQ(TimedWave::started, std::vector<std::string>{"group"});
}

TEST_F(WaveScriptTest, WithoutWaveCountMessageNoMessageIsRaised) {
    Wave("a", ScriptObject(), 0.1f);
    Build()->showTextWaveCount = false;
    engine::Ref<GameObject> level = Level();
    ASSERT_TRUE(StepUntil([&] { return !level; }, 60));
    // Shows that the wave did play, so the empty message list is not just the result of a script
    // that never ran.
    EXPECT_EQ(TimedWave::started.size(), 1u);
    EXPECT_TRUE(Messages::waveStarts.empty());
}

TEST_F(WaveScriptTest, EmptyScriptEndsTheLevelOnItsFirstFrame) {
    engine::Ref<GameObject> level = Level();
    Build();
    Step(2);
    EXPECT_FALSE(level);
    EXPECT_EQ(Lines(LogLevel::Log, " End all waves").size(), 1u);
}

// ---- events

TEST_F(WaveScriptTest, CallObjectEndsAfterScaledDelayWithOrWithoutObject) {
    // The pass with an object must come first: error lines add up over the test, so the line
    // logged by the other pass would break its expected 0.
    for (bool withObject : {true, false}) {
        SCOPED_TRACE(withObject ? "with object" : "without object");
        GameObject* called = MakeObject("called");
        called->SetActive(false);
        WaveEvent* e = Event("object", nullptr, Type::CALLOBJECT);
        e->gameObject()->SetActive(false);
        e->timeToNextAction = 2.0f;
        if (withObject) e->object2Call = called;
        // The delay runs on game time: 2 s at half scale are 4 s real, or 240 frames. The event
        // must be there after 239 and gone after 242.
        engine::Time::SetTimeScale(0.5f);
        engine::Ref<GameObject> event = e->gameObject();
        e->gameObject()->SetActive(true);
        Step(239);  // 3.98 s real is 1.99 s game time
        EXPECT_TRUE(event);
        EXPECT_EQ(called->activeSelf(), withObject);
        Step(3);
        EXPECT_FALSE(event);
        EXPECT_EQ(ErrorCount("Nothing 2 spawn"), withObject ? 0u : 1u);
        engine::Time::SetTimeScale(1.0f);
    }
}

TEST_F(WaveScriptTest, BossEventStartsTheLoadedBossOrEndsAtOnce) {
    // Without a boss the event ends at once.
    WaveEvent* lone = Event("lone", nullptr, Type::CALLBOSSSTART);
    engine::Ref<GameObject> loneObject = lone->gameObject();
    Step(2);
    EXPECT_FALSE(loneObject);

    GameplayController* battle = Battle(GameplayController::GameMode::MISSION);
    GameObject* bossObject = MakeObject("boss");
    KelvarinBossController* boss = bossObject->AddComponent<KelvarinBossController>();
    bossObject->SetActive(false);
    battle->Boss = boss;
    WaveEvent* e = Event("event", nullptr, Type::CALLBOSSSTART);
    // Off while its fields are filled in, so that the event starts with the overridden HP and both
    // delays in place.
    e->gameObject()->SetActive(false);
    e->overrideBossInfor = true;
    e->BossHP = 250.0f;
    e->delayShow = 1.0f;
    e->timeToNextAction = 0.5f;
    engine::Ref<GameObject> event = e->gameObject();
    e->gameObject()->SetActive(true);
    Step();
    EXPECT_EQ(e->boss.get(), boss);
    EXPECT_FLOAT_EQ(boss->currentHP, 250.0f);
    EXPECT_FALSE(bossObject->activeSelf());
    // A delayShow of 1 s is 60 frames: the boss is still hidden after 59 and visible after 61.
    Step(58);
    EXPECT_FALSE(bossObject->activeSelf());
    Step(2);
    EXPECT_TRUE(bossObject->activeSelf());
    Step(120);
    EXPECT_TRUE(event);  // it waits for the boss's death
    // Ends the wait in place of a real death. Only now does timeToNextAction run: 0.5 s is 30
    // frames, so the event is alive after 29 and gone after 31.
    e->ManualKill();
    Step(29);
    EXPECT_TRUE(event);
    Step(2);
    EXPECT_FALSE(event);
}

TEST_F(WaveScriptTest, GoldenBirdShowsByItsChance) {
    BrackleGoldController* bird = MakeWith<BrackleGoldController>("bird");
    // The two ends of the range leave nothing to the draw. 0 goes first, because the pass with 100
    // leaves the bird showing.
    for (int percent : {0, 100}) {
        WaveEvent* e = Event("bird event", nullptr, Type::CALLGOLDBRACKLE);
        e->PercentCanShowBonus = percent;
        engine::Ref<GameObject> event = e->gameObject();
        Step(2);
        EXPECT_EQ(static_cast<bool>(event), percent == 100) << percent << ": the bird ends its event when it leaves";
        EXPECT_EQ(bird->gameObject()->activeSelf(), percent == 100) << percent;
    }
}

// The manager moves on only when the current wave is gone, so an event that lingered without its
// controller would hold up the whole level.
TEST_F(WaveScriptTest, ShowerWithoutItsControllerEndsTheEvent) {
    WaveEvent* e = Event("gift", nullptr, Type::CALLGIFTATTACK);
    engine::Ref<GameObject> event = e->gameObject();
    Step(2);
    EXPECT_FALSE(event);
    EXPECT_EQ(ErrorCount("no shower in the scene"), 1u);
}

// ---- group containers

class WaveContainerTest : public WaveScriptTest {
protected:
    WaveContainManager* Container(int groups) {
        GameObject* o = MakeObject("container");
        // The groups are hung below the object before the manager is added, so it finds them as
        // children. groups_ keeps the order in which they were made.
        for (int i = 0; i < groups; ++i) groups_.push_back(IdleGroup(MakeObject("group" + std::to_string(i), o)));
        return o->AddComponent<WaveContainManager>();
    }
    std::vector<EnemyMoveController*> groups_;
};

TEST_F(WaveContainerTest, OneWaveClearWhenEveryGroupWasWipedOut) {
    WaveContainManager* c = Container(3);
    engine::Ref<GameObject> object = c->gameObject();
    Step();
    EXPECT_EQ(c->num_ChildCount, 3);
    c->OnChildClear(groups_[0]);
    c->OnChildClear(groups_[1]);
    EXPECT_EQ(Messages::waveClears, 0);
    // The third clear reaches the child count of 3 and raises the single message. The groups still
    // exist at this point; the container ends after they are destroyed.
    c->OnChildClear(groups_[2]);
    EXPECT_EQ(Messages::waveClears, 1);
    for (EnemyMoveController* g : groups_) engine::Destroy(g->gameObject());
    Step(2);
    EXPECT_FALSE(object);
}

TEST_F(WaveContainerTest, GroupsThatFlyAwayEndTheWaveWithoutWaveClear) {
    WaveContainManager* c = Container(2);
    engine::Ref<GameObject> object = c->gameObject();
    Step();
    // One clear out of two groups is not enough for the message, but the container still ends once
    // both children are gone.
    c->OnChildClear(groups_[0]);
    for (EnemyMoveController* g : groups_) engine::Destroy(g->gameObject());
    Step(2);
    EXPECT_FALSE(object);
    EXPECT_EQ(Messages::waveClears, 0);
}

TEST_F(WaveContainerTest, BossParentPlacesTheGroupsAndHearsTheEnd) {
    ReportedBoss* boss = MakeWith<ReportedBoss>("boss");
    // Switched off so that the boss does not act by itself; direct calls such as EndCurrentShot
    // still reach it.
    boss->gameObject()->SetActive(false);
    WaveContainManager* c = Container(2);
    c->SetBossParent(boss);
    // The start position is handed over within SetBossParent, before any frame, so the groups have
    // it when they first run.
    for (EnemyMoveController* g : groups_) EXPECT_EQ(g->ManualStartPos(), boss->transform());
    Step();
    engine::Destroy(groups_[0]->gameObject());
    Step(2);
    EXPECT_EQ(boss->ended, 0);
    engine::Destroy(groups_[1]->gameObject());
    Step(2);
    EXPECT_EQ(boss->ended, 1);
    Step(2);
    EXPECT_EQ(boss->ended, 1);
}

}  // namespace
