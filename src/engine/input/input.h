#pragma once
// Public header of the input module: the pointer, keys, typed text and tilt as the game reads
// them (Input), the application's pause, focus and quit (Application), and the input system
// that fills them once per frame from the window's events and from scripted input files.
//
// The phone's controls on a desktop:
// - The mouse is the finger. Button 0 pressed, held and released is also a one-finger touch
//   (touchCount 1 from the press to the frame of the release, GetTouch(0)).
// - Escape is the back key. In the window F1 is the menu key: it reads as both KeyCode::F1
//   and KeyCode::Menu (a letter would also be typed into text fields; F1 never is). Scripts
//   name the menu key "menu".
// - Tilt: Input::acceleration() reads (0, 0, -1) with the phone flat. While an arrow key is
//   held it tilts by kKeyTilt along its axis (Right +x, Left -x, Up +y, Down -y), added to
//   the tilt a script set; x and y are clamped to [-1, 1] and z keeps the vector's length 1.
//   Arrow keys still read as keys too.
// Positions are screen pixels with the origin at the bottom left, in the window and in
// scripts alike.
//
// Frame timing: the input system runs first in the frame loop's Input phase, before the UI
// event system and every behaviour's Update. "Down" and "Up" hold for exactly the frame in
// which the press or release was applied; typed text is that frame's only.
//
// Scripted input: a text file, one event per line, "<frame> <command> [arguments]", applied
// in the Input phase of the frame whose Time::frameCount() is <frame> (frames already past
// apply at once). Blank lines and lines starting with '#' are skipped.
//     10 down 270 480      button 0 pressed at (270, 480)
//     12 move 300 500      pointer moved
//     14 up 300 500        released (the position may be left out)
//     20 key escape        pressed in frame 20, released in frame 21
//     21 keydown left      held until a keyup
//     25 keyup left
//     22 text hello        typed text: the rest of the line after one space
//     26 tilt 0.5 -0.2     base tilt (x, y)
//     30 pause             application paused (resume), lost focus (blur), regained (focus)
//     31 resume
//     40 quit              Application::Quit()
// Key names are case-insensitive: escape, menu, enter (return), backspace, tab, space,
// delete, up, down, left, right, a-z, 0-9, f1-f12, shift, ctrl.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/base.h"

namespace engine {

class Engine;

// clang-format off
enum class KeyCode : std::uint8_t {
    None,
    Backspace,
    Tab,
    Return,
    Escape,
    Space,
    Delete,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    UpArrow, DownArrow, RightArrow, LeftArrow,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Menu,
    LeftShift, RightShift, LeftControl, RightControl,
    Count
};
// clang-format on

// The name scripts use ("escape", "a", "0", "up", "f1", "menu").
std::string_view KeyName(KeyCode key);
// Case-insensitive, with "return" for "enter" and "shift"/"ctrl" for the left keys.
std::optional<KeyCode> KeyFromName(std::string_view name);

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;        // screen pixels, bottom-left origin
    Vector2 deltaPosition;   // since the previous frame
    float deltaTime = 0.0f;  // unscaled seconds since the previous frame
    int tapCount = 1;
    TouchPhase phase = TouchPhase::Canceled;
};

// How far one held arrow key tilts the acceleration along its axis.
inline constexpr float kKeyTilt = 0.5f;

// What the game reads. Without a current InputSystem everything reads as untouched.
namespace Input {
// Buttons 0 (left, the finger), 1 (right), 2 (middle).
bool GetMouseButtonDown(int button);
bool GetMouseButton(int button);
bool GetMouseButtonUp(int button);
Vector3 mousePosition();  // z is 0

int touchCount();
// Touch 0 while touchCount() is 1; any other index logs an error and reads as a cancelled
// touch.
Touch GetTouch(int index);

bool GetKeyDown(KeyCode key);
bool GetKey(KeyCode key);
bool GetKeyUp(KeyCode key);
bool anyKey();      // a key or mouse button is held
bool anyKeyDown();  // a key or mouse button went down this frame

// Text typed this frame (UTF-8), for input fields.
const std::string& inputString();

// The device's acceleration in g: (0, 0, -1) at rest, tilted by keys and scripts.
Vector3 acceleration();
}  // namespace Input

