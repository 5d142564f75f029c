// The settings panel through its shipped template: the toggles set from the saved state before
// their listeners exist, each toggle's effect, gift-code redemption on an account double, and
// the cloud load flag.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/context.h"
#include "core/dialog_boxes.h"
#include "core/messages.h"
#include "core/music_manager.h"
#include "core/waiting_box.h"
#include "data/progress_store.h"
#include "engine/audio/audio.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "frontend/settings_panel.h"
#include "frontend_fixture.h"
#include "store/inapp_controller.h"
#include "store/my_playfab_manager.h"

namespace {

using Gifts = std::vector<MyPlayFabManager::MyGiftCodeData>;

// Answers every code with the entry set, or refuses it; one frame later, as the account does.
class AccountDouble : public MyPlayFabManager {
    ENGINE_BEHAVIOUR(AccountDouble, MyPlayFabManager)
public:
    // The code is noted before the routine starts, so `asked` holds each code that got as far as
    // the account, whatever the answer. It stays empty when the panel turns a redemption down on
    // its own.
    void CheckGiftCode(const std::string& text, GiftCodeSuccess success, GiftCodeError error) override {
        asked.push_back(text);
        StartRoutine(Answer(std::move(success), std::move(error)));
    }
    // The callbacks are taken by value so that they live in the coroutine's own frame; references
    // would dangle, since CheckGiftCode has returned by the time the wait ends. `refuse` and
    // `entry` are read after the wait, so what they hold in the answering frame decides the
    // outcome.
    engine::Routine Answer(GiftCodeSuccess success, GiftCodeError error) {
        co_await engine::NextFrame{};
        if (refuse)
            error();
        else
            success(entry);
    }
    MyGiftCodeInfo entry;
    bool refuse = false;
    std::vector<std::string> asked;
};

class SettingsTest : public frontend_testing::FrontendFixture {
protected:
    void SetUp() override {
        // The base set-up goes first because the audio system is built on the engine it provides.
        FrontendFixture::SetUp();
        audio = std::make_unique<engine::AudioSystem>(engine());
        GameUtils::EventHandlerIni();
        GameUtils::AddHandler<GameEvent::OnIAPSucsses>(&OnPurchase);
        // The handler is a plain function and so the count is static; without this line it would
        // carry over from the test before.
        purchases = 0;
        // The three volumes are cleared before the music manager is made, so that a level set on
        // the mixer earlier is not what it starts from.
        if (auto mixer = engine::AudioMixer::Load("Audio/MainMixer"))
            for (const char* name : {"MasterVolume", "MusicVolume", "SoundVolume"}) mixer->ClearFloat(name);
        music = engine::Instantiate(LoadTemplate("Core/MusicManager"))->GetComponent<MusicManager>();
        account = MakeWith<AccountDouble>("Account");
        engine::Platform::Configure({});
    }
    void TearDown() override {
        // Back to the default platform, so the unreachable network one test sets does not last
        // beyond it. The audio system then goes before the base fixture, the reverse of SetUp.
        engine::Platform::Configure({});
        audio.reset();
        FrontendFixture::TearDown();
    }
    static void OnPurchase(GameEvent::OnIAPSucsses&) { ++purchases; }

    // Makes the panel on the first call and reuses it afterwards. Switching it off and on makes
    // each call a fresh opening of the same object, which the load test needs to see the greyed
    // button. Saved state has to be written before this call.
    SettingsPanel* Open() {
        if (!panel) panel = engine::Instantiate(LoadTemplate("Quillon2x/Prefabs/Panels/SettingsPanel"))->GetComponent<SettingsPanel>();
        panel->gameObject()->SetActive(false);
        panel->gameObject()->SetActive(true);
        Step();
        return panel.get();
    }
    // Adds 1 for each played record of that clip, counted from the start of the test and not since
    // the last call, so the expected numbers are running totals.
    std::size_t Clicks() const {
        std::size_t n = 0;
        for (const auto& record : audio->played()) n += record.clip == "Click";
        return n;
    }
    // Null both when no box is open and when the top box is of another kind.
    static ConfirmBox* TopConfirm() { return dynamic_cast<ConfirmBox*>(BaseBox::currentBaseBox()); }
    // An empty text stands for "no box", so a missing box fails the comparison instead of crashing
    // the test.
    static std::string Shown() { return TopConfirm() ? TopConfirm()->MessageText() : ""; }
    static bool Waiting() { return WaitingBox::instance && WaitingBox::instance->activeSelf(); }
    // Types the code, redeems it and lets the answer arrive.
    void Redeem(const Gifts& gifts, std::string code = "GIFT") {
        // The answer must be in place before the request. The double waits one frame, and the two
        // steps below cover that wait and the panel's handling of the answer. Open must have run,
        // as `panel` is used unchecked.
        account->entry = {code, "2099-12-31", gifts};
        panel->txtGiftCode->SetText(code);
        panel->CheckGiftCode();
        Step(2);
    }
    static SelectItemType* Hearts() { return engine::Resources::Load<SelectItemType>("Data/Items/Heart").get(); }

