// The input system's frame step, and the Input and Application accessors over it.
#include <algorithm>
#include <cmath>

#include "engine/base/base.h"
#include "engine/input/input_state.h"
#include "engine/time/time.h"

namespace engine {

namespace {

// Null until a system is constructed. Constructors and destructors of InputSystem are the writers;
// the accessors below reach the live state through it.
InputSystem* g_current = nullptr;

// Lives apart from InputSystem::State, so pause, focus and quit outlast any one input system and
// can change when none runs. Nothing sets quitRequested back to false, so a quit request holds for
// the rest of the process.
struct ApplicationState {
    bool quitRequested = false;
    bool focused = true;
    bool paused = false;
};
// A function-local static is built on first use, so callers don't depend on static initialization
// order.
ApplicationState& App() {
    static ApplicationState state;
    return state;
}

// Null when no system is current; each accessor must test for that before reading.
const InputSystem::State* Current() {
    return g_current ? &g_current->state() : nullptr;
}

bool ValidButton(int button) {
    return button >= 0 && button < kMouseButtons;
}

// Rejects None and the Count sentinel as well as values beyond it, so the key can be used as an
// array subscript afterwards.
bool ValidKey(KeyCode key) {
    return key > KeyCode::None && key < KeyCode::Count;
}

}  // namespace

// ---- state

void InputSystem::State::BeginFrame() {
    // Down and up flags last one frame, while the held arrays carry over untouched.
    buttonDown.fill(false);
    buttonUp.fill(false);
    keyDown.fill(false);
    keyUp.fill(false);
    text.clear();
    // Saved before this frame's events move the pointer, so mouse minus previousMouse is the
    // movement applied in this frame.
    previousMouse = mouse;
    // Must come after keyUp is cleared, or the up flag set here would be lost. A KeyPress applied
    // in frame 20 thus reads as down in 20 and as up in 21.
    std::vector<KeyCode> release;
    release.swap(releaseNextFrame);
    for (KeyCode key : release) ReleaseKey(key);
}

// A press of a key already held is ignored, so repeated KeyDown events don't raise keyDown again.
// A press and release applied in one frame leave both keyDown and keyUp set and keyHeld false.
void InputSystem::State::PressKey(KeyCode key) {
    if (!ValidKey(key) || keyHeld[Index(key)]) return;
    keyHeld[Index(key)] = true;
    keyDown[Index(key)] = true;
}

// A release without a matching press does nothing, so keyUp is raised only for a key that was
// held.
void InputSystem::State::ReleaseKey(KeyCode key) {
    if (!ValidKey(key) || !keyHeld[Index(key)]) return;
    keyHeld[Index(key)] = false;
    keyUp[Index(key)] = true;
}

void InputSystem::State::PressButton(int button) {
    if (!ValidButton(button) || buttonHeld[static_cast<std::size_t>(button)]) return;
    buttonHeld[static_cast<std::size_t>(button)] = true;
    buttonDown[static_cast<std::size_t>(button)] = true;
}

void InputSystem::State::ReleaseButton(int button) {
    if (!ValidButton(button) || !buttonHeld[static_cast<std::size_t>(button)]) return;
    buttonHeld[static_cast<std::size_t>(button)] = false;
    buttonUp[static_cast<std::size_t>(button)] = true;
}

// Derived afresh from the base tilt and the arrow keys held, so opposite arrows cancel out and
// nothing accumulates between frames.
void InputSystem::State::UpdateAcceleration() {
    const auto held = [this](KeyCode k) { return keyHeld[Index(k)] ? kKeyTilt : 0.0f; };
    const float x =
        std::clamp(baseTilt.x + held(KeyCode::RightArrow) - held(KeyCode::LeftArrow), -1.0f, 1.0f);
    const float y =
        std::clamp(baseTilt.y + held(KeyCode::UpArrow) - held(KeyCode::DownArrow), -1.0f, 1.0f);
    // With no base tilt and only Right held, x is 0.5, y is 0 and z is -sqrt(0.75), about -0.866.
    // The max stops the square root from getting a negative argument when x and y are both large.
    const float z = -std::sqrt(std::max(0.0f, 1.0f - x * x - y * y));
    acceleration = Vector3(x, y, z);
}

// ---- application

namespace input {

// The state changes before the engine is told, so a handler that asks isPaused() sees the new
// value and a nested identical report is dropped. Without an engine the state still changes.
void ApplyPause(Engine* engine, bool paused) {
    if (App().paused == paused) return;
    App().paused = paused;
    if (engine) engine->SendApplicationPause(paused);
}

void ApplyFocus(Engine* engine, bool focused) {
    if (App().focused == focused) return;
    App().focused = focused;
    if (engine) engine->SendApplicationFocus(focused);
}

void RequestQuit() {
    if (!App().quitRequested) Debug::Log("Application: quit requested");
    App().quitRequested = true;
}

}  // namespace input

namespace Application {
void Quit() {
    input::RequestQuit();
}
bool isQuitRequested() {
    return App().quitRequested;
}
bool isFocused() {
    return App().focused;
}
bool isPaused() {
    return App().paused;
}

// With a current system, isPaused() keeps its old value until the queued event is applied, in
// order with the other queued input.
void NotifyPause(bool paused) {
    if (g_current) {
        g_current->Queue(
            InputEvent{.kind = paused ? InputEvent::Kind::Pause : InputEvent::Kind::Resume});
    } else {
        input::ApplyPause(Engine::Current(), paused);
    }
}

void NotifyFocus(bool focused) {
    if (g_current) {
        g_current->Queue(
            InputEvent{.kind = focused ? InputEvent::Kind::Focus : InputEvent::Kind::Blur});
    } else {
        input::ApplyFocus(Engine::Current(), focused);
    }
}
}  // namespace Application

// ---- accessors

namespace Input {

bool GetMouseButtonDown(int button) {
    const auto* s = Current();
    return s && ValidButton(button) && s->buttonDown[static_cast<std::size_t>(button)];
}
bool GetMouseButton(int button) {
    const auto* s = Current();
    return s && ValidButton(button) && s->buttonHeld[static_cast<std::size_t>(button)];
}
bool GetMouseButtonUp(int button) {
    const auto* s = Current();
    return s && ValidButton(button) && s->buttonUp[static_cast<std::size_t>(button)];
}
Vector3 mousePosition() {
    const auto* s = Current();
    return s ? Vector3(s->mouse.x, s->mouse.y, 0.0f) : Vector3();
}

// The release frame still counts as a touch, which lets GetTouch report Ended.
int touchCount() {
    const auto* s = Current();
    return s && (s->buttonHeld[0] || s->buttonUp[0]) ? 1 : 0;
}

Touch GetTouch(int index) {
    Touch t;
    const auto* s = Current();
    // touchCount() is 0 without a current system, so this test also guards the uses of s below.
    if (index != 0 || touchCount() == 0) {
        Debug::LogError("Input::GetTouch(" + std::to_string(index) + "): there are " +
                        std::to_string(touchCount()) + " touches");
        return t;
    }
    t.position = s->mouse;
    t.deltaPosition = s->mouse - s->previousMouse;
    t.deltaTime = s->deltaTime;
    // The order decides overlaps: a press and release in the same frame reads as Began, and a
    // release with movement reads as Ended.
    if (s->buttonDown[0])
        t.phase = TouchPhase::Began;
    else if (s->buttonUp[0])
        t.phase = TouchPhase::Ended;
    else if (t.deltaPosition.x != 0.0f || t.deltaPosition.y != 0.0f)
        t.phase = TouchPhase::Moved;
    else
        t.phase = TouchPhase::Stationary;
    return t;
}

bool GetKeyDown(KeyCode key) {
    const auto* s = Current();
    return s && ValidKey(key) && s->keyDown[InputSystem::State::Index(key)];
}
bool GetKey(KeyCode key) {
    const auto* s = Current();
    return s && ValidKey(key) && s->keyHeld[InputSystem::State::Index(key)];
}
bool GetKeyUp(KeyCode key) {
    const auto* s = Current();
    return s && ValidKey(key) && s->keyUp[InputSystem::State::Index(key)];
}
bool anyKey() {
    const auto* s = Current();
    if (!s) return false;
    return std::find(s->keyHeld.begin(), s->keyHeld.end(), true) != s->keyHeld.end() ||
           std::find(s->buttonHeld.begin(), s->buttonHeld.end(), true) != s->buttonHeld.end();
}
bool anyKeyDown() {
    const auto* s = Current();
    if (!s) return false;
    return std::find(s->keyDown.begin(), s->keyDown.end(), true) != s->keyDown.end() ||
           std::find(s->buttonDown.begin(), s->buttonDown.end(), true) != s->buttonDown.end();
}

// Refers to the live buffer, which is cleared at the start of the next input frame; copy it to
// keep the text.
const std::string& inputString() {
    static const std::string none;
    const auto* s = Current();
    return s ? s->text : none;
}

Vector3 acceleration() {
    const auto* s = Current();
    return s ? s->acceleration : Vector3(0.0f, 0.0f, -1.0f);
}

}  // namespace Input

// ---- the system

InputSystem::InputSystem(Engine& engine, InputSettings settings)
    : engine_(&engine),
      settings_(settings),
      state_(std::make_unique<State>()),
      previous_(g_current) {
    // The initializer list has already saved the former current system in previous_, so this must
    // not move ahead of it.
    g_current = this;
    hook_ = engine.AddPhaseHook(
        Phase::Input, [this](Engine& e) { RunFrame(e); }, kHookOrder);
}

InputSystem::~InputSystem() {
    // The hook captures this, so it has to go before the object does.
    engine_->RemovePhaseHook(hook_);
    // A system that is no longer current leaves g_current alone.
    if (g_current == this) g_current = previous_;
}

InputSystem* InputSystem::Current() {
    return g_current;
}

void InputSystem::SetScript(InputScript script) {
    script_ = std::move(script);
    nextScriptEvent_ = 0;
}

void InputSystem::Queue(InputEvent event) {
    queued_.push_back(std::move(event));
}

void InputSystem::RunFrame(Engine& engine) {
    State& s = *state_;
    s.BeginFrame();
    s.deltaTime = static_cast<float>(engine.clock().unscaledDeltaTime);
    if (settings_.pollWindowEvents) input::PollWindowEvents(queued_, windowListener_);

    // Script lines of this frame (and any the run has already passed), then what the window
    // and code queued, each in order.
    const int frame = Time::frameCount();
    // Stops at the first event of a later frame, so it relies on the events being sorted by frame.
    while (nextScriptEvent_ < script_.events.size() &&
           script_.events[nextScriptEvent_].frame <= frame) {
        Apply(engine, script_.events[nextScriptEvent_++]);
    }
    // Applying an event can call into behaviours, which may queue more. Swapping the list out
    // keeps this loop's iterators valid and leaves new events for the next frame.
    std::vector<InputEvent> queued;
    queued.swap(queued_);
    for (const InputEvent& e : queued) Apply(engine, e);
    // Runs last because it reads the keys and base tilt the events have just set.
    s.UpdateAcceleration();
}

void InputSystem::Apply(Engine& engine, const InputEvent& e) {
    State& s = *state_;
    using K = InputEvent::Kind;
    switch (e.kind) {
        case K::PointerDown:
            s.mouse = e.position;
            s.PressButton(e.button);
            break;
        case K::PointerMove:
            s.mouse = e.position;
            break;
        case K::PointerUp:
            // Without a position the pointer stays where the last event put it.
            if (e.hasPosition) s.mouse = e.position;
            s.ReleaseButton(e.button);
            break;
        case K::KeyDown:
            s.PressKey(e.key);
            break;
        case K::KeyUp:
            s.ReleaseKey(e.key);
            break;
        case K::KeyPress:
            s.PressKey(e.key);
            s.releaseNextFrame.push_back(e.key);
            break;
        case K::Text:
            // Appends, so several text events in a frame join in order.
            s.text += e.text;
            break;
        case K::Tilt:
            s.baseTilt = e.position;
            break;
        case K::Pause:
            input::ApplyPause(&engine, true);
            break;
        case K::Resume:
            input::ApplyPause(&engine, false);
            break;
        case K::Focus:
            input::ApplyFocus(&engine, true);
            break;
        case K::Blur:
            input::ApplyFocus(&engine, false);
            break;
        case K::Quit:
            input::RequestQuit();
            break;
    }
}

}  // namespace engine