// The application's state, process-wide.
namespace Application {
// Asks the application to end: the window closes after the current frame; a headless run
// ends with its summary. Both read isQuitRequested() after each frame.
void Quit();
bool isQuitRequested();

bool isFocused();  // true until the window or a script reports a loss of focus
bool isPaused();

// Reports a pause or focus change, as the window does. Behaviours get OnApplicationPause /
// OnApplicationFocus in the next Input phase (at once when no input system runs). A report
// that does not change the state is dropped, so a behaviour never hears "paused" twice.
void NotifyPause(bool paused);
void NotifyFocus(bool focused);
}  // namespace Application

// ---- sources

// One input event, from a script line, the window or code.
struct InputEvent {
    enum class Kind : std::uint8_t {
        PointerDown,  // button, position
        PointerMove,  // position
        PointerUp,    // button, position (hasPosition false: where the pointer was)
        KeyDown,      // key
        KeyUp,        // key
        KeyPress,     // key: down now, up in the next frame
        Text,         // text
        Tilt,         // position holds the base tilt (x, y)
        Pause,
        Resume,
        Focus,
        Blur,
        Quit,
    };
    Kind kind = Kind::PointerMove;
    int frame = 0;  // scripts: the frame to apply it in; ignored for queued events
    int button = 0;
    Vector2 position;
    bool hasPosition = true;
    KeyCode key = KeyCode::None;
    std::string text;
    int line = 0;  // scripts: the line it came from
};

// A parsed input script: events in the order they apply (by frame, then line).
struct InputScript {
    std::string name;  // the file, for messages
    std::vector<InputEvent> events;
};

// Parses script text. False with `error` = "<name>:<line>: <what is wrong>" at the first bad
// line; `out` is left empty then.
bool ParseInputScript(std::string_view text, std::string_view name, InputScript& out,
                      std::string* error);
// Reads and parses a script file; an unreadable file is an error naming it.
bool LoadInputScript(const std::filesystem::path& file, InputScript& out, std::string* error);

struct InputSettings {
    // Window build: read SDL's event queue every frame (mouse, keys, text, window focus and
    // minimise, close). Leave off for tests and headless runs.
    bool pollWindowEvents = false;
};

// Fills Input and Application once per frame. One is current at a time (the latest
// constructed). Construct it after the engine and destroy it before: it registers a hook.
class InputSystem {
public:
    // Runs before the other Input-phase hooks (the UI event system's among them).
    static constexpr int kHookOrder = -1000;

    explicit InputSystem(Engine& engine, InputSettings settings = {});
    ~InputSystem();
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    static InputSystem* Current();

    // Replaces the script whose events apply at their frames.
    void SetScript(InputScript script);
    // True while script events are still to come.
    bool hasPendingScript() const { return nextScriptEvent_ < script_.events.size(); }
    // Applied, in order, in the next Input phase.
    void Queue(InputEvent event);

    // The window's events that input does not use (resizes, exposure), as `const SDL_Event*`,
    // for the window's own handling. Called inside the Input phase.
    void SetWindowEventListener(std::function<void(const void* sdlEvent)> listener) {
        windowListener_ = std::move(listener);
    }

    struct State;  // private to the module
    const State& state() const { return *state_; }

private:
    void RunFrame(Engine& engine);
    void Apply(Engine& engine, const InputEvent& e);

    Engine* engine_;
    InputSettings settings_;
    std::unique_ptr<State> state_;
    InputScript script_;
    std::size_t nextScriptEvent_ = 0;
    std::vector<InputEvent> queued_;
    std::function<void(const void*)> windowListener_;
    std::uint32_t hook_ = 0;
    InputSystem* previous_ = nullptr;
};

}  // namespace engine
