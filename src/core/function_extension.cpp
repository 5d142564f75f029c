/*
 * Changes and tweens transparency, recolours sprites, picks a target by tag and keeps weapon
 * upgrade records. The weapon functions cache nothing: each call goes to the preference store,
 * under the bare weapon id for the level and a prefixed id for the time and the flag. These three
 * records are written separately, so a caller that starts an upgrade has to set each one it needs.
 */
#include "core/function_extension.h"

#include <charconv>
#include <limits>

#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/tween/tween.h"

namespace FunctionExtension {

void SetAlpha(engine::SpriteRenderer* renderer, float alpha) {
    if (renderer == nullptr) return;
    engine::Color c = renderer->color();
    c.a = alpha;
    renderer->SetColor(c);
}

void SetAlpha(engine::tween::ColorTarget* target, float alpha) {
    if (target == nullptr) return;
    engine::Color c = target->GetTweenColor();
    c.a = alpha;
    target->SetTweenColor(c);
}

engine::tween::Tween DoAlpha(engine::tween::ColorTarget* target, float endValue, float duration) {
    return engine::tween::Fade(target, endValue, duration);
}

engine::tween::Tween DoAlpha(engine::SpriteRenderer* renderer, float endValue, float duration) {
    // Both lambdas hold this Ref and test it at each call, so once it is empty the getter yields 0
    // and the setter does nothing.
    engine::Ref<engine::SpriteRenderer> target = renderer;
    return engine::tween::LinkTo(engine::tween::To([target] { return target ? target->color().a : 0.0f; },
                                                   [target](float a) {
                                                       if (target) SetAlpha(target.get(), a);
                                                   },
                                                   endValue, duration),
                                 renderer);
}

void ChangeColorRecursive(engine::GameObject* parent, engine::Color color) {
    if (parent == nullptr) return;
    for (engine::SpriteRenderer* r : parent->GetComponentsInChildren<engine::SpriteRenderer>(false)) {
        // Replaces the whole colour, alpha included, so a faded sprite takes on the alpha of
        // `color`.
        r->SetColor(color);
    }
}

engine::Color TryParseColorString(std::string_view) { return engine::Color::white(); }

engine::GameObject* FindClosestObjectWithTag(const engine::GameObject* reference, std::string_view tag) {
    if (reference == nullptr) return nullptr;
    const engine::Vector3 from = reference->transform()->position();
    engine::GameObject* best = nullptr;
    float bestDistance = 0.0f;
    for (engine::GameObject* candidate : engine::GameObject::FindGameObjectsWithTag(tag)) {
        const engine::Vector3 at = candidate->transform()->position();
        // Also skips candidates level with the reference, and the reference itself if it has the
        // tag.
        if (!(at.y > from.y)) continue;
        const float distance = engine::Vector3::Distance(at, from);
        // Strictly greater, starting from 0: of candidates at distances 4, 9 and 9, the second is
        // returned.
        if (distance > bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    return best;
}

namespace {
// Appends in steps because a std::string and a string_view have no common operator+ before C++26.
std::string Key(std::string_view prefix, std::string_view weaponId) {
    std::string key(prefix);
    key += weaponId;
    return key;
}
}  // namespace

int GetWeaponLevel(std::string_view weaponId) { return engine::Prefs::GetInt(weaponId, 0); }
void SetWeaponLevel(std::string_view weaponId, int level) { engine::Prefs::SetInt(weaponId, level); }

engine::DateTime GetWeaponLastUpgradeTime(std::string_view weaponId) {
    const std::string key = Key("LAST_UPGRADE_", weaponId);
    // With no record the moment returned is the present, so the time elapsed since the upgrade
    // comes out as about zero.
    if (!engine::Prefs::HasKey(key)) return engine::DateTime::Now();
    const std::string text = engine::Prefs::GetString(key);
    std::int64_t binary = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), binary);
    // Both tests are needed: ec catches empty, non-numeric or overflowing text, while the end test
    // catches trailing characters, as in "123abc", where parsing stops after 123 without an error.
    if (ec == std::errc() && end == text.data() + text.size()) {
        if (auto date = engine::DateTime::TryFromBinary(binary)) return *date;
    }
    // A damaged record reads like a missing one.
    return engine::DateTime::Now();
}

void SetWeaponLastUpgradeTime(std::string_view weaponId) {
    // Must stay plain decimal, with at most a leading minus, because the reader accepts nothing
    // else around the number.
    engine::Prefs::SetString(Key("LAST_UPGRADE_", weaponId),
                             std::to_string(engine::DateTime::Now().ToBinary()));
}

bool IsUpgrading(std::string_view weaponId) {
    return engine::Prefs::GetInt(Key("UPGRADING_", weaponId), 0) == 1;
}
void SetUpgrading(std::string_view weaponId, bool upgrading) {
    // Clearing writes 0 rather than removing the key, and the stored upgrade time is left alone.
    engine::Prefs::SetInt(Key("UPGRADING_", weaponId), upgrading ? 1 : 0);
}

}  // namespace FunctionExtension
