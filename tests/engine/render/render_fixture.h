#pragma once
// A frame loop with a render system on a small offscreen screen (100 x 100 pixels, a camera
// of orthographic size 5, so one world unit is 10 pixels and the origin is at the centre).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/render.h"
#include "support/engine_fixture.h"

namespace engine::testing {

class RenderFixture : public EngineFixture {
protected:
    static constexpr int kSize = 100;

    void SetUp() override {
        EngineFixture::SetUp();
        render_ = std::make_unique<RenderSystem>(engine(), MakeBackend());
    }
    void TearDown() override {
        render_.reset();
        EngineFixture::TearDown();
    }
    virtual std::unique_ptr<RenderBackend> MakeBackend() {
        return MakeOffscreenBackend(kSize, kSize);
    }

    RenderSystem& render() { return *render_; }

    // The main camera at (0, 0, -10) looking at the origin.
    Camera* MakeMainCamera(Color background = Color(0, 0, 0, 1)) {
        GameObject* go = MakeObject("Main Camera");
        go->SetTag("MainCamera");
        go->transform()->SetPosition({0, 0, -10});
        Camera* camera = go->AddComponent<Camera>();
        camera->SetOrthographicSize(5.0f);
        camera->SetBackgroundColor(background);
        return camera;
    }

    // A sprite of one flat colour, `pixels` wide and high (100 pixels per unit).
    static SpritePtr SolidSprite(Color color, int pixels = 100) {
        auto texture = std::make_shared<Texture2D>(pixels, pixels);
        std::vector<Color> fill(static_cast<std::size_t>(pixels) * pixels, color);
        texture->SetPixels(fill);
        texture->Apply();
        return Sprite::Create(texture, Rect(0, 0, float(pixels), float(pixels)));
    }

    // A sprite renderer with a flat colour sprite of `units` world units at `position`.
    SpriteRenderer* MakeSprite(std::string name, Color color, Vector3 position,
                               float units = 1.0f) {
        SpriteRenderer* r = MakeWith<SpriteRenderer>(std::move(name));
        r->SetSprite(SolidSprite(color));
        r->transform()->SetPosition(position);
        r->transform()->SetLocalScale({units, units, 1});
        return r;
    }

    Color32 Pixel(int x, int y) const { return render_->frame().data()[y * kSize + x]; }

    // Two texels, red then blue, unfiltered and repeating: u below 0.5 (of a repeat) reads red.
    static TexturePtr Stripes() {
        auto t = std::make_shared<Texture2D>(2, 1);
        t->SetPixel(0, 0, Color::red());
        t->SetPixel(1, 0, Color::blue());
        t->SetFilterMode(FilterMode::Point);
        t->SetWrapMode(TextureWrapMode::Repeat);
        t->Apply();
        return t;
    }
    // Row `y` read at x = 5, 15, ..., 95: 'r' for red, 'b' for blue, '?' for anything else.
    std::string Row(int y = 50) const {
        std::string out;
        for (int x = 5; x < kSize; x += 10) {
            const Color32 c = Pixel(x, y);
            out += c.r > 200 && c.b < 50 ? 'r' : (c.b > 200 && c.r < 50 ? 'b' : '?');
        }
        return out;
    }

private:
    std::unique_ptr<RenderSystem> render_;
};

}  // namespace engine::testing
