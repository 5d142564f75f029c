/*
 * Takes a gift box through one cycle: a tap starts the shake, the shake's completion callback runs
 * ShowGift, which grants a prize and starts WaitForAnim, and that wait reports the claim to the
 * owner. _isOpened, _canClosed and _firstClose hold the stage within one showing and are reset in
 * OnEnable, while isGet and _now last from one showing to the next. The owner has to call Init
 * before it turns the countdown on, because Init clears showTimeCount.
 */
#include "frontend/box_panel2.h"

#include "core/game_utils.h"
#include "core/horvane.h"
#include "core/messages.h"
#include "core/music_manager.h"
#include "data/progress_store.h"

namespace {

void SetShown(engine::Component* component, bool shown) {
    if (component != nullptr) component->gameObject()->SetActive(shown);
}

void SetLabel(engine::Text* text, std::string value) {
    if (text != nullptr) text->SetText(std::move(value));
}

// Adding the day before cutting off the time gives the coming midnight: 14:20 on Monday becomes
// 14:20 on Tuesday, then 00:00 on Tuesday.
engine::DateTime NextMidnight() { return Horvane::Instance()->Now().AddDays(1).Date(); }

}  // namespace

void BoxPanel2::VisitFields(engine::FieldVisitor& v) {
    BaseSubPanel::VisitFields(v);
    v("duration", duration);
    v("strenght", strenght);
    v("vibrato", vibrato);
    v("randomness", randomness);
    v("boxImage", boxImage);
    v("itemImage", itemImage);
    v("receiveText", receiveText);
    v("itemNumText", itemNumText);
    v("flareParticle", flareParticle);
    v("bubbleParticle", bubbleParticle);
    v("coinSprite", coinSprite);
    v("rewardSound", rewardSound);
    v("clickSound", clickSound);
    v("loginDatabase", loginDatabase);
    v("openBoxButton", openBoxButton);
    v("capsuleSprite", capsuleSprite);
    v("showTimeCount", showTimeCount);
}

void BoxPanel2::Init(BoxAction done, BoxAction ready) {
    _now = NextMidnight();
    _OnBoxDoneAction = std::move(done);
    _OnReadyOpenAction = std::move(ready);
    isGet = false;
    showTimeCount = false;
}

void BoxPanel2::DoEnableAnim() {
    SetShown(itemImage.get(), false);
    SetShown(boxImage.get(), true);
    SetLabel(receiveText.get(), "");
    // The rocking tween made in OnEnable starts from this angle, so the box swings between -5 and
    // 5 degrees.
    if (boxImage) boxImage->transform()->SetLocalEulerAngles({0.0f, 0.0f, -5.0f});
}

void BoxPanel2::OnEnable() {
    DoEnableAnim();
    if (boxImage) {
        engine::Transform* box = boxImage->transform();
        // With auto-kill off the tween outlives a disable, so a later enable rewinds it instead of
        // stacking a second one on the same transform.
        if (!_rotateTween.IsActive()) {
            _rotateTween = engine::tween::RotateLocal(box, {0.0f, 0.0f, 5.0f}, 0.5f)
                               .SetLoops(-1, engine::tween::LoopType::Yoyo)
                               .SetAutoKill(false);
        } else {
            _rotateTween.Rewind();
        }
        _rotateTween.Play();
        if (!_shakeTween.IsActive()) {
            engine::tween::ShakeOptions options;
            options.vibrato = vibrato;
            options.randomness = randomness;
            _shakeTween = engine::tween::ShakePosition(box, duration, strenght, options)
                              .SetAutoKill(false)
                              .OnComplete([this] { ShowGift(); });
            // Held until TapButton restarts it; left running, the box would open by itself as soon
            // as it was shown.
            _shakeTween.Pause();
        }
    }
    if (_textTween.IsActive()) _textTween.Play();
    // The move is relative to the current position, so making it again at each enable could start
    // from mid-float and shift the whole range.
    if (itemImage && !_giftTween.IsActive()) {
        _giftTween = engine::tween::MoveLocalY(itemImage->transform(), 10.0f, 0.5f)
                         .SetRelative()
                         .SetLoops(-1, engine::tween::LoopType::Yoyo);
    }
    _firstClose = true;
    _isOpened = false;
    _canClosed = false;
    if (bubbleParticle) {
        bubbleParticle->Clear();
        bubbleParticle->Pause();
    }
}

void BoxPanel2::OnDisable() {
    // A reveal cut short (its wait is a routine, stopped now) saves the prize as it stands.
    _grantSave.reset();
}

void BoxPanel2::OnClickOpenButton() {
    if (isGet) return;
    TapButton();
}

