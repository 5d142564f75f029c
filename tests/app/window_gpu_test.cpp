// The window drawing the showcase on a graphics card (Mesa's software OpenGL under a virtual
// X server) shows what the software rasteriser draws: every pixel within a small tolerance,
// from the same draws in the same order.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "app/app.h"
#include "engine/base/base.h"
#include "engine/input/input.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "engine/systems/systems.h"
#include "support/engine_fixture.h"

extern char** environ;

namespace {

// A virtual X server for this test alone, on a display number no other server holds.
class VirtualDisplay {
public:
    VirtualDisplay() {
        for (int n = 90 + static_cast<int>(::getpid() % 400); n < 1000; n += 7) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            if (std::filesystem::exists(socket)) continue;
            const std::string display = ":" + std::to_string(n);
            const char* argv[] = {"Xvfb", display.c_str(), "-screen", "0", "1024x1024x24",
                                  "-nolisten", "tcp", nullptr};
            if (::posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, const_cast<char**>(argv),
                               environ) != 0) {
                error_ = "Xvfb cannot be started (is it installed?)";
                pid_ = 0;
                return;
            }
            for (int wait = 0; wait < 100 && !std::filesystem::exists(socket); ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (std::filesystem::exists(socket)) {
                display_ = display;
                return;
            }
            Stop();
        }
        error_ = "no display number for Xvfb came up";
    }
    ~VirtualDisplay() { Stop(); }
    const std::string& display() const { return display_; }
    const std::string& error() const { return error_; }

private:
    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
    pid_t pid_ = 0;
    std::string display_, error_;
};

// Every pixel of the card's frame within a few levels of the software one, and the scene's
// sprites, drones, text and button covering much of the sky.
void ExpectNear(const engine::Texture& software, const engine::Texture& card) {
    const engine::Color32* a = software.data();
    const engine::Color32* b = card.data();
    int worst = 0, worstAt = 0, drawn = 0;
    for (int i = 0; i < 540 * 960; ++i) {
        drawn += !(a[i] == a[20 * 540 + 20]);
        const int d = std::max({std::abs(a[i].r - b[i].r), std::abs(a[i].g - b[i].g),
                                std::abs(a[i].b - b[i].b)});
        if (d > worst) worst = d, worstAt = i;
    }
    EXPECT_GT(drawn, 20000);
    EXPECT_LE(worst, 8) << "at (" << worstAt % 540 << ", " << worstAt / 540 << "): "
                        << a[worstAt].ToString() << " in software, " << b[worstAt].ToString()
                        << " on the card";
}

TEST(WindowGpuTest, ShowcaseOnTheGraphicsCardMatchesTheSoftwareFrame) {
    VirtualDisplay x;
    if (x.display().empty()) GTEST_SKIP() << "no display server: " << x.error();
    ::setenv("DISPLAY", x.display().c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);

    engine::Console::SetEcho(false);
    engine::Console::ClearLines();
    engine::Random::InitState(12345);
    engine::Engine engine;
    engine::AddEngineSystems(engine);
    engine::InputSystem input(engine, engine::InputSettings{.pollWindowEvents = false});
    engine::RenderSystem software(engine, engine::MakeOffscreenBackend(540, 960));
    std::string error;
    auto window = engine::MakeWindowBackend(
        engine::WindowSettings{.title = "gpu test", .width = 540, .height = 960, .vsync = false},
        &error);
    if (!window) GTEST_SKIP() << "no window under " << x.display() << ": " << error;
    if (window->gpu() == nullptr) GTEST_SKIP() << "no accelerated renderer under " << x.display();
    bool said = false;
    for (const engine::LogLine& line : engine::Console::Lines())
        said = said || line.text.starts_with("window: drawing on the graphics card (SDL renderer ");
    EXPECT_TRUE(said);
    engine::RenderSystem card(std::move(window));

    ASSERT_TRUE(engine::SceneManager::LoadScene("Showcase"));
    for (int i = 0; i < 30; ++i) engine.Step(1.0 / 60.0);
    card.RenderFrame();
    ASSERT_TRUE(card.drawnOnGpu());
    EXPECT_EQ(card.stats().draws, software.stats().draws);
    EXPECT_EQ(card.stats().triangles, software.stats().triangles);

    ExpectNear(software.frame(), card.frame());
    // A shine band is beyond the card: its sprite is drawn in software into a layer laid over
    // the card's drawing, on the same frame.
    engine::GameObject* shiny = engine::GameObject::Create("shiny");
    auto* r = shiny->AddComponent<engine::SpriteRenderer>();
    r->SetSprite(engine::Sprites::Find("Art/Items/Coin"));
    r->SetSharedMaterial(std::make_shared<engine::Material>("Sprites/Shine"));
    shiny->transform()->SetPosition({-2, 0, 0});  // over empty sky, 70 pixels from the left
    engine.Step(1.0 / 60.0);
    card.RenderFrame();
    EXPECT_TRUE(card.drawnOnGpu());
    const engine::Color32 coin = card.frame().data()[480 * 540 + 70];
    EXPECT_GT(coin.r + coin.g, 200) << coin.ToString();
    ExpectNear(software.frame(), card.frame());
}

}  // namespace
