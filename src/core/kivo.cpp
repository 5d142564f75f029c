/*
 * Steps frame timers, supplies the shared shuffle generator, draws random values, and places UI
 * anchors at world positions. The timers keep no state here: the caller owns the float, and the
 * return value tells it whether the timer is idle, running or has just finished. Shuffles use
 * their own generator, apart from the engine's random that the range draws use, so seeding one
 * does not fix the other.
 */
#include "core/kivo.h"

#include <algorithm>
#include <memory>

#include "engine/base/base.h"
#include "engine/render/render.h"
#include "engine/time/time.h"
#include "engine/ui/ui.h"

namespace {
// Holds the one slot that rng and SeedShuffle share; it stays empty until either of them fills it.
std::unique_ptr<engine::SystemRandom>& ShuffleSource() {
    static std::unique_ptr<engine::SystemRandom> source;
    return source;
}
}  // namespace

engine::SystemRandom& Kivo::rng() {
    auto& source = ShuffleSource();
    if (!source) {
        // Seeded from the clock like a default-constructed generator (milliseconds, 32 bits).
        const auto ms = engine::WallClock::UtcTicks() / 10000;
        // The mask clears the sign bit, so the cast to int gives a seed from 0 to 2147483647.
        source = std::make_unique<engine::SystemRandom>(static_cast<int>(ms & 0x7fffffff));
    }
    return *source;
}

// Destroys the previous generator, so a reference obtained earlier from rng() must not be used
// after this call.
void Kivo::SeedShuffle(int seed) {
    ShuffleSource() = std::make_unique<engine::SystemRandom>(seed);
}

int Kivo::ManualCoutdown(float& value, float manualTime) {
    // Without this test an idle timer would report its end on every frame, as minus infinity less
    // any step is still below 0.
    if (value == StopValue) return -1;
    // manualTime only selects the step and is not its size: 0.25 with a manualTime of 5 goes to
    // about 0.15, then 0.05, and ends on the third call.
    const float left = value - (manualTime <= 0.0f ? engine::Time::deltaTime() : 0.1f);
    if (left <= 0.0f) {
        value = StopValue;
        return 1;
    }
    value = left;
    return 0;
}

int Kivo::ManualInvoke(float& value, float time) {
    // Tested before the idle state and without touching the timer, so a negative time returns 1 on
    // each call, even for an idle timer.
    if (time < 0.0f) return 1;
    if (value == StopValue) return -1;
    const float sum = value + engine::Time::deltaTime();
    if (sum >= time) {
        value = StopValue;
        return 1;
    }
    value = sum;
    return 0;
}

int Kivo::PefectRandom(int min, int max, int me) {
    // With min 0, max 3 and me 1 the result is 0 or 2. With min 1, max 2 and me 1 the loop would
    // never end.
    int draw = engine::Random::Range(min, max);
    while (draw == me) draw = engine::Random::Range(min, max);
    return draw;
}

bool Kivo::isContain(const std::vector<int>& input, int target) {
    return std::find(input.begin(), input.end(), target) != input.end();
}

float Kivo::ValueObject::GetValue() const {
    return min == max ? min : engine::Random::Range(min, max);
}

int Kivo::ValueIntObject::GetValue() const {
    // The upper bound is excluded, so 2 and 5 give 2, 3 or 4.
    return min == max ? min : engine::Random::Range(min, max);
}

float RandomValue::GetValue() const {
    return engine::Random::Range(min, max);
}

bool Kivo::TryGetCurrencySymbol(std::string_view ISOCurrencySymbol, std::string& symbol) {
    symbol.clear();
    for (const engine::CultureInfo* culture : engine::CultureInfo::SpecificCultures()) {
        if (culture != nullptr && culture->isoCurrencySymbol == ISOCurrencySymbol) {
            symbol = culture->currencySymbol;
            // The first matching culture decides: if its symbol is empty, the result is false even
            // when a later culture has one.
            break;
        }
    }
    engine::Debug::Log(std::string(ISOCurrencySymbol) + " goto " + symbol);
    return !symbol.empty();
}

void Kivo::SetAnchorToPosition(engine::RectTransform* rect, engine::Vector3 position) {
    engine::Camera* camera = engine::Camera::main();
    if (rect == nullptr || camera == nullptr) return;
    const engine::Vector3 viewport = camera->WorldToViewportPoint(position);
    const engine::Vector2 anchor(viewport.x, viewport.y);
    rect->SetAnchorMin(anchor);
    rect->SetAnchorMax(anchor);
}

void Kivo::SetAnchorToObject(engine::RectTransform* rect, const engine::GameObject* target) {
    if (target == nullptr) return;
    engine::Vector3 position = target->transform()->position();
    // Changes a local copy; the target itself does not move.
    position.z = 0.0f;
    SetAnchorToPosition(rect, position);
}

std::shared_ptr<engine::Sprite> Kivo::TextureToSpriteFull(
    const std::shared_ptr<engine::Texture2D>& texture) {
    if (!texture) return nullptr;
    return engine::Sprite::Create(texture,
                                  engine::Rect(0, 0, static_cast<float>(texture->width()),
                                               static_cast<float>(texture->height())),
                                  engine::Vector2(0.0f, 0.0f));
}
