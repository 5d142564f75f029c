/*
 * Plays a warning flash on a UI image. PlayWarning switches the panel on, builds one tween
 * sequence on the first call and rewinds it on later ones; the sequence's last callback switches
 * the panel off again through HideWarning. The callbacks run after PlayWarning has returned, so
 * they hold their own references to panel and picture and test them before use.
 */
#include "combat/warning_panel.h"

#include "core/function_extension.h"
#include "core/music_manager.h"

float WarningPanel::PlayWarning() {
    gameObject()->SetActive(true);
    engine::Image* image = warningImage.get();
    if (image) {
        image->transform()->SetLocalScale({10.0f, 10.0f, 10.0f});
        image->SetColor({1.0f, 1.0f, 1.0f, 0.3f});
    }
    // SetAutoKill(false) below keeps a finished sequence active, so later calls land here. Changes
    // to fadeTime, loopCount or easeInput no longer reach a sequence that is already built.
    if (_fadeSequence.IsActive()) {
        _fadeSequence.Rewind(true);
        _fadeSequence.Play();
        return _fadeSequence.Duration(true);
    }
    namespace tw = engine::tween;
    engine::Ref<WarningPanel> self = this;
    const auto sound = [self] {
        if (self) self->PlayWarningSound();
    };
    // A panel without its picture still keeps the flash's timing.
    const engine::Ref<engine::Image> picture = warningImage;
    const auto fade = [&](float alpha) {
        return tw::To([picture] { return picture ? picture->color().a : 0.0f; },
                      [picture](float a) {
                          if (picture) FunctionExtension::SetAlpha(picture.get(), a);
                      },
                      alpha, fadeTime)
            .SetEase(easeInput);
    };
    _loopSequence = tw::NewSequence();
    // One blink is a dip to alpha 0.3 and back to 1, so it lasts two fadeTime.
    _loopSequence.Append(fade(0.3f)).Append(fade(1.0f)).SetLoops(loopCount).OnStepComplete(sound);
    _fadeSequence = tw::NewSequence();
    if (image) _fadeSequence.Insert(0.0f, tw::Scale(image->transform(), engine::Vector3::one(), fadeTime).SetEase(easeInput));
    else _fadeSequence.AppendInterval(fadeTime);
    // With fadeTime 0.5 and loopCount 4: zoom 0.5, fade in 0.5, blinks 4 x 1.0, fade out 0.5,
    // pause 0.5, which gives 6.5 seconds.
    _fadeSequence.Append(fade(1.0f).OnComplete(sound))
        .Append(_loopSequence)
        .Append(fade(0.0f))
        .AppendInterval(fadeTime)
        .AppendCallback([self] {
            if (self) self->HideWarning();
        })
        .SetAutoKill(false);
    tw::LinkTo(_fadeSequence, this);
    return _fadeSequence.Duration(true);
}

void WarningPanel::HideWarning() { gameObject()->SetActive(false); }

void WarningPanel::PlayWarningSound() {
    if (MusicManager* music = MusicManager::Instance()) music->PlayOneShot(warningSound.ptr(), MusicManager::SourceAudio::Effect);
}

void WarningPanel::OnDestroy() { _fadeSequence.Kill(); }

void WarningPanel::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("warningImage", warningImage);
    v("warningSound", warningSound);
    v("fadeTime", fadeTime);
    v("loopCount", loopCount);
    v("easeInput", easeInput);
}
