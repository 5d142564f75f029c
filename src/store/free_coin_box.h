#pragma once
// House ads from the cached app list ("CACHED_ADS"): the install-for-coins box, whose cards
// lead to a promoted app's store page and pay its coins once the app is installed, and the
// house-ad tile that shows one app. A card walks NotInstall -> Installing (its button opened
// the store, or the app was found installed) -> Removed (paid); the state is stored per
// package. Paying marks the app Removed and adds the coins in one save, so a kill can never
// pay twice nor lose the coins of a Removed app.
#include <string>
#include <string_view>

#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "services/store.h"

// Stores the app list the box reads.
class MoreGameContext {
public:
    static void Processjson(std::string_view json);
};

// A screen of the other apps; it holds nothing.
class MoreGamePanel : public engine::Behaviour {
    ENGINE_BEHAVIOUR(MoreGamePanel, engine::Behaviour)
};

// One card of the box. Its button calls OnOpenButtonClick.
class GameElement : public engine::Behaviour {
    ENGINE_BEHAVIOUR(GameElement, engine::Behaviour)
public:
    engine::Ref<engine::RawImage> Icon;
    engine::Ref<engine::Text> Title;
    engine::Ref<engine::Text> Description;
    engine::Ref<engine::Text> Price;
    engine::Ref<engine::Text> ButtonText;
    engine::Ref<engine::Button> installButton;
    engine::SpriteRef claimSprite;
    std::string URL;
    std::string PackageName;
    int32_t gold = 0;

    void SetInfo(std::string_view title, std::string_view description, std::string_view iconURL, int32_t price,
                 std::string_view url, std::string_view packageName);
    // The label (and the Claim look) from the stored state and the installed check.
    void UpdateButtonState();
    void OnOpenButtonClick();

    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<GameElement>& m) {
        m("OnOpenButtonClick", &GameElement::OnOpenButtonClick);
    }

private:
    void OpenLink();
};

// The install-for-coins box: one card per shown app, built once before the first frame.
class FreeCoinBox : public engine::Behaviour {
    ENGINE_BEHAVIOUR(FreeCoinBox, engine::Behaviour)
public:
    // The package of this app; its own record names the apps it promotes.
    static constexpr std::string_view kOwnPackage = "com.tamsel.kelvarin";

    engine::Ref<engine::Transform> Content;
    engine::Ref<GameElement> elementPrefab;

    void Start() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

// The house-ad tile: one app's name and icon; its button calls OnOpenButtonClick.
class AppInfoItem : public engine::Behaviour {
    ENGINE_BEHAVIOUR(AppInfoItem, engine::Behaviour)
public:
    engine::Ref<engine::RawImage> Icon;
    engine::Ref<engine::Text> Name;
    std::string URL;
    std::string PackageName;

    void LoadInfo(const AppInfo& app);
    void OnOpenButtonClick();

    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<AppInfoItem>& m) {
        m("OnOpenButtonClick", &AppInfoItem::OnOpenButtonClick);
    }
};
