// Triggers that code moves while objects are switched off and on every step, as a pool does:
// the pairs stay those of the shapes, whichever body's place in the world's lists another takes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "physics_fixture.h"

namespace engine::testing {
namespace {

class SpawningTest : public PhysicsFixture {};

TEST_F(SpawningTest, PairsMatchTheShapesWhileObjectsComeAndGo) {
    struct Item {
        GameObject* go;
        std::vector<Collider2D*> boxes;
        Vector2 at;
    };
    RandomSource random(3);
    auto uniform = [&](float lo, float hi) { return lo + (hi - lo) * random.value(); };
    std::vector<Item> items;
    for (int i = 0; i < 48; ++i) {
        // Every third body holds two colliders (two fixtures), every fifth none, every seventh
        // collider has an implicit static body: places in the lists change size when they
        // change hands.
        GameObject* go = MakeObject("t" + std::to_string(i));
        const Vector2 at(uniform(0, 7), uniform(0, 7));
        MoveTo(go, at);
        if (i % 7 != 6) go->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
        Item item{go, {}, at};
        const int colliders = i % 5 == 4 ? 0 : i % 3 == 0 ? 2 : 1;
        for (int k = 0; k < colliders; ++k) {
            auto* box = go->AddComponent<BoxCollider2D>();
            box->SetIsTrigger(true);
            item.boxes.push_back(box);
        }
        items.push_back(item);
    }

    int touching = 0, switched = 0;
    for (int step = 0; step < 120; ++step) {
        for (Item& it : items) {
            it.at = it.at + Vector2(uniform(-0.05f, 0.05f), uniform(-0.05f, 0.05f));
            MoveTo(it.go, it.at);
            if (random.value() < 0.12f) {
                it.go->SetActive(!it.go->activeSelf());
                ++switched;
            }
        }
        StepPhysics();
        for (std::size_t i = 0; i < items.size(); ++i) {
            for (std::size_t j = i + 1; j < items.size(); ++j) {
                const Item& a = items[i];
                const Item& b = items[j];
                if (!a.go->activeSelf() || !b.go->activeSelf()) continue;
                const float dx = std::fabs(a.at.x - b.at.x), dy = std::fabs(a.at.y - b.at.y);
                // Box2D gives polygons a skin of 0.01 each: closer than that is a grazing touch.
                if (std::fabs(dx - 1) < 0.03f || std::fabs(dy - 1) < 0.03f) continue;
                const bool expected = dx < 1 && dy < 1;
                for (Collider2D* ca : a.boxes) {
                    for (Collider2D* cb : b.boxes) {
                        ASSERT_EQ(ca->IsTouching(cb), expected)
                            << "step " << step << ": " << a.go->name() << " and " << b.go->name();
                    }
                }
                touching += expected ? 1 : 0;
            }
        }
    }
    EXPECT_GT(touching, 300);  // the scene is busy enough to mean something
    EXPECT_GT(switched, 400);
}

}  // namespace
}  // namespace engine::testing
