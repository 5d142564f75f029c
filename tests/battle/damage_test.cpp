/*
 * Checks how a character loses hit points, changes its look and dies, and how a blast shares its
 * damage among the bodies around it. Targets come from Spawn, which pools a character, runs its
 * first frame and points it at the test's death counter; Body adds the layer, place and trigger
 * collider by which a blast finds it. The blasts query physics without a physics step, so moved
 * objects have to be synced first. Results are read straight from hit points, the death counter
 * and active flags.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/character.h"
#include "battle/damage.h"
#include "core/simple_pool.h"
#include "engine/physics/physics.h"
#include "support/engine_fixture.h"

namespace {

using engine::testing::EngineFixture;

// A character that counts its deaths.
class Target : public BaseCharacter {
    ENGINE_BEHAVIOUR(Target, BaseCharacter)
    int* deaths = nullptr;
    // Counts first, then hands on to the base class, whose handling switches the pooled object
    // off; the first test checks that through activeSelf. The counter is null until Spawn sets it.
    void OnDeath() override {
        if (deaths) ++*deaths;
        BaseCharacter::OnDeath();
    }
};

class DamageTest : public EngineFixture {
protected:
    // A live pooled character (so its death returns it to the pool) with hit points `hp`.
    Target* Spawn(float hp, bool invulnerable = false) {
        // Each call builds a template of its own and switches it off, so that it is the pooled
        // copy, not the template, that takes part in the test.
        engine::GameObject* prefab = MakeObject("Target");
        prefab->SetActive(false);
        prefab->AddComponent<Target>()->HP = hp;
        auto* t = SimplePool::Spawn(prefab)->GetComponent<Target>();
        // The copy's first frame runs before the fields below are set, so they are changed on a
        // character that has already started.
        Step();
        t->canTakeDamage = !invulnerable;
        t->deaths = &deaths;
        return t;
    }
    int deaths = 0;
};

TEST_F(DamageTest, DirectDamageIgnoresInvulnerabilityAndZeroHitPointsKill) {
    struct Case {
        bool invulnerable;
        float hit;
        bool direct;
        float hpLeft;
        int deaths;
    };
    // From 10 hit points a hit of 9.5 leaves 0.5 and the target lives, while a hit of 10 leaves
    // exactly 0 and kills. Invulnerability stops the indirect 5 but not the direct one.
    for (const Case& c : {Case{true, 5, false, 10, 0}, Case{true, 5, true, 5, 0},
                          Case{false, 5, false, 5, 0}, Case{false, 10, false, 0, 1},
                          Case{false, 9.5f, false, 0.5f, 0}}) {
        deaths = 0;
        Target* t = Spawn(10, c.invulnerable);
        t->TakeDamage(c.hit, c.direct);
        EXPECT_FLOAT_EQ(t->currentHP, c.hpLeft) << c.hit << " direct " << c.direct;
        EXPECT_EQ(deaths, c.deaths);
        EXPECT_EQ(t->gameObject()->activeSelf(), c.deaths == 0);
    }
}

TEST_F(DamageTest, AStageIsPassedPerHitAndTheLastStaysShown) {
    struct Case {
        std::vector<float> hits;
        std::vector<int> shownAfterEach;  // index of the stage shown
    };
    // The limits are 6 and 3. A hit of 8 leaves 2, past both, yet moves on by a single stage; the
    // next hit leaves 1 and brings the last stage. Two hits of 1 leave 8, so the first stage
    // stays.
    for (const Case& c : {Case{{5, 3}, {1, 2}}, Case{{8, 1}, {1, 2}}, Case{{1, 1}, {0, 0}}}) {
        Target* t = Spawn(10);
        std::vector<engine::GameObject*> views;
        for (float at : {6.0f, 3.0f, -1.0f}) {
            views.push_back(MakeObject("view", t->gameObject()));
            t->viewData.push_back(ViewData{at, views.back()});
        }
        // Called by hand because the views were added after the frame that Spawn ran.
        t->Start();
        ASSERT_TRUE(views[0]->activeSelf());
        for (std::size_t i = 0; i < c.hits.size(); ++i) {
            t->TakeDamage(c.hits[i], false);
            for (int v = 0; v < 3; ++v) {
                EXPECT_EQ(views[v]->activeSelf(), v == c.shownAfterEach[i])
                    << "hit " << i << " view " << v;
            }
        }
    }
}

TEST_F(DamageTest, ShootPointDefaultsToTheCharactersOwnTransform) {
    Target* t = Spawn(10);
    EXPECT_EQ(t->shootPoint(), t->transform());
}

class AreaDamageTest : public DamageTest {
protected:
    // A layer number, not a mask: the blasts below take 1 << 8.
    static constexpr int kEnemyLayer = 8;

    Target* Body(const char* name, engine::Vector2 at, int layer, bool invulnerable, float hp = 10) {
        Target* t = Spawn(hp, invulnerable);
        t->SetName(name);
        t->gameObject()->SetLayer(layer);
        t->transform()->SetPosition({at.x, at.y, 0});
        t->gameObject()->AddComponent<engine::CircleCollider2D>()->SetIsTrigger(true);
        return t;
    }
};

TEST_F(AreaDamageTest, OneBlastHitsTheMaskOnceEachAndABossBlastIsIndirect) {
    struct Case {
        const char* what;
        bool throughBoss;  // Damage() on the boss's collider, else DamageOnPosition()
        float radius;
        float onMask, invulnerableOnMask, offMask, boss;  // hit points left
    };
    // A blast of 4 takes 10 to 6, through invulnerability when it is direct. The boss blast spares
    // the invulnerable body and the boss, and it must reach bodies 2 and 3 units away although its
    // own radius is 0.5.
    for (const Case& c : {Case{"blast", false, 5.0f, 6, 6, 10, 6},
                          Case{"boss blast", true, 0.5f, 6, 10, 10, 10}}) {
        deaths = 0;
        Target* onMask = Body("onMask", {2, 0}, kEnemyLayer, false);
        Target* invulnerable = Body("invulnerable", {0, 3}, kEnemyLayer, true);
        Target* offMask = Body("offMask", {1, 0}, kEnemyLayer + 1, false);
        Target* boss = Body("boss", {0, 0}, kEnemyLayer, true);
        boss->gameObject()->SetTag("EnemyBoss");
        // A body hit through two extra colliders: the first hit kills it.
        Target* linked = Spawn(4);
        for (float x : {-2.0f, -3.0f}) {
            engine::GameObject* link = MakeObject("link", linked->gameObject());
            link->SetLayer(kEnemyLayer);
            link->transform()->SetPosition({x, 0, 0});
            link->AddComponent<engine::CircleCollider2D>()->SetIsTrigger(true);
            link->AddComponent<DamageLink>()->baseE = linked;
        }
        // The bodies were moved through their transforms; without this the overlap query could
        // still see them at their old places.
        engine::Physics2D::SyncTransforms();

        AreaDamage area;
        area.radius = c.radius;
        area.maskLayer = 1 << kEnemyLayer;
        if (c.throughBoss) {
            area.Damage(boss->transform(), 4);
        } else {
            area.DamageOnPosition({0, 0, 0}, 4);
        }
        EXPECT_FLOAT_EQ(onMask->currentHP, c.onMask) << c.what;
        EXPECT_FLOAT_EQ(invulnerable->currentHP, c.invulnerableOnMask) << c.what;
        EXPECT_FLOAT_EQ(offMask->currentHP, c.offMask) << c.what;
        EXPECT_FLOAT_EQ(boss->currentHP, c.boss) << c.what;
        EXPECT_EQ(deaths, 1) << c.what << ": the linked body dies once";
        // The two links count separately: onMask, invulnerable, boss and two links make 5, and
        // offMask is left out by its layer.
        EXPECT_EQ(area._colliders.size(), 5u) << c.what;
        // The survivors would be found again by the next case's blast. The linked body is already
        // dead and switched off in its pool, its links with it.
        for (Target* t : {onMask, invulnerable, offMask, boss}) engine::Destroy(t->gameObject());
        Step();
    }
}

TEST_F(AreaDamageTest, ResizeScalesTheReachAndALinkWithoutOwnerSwallowsTheHit) {
    Target* far = Body("far", {3, 0}, kEnemyLayer, false);
    engine::GameObject* loose = MakeObject("loose");
    loose->AddComponent<DamageLink>()->TakeDamage(5, true);
    engine::Physics2D::SyncTransforms();
    AreaDamage area;
    area.radius = 1;
    area.maskLayer = 1 << kEnemyLayer;
    area.DamageOnPosition({0, 0, 0}, 2);
    EXPECT_FLOAT_EQ(far->currentHP, 10);
    // The body 3 units away is out of reach at radius 1 and inside it at 4, so the second blast
    // alone takes 2 from its 10.
    area.Resize(4);
    area.DamageOnPosition({0, 0, 0}, 2);
    EXPECT_FLOAT_EQ(far->currentHP, 8);
}

}  // namespace
