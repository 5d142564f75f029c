#pragma once
// Shared by the timeline boss tests: the fixture scene with the paths "start", "attack" and
// "end", a boss container with its warning panel (no picture: the flash keeps its 6 s) and its
// dropped-wave parent, the bullet container and the pattern clock, the boss of
// content/Test/Bosses/TimelineBoss, and its boss-start event (switched off, so it only waits to
// be ended).
#include <string>
#include <vector>

#include "combat/boss_container.h"
#include "combat/boss_controller.h"
#include "combat/bullet_container.h"
#include "combat/wave_event.h"
#include "combat/zep_shots.h"
#include "engine/scene/scene.h"
#include "support/engine_fixture.h"

namespace timeline_testing {

using Kind = BossShotEdit::BossShotType;

inline BossShotEdit Entry(Kind kind, int controller = 0, float seconds = 5.0f) {
    BossShotEdit entry;
    entry.BossShotType_ = kind;
    entry.ShotCtrlIndex = controller;
    entry._shotTime = seconds;
    return entry;
}

class TimelineBossFixture : public engine::testing::EngineFixture {
protected:
    static constexpr const char* kBoss = "Test/Bosses/TimelineBoss";
    static constexpr const char* kWave = "Test/Bosses/TimelineWave";

    void SetUp() override {
        EngineFixture::SetUp();
        engine::Resources::SetContentRoot(KELVARIN_CONTENT_DIR);
        LoadScene("TimelineBossFixture");
        MakeWith<BulletContainer>("Bullets");
        ZepTimer::Instance();
        engine::GameObject* holder = MakeObject("Boss");
        holder->SetActive(false);
        container = holder->AddComponent<BossContainer>();
        container->WarningObject = MakeWith<WarningPanel>("Warning", holder);
        container->BossWaves = MakeObject("BossWaves", holder)->transform();
        holder->SetActive(true);
        engine::GameObject* eventObject = MakeObject("BossEvent");
        eventObject->SetActive(false);
        event = eventObject->AddComponent<WaveEvent>();
        boss = engine::Instantiate(LoadTemplate(kBoss))->GetComponent<BossController>();
        boss->gameObject()->SetActive(false);
        EXPECT_EQ(ErrorCount(), 0u) << "the fixture content does not load cleanly";
        Step();
    }

    // Init with `timeline`, the start and attack requested, stepped until the boss attacks.
    void Attack(std::vector<BossShotEdit> timeline, float hp = 100.0f) {
        boss->Init(event, std::move(timeline), hp);
        boss->CallStartPath();
        boss->CallAttackPath();
        ASSERT_TRUE(StepUntil([this] { return boss->myCol->enabled(); }, 60 * 20)) << "the attack never began";
    }

    // The index of the one pattern controller switched on; -1 when none is.
    int Firing() const {
        int on = -1;
        for (std::size_t i = 0; i < boss->BossShotCtrlPhase.size(); ++i) {
            if (boss->BossShotCtrlPhase[i]->gameObject()->activeSelf()) {
                if (on != -1) return -2;
                on = static_cast<int>(i);
            }
        }
        return on;
    }
    ZepBaseShot* ShotOf(int controller) const {
        return boss->BossShotCtrlPhase[static_cast<std::size_t>(controller)]->ShotList.front().ShotObj.get();
    }
    static int Frames(double seconds) { return static_cast<int>(seconds * 60.0 + 0.5); }

    BossContainer* container = nullptr;
    WaveEvent* event = nullptr;
    BossController* boss = nullptr;
};

}  // namespace timeline_testing
