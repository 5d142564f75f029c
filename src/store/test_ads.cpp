/*
 * Connects the ads test screen's buttons to the ads front. Start adds one click listener to each
 * button that is set, and a listener looks the front up when tapped and does nothing if there is
 * none. The two full-screen calls also pass a callback that switches on a mark; nothing here
 * switches a mark off, so marks from earlier ads stay on.
 */
#include "store/test_ads.h"

#include "store/advertisements.h"

namespace {

// The front lives across scenes; the screen asks for it at each tap.
MyAPI::Advertisements* Front() { return MyAPI::Advertisements::Ins.get(); }

void SwitchOn(const engine::Ref<engine::GameObject>& mark) {
    if (mark) mark->SetActive(true);
}

}  // namespace

void TestAds::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("btnShowBanner", btnShowBanner);
    v("btnHideBanner", btnHideBanner);
    v("btnShowFull", btnShowFull);
    v("btnShowVideo", btnShowVideo);
    v("completeFull", completeFull);
    v("completeVideo", completeVideo);
}

void TestAds::Start() {
    // The callbacks hold this Ref and test it before touching the marks, because an ad answers
    // some time after the tap.
    const engine::Ref<TestAds> self = this;
    if (btnShowBanner) {
        btnShowBanner->onClick.AddListener([] {
            if (auto* front = Front()) {
                front->ShowBanner(MyAPI::BannerPosition::Bot, MyAPI::BannerType::SmartBanner,
                                  MyAPI::SupportedAdvertisers::Admob);
            }
        });
    }
    if (btnHideBanner) {
        btnHideBanner->onClick.AddListener([] {
            if (auto* front = Front()) front->HideBanner();
        });
    }
    if (btnShowFull) {
        btnShowFull->onClick.AddListener([self] {
            if (auto* front = Front()) {
                front->ShowInterstitial([self] {
                    if (self) SwitchOn(self->completeFull);
                });
            }
        });
    }
    if (btnShowVideo) {
        btnShowVideo->onClick.AddListener([self] {
            if (auto* front = Front()) {
                front->ShowRewardedVideo([self](bool earned) {
                    // A paid video gives index 0 and an unpaid one index 1; if the list holds a
                    // single mark, an unpaid video switches nothing on.
                    const std::size_t index = earned ? 0 : 1;
                    if (self && index < self->completeVideo.size()) SwitchOn(self->completeVideo[index]);
                });
            }
        });
    }
}
