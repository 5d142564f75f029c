/*
 * Implements the gift-code check, the stored login flags, the link builders and the image
 * download. A check copies the remote list into giftCodeContent, waits a frame, parses the list
 * and walks the entries with the typed key, consulting the used-codes record and the end date
 * before it answers through a callback. Downloads also run as routines: the old cached file is
 * deleted, the address is tested, the request is awaited, and the callback runs before the new
 * file is written. Most lasting state sits in Prefs, behind static methods that need no instance.
 */
#include "store/my_playfab_manager.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

#include "core/online_settings.h"
#include "data/dovrelx.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"
#include "store/advertisements.h"

namespace Debug = engine::Debug;
using engine::Prefs;

namespace {

// Any stored value other than 1 reads as false, as does a missing key.
bool IsOne(std::string_view key) { return Prefs::GetInt(key, 0) == 1; }
void SetOne(std::string_view key, bool value) { Prefs::SetInt(key, value ? 1 : 0); }

std::optional<engine::DateTime> ParseEndDate(const std::string& text) {
    return engine::DateTime::TryParseExact(text, MyPlayFabManager::kGiftDateFormat);
}

// Why `entry` does not have a gift entry's shape; empty when it has.
std::string EntryProblem(const nlohmann::json& entry) {
    if (!entry.is_object()) return "not an object";
    // The entry is const, and operator[] with a missing key is undefined on a const json object,
    // so contains has to come first here and in the tests below.
    for (const char* field : {"key", "endDate"})
        if (!entry.contains(field) || !entry[field].is_string()) return std::string("no text \"") + field + "\"";
    if (!entry.contains("datas") || !entry["datas"].is_array()) return "no array \"datas\"";
    // One malformed gift rejects the whole entry, and a Value must be text: "100" passes, the
    // number 100 does not. An empty array passes, since the loop finds nothing to refuse.
    for (const nlohmann::json& gift : entry["datas"]) {
        if (!gift.is_object() || !gift.contains("Type") || !gift["Type"].is_string() || !gift.contains("Value") ||
            !gift["Value"].is_string())
            return "a gift without text \"Type\" and \"Value\"";
    }
    if (!ParseEndDate(entry["endDate"].get<std::string>())) return "end date is not \"yyyy-MM-dd\"";
    return {};
}

}  // namespace

void MyPlayFabManager::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("KeyGiftCode", KeyGiftCode);
    v("isAutoLoginDevice", isAutoLoginDevice);
    v("permissions", permissions);
    v("titleId", titleId);
    v("contentURL", contentURL);
    v("contentTitle", contentTitle);
    v("contentDescription", contentDescription);
    v("pictureURL", pictureURL);
}

void MyPlayFabManager::Awake() {
    // The first instance stays across scene loads. A later one destroys its own game object and
    // leaves Instance alone.
    if (!Instance) {
        Instance = this;
        engine::DontDestroyOnLoad(gameObject());
    } else if (Instance.get() != this) {
        engine::Destroy(gameObject());
    }
}

void MyPlayFabManager::OnDestroy() {
    // The test keeps a destroyed duplicate from clearing the reference to the surviving instance.
    if (Instance.get() == this) Instance = {};
}

// ---- gift codes

void MyPlayFabManager::CheckGiftCode(const std::string& text, GiftCodeSuccess success, GiftCodeError error) {
    GetGiftCode();
    StartRoutine(ICheckGiftCode(text, std::move(success), std::move(error)));
}

void MyPlayFabManager::GetGiftCode() {
    // Without an ads front the content becomes empty, which ICheckGiftCode answers with a refusal.
    giftCodeContent = MyAPI::Advertisements::Ins ? MyAPI::Advertisements::Ins->GetStringRemoteConfig(KeyGiftCode, "") : "";
}

// The parameters are taken by value because the routine resumes a frame later, when the caller's
// own strings and callbacks may be gone.
engine::Routine MyPlayFabManager::ICheckGiftCode(std::string text, GiftCodeSuccess success, GiftCodeError error) {
    co_await engine::NextFrame{};
    // Empty content is refused without being parsed, so it logs no error, whereas malformed
    // content does.
    const std::optional<std::vector<MyGiftCodeInfo>> list =
        giftCodeContent.empty() ? std::nullopt : ParseGiftCodes(giftCodeContent);
    if (!list) {
        if (error) error();
        co_return;
    }
    // The record and the grants of `success` reach the disk in one save, or neither does.
    std::optional<Prefs::SaveBatch> batch;
    for (const MyGiftCodeInfo& info : *list) {
        if (info.key != text) continue;
        // Opened at the first entry with a matching key, before CheckGiftCodeAvailable can write.
        // A text that matches nothing opens no batch.
        if (!batch) batch.emplace();
        const std::optional<bool> available = CheckGiftCodeAvailable(text);
        // An unreadable used-codes record ends the search, since the same record would decide any
        // further entry too.
        if (!available) break;
        if (!*available || !CheckDateGiftCode(info)) continue;
        // The entry belongs to this routine's list, so a callback that needs it later must copy
        // it.
        if (success) success(info);
        co_return;
    }
    // Closed before the error callback, so whatever that callback writes falls outside the batch.
    if (batch) batch->End();
    if (error) error();
}

