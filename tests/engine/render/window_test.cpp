// The window backend under SDL's dummy video driver: it opens, reports its size and shows
// frames without touching a real display.
#include <cstdlib>

#include "render_fixture.h"

namespace engine {
namespace {

using testing::RenderFixture;

class RenderWindowTest : public RenderFixture {
protected:
    std::unique_ptr<RenderBackend> MakeBackend() override {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::string error;
        auto backend = MakeWindowBackend(
            WindowSettings{.title = "test", .width = kSize, .height = kSize, .vsync = false},
            &error);
        opened = backend != nullptr;
        openError = error;
        return backend ? std::move(backend) : MakeNullBackend(kSize, kSize);
    }
    bool opened = false;
    std::string openError;
};

TEST_F(RenderWindowTest, ShowsFramesDrawnLikeOffscreen) {
    ASSERT_TRUE(opened) << openError;
    EXPECT_EQ(render().backend().name(), "window");
    // The dummy video driver has no accelerated renderer: the software frame is shown.
    EXPECT_EQ(render().backend().gpu(), nullptr);
    EXPECT_EQ(Lines(LogLevel::Log, "window: drawing with the software rasteriser").size(), 1u);
    EXPECT_EQ(Screen::width(), kSize);
    MakeMainCamera(Color(0, 0, 1, 1));
    MakeSprite("red", Color(1, 0, 0, 1), {0, 0, 0}, 2.0f);
    Step(3);
    EXPECT_EQ(Pixel(50, 50), Color32(255, 0, 0, 255));
    EXPECT_EQ(Pixel(5, 5), Color32(0, 0, 255, 255));
}

}  // namespace
}  // namespace engine
