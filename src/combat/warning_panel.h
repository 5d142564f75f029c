#pragma once
// The boss-warning flash of the battle screen: the warning picture zooms in, blinks with a
// sound at each blink, fades out and hides its panel. The flash is built once and replayed,
// so every call gives the same total duration, which the timeline boss waits before it moves in.
#include "engine/audio/audio.h"
#include "engine/object/object.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"

class WarningPanel : public engine::Behaviour {
    ENGINE_BEHAVIOUR(WarningPanel, engine::Behaviour)
public:
    engine::Ref<engine::Image> warningImage;
    engine::AudioClipRef warningSound;
    float fadeTime = 0.5f;  // s, every fade and the zoom
    int loopCount = 4;      // blinks
    engine::tween::Ease easeInput = engine::tween::Ease::Linear;

    // Starts the flash from its beginning (or again, when it runs) and gives its whole
    // duration in seconds, loops included.
    float PlayWarning();
    // Switches the panel off: the end of the flash.
    void HideWarning();

    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void PlayWarningSound();

    engine::tween::Sequence _fadeSequence;
    engine::tween::Sequence _loopSequence;
};
