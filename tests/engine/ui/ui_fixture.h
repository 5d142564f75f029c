/*
 * Gives UI tests one scene to act on and moves it forward a frame at a time. SetUp builds the
 * renderer and input on the engine, then the camera, the event system and a canvas that draws
 * through that camera, so the order matters. The Make helpers build on one another, from rectangle
 * to image to button. The pointer helpers queue an event and then step a frame, so its effects can
 * be checked as soon as they return. Tests give places as canvas points and turn them into pixels
 * with Screen, which holds only while the canvas keeps one unit per pixel.
 */
#pragma once
// A frame loop with rendering (200 x 200 offscreen pixels), input and an event system, and
// a canvas whose units are screen pixels with the origin at the screen's centre: a point
// (x, y) of the canvas is the screen pixel (100 + x, 100 + y).
#include <gtest/gtest.h>

#include <memory>

#include "engine/input/input.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "support/engine_fixture.h"

namespace engine::testing {

class UIFixture : public EngineFixture {
protected:
    // Screen uses half of this as a plain 100, so the two must change together.
    static constexpr int kSize = 200;

    void SetUp() override {
        // The base comes first, because the systems below are built on its engine.
        EngineFixture::SetUp();
        render_ = std::make_unique<RenderSystem>(engine(), MakeOffscreenBackend(kSize, kSize));
        input_ = std::make_unique<InputSystem>(engine());
        GameObject* cam = MakeObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform()->SetPosition({0, 0, -10});
        camera_ = cam->AddComponent<Camera>();
        camera_->SetOrthographicSize(5.0f);
        camera_->SetBackgroundColor(Color(0, 0, 0, 1));
        eventSystem_ = MakeWith<EventSystem>("EventSystem");
        canvas_ = MakeCanvas("Canvas");
    }
    void TearDown() override {
        // Both systems were given the engine, so they go before the base takes it down.
        input_.reset();
        render_.reset();
        EngineFixture::TearDown();
    }

    Canvas* MakeCanvas(std::string name, int order = 0) {
        GameObject* go = MakeObject(std::move(name));
        go->AddComponent<RectTransform>();
        Canvas* c = go->AddComponent<Canvas>();
        c->renderMode = RenderMode::ScreenSpaceCamera;
        // The camera must exist by now, which is why SetUp makes the canvas last.
        c->worldCamera = camera_;
        c->scaleMode = CanvasScaleMode::ConstantPixelSize;
        c->sortingOrder = order;
        // Updates the canvas at once, so a test can use its size and scale without running a
        // frame.
        Canvas::ForceUpdateCanvases();
        return c;
    }

    // An element centred at `center` of its parent (centre anchors) with `size`.
    RectTransform* MakeRect(std::string name, Component* parent, Vector2 center, Vector2 size) {
        // Anchors and pivot are left as a new RectTransform has them, and the values here count
        // from the centre because of that. A test that changes the anchors afterwards gives `size`
        // another meaning: it becomes what is added to the anchor span.
        GameObject* go = MakeObject(std::move(name), parent->gameObject());
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(center);
        return rt;
    }
    Image* MakeImage(std::string name, Component* parent, Vector2 center, Vector2 size,
                     Color color = Color::white()) {
        RectTransform* rt = MakeRect(std::move(name), parent, center, size);
        Image* image = rt->gameObject()->AddComponent<Image>();
        image->SetColor(color);
        return image;
    }
    Button* MakeButton(std::string name, Component* parent, Vector2 center, Vector2 size,
                       int* clicks = nullptr) {
        Image* image = MakeImage(std::move(name), parent, center, size);
        Button* b = image->gameObject()->AddComponent<Button>();
        // The listener keeps the pointer, so the counter must live as long as the button can be
        // clicked. With null no listener is added.
        if (clicks != nullptr) b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }

    // Screen pixel of a canvas point.
    static Vector2 Screen(Vector2 canvasPoint) {
        return {100 + canvasPoint.x, 100 + canvasPoint.y};
    }

    // Only queues: nothing reacts until a frame runs, so a direct caller has to call Step.
    void Queue(InputEvent::Kind kind, Vector2 screen) {
        InputEvent e;
        e.kind = kind;
        e.position = screen;
        input_->Queue(e);
    }
    void Press(Vector2 screen) {
        Queue(InputEvent::Kind::PointerDown, screen);
        Step();
    }
    void Release(Vector2 screen) {
        Queue(InputEvent::Kind::PointerUp, screen);
        Step();
    }
    void MoveTo(Vector2 screen) {
        Queue(InputEvent::Kind::PointerMove, screen);
        Step();
    }
    // Takes two frames, so the press and the release are never seen in the same one.
    void Click(Vector2 screen) {
        Press(screen);
        Release(screen);
    }
    // Press at `from`, move there in `steps` frames, release.
    void Drag(Vector2 from, Vector2 to, int steps = 5) {
        Press(from);
        // Starts at 1 because the press already covers the first point, and ends with t = 1,
        // exactly at `to`. From y 80 to 130 in five steps the moves go to 90, 100, 110, 120 and
        // 130.
        for (int i = 1; i <= steps; ++i) {
            const float t = float(i) / float(steps);
            MoveTo(Vector2(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
        }
        Release(to);
    }

    // Pixels are stored row after row. The index is not checked, so x and y must be from 0 to 199.
    Color32 Pixel(int x, int y) const { return render_->frame().data()[y * kSize + x]; }
    Color32 PixelAt(Vector2 canvasPoint) const {
        const Vector2 s = Screen(canvasPoint);
        // Fractions are cut off, so a point at 100.7 reads pixel 100.
        return Pixel(int(s.x), int(s.y));
    }

    RenderSystem& render() { return *render_; }
    InputSystem& input() { return *input_; }
    Canvas* canvas() { return canvas_; }
    Camera* camera() { return camera_; }
    EventSystem* eventSystem() { return eventSystem_; }

private:
    // The two systems belong to the fixture. The plain pointers below refer to objects of the
    // scene, which TearDown does not delete itself.
    std::unique_ptr<RenderSystem> render_;
    std::unique_ptr<InputSystem> input_;
    Camera* camera_ = nullptr;
    EventSystem* eventSystem_ = nullptr;
    Canvas* canvas_ = nullptr;
};

}  // namespace engine::testing
