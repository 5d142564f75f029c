// The six shipped loaded bosses against the rules their generator keeps: kind by path,
// numbers rising by zone, 3 to 6 actions mixing both hand-overs with every move kind used
// somewhere, a chase only on a dynamic body without gravity, shot set-ups that name a
// controller with a shot, 3 to 5 cracks of both kinds, weak points, and the named paths in
// the battle scene.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "combat/boss_container.h"
#include "combat/boss_crack_manager.h"
#include "combat/kelvarin_boss.h"
#include "combat/skeleton_tween.h"
#include "combat/zep_base_shot.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"
#include "support/engine_fixture.h"

namespace {

using engine::GameObject;
using MoveType = EnemyAction::MoveType;
using NextType = EnemyAction::NextType;

class BossContentTest : public engine::testing::EngineFixture {};

TEST_F(BossContentTest, TheSixBossesKeepTheirRules) {
    // The scene comes first: it brings the boss container and the named paths that the actions are
    // checked against below.
    ASSERT_NE(LoadScene("Level"), nullptr);
    ASSERT_TRUE(BossContainer::Instance);
    EXPECT_TRUE(BossContainer::Instance->WarningObject);
    EXPECT_TRUE(BossContainer::Instance->BossWaves);
    EXPECT_EQ(ErrorCount(), 0u);
    // These two sets and the skeleton count run over all six bosses, while the hand-overs further
    // down are gathered boss by boss.
    std::set<MoveType> moves;
    std::set<std::string> crackKinds;
    int skeletons = 0;
    for (const char* kind : {"MiniBoss", "Boss"}) {
        // Reset for each kind, so the first big boss need not outdo the third mini boss. Starting
        // at 0 also means that zone 1 must have values above zero.
        float hp = 0.0f;
        int id = 0, score = 0;
        for (int zone = 1; zone <= 3; ++zone) {
            const std::string path = std::string("Marwelt/Prefabs/Boss/") + kind + std::to_string(zone);
            GameObject* prefab = engine::Resources::Load<GameObject>(path);
            ASSERT_NE(prefab, nullptr) << path;
            auto* boss = prefab->GetComponent<KelvarinBossController>();
            ASSERT_NE(boss, nullptr) << path;
            EXPECT_EQ(boss->BossType, std::string(kind) == "Boss" ? WaveEvent::BossType::BIGBOSS
                                                                   : WaveEvent::BossType::MINIBOSS)
                << path;
            EXPECT_GT(boss->HP, hp) << path;
            EXPECT_GT(boss->ID, id) << path;
            EXPECT_GT(boss->score, score) << path;
            // Stored only after the three checks, so each zone is held against the one before it.
            hp = boss->HP, id = boss->ID, score = boss->score;
            EXPECT_TRUE(boss->BulletSprite.get()) << path;
            EXPECT_TRUE(boss->BossAnim) << path;
            EXPECT_TRUE(boss->HeartObject || boss->HeartSkeletonObject) << path;
            // Either kind of heart will do for one boss, but the total must come to exactly one
            // with a skeleton heart.
            skeletons += boss->HeartSkeletonObject ? 1 : 0;
            EXPECT_GT(boss->SpawnItemValue.max, 0.0f) << path;

            const auto& actions = boss->actionList;
            EXPECT_GE(actions.size(), 3u) << path;
            EXPECT_LE(actions.size(), 6u) << path;
            std::set<NextType> nexts;
            for (const EnemyAction& a : actions) {
                nexts.insert(a.actionNextType);
                moves.insert(a._moveType);
                if (a._moveType == MoveType::ByPathName) {
                    // A path name is plain text, so a misspelt one is found only by looking it up;
                    // the message gives the boss and the name.
                    EXPECT_NE(engine::tween::FindPath(a.MovePathName), nullptr) << path << ": " << a.MovePathName;
                }
                if (a._moveType == MoveType::ByChasePlayer) {
                    auto* body = prefab->GetComponent<engine::Rigidbody2D>();
                    ASSERT_NE(body, nullptr) << path;
                    EXPECT_EQ(body->bodyType(), engine::RigidbodyType2D::Dynamic) << path;
                    // Gravity would pull a dynamic body down during the chase, on top of the
                    // chase's own movement.
                    EXPECT_EQ(body->gravityScale(), 0.0f) << path;
                }
                for (const BossAttackConfig& entry : a.AttackControllerObjects) {
                    // Stops the test on an empty reference, as the next check reads a component
                    // through it.
                    ASSERT_TRUE(entry._bossShot) << path << ": " << a.Desc;
                    EXPECT_TRUE(entry._bossShot->GetComponent<ZepBaseShot>()) << path << ": " << a.Desc;
                }
            }
            // Two different values means this boss uses both hand-overs; a list of actions that
            // all hand over the same way gives 1.
            EXPECT_EQ(nexts.size(), 2u) << path;
            // The last action in the list must be one that hands over by health.
            EXPECT_EQ(actions.back().actionNextType, NextType::ByHP) << path;

            ASSERT_TRUE(boss->bossCrack) << path;
            // The cracks are the child objects of the crack manager, so adding or removing a child
            // in the prefab changes this count.
            const int cracks = boss->bossCrack->transform()->childCount();
            EXPECT_GE(cracks, 3) << path;
            EXPECT_LE(cracks, 5) << path;
            crackKinds.insert(boss->bossCrack->_crackType == BossCrackManager::CrackType::ShowAfterStep ? "show"
                                                                                                       : "drop");
        }
    }
    // All three move kinds must turn up somewhere among the six, though a single boss may use just
    // one.
    EXPECT_EQ(moves.size(), 3u);
    EXPECT_EQ(crackKinds.size(), 2u);
    EXPECT_EQ(skeletons, 1);
}

}  // namespace
