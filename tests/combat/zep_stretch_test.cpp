// The stretched shot and the sprite cut it grows its bullets with.
#include <gtest/gtest.h>

#include "pattern_fixture.h"

namespace {

using engine::LogLevel;
using engine::Vector2;
using engine::Vector3;
using pattern_testing::PatternFixture;

// Tests a shot that holds each bullet while its sprite grows and then lets it fly, and the
// SpriteCutter that does the cutting. Stretcher() sets up such a shot above a target, and the
// tests step through the growth or interrupt it by releasing the bullet or destroying the shot.
// While a bullet grows the shot keeps hold of it in its bullet field, so both interruptions must
// leave neither a stuck shot nor a stray bullet.
class ZepStretchTest : public PatternFixture {
protected:
    static constexpr const char* kLaze = "Pindle/Prefabs/Bullets/Pattern_Laze";

    ZepMyWaveLazeBullet* Stretcher(int bullets) {
        engine::GameObject* target = MakeObject("target");
        target->transform()->SetPosition({0.0f, -3.0f, 0.0f});
        auto* shot = MakeShot<ZepMyWaveLazeBullet>();
        shot->BulletPrefab = LoadTemplate(kLaze);
        shot->target.TargetTransform = target->transform();
        shot->BulletNum = bullets;
        shot->BulletDelay = 0.2f;
        shot->BulletSpeed = 3.0f;
        shot->changeBulletSize = true;
        // Only the height grows, from a tenth to full size, over the 0.5 s set below.
        shot->bullet_startScale = {1.0f, 0.1f};
        shot->bullet_endScale = {1.0f, 1.0f};
        shot->bullet_timeScale = 0.5f;
        return shot;
    }
};

TEST_F(ZepStretchTest, UpdateSpriteKeepsTheLowerLeftCornerAndHangsTheColliderBelow) {
    engine::GameObject* copy = engine::Instantiate(LoadTemplate(kLaze));
    auto* cutter = copy->GetComponentInChildren<SpriteCutter>();
    ASSERT_NE(cutter, nullptr);
    const engine::Rect uncut = cutter->_rect;
    ASSERT_GT(uncut.height, 0.0f);
    struct Case {
        Vector2 scale;
        engine::Rect rect;
        Vector2 size;
    };
    for (const Case& c : {Case{{1, 1}, uncut, {0.12f, 1.28f}},
                          Case{{1, 0.5f}, {uncut.x, uncut.y, uncut.width, uncut.height / 2}, {0.12f, 0.64f}}}) {
        cutter->UpdateSprite(c.scale);
        const engine::SpritePtr& sprite = cutter->mySr()->sprite();
        ASSERT_TRUE(sprite);
        EXPECT_EQ(sprite->rect(), c.rect) << c.scale.y;
        EXPECT_EQ(sprite->texture(), cutter->myText());
        EXPECT_FLOAT_EQ(sprite->pixelsPerUnit(), 100.0f);
        EXPECT_EQ(cutter->myCol()->size(), c.size) << c.scale.y;
        // The centre lies half a height down, so the collider's top edge stays at the origin: at
        // half scale it spans 0 to -0.64.
        EXPECT_EQ(cutter->myCol()->offset(), Vector2(0.0f, -0.5f * c.size.y)) << c.scale.y;
    }
}

TEST_F(ZepStretchTest, EachBulletGrowsTowardTheAimThenFliesAtIt) {
    ZepMyWaveLazeBullet* shot = Stretcher(1);
    shot->Shot();
    ASSERT_TRUE(shot->bullet);
    auto* cutter = shot->bullet->GetComponentInChildren<SpriteCutter>();
    // A quarter of a second, half the growing time; the wide bounds leave the exact curve open.
    Step(15);
    EXPECT_GT(cutter->_scale.y, 0.2f);
    EXPECT_LT(cutter->_scale.y, 0.9f);
    EXPECT_EQ(Live().front()->transform()->position(), Vector3::zero());  // held while it grows
    // Now 40 frames, about 0.67 s, have passed: growth ended at 0.5 s and the rest is flight at
    // speed 3.
    Step(25);
    EXPECT_FLOAT_EQ(cutter->_scale.y, 1.0f);
    EXPECT_LT(Live().front()->transform()->position().y, -0.3f);
    // The beam (turned by 180 degrees under the bullet) hangs its collider toward the target.
    const Vector3 beamCentre = cutter->transform()->TransformPoint(Vector3(cutter->myCol()->offset().x, cutter->myCol()->offset().y, 0));
    EXPECT_LT(beamCentre.y, Live().front()->transform()->position().y);
    EXPECT_FALSE(shot->Shooting);
}

TEST_F(ZepStretchTest, ABulletReleasedDuringItsStretchEndsTheShot) {
    ZepMyWaveLazeBullet* shot = Stretcher(3);
    shot->Shot();
    // About 0.17 s, so the first bullet is still growing when it is released. The two bullets left
    // must not be fired either.
    Step(10);
    ASSERT_TRUE(shot->bullet);
    SimplePool::Despawn(shot->bullet->gameObject());
    Step(60);
    EXPECT_FALSE(shot->Shooting);
    EXPECT_TRUE(Live().empty());
}

TEST_F(ZepStretchTest, DestroyingTheShotReturnsItsHeldBullet) {
    ZepMyWaveLazeBullet* shot = Stretcher(1);
    shot->Shot();
    // The plain pointer outlasts the shot's own handle; the bullet is switched off rather than
    // destroyed, so it can still be read afterwards.
    ZepBullet* held = shot->bullet.get();
    ASSERT_NE(held, nullptr);
    engine::Destroy(shot->gameObject());
    Step();
    EXPECT_FALSE(held->gameObject()->activeSelf());
}

TEST_F(ZepStretchTest, ABulletWithoutACutterFliesUnstretchedWithOneWarning) {
    ZepMyWaveLazeBullet* shot = Stretcher(2);
    shot->BulletPrefab = bulletTemplate;
    shot->Shot();
    Step(60);
    EXPECT_EQ(Live().size(), 2u);
    // Two bullets lack the cutter, but the log must hold a single line.
    EXPECT_EQ(Lines(LogLevel::Warning, "without a SpriteCutter").size(), 1u);
}

}  // namespace