std::optional<std::vector<MyPlayFabManager::MyGiftCodeInfo>> MyPlayFabManager::ParseGiftCodes(
    const std::string& content) {
    // With exceptions turned off, bad text gives a discarded value, which the next line tests for.
    const nlohmann::json root = nlohmann::json::parse(content, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        Debug::LogError("gift code list: not a JSON object");
        return std::nullopt;
    }
    if (!root.contains("list") || !root["list"].is_array()) {
        Debug::LogError("gift code list: no array \"list\"");
        return std::nullopt;
    }
    std::vector<MyGiftCodeInfo> entries;
    const nlohmann::json& list = root["list"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string problem = EntryProblem(list[i]);
        MyGiftCodeInfo info;
        // The entry's shape is checked first, then it is turned back into text for the engine's
        // reader to fill the struct. A bad entry costs only itself: of three entries with the
        // second lacking "endDate", two are returned and entry 1 is logged.
        if (problem.empty() && engine::FromJson(list[i].dump(), info)) {
            entries.push_back(std::move(info));
        } else {
            Debug::LogError("gift code list: entry " + std::to_string(i) + " skipped: " + problem);
        }
    }
    return entries;
}

bool MyPlayFabManager::CheckDateGiftCode(const MyGiftCodeInfo& info) {
    const std::optional<engine::DateTime> end = ParseEndDate(info.endDate);
    // The end day itself counts: "2030-12-31" is accepted on that day and refused from 1 January
    // 2031. A date that does not parse is refused.
    return end && *end >= engine::DateTime::Today();
}

std::string MyPlayFabManager::GetGiftCodeUsed() { return Prefs::GetString(kUsedCodesKey, ""); }

void MyPlayFabManager::SaveGiftCodeUsedAll(const std::string& text) { Prefs::SetString(kUsedCodesKey, text); }

std::optional<MyPlayFabManager::MyGiftCodeUsed> MyPlayFabManager::ReadUsed() {
    MyGiftCodeUsed used;
    const std::string stored = GetGiftCodeUsed();
    // A missing record means that no code has been used yet. It must stay distinct from an
    // unreadable one, which yields none so that the caller does not overwrite it.
    if (stored.empty()) return used;
    std::string problem;
    if (!engine::FromJson(stored, used, &problem)) {
        Debug::LogError("used gift codes (\"SaveGiftCodeUsed\") do not parse: " + problem);
        return std::nullopt;
    }
    return used;
}

// Asking also records. With A stored, asking for B writes A and B and returns true; asking for B
// again returns false and writes nothing.
std::optional<bool> MyPlayFabManager::CheckGiftCodeAvailable(const std::string& code) {
    std::optional<MyGiftCodeUsed> used = ReadUsed();
    if (!used) return std::nullopt;
    if (std::ranges::find(used->listUsed, code) != used->listUsed.end()) return false;
    SaveGiftCodeUsed(std::move(*used), code);
    return true;
}

// Rewrites the whole record, so `used` must hold all the codes read before; a partial list would
// make the others redeemable again.
void MyPlayFabManager::SaveGiftCodeUsed(MyGiftCodeUsed used, const std::string& code) {
    used.listUsed.push_back(code);
    Prefs::SetString(kUsedCodesKey, engine::ToJson(used));
}

void MyPlayFabManager::TestGiftCode() { Debug::Log(GetExampleGiftCode()); }

// Counts are given as text here too, as EntryProblem demands of a list.
std::string MyPlayFabManager::GetExampleGiftCode() {
    MyGiftCodeInfos infos;
    infos.list.push_back({"KELVARIN100", "2030-12-31", {{"Coin", "100"}, {"Hp", "2"}}});
    infos.list.push_back({"KELVARINSHIP", "2030-12-31", {{"Ship", "ship2"}}});
    return engine::ToJson(infos);
}

// ---- login state

