/*
 * Plays the opening of a gift box and pays out what it held. Enabling the panel resets it and
 * starts a chain in which each step's completion calls the next: the box moves and grows, Shake
 * rattles it, and ShowGift draws the gift. The draw is kept in random, which OnClickGetGift later
 * reads to pay and then hides the panel; showing it again replays the whole chain.
 */
#include "frontend/gift_box_panel.h"

#include "core/function_extension.h"
#include "core/game_utils.h"
#include "core/messages.h"
#include "data/progress_store.h"
#include "engine/tween/tween.h"

namespace {

void SetShown(engine::Component* component, bool shown) {
    if (component != nullptr) component->gameObject()->SetActive(shown);
}

}  // namespace

void BoxPanel::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("boxImage", boxImage);
    v("strenght", strenght);
    v("randomness", randomness);
    v("vibrato", vibrato);
    v("duration", duration);
    v("lightImage", lightImage);
    v("backgroundImage", backgroundImage);
    v("boxDefault", boxDefault);
    v("getGiftButton", getGiftButton);
    v("itemGiftSprites", itemGiftSprites);
    v("giftItemImage", giftItemImage);
    v("giftText", giftText);
}

void BoxPanel::Start() {
    if (!giftItemImage) return;
    engine::Transform* gift = giftItemImage->transform();
    engine::tween::RotateLocal(gift, {0.0f, 0.0f, 5.0f}, 0.5f).SetLoops(-1, engine::tween::LoopType::Yoyo);
    engine::tween::Scale(gift, 0.8f, 0.5f).SetLoops(-1, engine::tween::LoopType::Yoyo);
}

void BoxPanel::OnEnable() {
    SetShown(boxImage.get(), true);
    SetShown(giftItemImage.get(), false);
    SetShown(giftText.get(), false);
    if (backgroundImage) FunctionExtension::SetAlpha(backgroundImage.get(), 0.6f);
    // Stays off until ShowGift has drawn, so the button cannot pay out a gift left from an earlier
    // opening.
    if (getGiftButton) getGiftButton->SetInteractable(false);
    if (lightImage) lightImage->SetActive(false);
    if (!boxImage) return;
    engine::tween::Kill(boxImage.get());
    engine::Transform* box = boxImage.get();
    // The last opening left the box at the origin with scale 1, so it goes back to the reference
    // image's place, size and picture; otherwise the two tweens below would have no distance to
    // cover.
    if (boxDefault) {
        box->SetPosition(boxDefault->transform()->position());
        box->SetLocalScale(boxDefault->transform()->localScale());
        if (auto* image = box->GetComponent<engine::Image>()) image->SetSprite(boxDefault->sprite());
    }
    engine::tween::Move(box, engine::Vector3::zero(), 0.5f);
    engine::tween::Scale(box, 1.0f, 0.5f).OnComplete([this] { Shake(); });
}

void BoxPanel::Shake() {
    if (!boxImage) return;
    engine::tween::ShakeOptions options;
    options.vibrato = vibrato;
    options.randomness = randomness;
    options.snapping = false;
    options.fadeOut = true;
    engine::tween::ShakePosition(boxImage.get(), duration, strenght, options).OnComplete([this] { ShowGift(); });
}

void BoxPanel::ShowGift() {
    random = engine::Random::Range(0, 2);
    const bool capsules = random == kCapsuleGift;
    // These texts are fixed, not built from kCapsules and kCoins, so a change to either amount
    // must be made here too.
    if (giftText) giftText->SetText(capsules ? "2 capsule" : "200 coin");
    const std::size_t sprite = capsules ? 1 : 0;
    // Entry 0 is the coin picture and entry 1 the capsule one; with a shorter list the image keeps
    // the sprite it had.
    if (giftItemImage && sprite < itemGiftSprites.size()) giftItemImage->SetSprite(itemGiftSprites[sprite].get());
    if (lightImage) lightImage->SetActive(true);
    if (backgroundImage) FunctionExtension::SetAlpha(backgroundImage.get(), 1.0f);
    if (getGiftButton) getGiftButton->SetInteractable(true);
    SetShown(giftItemImage.get(), true);
    SetShown(giftText.get(), true);
    SetShown(boxImage.get(), false);
}

void BoxPanel::OnClickGetGift() {
    if (random == kCapsuleGift) {
        HomeMessages::CapsuleMessage capsule;
        GameUtils::RaiseMessage(capsule);
        BrackleDataManager::SetCapsuleWarp(BrackleDataManager::CapsuleWarp() + kCapsules);
    } else {
        BrackleDataManager::SetCoin(BrackleDataManager::Coin() + kCoins);
        HomeMessages::GoldMessage gold;
        GameUtils::RaiseMessage(gold);
    }
    gameObject()->SetActive(false);
}
