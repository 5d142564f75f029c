// The window's events (SDL), translated into input events.
#include <SDL.h>

#include "engine/input/input_state.h"

namespace engine::input {

namespace {

// The range cases need letters, digits and function keys to be consecutive both in SDL and in
// KeyCode: SDLK_c is 2 past SDLK_a, so it becomes the code 2 past A. Reordering KeyCode inside
// such a run would break them without a compile error.
std::optional<KeyCode> FromSdl(SDL_Keycode sym) {
    if (sym >= SDLK_a && sym <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (sym - SDLK_0));
    }
    if (sym >= SDLK_F1 && sym <= SDLK_F12) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sym - SDLK_F1));
    }
    switch (sym) {
        case SDLK_ESCAPE:
        // The Android back button acts as Escape, matching the script name "back".
        case SDLK_AC_BACK:
            return KeyCode::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_DELETE:
            return KeyCode::Delete;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_MENU:
        case SDLK_APPLICATION:
            return KeyCode::Menu;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        default:
            return std::nullopt;
    }
}

// The menu key stand-in: F1 reads as F1 and as the menu key.
void AddKey(std::vector<InputEvent>& out, KeyCode key, bool down) {
    const auto kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    out.push_back(InputEvent{.kind = kind, .key = key});
    // The second event has the same kind as the first, so releasing F1 also releases the menu key
    // and it cannot stay held.
    if (key == KeyCode::F1) out.push_back(InputEvent{.kind = kind, .key = KeyCode::Menu});
}

// Window pixels (top-left origin) to screen pixels (bottom-left), in the renderer's logical
// size when it has one (SDL already scales mouse coordinates into it).
Vector2 ScreenPoint(Uint32 windowId, int x, int y) {
    int height = 0;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
        int logicalW = 0, logicalH = 0;
        if (SDL_Renderer* renderer = SDL_GetRenderer(window))
            SDL_RenderGetLogicalSize(renderer, &logicalW, &logicalH);
        // The logical height stays 0 when the window has no renderer or the renderer has no
        // logical size; the window's own height is used then.
        if (logicalH > 0) {
            height = logicalH;
        } else {
            int w = 0;
            SDL_GetWindowSize(window, &w, &height);
        }
    }
    // The extra 1 maps pixel rows onto pixel rows: with a height of 720, row 0 at the top becomes
    // 719 and row 719 becomes 0.
    return Vector2(static_cast<float>(x), static_cast<float>(height - 1 - y));
}

// SDL numbers the buttons left, middle, right from 1, while the engine uses 0 left, 1 right, 2
// middle. The results index the button arrays of kMouseButtons entries, so a further button needs
// that constant raised as well.
int ButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

}  // namespace

void PollWindowEvents(std::vector<InputEvent>& out,
                      const std::function<void(const void*)>& listener) {
    // Without SDL's event subsystem, as in a run with no window, there is nothing to poll and
    // `out` is left alone.
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
    using K = InputEvent::Kind;
    SDL_Event e;
    // Empties the queue on each call and appends in arrival order, so a press and its release
    // within one frame both reach `out`, in that order.
    while (SDL_PollEvent(&e) != 0) {
        // Assumed true, and cleared only by the default cases. An event dropped inside a handled
        // case, such as an extra mouse button or an unmapped key, is therefore not passed to the
        // listener either.
        bool used = true;
        switch (e.type) {
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                const int button = ButtonIndex(e.button.button);
                if (button < 0) break;
                out.push_back(InputEvent{
                    .kind = e.type == SDL_MOUSEBUTTONDOWN ? K::PointerDown : K::PointerUp,
                    .button = button,
                    .position = ScreenPoint(e.button.windowID, e.button.x, e.button.y)});
                break;
            }
            case SDL_MOUSEMOTION:
                out.push_back(
                    InputEvent{.kind = K::PointerMove,
                               .position = ScreenPoint(e.motion.windowID, e.motion.x, e.motion.y)});
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // A held key makes the system send further key-down events marked as repeats;
                // dropping them leaves one KeyDown per real press. Repeated characters still
                // arrive, through SDL_TEXTINPUT.
                if (e.key.repeat != 0) break;
                if (const auto key = FromSdl(e.key.keysym.sym))
                    AddKey(out, *key, e.type == SDL_KEYDOWN);
                break;
            case SDL_TEXTINPUT:
                // Typed text comes as UTF-8 after the keyboard layout and shift are applied,
                // separately from the key events, so one key press can give both a KeyDown and a
                // Text.
                out.push_back(InputEvent{.kind = K::Text, .text = e.text.text});
                break;
            // Mobile systems report a move to the background this way; on the desktop, minimising
            // the window below gives the same Pause.
            case SDL_APP_WILLENTERBACKGROUND:
                out.push_back(InputEvent{.kind = K::Pause});
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                out.push_back(InputEvent{.kind = K::Resume});
                break;
            case SDL_QUIT:
                out.push_back(InputEvent{.kind = K::Quit});
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        out.push_back(InputEvent{.kind = K::Focus});
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        out.push_back(InputEvent{.kind = K::Blur});
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        out.push_back(InputEvent{.kind = K::Pause});
                        break;
                    // SDL also sends this when a maximised window returns to its normal size, so a
                    // Resume can come without a Pause before it.
                    case SDL_WINDOWEVENT_RESTORED:
                        out.push_back(InputEvent{.kind = K::Resume});
                        break;
                    // Closing the last window makes SDL send SDL_QUIT as well, so one click can
                    // put two Quit events in `out`.
                    case SDL_WINDOWEVENT_CLOSE:
                        out.push_back(InputEvent{.kind = K::Quit});
                        break;
                    default:
                        used = false;
                        break;
                }
                break;
            default:
                used = false;
                break;
        }
        // The listener gets a pointer to the local SDL_Event, which the next poll overwrites, so
        // it must copy whatever it wants to keep. The emptiness test matters because calling an
        // empty std::function throws.
        if (!used && listener) listener(&e);
    }
}

}  // namespace engine::input