bool MyPlayFabManager::IsLoggedOnFacebook() { return IsOne("IsLoggedOnFacebook"); }
void MyPlayFabManager::SetIsLoggedOnFacebook(bool value) { SetOne("IsLoggedOnFacebook", value); }
bool MyPlayFabManager::IsLoggedOnPlayFabFacebook() { return IsOne("IsLoggedOnPlayFabFacebook"); }
void MyPlayFabManager::SetIsLoggedOnPlayFabFacebook(bool value) { SetOne("IsLoggedOnPlayFabFacebook", value); }
bool MyPlayFabManager::IsLoggedOnPlayFabDevice() { return IsOne("IsLoggedOnPlayFabDevice"); }
void MyPlayFabManager::SetIsLoggedOnPlayFabDevice(bool value) { SetOne("IsLoggedOnPlayFabDevice", value); }
std::string MyPlayFabManager::FacebookUserId() { return Prefs::GetString("FacebookUserId", ""); }
void MyPlayFabManager::SetFacebookUserId(const std::string& value) { Prefs::SetString("FacebookUserId", value); }
std::string MyPlayFabManager::FacebookUserName() { return Prefs::GetString("FacebookUserName", ""); }
void MyPlayFabManager::SetFacebookUserName(const std::string& value) { Prefs::SetString("FacebookUserName", value); }
// Kept through DovrelX, not as a Prefs integer like the flags above, so reading and writing must
// both go that way.
bool MyPlayFabManager::IsSyncCloudFirstTime() { return DovrelX::GetBool("IS_SYNC_CLOUD_FIRST_TIME", false); }
void MyPlayFabManager::SetIsSyncCloudFirstTime(bool value) { DovrelX::SetBool("IS_SYNC_CLOUD_FIRST_TIME", value); }

// Resets one stored flag and the in-memory one. The user id and name stay stored, so AvatarURL
// still builds its link from that id.
void MyPlayFabManager::ClearData() {
    SetIsLoggedOnFacebook(false);
    IsLoggedOnPlayFab = false;
}

// ---- links and the image cache

std::string MyPlayFabManager::AvatarURL() const {
    return OnlineSettings::Current().graphBase + "/" + FacebookUserId() + "/picture?type=square&height=100&width=100";
}

std::string MyPlayFabManager::GetLinkFlat(const std::string& country) const {
    return OnlineSettings::Current().flagBase + "/" + country + "/flat/64.png";
}

void MyPlayFabManager::LoadFlat(const std::string& country, const std::string& fileID, DownloadDone callback) {
    DownloadOrCache(GetLinkFlat(country), fileID, std::move(callback));
}

void MyPlayFabManager::DownloadOrCache(const std::string& url, const std::string& fileID, DownloadDone callback) {
    Debug::Log("DownloadOrCache");
    StartRoutine(IDownloadOrCache(url, fileID, std::move(callback)));
}

std::string MyPlayFabManager::getCachedWWW(const std::string& url, const std::string& fileID, std::string& filePath) {
    const std::string name = engine::Base64::Encode(fileID.empty() ? std::string_view("temp") : std::string_view(fileID));
    filePath = name.find('/') == std::string::npos ? name : std::string();
    // Deleted before the download, so a failed request leaves no older image under this name.
    if (!filePath.empty()) engine::DataFolder::Delete(filePath);
    return url;
}

// The strings and the callback are copied into the routine because it outlives the call that
// starts it.
engine::Routine MyPlayFabManager::IDownloadOrCache(std::string url, std::string fileID, DownloadDone callback) {
    std::string filePath;
    url = getCachedWWW(url, fileID, filePath);
    if (!IsWebAddress(url)) {
        // Only the network is asked: a "file:" link built from outside text would read the disk.
        Debug::LogError("DownloadOrCache refuses " + url);
        if (callback) callback(engine::HttpResult{.error = "refused address"});
        co_return;
    }
    const OnlineSettings& online = OnlineSettings::Current();
    // Both the waiting time and the size of the body are bounded by the online settings.
    const engine::HttpRequestHandle request =
        engine::Http::Get({.url = url, .timeoutSeconds = online.timeoutSeconds, .maxBodyBytes = online.imageMaxBytes});
    co_await engine::WaitUntil([&request] { return request->IsDone(); });
    // A reference into the request, so the handle has to stay alive until the file is written.
    const engine::HttpResult& result = request->Result();
    if (callback) callback(result);
    // Written after the callback, which must therefore use the result's body and not expect the
    // file. A failed result or an id without a file name writes nothing.
    if (result.ok && !filePath.empty()) engine::DataFolder::WriteBytes(filePath, result.body);
}
