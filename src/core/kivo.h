#pragma once
// Frame timers, shuffles and random ranges shared by timed behaviours.
//
// A frame timer is a float owned by its behaviour: Kivo::StopValue (minus infinity) while
// idle, else the time left (countdown) or the time run so far (count-up). The owner steps it
// once per frame.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/base.h"
#include "engine/object/object.h"

namespace engine {
class GameObject;
class RectTransform;
class Sprite;
class Texture2D;
}  // namespace engine

class Kivo {
public:
    static constexpr float StopValue = -std::numeric_limits<float>::infinity();

    // One countdown step: -1 while idle (nothing changes); else subtracts the frame time
    // (manualTime <= 0) or 0.1, and on reaching 0 or less sets the timer idle and returns 1
    // (once); otherwise 0.
    static int ManualCoutdown(float& value, float manualTime);
    // One count-up step: 1 at once for a negative `time`; -1 while idle; else adds the frame
    // time and on reaching `time` sets the timer idle and returns 1; otherwise 0.
    static int ManualInvoke(float& value, float time);

    // Fisher-Yates from the end with the shared shuffle generator.
    template <class T>
    static void Shuffle(std::vector<T>& list) {
        for (int n = static_cast<int>(list.size()); n > 1; --n) {
            const int k = rng().Next(n);
            using std::swap;
            swap(list[k], list[n - 1]);
        }
    }
    // The shuffle generator, made on first use seeded from the clock. Tests and replays seed
    // it with SeedShuffle.
    static engine::SystemRandom& rng();
    static void SeedShuffle(int seed);

    // One of the declared values of E (those of engine::EnumText<E>), with a new generator.
    template <class E>
    requires engine::HasEnumText<E>
    static E RandomEnumValue() {
        const auto& entries = engine::EnumText<E>::entries;
        engine::SystemRandom random;
        return entries[random.Next(static_cast<int>(std::size(entries)))].value;
    }

    // Draws the engine's integer random in [min, max) until it differs from `me`. The range
    // must hold another value.
    static int PefectRandom(int min, int max, int me);
    static bool isContain(const std::vector<int>& input, int target);

    // The currency symbol of the first specific culture whose region uses the ISO code
    // (logs "<code> goto <symbol>"); false and an empty symbol when none does.
    static bool TryGetCurrencySymbol(std::string_view ISOCurrencySymbol, std::string& symbol);
    // Both anchors of `rect` at the main camera's viewport point of `target`'s position
    // (z taken as 0), or of `position` (z kept). Nothing without a camera or a rectangle.
    static void SetAnchorToObject(engine::RectTransform* rect, const engine::GameObject* target);
    static void SetAnchorToPosition(engine::RectTransform* rect, engine::Vector3 position);
    // A sprite over the whole texture with its pivot at (0, 0).
    static std::shared_ptr<engine::Sprite> TextureToSpriteFull(
        const std::shared_ptr<engine::Texture2D>& texture);

    struct ValueObject {
        float min = 0.0f;
        float max = 0.0f;
        ValueObject() = default;
        explicit ValueObject(float value) : min(value), max(value) {}
        ValueObject(float min, float max) : min(min), max(max) {}
        // min when equal, else uniform in [min, max].
        float GetValue() const;
        void VisitFields(engine::FieldVisitor& v) {
            v("min", min);
            v("max", max);
        }
    };
    struct ValueIntObject {
        int min = 0;
        int max = 0;
        ValueIntObject() = default;
        explicit ValueIntObject(int value) : min(value), max(value) {}
        ValueIntObject(int min, int max) : min(min), max(max) {}
        // min when equal, else uniform in [min, max).
        int GetValue() const;
        void VisitFields(engine::FieldVisitor& v) {
            v("min", min);
            v("max", max);
        }
    };
};

// A random range set in data assets: uniform in [min, max], also when they are equal.
struct RandomValue {
    float min = 0.0f;
    float max = 0.0f;
    float GetValue() const;
    void VisitFields(engine::FieldVisitor& v) {
        v("min", min);
        v("max", max);
    }
};

// Tag names and physics layer numbers of the game's scene objects.
struct ValueManager {
    struct TagManager {
        static constexpr std::string_view TAG_UNTAGGED = "Untagged";
        static constexpr std::string_view TAG_PLAYER = "Player";
        static constexpr std::string_view TAG_ENEMY = "Enemy";
        static constexpr std::string_view TAG_DEAD = "Dead";
        static constexpr std::string_view TAG_ENEMYBOSS = "EnemyBoss";
        static constexpr std::string_view TAG_GOLD = "EnemyGold";
        static constexpr std::string_view TAG_ITEM = "Item";
        static constexpr std::string_view TAG_SHIELD = "Shield";
        static constexpr std::string_view TAG_ENEMY_BONUS = "EnemyBonus";
    };
    struct LayerManger {
        static constexpr int LAYER_ENEMY = 8;
        static constexpr int LAYER_ENEMY_BULLET = 12;
    };
};

struct TimeConstant {
    static constexpr float COMMON_WAITING_TIMEOUT = 30.0f;
    static constexpr int DISPLAY_POPUP_TIME_DEFAULT = 10;
    static constexpr float TIME_THINKING_REMIND = 5.0f;
    static inline int MY_PINGPONG_TIME = 30;
    static inline int IP_PING_TIME = 2;
};
