// What the module's placeholders and bodies look like on screen.
#include <memory>

#include "anim_fixture.h"
#include "engine/render/render.h"

namespace engine {
namespace {

using testing::AnimFixture;

// A 100 x 100 offscreen screen showing x and y in -5..5 (10 pixels per unit).
class AnimDrawingTest : public AnimFixture {
protected:
    static constexpr int kSize = 100;
    void SetUp() override {
        AnimFixture::SetUp();
        render_ = std::make_unique<RenderSystem>(engine(), MakeOffscreenBackend(kSize, kSize));
        GameObject* go = MakeObject("Main Camera");
        go->SetTag("MainCamera");
        go->transform()->SetPosition({0, 0, -10});
        auto* camera = go->AddComponent<Camera>();
        camera->SetOrthographicSize(5.0f);
        camera->SetBackgroundColor(Color(0, 0, 0, 1));
    }
    void TearDown() override {
        render_.reset();
        AnimFixture::TearDown();
    }
    // The pixel showing world point (x, y).
    Color32 PixelAt(float x, float y) const {
        const int px = static_cast<int>(50 + x * 10), py = static_cast<int>(50 + y * 10);
        return render_->frame().data()[py * kSize + px];
    }
    std::unique_ptr<RenderSystem> render_;
};

TEST_F(AnimDrawingTest, BrokenAndArtlessBodiesAreVisible) {
    // An animator whose controller does not load: magenta where its sprite stands.
    GameObject* coin = Instantiate(Resources::Load<GameObject>("Templates/BrokenCoin"));
    coin->transform()->SetPosition({-2, 0, 0});
    coin->transform()->SetLocalScale({5, 5, 1});  // the 32-pixel placeholder, 1.6 units wide

    // A skeleton whose skin has no sprite: its tinted square (0.5 units, scaled to 2).
    auto* ghost = MakeWith<SkeletonAnimation>("ghost");
    ghost->SetSkeletonDataAsset("Skeletons/Ghost");
    ghost->Initialize(true);
    ghost->skeleton()->SetColor(Color(0, 1, 0, 1));
    ghost->transform()->SetPosition({2, 0, 0});
    ghost->transform()->SetLocalScale({4, 4, 1});

    Step();
    EXPECT_EQ(PixelAt(-2, 0), Color32(255, 0, 255, 255));
    EXPECT_EQ(PixelAt(2, 0), Color32(0, 255, 0, 255));
    EXPECT_EQ(PixelAt(0, 3), Color32(0, 0, 0, 255));
    EXPECT_TRUE(ghost->isVisible());
}

}  // namespace
}  // namespace engine
