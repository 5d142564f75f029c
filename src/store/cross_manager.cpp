/*
 * Fills promotion slots with apps listed in an online sheet. One second after it wakes,
 * CrossManager downloads the sheet, turns its rows into entries and starts fetching their icons
 * into the cache. A slot asks GetGame for an app that is neither installed nor shown by another
 * slot of its size, keeps a copy and loads the icon. Disabling the slot gives the app back. A
 * failed download counts as an empty sheet, so slots find nothing and their icons stay hidden.
 */
#include "store/cross_manager.h"

#include "core/core_settings.h"
#include "core/online_settings.h"
#include "engine/base/base.h"
#include "engine/net/net.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "store/cached_image.h"

namespace Tavrosi {

namespace {

// Accepts dot-separated parts of ASCII letters, digits and underscores, none of them empty.
// "com.game.app" and the single part "game" pass; ".game", "com..app" and "com." fail.
bool IsPackageName(std::string_view name) {
    if (name.empty()) return false;
    bool partStart = true;
    for (char c : name) {
        if (c == '.') {
            // A dot while a part is still empty means a leading or doubled dot.
            if (partStart) return false;
            partStart = true;
            continue;
        }
        const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!word) return false;
        partStart = false;
    }
    // Still at a part's start after the last character means the name ended in a dot.
    return !partStart;
}

bool IsTrue(std::string_view cell) {
    return engine::ToLowerInvariant(cell) == "true";
}

// Why a data row cannot be taken; empty when it can.
std::string RowProblem(const std::vector<std::string>& row) {
    // Checked first because the tests below, and ReadRows after them, index cells up to 6.
    if (row.size() < 7) return "has " + std::to_string(row.size()) + " cells, needs 7";
    if (!IsPackageName(row[1])) return "package \"" + row[1] + "\" is not a package name";
    // Cells 2 and 4 are the small and full icon links. An empty link is allowed and simply gives
    // no icon to fetch.
    for (std::size_t cell : {std::size_t{2}, std::size_t{4}}) {
        if (!row[cell].empty() && !IsWebAddress(row[cell]))
            return "icon link \"" + row[cell] + "\" is not an http or https address";
    }
    // An empty gate is fine; a filled one must parse, because ReadRows dereferences the same parse
    // without checking it.
    if (!row[6].empty() && !engine::ParseInt32(row[6], engine::NumberStyles::Integer, engine::CultureInfo::InvariantCulture()))
        return "gate value \"" + row[6] + "\" is not an integer";
    return {};
}

}  // namespace

void MoregameInfor::VisitFields(engine::FieldVisitor& v) {
    v("isUsedSmall", isUsedSmall);
    v("isUsedFull", isUsedFull);
    v("viewSmall", viewSmall);
    v("smallIconLink", smallIconLink);
    v("viewFull", viewFull);
    v("fullIconLink", fullIconLink);
    v("package", package);
}

void MoregameInfors::VisitFields(engine::FieldVisitor& v) {
    v("valueCondition", valueCondition);
    v("Moregames", Moregames);
}

// ---- CrossManager

void CrossManager::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("MoregameInfors", MoregameInfors);
    v("AndroidSheetId", AndroidSheetId);
    v("GridIdSmall", GridIdSmall);
    v("isCheckCondition", isCheckCondition);
    v("keyCheck", keyCheck);
}

// Keeps one manager across scenes. A duplicate destroys its object before scheduling the download,
// so the sheet is not fetched twice.
void CrossManager::Awake() {
    if (Ins && Ins.get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    Ins = this;
    engine::DontDestroyOnLoad(gameObject());
    Invoke("LoadGoogleSheet", 1.0f);
}

void CrossManager::OnDestroy() {
    // A dying duplicate must leave the surviving manager registered.
    if (Ins.get() == this) Ins = {};
}

void CrossManager::SetCondition(int32_t value) {
    engine::Debug::Log("set condition=" + std::to_string(value));
    // Stores the progress that GetGame compares with the sheet's gate value, under the same
    // keyCheck.
    engine::Prefs::SetInt(keyCheck, value);
}

void CrossManager::LoadGoogleSheet() {
    // ReadRows appends, so the old entries have to go before a reload.
    MoregameInfors.Moregames.clear();
    // The download can outlast the manager; the Ref lets the callback notice that.
    const engine::Ref<CrossManager> self = this;
    GetTable(AndroidSheetId, GridIdSmall, [self](Rows rows) {
        if (!self) return;
        ReadRows(rows, self->MoregameInfors);
        // Fetches the icons ahead of use with an empty callback, which fills the cache without
        // showing anything. The "small_" and "full_" prefixes must match those in
        // MoregameItemUi::Init, or the slot would miss the cached file.
        for (const MoregameInfor& app : self->MoregameInfors.Moregames) {
            if (app.viewSmall && !app.smallIconLink.empty())
                self->DownloadOrCache(app.smallIconLink, "small_" + app.package, {});
            if (app.viewFull && !app.fullIconLink.empty())
                self->DownloadOrCache(app.fullIconLink, "full_" + app.package, {});
        }
        // Set even when the sheet failed or was empty: it means the attempt is over, not that
        // there are apps.
        self->isMoregameLoaded_ = true;
    });
}

// Turns CSV text into rows by plain splitting: every comma separates cells, and quotes have no
// special meaning.
CrossManager::Rows CrossManager::SplitTable(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        if (c != '\r') clean.push_back(c);
    }
    Rows rows;
    if (clean.empty()) return rows;
    for (const std::string& line : engine::Split(clean, '\n')) {
        std::vector<std::string> cells = engine::Split(line, ',');
        // The table ends at the first row whose first cell is empty, so a blank line cuts off
        // whatever follows it.
        if (cells.empty() || cells[0].empty()) break;
        rows.push_back(std::move(cells));
    }
    return rows;
}