    std::unique_ptr<engine::AudioSystem> audio;
    MusicManager* music = nullptr;
    AccountDouble* account = nullptr;
    engine::Ref<SettingsPanel> panel;
    static inline int purchases = 0;
};

struct CreationCase {
    const char* name;
    InputType input;
    float musicDb;
    float soundDb;
    // The last two are the toggles' positions, where on means muted. Anything but full volume
    // counted here as muted: SliderVolume saves -10 dB for the music and expects its toggle on.
    bool follow, point, musicMuted, soundMuted;
};

class SettingsCreationTest : public SettingsTest, public ::testing::WithParamInterface<CreationCase> {};

TEST_P(SettingsCreationTest, TheTogglesShowTheSavedStateAndChangeNothing) {
    const CreationCase& c = GetParam();
    Context::SetInputType(c.input);
    music->SetMusicVolume(c.musicDb);
    music->SetSoundVolume(c.soundDb);
    Open();
    EXPECT_EQ(panel->followToggle->isOn(), c.follow);
    EXPECT_EQ(panel->pointToggle->isOn(), c.point);
    EXPECT_EQ(panel->musicToggle->isOn(), c.musicMuted);
    EXPECT_EQ(panel->soundToggle->isOn(), c.soundMuted);
    EXPECT_EQ(Context::inputType(), c.input);
    // A listener that ran while the toggles were being set would show here: in SliderVolume the
    // music toggle goes on, which would write -80 over the saved -10 and play a click.
    EXPECT_EQ(music->MusicVolume(), c.musicDb);
    EXPECT_EQ(music->SoundVolume(), c.soundDb);
    EXPECT_EQ(Clicks(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Saved, SettingsCreationTest,
    ::testing::Values(CreationCase{"FollowUnmuted", InputType::Follow, 0.0f, 0.0f, true, false, false, false},
                      CreationCase{"PointMuted", InputType::Point, -80.0f, -80.0f, false, true, true, true},
                      CreationCase{"SliderVolume", InputType::Follow, -10.0f, 0.0f, true, false, true, false}),
    [](const ::testing::TestParamInfo<CreationCase>& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, EachToggleSetsItsValueAndTurningAMuteOnClicksAfterTheVolume) {
    // Starting at -10 opens the music toggle on, so switching it off below is a real change, and
    // it goes to 0 rather than back to -10.
    music->SetMusicVolume(-10.0f);
    Open();
    panel->pointToggle->SetIsOn(true);
    EXPECT_EQ(Context::inputType(), InputType::Point);
    // The two input toggles exclude each other: switching one on takes the other off.
    EXPECT_FALSE(panel->followToggle->isOn());
    panel->followToggle->SetIsOn(true);
    EXPECT_EQ(Context::inputType(), InputType::Follow);

    panel->musicToggle->SetIsOn(false);
    EXPECT_EQ(music->MusicVolume(), 0.0f);
    Step();
    // Unmuting makes no sound; the two clicks counted further down come from the two mutes, one
    // each.
    EXPECT_EQ(Clicks(), 0u);
    panel->musicToggle->SetIsOn(true);
    EXPECT_EQ(music->MusicVolume(), -80.0f);
    panel->soundToggle->SetIsOn(true);
    EXPECT_EQ(music->SoundVolume(), -80.0f);
    Step();
    EXPECT_EQ(Clicks(), 2u);  // the click plays even on the muted effects: kept as shipped
    panel->soundToggle->SetIsOn(false);
    EXPECT_EQ(music->SoundVolume(), 0.0f);
}

TEST_F(SettingsTest, RedemptionNeedsTheNetworkAndACodeAndClearsARefusedOne) {
    Open();
    // The network is checked before anything else happens: the typed code stays for another try,
    // no waiting box appears and the account is not asked.
    engine::Platform::Configure({.reachability = engine::NetworkReachability::NotReachable});
    panel->txtGiftCode->SetText("CODE");
    panel->CheckGiftCode();
    EXPECT_EQ(TopConfirm()->TitleText(), "Info");
    EXPECT_EQ(Shown(), "No internet connection!");
    EXPECT_EQ(panel->txtGiftCode->text(), "CODE");
    EXPECT_FALSE(Waiting());
    EXPECT_TRUE(account->asked.empty());
    // Closed so that the null check below can tell that an empty code opens no box of its own.
    TopConfirm()->CloseCurrentBox();

    engine::Platform::Configure({});
    panel->txtGiftCode->SetText("");
    panel->CheckGiftCode();
    EXPECT_EQ(TopConfirm(), nullptr);
    EXPECT_FALSE(Waiting());

    account->refuse = true;
    panel->txtGiftCode->SetText("CODE");
    panel->CheckGiftCode();
    // The waiting box is up as soon as the call returns, before the account's answer, and the
    // refusal has to take it down again.
    EXPECT_TRUE(Waiting());
    Step(2);
    // One entry after three attempts: neither the offline one nor the empty one got through.
    EXPECT_EQ(account->asked, std::vector<std::string>{"CODE"});
    EXPECT_EQ(Shown(), "Gift Code Invalid");
    EXPECT_EQ(panel->txtGiftCode->text(), "");
    EXPECT_FALSE(Waiting());
}

TEST_F(SettingsTest, CoinAndHeartGiftsAreMadeInOrderAndPrintTheirAmount) {
    Open();
    BrackleDataManager::SetCoin(10);
    const int hearts = Hearts()->Amount();
    // The amount is read as a decimal number, so "007" adds 7 to the 10 coins, and the message
    // prints 7 rather than the text sent.
    Redeem({{"Coin", "007"}, {"Hp", "2"}});
    EXPECT_EQ(BrackleDataManager::Coin(), 17);
    EXPECT_EQ(Hearts()->Amount(), hearts + 2);
    // Two gifts in one code raise the purchase message once, not once for each gift.
    EXPECT_EQ(purchases, 1);
    EXPECT_EQ(Shown(), "You have received 2 Hearth Item");  // the one box, rewritten
    EXPECT_EQ(panel->txtGiftCode->text(), "");
    EXPECT_FALSE(Waiting());
    EXPECT_EQ(Logged("s=GIFT"), 1u);

    Redeem({{"Coin", "007"}});
    EXPECT_EQ(Shown(), "You have received 7 Coins");
}

TEST_F(SettingsTest, ABadAmountEndsTheWalkAtItsGift) {
    Open();
    BrackleDataManager::SetCoin(10);
    const int hearts = Hearts()->Amount();
    // Gifts are granted one by one with no undo: 10 + 5 = 15 coins stay, "abc" stops the walk, and
    // the 100 behind it are not reached. A walk cut short raises no purchase message either.
    Redeem({{"Coin", "5"}, {"Hp", "abc"}, {"Coin", "100"}});
    EXPECT_EQ(BrackleDataManager::Coin(), 15);
    EXPECT_EQ(Hearts()->Amount(), hearts);
    EXPECT_EQ(Shown(), "You have received 5 Coins");
    EXPECT_EQ(purchases, 0);

    // A sum past int is as bad as a value that is not a number.
    BrackleDataManager::SetCoin(2147483000);
    // 2147483000 + 1000 passes the int limit of 2147483647, so the second gift stops the walk and
    // the heart after it is lost. The first gives nothing because "coin" in lower case is not a
    // known kind; otherwise the balance would end in 3001.
    Redeem({{"coin", "1"}, {"Coin", "1000"}, {"Hp", "1"}});
    EXPECT_EQ(BrackleDataManager::Coin(), 2147483000);
    EXPECT_EQ(Hearts()->Amount(), hearts);
}

TEST_F(SettingsTest, ShipAndPackGiftsGoThroughTheStoreFront) {
    auto* store = engine::Instantiate(LoadTemplate("Store/Prefabs/InappController"))->GetComponent<InappController>();
    ASSERT_NE(store, nullptr);
    Step();
    Open();
    ShopData* ships = store->shipDB.get();
    // The number in the id is the place in the ship list: "ship5" owns itemDatas[5].
    Redeem({{"Ship", "ship5"}});
    EXPECT_EQ(Shown(), "You have received Phantom");
    EXPECT_TRUE(ships->itemDatas[5].checkBuy());
    TopConfirm()->CloseCurrentBox();

    // An id outside the catalogue is passed over without a box.
    Redeem({{"Ship", "ship99"}});
    EXPECT_EQ(TopConfirm(), nullptr);

    const int grants = BrackleDataManager::IAP_Time();
    Redeem({{"PackIAP", "com.tamsel.kelvarin.itempack1"}});
    EXPECT_EQ(BrackleDataManager::IAP_Time(), grants + 1);
}

TEST_F(SettingsTest, LoadIsPressedOnceAndGreyedEverAfter) {
    Open();
    engine::Button* load = panel->btnLoad.get();
    EXPECT_FALSE(load->gameObject()->activeSelf());  // the shipped panel hides it
    // Called directly, since the hidden button cannot be pressed by a player.
    panel->OnClickLoad();
    EXPECT_TRUE(SettingsPanel::isLoadingData());
    EXPECT_EQ(engine::Prefs::GetInt("isLoadingData", 0), 1);
    EXPECT_TRUE(Waiting());
    // The greying is looked at after a new opening, with the flag already stored.
    Open();
    auto* group = load->gameObject()->GetComponent<engine::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    EXPECT_FALSE(group->interactable);

    panel->OnClickSave();
    panel->OnClickSave();
    EXPECT_TRUE(panel->isSaving);
}

TEST_F(SettingsTest, RateAndTheGroupPageOpenInTheBrowser) {
    Open();
    panel->OnClickRate();
    panel->GetGiftCode();
    ASSERT_EQ(engine::Platform::OpenedURLs().size(), 2u);
    EXPECT_EQ(engine::Platform::OpenedURLs()[0], "https://store.tamsel.com/store/apps/details?id=com.tamsel.kelvarin");
    EXPECT_EQ(engine::Platform::OpenedURLs()[1], "https://social.tamsel.com/groups/kelvarin");
}

}  // namespace
