/*
 * Builds a fixed, repeatable scene and hands out its render system and renderer list, so different
 * drawing paths can be measured on the same content. The constructor does all the work: it starts
 * the engine and the render system, loads the art, then adds the camera, sprites and texts from
 * back to front. Sprites go through one local helper that sizes, places and records them. Callers
 * then call RenderFrame on the render system, or walk the list to draw the geometry by other
 * means.
 */
#pragma once
// A battle-sized frame at 540 x 960: three background layers, 300 enemies (48-64 px, every
// fifth one turned), 5,000 pattern bullets (12-24 px), 500 player projectiles, 100 pickups
// and coins and 20 texts, a few of them through glow and hue-shift materials. The renderers
// are made in drawing order, so creation order is the order every backend draws them in.
#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/render.h"
#include "engine/time/time.h"

namespace engine::bench {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

// The main camera of a 540 x 960 portrait screen, 100 pixels per unit.
inline void MakeCamera() {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition({0, 0, -10});
    // The size is half the visible height: 2 x 4.8 units x 100 pixels = 960 rows, and 540 columns
    // show 5.4 units.
    cam->AddComponent<Camera>()->SetOrthographicSize(4.8f);
}

class BattleFrame {
public:
    // The benchmarks pass drawThreads as the threads beside the main one: 0 for one thread, 7 for
    // eight.
    explicit BattleFrame(std::unique_ptr<RenderBackend> backend, int drawThreads = -1) {
        Console::SetEcho(false);
        engine_ = std::make_unique<Engine>();
        render_ = std::make_unique<RenderSystem>(std::move(backend),
                                                 RenderSettings{.drawThreads = drawThreads});
        Sprites::LoadArt(KELVARIN_CONTENT_DIR);
        MakeCamera();
        // The fixed seed makes every run build the same scene. Adding, removing or reordering a
        // draw from it changes all sprites placed afterwards.
        RandomSource random(7);
        auto place = [&](SpritePtr sprite, int order, float pixels, float turn) {
            GameObject* go = GameObject::Create("sprite");
            // The range goes a little past the visible 2.7 by 4.8 units, so some sprites are cut
            // by the screen edge.
            go->transform()->SetPosition({random.Range(-2.9f, 2.9f), random.Range(-5.0f, 5.0f), 0});
            // The longer side gets the requested size and the shape is kept: a 64 x 32 sprite
            // asked for at 48 pixels is scaled by 0.75 to 48 x 24. This assumes 100 sprite pixels
            // per unit, like the camera.
            const float longest = std::max(sprite->rect().width, sprite->rect().height);
            const float scale = pixels / longest;
            go->transform()->SetLocalScale({scale, scale, 1});
            if (turn != 0.0f) go->transform()->SetRotation(Quaternion::Euler(0, 0, turn));
            auto* r = go->AddComponent<SpriteRenderer>();
            r->SetSprite(std::move(sprite));
            r->SetSortingOrder(order);
            renderers_.push_back(r);
            return r;
        };
        for (int layer = 0; layer < 3; ++layer) {
            // The texture is 240 rows high, so 960 / 240 scales it by 4 to the full screen. The
            // random position from the helper is then replaced by the centre.
            SpriteRenderer* r = place(Background(layer), 0, float(kHeight), 0.0f);
            r->transform()->SetPosition({0, 0, 0});
        }
        auto glow = std::make_shared<Material>("Sprites/Additive");
        auto hue = std::make_shared<Material>("Sprites/HueShift");
        hue->SetFloat("_HueShift", 60);
        const char* enemies[] = {"Scout", "Drone", "Wasp", "Striker", "Heavy", "Reaper"};
        for (int i = 0; i < 300; ++i) {
            // Every fifth enemy is turned, 60 in all, by at least 5 degrees from upright. The
            // hue-shifted ones (3, 13, 23...) are never among them.
            SpriteRenderer* r = place(Sprites::Find(std::string("Art/Enemies/") + enemies[i % 6]),
                                      1, random.Range(48.0f, 64.0f),
                                      i % 5 == 0 ? random.Range(5.0f, 355.0f) : 0.0f);
            if (i % 10 == 3) r->SetSharedMaterial(hue);
        }
        const SpritePtr coin = Sprites::Find("Art/Items/Coin");
        const SpritePtr items[] = {Sprites::Find("Art/Items/Heart"), Sprites::Find("Art/Items/Bomb"),
                                   Sprites::Find("Art/Items/Booster")};
        for (int i = 0; i < 100; ++i)
            place(i % 2 == 0 ? coin : items[i % 3], 2, random.Range(24.0f, 40.0f), 0.0f);
        const SpritePtr projectile = Sprites::Find("Art/Bullets/Basic");
        for (int i = 0; i < 500; ++i) place(projectile, 3, random.Range(16.0f, 24.0f), 0.0f);
        const SpritePtr bullet = Sprites::Find("Art/Bullets/Enemy");
        const SpritePtr spark = Sprites::Find("Art/Fx/Glow");
        for (int i = 0; i < 5000; ++i) {
            // Each glow is followed by 24 bullets in the same sorting order, so the material
            // changes again and again within the layer and long batches are broken up.
            SpriteRenderer* r = place(i % 25 == 0 ? spark : bullet, 4, random.Range(12.0f, 24.0f), 0.0f);
            if (i % 25 == 0) r->SetSharedMaterial(glow);
        }
        for (int i = 0; i < 20; ++i) {
            GameObject* go = GameObject::Create("text");
            go->transform()->SetPosition({random.Range(-2.5f, 1.0f), random.Range(-4.5f, 4.5f), 0});
            auto* t = go->AddComponent<TextMesh>();
            t->SetText("Score " + std::to_string(1000 * i + 321));
            t->SetCharacterSize(0.1f);
            t->SetFontSize(28);
            t->SetSortingOrder(5);
            renderers_.push_back(t);
        }
    }

    RenderSystem& render() { return *render_; }
    // Every renderer of the frame, in drawing order.
    const std::vector<Renderer*>& renderers() const { return renderers_; }

private:
    // Full-screen layers: an opaque sky, then two half-transparent bands of stars.
    SpritePtr Background(int layer) {
        auto texture = std::make_shared<Texture2D>(kWidth / 4, kHeight / 4);
        // A generator per layer gives the two star bands different patterns and leaves the
        // constructor's sequence untouched.
        RandomSource random(100 + layer);
        for (int y = 0; y < texture->height(); ++y) {
            for (int x = 0; x < texture->width(); ++x) {
                // Blue rises from 40 to 40 + 239 / 4 = 99, well within a byte.
                Color32 c(20, 10, static_cast<std::uint8_t>(40 + y / 4), 255);
                if (layer > 0) {
                    // About one texel in twenty becomes a star; the rest stay fully clear.
                    c = random.value() < 0.05f ? Color32(255, 255, 230, 160) : Color32(0, 0, 0, 0);
                }
                texture->SetPixel(x, y, c);
            }
        }
        // Clamping keeps filtered edge texels from mixing with the opposite side when magnified.
        texture->SetWrapMode(TextureWrapMode::Clamp);
        texture->Apply();
        textures_.push_back(texture);
        return Sprite::Create(texture, Rect(0, 0, float(texture->width()), float(texture->height())),
                              {0.5f, 0.5f}, 100.0f);
    }

    // Members are destroyed in reverse order, so the render system goes before the engine it was
    // created after.
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<RenderSystem> render_;
    std::vector<Renderer*> renderers_;
    std::vector<Texture2DPtr> textures_;
};

}  // namespace engine::bench