void CrossManager::ReadRows(const Rows& rows, Tavrosi::MoregameInfors& infors) {
    // Row 0 holds the headings. An unusable row is logged and skipped without stopping the rest.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const std::vector<std::string>& row = rows[i];
        if (const std::string problem = RowProblem(row); !problem.empty()) {
            engine::Debug::LogWarning("promotion sheet row " + std::to_string(i) + " skipped: " + problem);
            continue;
        }
        // The gate belongs to the whole sheet: the last accepted row with a value wins. With 3 in
        // row 1 and 5 in row 4 the result is 5; with none, the previous value stays.
        if (!row[6].empty())
            infors.valueCondition = *engine::ParseInt32(row[6], engine::NumberStyles::Integer,
                                                        engine::CultureInfo::InvariantCulture());
        MoregameInfor app;
        app.viewSmall = IsTrue(row[3]);
        app.package = row[1];
        app.smallIconLink = row[2];
        app.fullIconLink = row[4];
        app.viewFull = IsTrue(row[5]);
        infors.Moregames.push_back(std::move(app));
    }
}

// Downloads the sheet and hands its split rows to the callback; a failure arrives as an empty
// table.
void CrossManager::GetTable(std::string_view id, std::string_view gridId, std::function<void(Rows)> callback) {
    LoadWebClient(id, gridId, [callback = std::move(callback)](std::string body) {
        if (callback) callback(SplitTable(body));
    });
}

void CrossManager::LoadWebClient(std::string_view id, std::string_view gridId,
                                 std::function<void(std::string)> callback) {
    LoadWebClient3(OnlineSettings::Current().sheetHost + engine::Format(kSheetPath, id, gridId), std::move(callback));
}

void CrossManager::LoadWebClient3(std::string_view address, std::function<void(std::string)> callback) {
    if (!IsWebAddress(address)) {
        engine::Debug::LogWarning("promotion sheet address refused (not http or https): \"" + std::string(address) + "\"");
        // Reports the refusal as an empty text, before this method returns, so callers must be
        // ready for an immediate callback.
        if (callback) callback("");
        return;
    }
    const OnlineSettings& settings = OnlineSettings::Current();
    engine::Http::Get({.url = std::string(address), .timeoutSeconds = settings.timeoutSeconds,
                       .maxBodyBytes = settings.sheetMaxBytes},
                      [callback = std::move(callback)](const engine::HttpResult& result) {
                          // An error page is never read as a sheet.
                          if (!result.ok) engine::Debug::LogWarning("promotion sheet did not load: " + result.error);
                          if (callback) callback(result.ok ? result.Text() : std::string());
                      });
}

// Gives the slot the first suitable app in sheet order. When none fits, or the gate is not
// reached, the slot is left untouched.
void CrossManager::GetGame(MoregameItemUi& slot, bool isFull) {
    if (isCheckCondition) {
        const int32_t progress = engine::Prefs::GetInt(keyCheck, 0);
        // With a gate of 5, a stored progress of 3 leaves the slot empty and 5 opens it. A key
        // never stored counts as 0.
        if (progress < MoregameInfors.valueCondition) {
            engine::Debug::Log("keyCheck=" + std::to_string(progress));
            return;
        }
    }
    for (MoregameInfor& app : MoregameInfors.Moregames) {
        if (MyAPI::MyExtension::IsAppInstalled(app.package)) continue;
        // Use is tracked per size, so one app may fill a small and a full slot together but not
        // two slots of the same size.
        if (isFull ? (app.viewFull && !app.isUsedFull) : (app.viewSmall && !app.isUsedSmall)) {
            (isFull ? app.isUsedFull : app.isUsedSmall) = true;
            slot.Init(app);
            return;
        }
    }
}

// Makes the app available again in both sizes; a package not in the list is ignored.
void CrossManager::UnUseGame(std::string_view package) {
    for (MoregameInfor& app : MoregameInfors.Moregames) {
        if (app.package == package) {
            app.isUsedSmall = false;
            app.isUsedFull = false;
            return;
        }
    }
}

