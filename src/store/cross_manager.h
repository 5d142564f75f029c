#pragma once
// Cross-promotion: the makers' other apps in small and full slots. The manager loads the
// promotion sheet (a CSV export) a second after it is created, prefetches the icons into the
// file cache and hands each slot the first app that is not installed and that no other slot
// of the same size shows; a slot opens the app's store page. With the gate on, nothing is
// shown until the progress stored under `keyCheck` reaches the sheet's `valueCondition`.
//
// The sheet is outside text: a row is taken only when it has seven cells, a package name of
// dotted parts (letters, digits, "_"), icon links that are empty or web addresses and a gate
// cell that is empty or an integer; any other row is skipped with its number and the reason
// logged, and the rest of the sheet still loads.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

namespace OnlineImages {
class CachedImageLoad;
}

namespace Tavrosi {

// One promoted app of the sheet.
struct MoregameInfor {
    bool isUsedSmall = false;  // a small slot shows it now
    bool isUsedFull = false;   // a full slot shows it now
    bool viewSmall = false;
    std::string smallIconLink;
    bool viewFull = false;
    std::string fullIconLink;
    std::string package;

    void VisitFields(engine::FieldVisitor& v);
};

// The sheet: the gate's value and the apps in sheet order.
struct MoregameInfors {
    int32_t valueCondition = 0;
    std::vector<MoregameInfor> Moregames;

    void VisitFields(engine::FieldVisitor& v);
};

class MoregameItemUi;

class CrossManager : public engine::Behaviour {
    ENGINE_BEHAVIOUR(CrossManager, engine::Behaviour)
public:
    using Rows = std::vector<std::vector<std::string>>;
    using TextureCallback = std::function<void(std::shared_ptr<engine::Texture2D>)>;

    static constexpr std::string_view kSheetPath =
        "/spreadsheet/ccc?key={0}&usp=sharing&output=csv&id=KEY&gid={1}";

    static inline engine::Ref<CrossManager> Ins;

    Tavrosi::MoregameInfors MoregameInfors;
    std::string AndroidSheetId;
    std::string GridIdSmall = "0";
    bool isCheckCondition = false;
    std::string keyCheck;

    bool IsMoregameLoaded() const { return isMoregameLoaded_; }

    // Logs the value and stores it under keyCheck (no save).
    void SetCondition(int32_t value);
    // Hands `slot` the first eligible app (marked used for its size), or nothing.
    void GetGame(MoregameItemUi& slot, bool isFull);
    // Frees the first app of that package for both sizes.
    void UnUseGame(std::string_view package);
    // Loads an image through the cache; `callback` (may be empty) hears a picture that decoded.
    void DownloadOrCache(std::string_view url, std::string_view fileID, TextureCallback callback);
    // The cached file's "file://" address when it exists, else `url`; `filePath` is the cache
    // file's path either way.
    static std::string getCachedWWW(std::string_view url, std::string_view fileID, std::string& filePath);
    // Fetches the sheet and hands `callback` its rows (none when the fetch failed).
    void GetTable(std::string_view id, std::string_view gridId, std::function<void(Rows)> callback);
    // GET of the sheet's export address; `callback` hears the body, "" on any failure.
    void LoadWebClient(std::string_view id, std::string_view gridId, std::function<void(std::string)> callback);
    // The same for a given address (only web addresses are requested).
    void LoadWebClient3(std::string_view address, std::function<void(std::string)> callback);

    // The rows of a CSV text: "\r" removed, lines split at "\n" and cells at ",", ending at
    // the first line whose first cell is empty.
    static Rows SplitTable(std::string_view text);
    // Fills `infors` from the rows (row 0 is the header), skipping rows that do not qualify.
    static void ReadRows(const Rows& rows, Tavrosi::MoregameInfors& infors);

    void Awake() override;
    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<CrossManager>& m) {
        m("LoadGoogleSheet", &CrossManager::LoadGoogleSheet);
    }

private:
    void LoadGoogleSheet();
    engine::Routine WaitPicture(std::shared_ptr<OnlineImages::CachedImageLoad> load, TextureCallback callback);
    bool isMoregameLoaded_ = false;
};

// One promotion slot. Its button calls OnClick, its close button OnClickClose.
class MoregameItemUi : public engine::Behaviour {
    ENGINE_BEHAVIOUR(MoregameItemUi, engine::Behaviour)
public:
    bool isFull = false;
    bool UseNativeSize = false;
    engine::Ref<engine::RawImage> IconView;
    std::optional<MoregameInfor> Infor;

    // The store page of a package: the store's web host, this path and query, the package.
    static std::string APP_LINK();

    void Init(const MoregameInfor& app);
    void SetTexture(std::shared_ptr<engine::Texture2D> texture);
    void OnClick();
    void OnClickClose();

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<MoregameItemUi>& m) {
        m("OnClick", &MoregameItemUi::OnClick);
        m("OnClickClose", &MoregameItemUi::OnClickClose);
        m("AutoChangeGetMore", &MoregameItemUi::AutoChangeGetMore);
    }

private:
    void Pick();
    void AutoChangeGetMore();
    bool initialised_ = false;
};

}  // namespace Tavrosi

namespace MyAPI {
// Asks the device whether an app is installed (the promotion slots' check).
class MyExtension {
public:
    static bool IsAppInstalled(std::string_view package);
};
}  // namespace MyAPI

// The install-for-coins list's installed check.
class PackageUtils {
public:
    static bool CheckInstalled(std::string_view package);
};
