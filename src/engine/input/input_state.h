#pragma once
// Private to the input module: the state the Input accessors read, one frame at a time.
#include <array>
#include <string>
#include <vector>

#include "engine/input/input.h"

namespace engine {

inline constexpr std::size_t kKeyCount = static_cast<std::size_t>(KeyCode::Count);
inline constexpr int kMouseButtons = 3;

struct InputSystem::State {
    // Mouse buttons: held now, pressed this frame, released this frame.
    std::array<bool, kMouseButtons> buttonHeld{};
    std::array<bool, kMouseButtons> buttonDown{};
    std::array<bool, kMouseButtons> buttonUp{};
    Vector2 mouse;          // screen pixels, bottom-left origin
    Vector2 previousMouse;  // at the start of this frame
    float deltaTime = 0.0f;

    std::array<bool, kKeyCount> keyHeld{};
    std::array<bool, kKeyCount> keyDown{};
    std::array<bool, kKeyCount> keyUp{};
    std::vector<KeyCode> releaseNextFrame;  // keys pressed with a one-frame "key" event

    std::string text;  // typed this frame

    Vector2 baseTilt;  // set by scripts
    Vector3 acceleration{0.0f, 0.0f, -1.0f};

    static std::size_t Index(KeyCode key) { return static_cast<std::size_t>(key); }
    // Clears what holds for one frame only.
    void BeginFrame();
    void PressKey(KeyCode key);
    void ReleaseKey(KeyCode key);
    void PressButton(int button);
    void ReleaseButton(int button);
    void UpdateAcceleration();
};

namespace input {
// Application state changes; each delivers to behaviours only when the state changes.
void ApplyPause(Engine* engine, bool paused);
void ApplyFocus(Engine* engine, bool focused);
void RequestQuit();
// The window's event queue, translated; other events go to `listener`.
void PollWindowEvents(std::vector<InputEvent>& out,
                      const std::function<void(const void*)>& listener);
}  // namespace input

}  // namespace engine