std::string CrossManager::getCachedWWW(std::string_view url, std::string_view fileID, std::string& filePath) {
    const std::string name = OnlineImages::CacheName(fileID);
    const std::optional<std::filesystem::path> path = engine::DataFolder::Path(name);
    filePath = path ? path->string() : std::string();
    return path && engine::DataFolder::Exists(name) ? "file://" + filePath : std::string(url);
}

void CrossManager::DownloadOrCache(std::string_view url, std::string_view fileID, TextureCallback callback) {
    std::shared_ptr<OnlineImages::CachedImageLoad> load = OnlineImages::CachedImageLoad::Start(url, fileID);
    // KeepCache runs in either case, so a call without a callback still stores the icon. The load
    // is copied here because the next line moves it.
    StartRoutine(OnlineImages::KeepCache(load));
    if (callback) StartRoutine(WaitPicture(std::move(load), std::move(callback)));
}

// Calls back only with a decoded picture; after a failure the callback is not called at all.
engine::Routine CrossManager::WaitPicture(std::shared_ptr<OnlineImages::CachedImageLoad> load, TextureCallback callback) {
    while (!load->IsDone()) co_await engine::NextFrame{};
    // Harmless if KeepCache got there first, since a load settles once.
    load->Settle();
    if (std::shared_ptr<engine::Texture2D> picture = load->Picture()) callback(std::move(picture));
}

// ---- MoregameItemUi

void MoregameItemUi::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("isFull", isFull);
    v("UseNativeSize", UseNativeSize);
    v("IconView", IconView);
}

std::string MoregameItemUi::APP_LINK() {
    return CoreSettings::Current().storeWebHost + "/store/apps/details?id=";
}

// The icon stays hidden until SetTexture has a picture for it. The first enabling leaves the
// choice to Start, which avoids picking twice; later ones pick here.
void MoregameItemUi::OnEnable() {
    if (IconView) IconView->gameObject()->SetActive(false);
    if (initialised_) Pick();
}

void MoregameItemUi::Start() {
    initialised_ = true;
    Pick();
}

// Returns the app to the pool so another slot, or this one when enabled again, can take it.
void MoregameItemUi::OnDisable() {
    if (Infor && CrossManager::Ins && CrossManager::Ins->IsMoregameLoaded()) CrossManager::Ins->UnUseGame(Infor->package);
}

void MoregameItemUi::Pick() {
    CrossManager* manager = CrossManager::Ins.get();
    if (manager == nullptr) return;
    if (manager->IsMoregameLoaded()) {
        manager->GetGame(*this, isFull);
    } else {
        // The sheet is not there yet, so the slot tries once more after 2 seconds.
        Invoke("AutoChangeGetMore", 2.0f);
    }
}

void MoregameItemUi::AutoChangeGetMore() {
    // Does not check for loading again: if the sheet is still missing, the list is empty and the
    // slot stays hidden until it is next enabled.
    if (CrossManager* manager = CrossManager::Ins.get()) manager->GetGame(*this, isFull);
}

void MoregameItemUi::Init(const MoregameInfor& app) {
    // A copy, because a reload clears the manager's list while the slot still needs the package
    // for OnClick and OnDisable.
    Infor = app;
    CrossManager* manager = CrossManager::Ins.get();
    if (manager == nullptr) return;
    // The slot may be destroyed while its icon loads, so the callback checks a Ref.
    const engine::Ref<MoregameItemUi> self = this;
    manager->DownloadOrCache(isFull ? app.fullIconLink : app.smallIconLink,
                             (isFull ? "full_" : "small_") + app.package,
                             [self](std::shared_ptr<engine::Texture2D> texture) {
                                 if (self) self->SetTexture(std::move(texture));
                             });
}

void MoregameItemUi::SetTexture(std::shared_ptr<engine::Texture2D> texture) {
    if (!IconView) return;
    // The texture is set before the icon becomes visible, and before SetNativeSize, which takes
    // its size from the texture.
    IconView->SetTexture(std::move(texture));
    IconView->gameObject()->SetActive(true);
    if (UseNativeSize) IconView->SetNativeSize();
}

void MoregameItemUi::OnClick() {
    // A slot that was never handed an app has nothing to open.
    if (Infor) engine::Platform::OpenURL(APP_LINK() + Infor->package);
}

void MoregameItemUi::OnClickClose() {
    gameObject()->SetActive(false);
}

}  // namespace Tavrosi

namespace MyAPI {
bool MyExtension::IsAppInstalled(std::string_view package) {
    engine::Debug::Log(" ********LaunchOtherApp ");
    return engine::Platform::IsAppInstalled(package);
}
}  // namespace MyAPI

// Asks the platform the same question as MyExtension::IsAppInstalled, without the log line.
bool PackageUtils::CheckInstalled(std::string_view package) {
    return engine::Platform::IsAppInstalled(package);
}