// Taps during the shake or the reveal wait are swallowed. A closed box starts shaking; an opened
// one, once _canClosed is set, is hidden by the first tap. The back key comes here directly, past
// the isGet check in OnClickOpenButton, so it can still hide a box whose prize was taken.
bool BoxPanel2::TapButton() {
    if (!_shakeTween.IsActive()) return true;
    if (_shakeTween.IsPlaying()) return false;
    if (_isOpened) {
        if (!_canClosed) return false;
        if (!_firstClose) return true;
        gameObject()->SetActive(false);
        _firstClose = false;
    } else {
        _shakeTween.Restart();
        _canClosed = false;
    }
    if (MusicManager* music = MusicManager::Instance()) music->PlaySingle(clickSound.ptr(), MusicManager::SourceAudio::Effect);
    return false;
}

void BoxPanel2::SetText(std::string text) {
    if (_textTween.IsActive()) _textTween.Kill();
    if (receiveText) engine::tween::Pause(receiveText.get());
    engine::Debug::Log("<color=yellow>set text</color>" + text);
    if (receiveText) {
        // The tween's callback holds its own reference and tests it at each step, so typing that
        // outlasts the text object writes nothing.
        engine::Ref<engine::Text> caption = receiveText;
        _textTween = engine::tween::Text(
            [caption](std::string shown) {
                if (caption) caption->SetText(std::move(shown));
            },
            text, 0.5f);
        engine::tween::LinkTo(_textTween, receiveText.get());
    }
    SetLabel(itemNumText.get(), "");
}

void BoxPanel2::ShowGift() {
    if (!loginDatabase || loginDatabase->prizeList.empty()) {
        engine::Debug::LogError("BoxPanel2: the prize table is empty; nothing is granted");
        return;
    }
    _isOpened = true;
    if (flareParticle) flareParticle->Play();
    if (bubbleParticle) bubbleParticle->Play();

    std::vector<DailyLogin>& prizes = loginDatabase->prizeList;
    // Drawn by index: a random amount is written into the shared record.
    DailyLogin& prize = prizes[engine::Random::Range(0, static_cast<int>(prizes.size()))];
    // The amount is settled before the label and the grant read it, so both agree: a drawn value
    // of 3 with a randomMulti of 10 shows and adds 30.
    if (prize.useRandomValue) prize.itemNum = prize.randomValue.GetValue() * prize.randomMulti;

    SetLabel(receiveText.get(), "");
    SetShown(boxImage.get(), false);
    SetShown(itemImage.get(), true);

    _grantSave = std::make_shared<engine::Prefs::SaveBatch>();
    const auto reveal = [this, &prize](engine::SpritePtr picture) {
        // SetText blanks the amount label, so the amount has to be written after it.
        SetText("YOU GET");
        SetLabel(itemNumText.get(), std::to_string(prize.itemNum));
        if (itemImage) itemImage->SetSprite(std::move(picture));
    };
    if (prize.dailyLoginType == DailyLogin::DailyLoginType::Item && prize.additionItem) {
        engine::Debug::Log("get item");
        reveal(prize.additionItem->sprite.get());
        prize.additionItem->SetAmount(prize.additionItem->Amount() + prize.itemNum);
    } else if (prize.dailyLoginType == DailyLogin::DailyLoginType::Coin) {
        reveal(coinSprite.get());
        BrackleDataManager::SetCoin(BrackleDataManager::Coin() + prize.itemNum);
    }
    if (itemImage) itemImage->SetNativeSize();
    if (MusicManager* music = MusicManager::Instance()) music->PlaySingle(rewardSound.ptr(), MusicManager::SourceAudio::Effect);
    HomeMessages::GoldMessage gold;
    GameUtils::RaiseMessage(gold);
    GameUtils::RaiseMessage(GameEvent::OnIAPSucsses::Instance());
    StartRoutine(WaitForAnim(1.5f));
}

engine::Routine BoxPanel2::WaitForAnim(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    _canClosed = true;
    // The callback records the claim while the save batch is still open; ending the batch first
    // would separate the prize from its record. The deadline is taken here, after the wait, so it
    // is the midnight following the end of the reveal.
    if (_OnBoxDoneAction) _OnBoxDoneAction();
    isGet = true;
    _now = NextMidnight();
    if (_grantSave) {
        _grantSave->End();
        _grantSave.reset();
    }
}

void BoxPanel2::Update() {
    if (!showTimeCount) return;
    const engine::DateTime now = Horvane::Instance()->Now();
    if (now < _now) {
        SetLabel(receiveText.get(), (_now - now).ToString("hh\\:mm\\:ss"));
        return;
    }
    SetText("READY TO OPEN");
    if (_OnReadyOpenAction) _OnReadyOpenAction();
    isGet = false;
    // Clearing the flag makes the ready callback run once per countdown instead of on each later
    // frame.
    showTimeCount = false;
}
