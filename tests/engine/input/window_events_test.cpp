/*
 * Follows events from SDL's queue through the input system to what the game reads. A real window
 * exists on the dummy driver, so the test needs no display. Each Step drains the queue once: a
 * group of events is pushed, one frame runs, and the results are checked.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>

#include "engine/input/input.h"
#include "support/engine_fixture.h"

namespace engine {
namespace {

class FocusProbe : public Behaviour {
    ENGINE_BEHAVIOUR(FocusProbe, Behaviour)
public:
    std::vector<bool> focus;
    void OnApplicationFocus(bool focused) override { focus.push_back(focused); }
};

// The window build's path, on SDL's dummy video driver: events pushed into SDL's queue come
// out as input the game reads.
class WindowEventsTest : public testing::EngineFixture {
protected:
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        // SDL picks its video driver here, so the environment variable has to be set first.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // The height of 960 matters to the mouse checks, because y is flipped against it.
        window_ = SDL_CreateWindow("test", 0, 0, 540, 960, 0);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        EngineFixture::SetUp();
        input_ = std::make_unique<InputSystem>(engine(), InputSettings{.pollWindowEvents = true});
    }
    // Takes things down in reverse: the input system reads SDL's queue and the engine, so it goes
    // first, and SDL's video part last.
    void TearDown() override {
        input_.reset();
        EngineFixture::TearDown();
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // SDL returns 1 only when the event was queued; 0 means that a filter dropped it.
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    void PushButton(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(window_);
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }
    void PushKey(Uint32 type, SDL_Keycode sym) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        Push(e);
    }
    void PushWindow(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(window_);
        e.window.event = event;
        Push(e);
    }
    SDL_Window* window_ = nullptr;
    std::unique_ptr<InputSystem> input_;
};

TEST_F(WindowEventsTest, MouseKeysTextFocusAndCloseBecomeInput) {
    auto* probe = MakeWith<FocusProbe>("Probe");
    // Pumping first brings waiting system events into the queue, so that the flush removes them. A
    // leftover focus event would otherwise reach the probe.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // what the window made on opening

    PushButton(SDL_MOUSEBUTTONDOWN, 10, 0);  // the top row of the window
    PushKey(SDL_KEYDOWN, SDLK_F1);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "ok", sizeof(text.text.text));
    Push(text);
    PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // SDL counts y down from the top and Input counts it up from the bottom: 960 - 1 - 0 = 959.
    EXPECT_EQ(Input::mousePosition(), Vector3(10, 959, 0));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::F1));
    // F1 also acts as the Menu key, and its release below lets go of both.
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Menu));
    EXPECT_EQ(Input::inputString(), "ok");
    EXPECT_EQ(probe->focus, std::vector<bool>{false});

    PushButton(SDL_MOUSEBUTTONUP, 20, 959);
    PushKey(SDL_KEYUP, SDLK_F1);
    PushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition(), Vector3(20, 0, 0));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Menu));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    // Escape is only a key for the game to handle; closing the window is what asks to quit.
    EXPECT_FALSE(Application::isQuitRequested());

    PushWindow(SDL_WINDOWEVENT_CLOSE);
    Step();
    EXPECT_TRUE(Application::isQuitRequested());
}

}  // namespace
}  // namespace engine
