#pragma once
// The online account. Its live job is the gift-code check: the settings panel hands it the
// typed code and, one frame later, it answers with the matching entry of the remote code list
// or with a refusal. Codes redeemed on this device are kept in the used-codes record
// ("SaveGiftCodeUsed"), so each works once per device. It also keeps the login state of a
// social sign-in and of an account service (no sign-in flow exists), builds the avatar and
// flag links, and downloads images into the data folder.
//
// A check is exactly once on disk: the used-codes record and whatever the success callback
// grants are written inside one Prefs::SaveBatch, saved when the callback returns.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/base.h"
#include "engine/net/net.h"
#include "engine/object/object.h"
#include "engine/render/render.h"

class MyPlayFabManager : public engine::Behaviour {
    ENGINE_BEHAVIOUR(MyPlayFabManager, engine::Behaviour)
public:
    static constexpr std::string_view kUsedCodesKey = "SaveGiftCodeUsed";
    static constexpr std::string_view kGiftDateFormat = "yyyy-MM-dd";
    static constexpr int kPictureWidth = 140;
    static constexpr int kPictureHeight = 140;

    // One gift of a code: its kind ("Coin", "Hp", "Ship", "PackIAP") and its amount or id.
    struct MyGiftCodeData {
        std::string Type;
        std::string Value;
        void VisitFields(engine::FieldVisitor& v) {
            v("Type", Type);
            v("Value", Value);
        }
    };
    struct MyGiftCodeInfo {
        std::string key;
        std::string endDate;  // "yyyy-MM-dd": the last day the code is accepted
        std::vector<MyGiftCodeData> datas;
        void VisitFields(engine::FieldVisitor& v) {
            v("key", key);
            v("endDate", endDate);
            v("datas", datas);
        }
    };
    struct MyGiftCodeInfos {
        std::vector<MyGiftCodeInfo> list;
        void VisitFields(engine::FieldVisitor& v) { v("list", list); }
    };
    struct MyGiftCodeUsed {
        std::vector<std::string> listUsed;
        void VisitFields(engine::FieldVisitor& v) { v("listUsed", listUsed); }
    };

    using GiftCodeSuccess = std::function<void(const MyGiftCodeInfo&)>;
    using GiftCodeError = std::function<void()>;
    using DownloadDone = std::function<void(const engine::HttpResult&)>;

    static inline engine::Ref<MyPlayFabManager> Instance;

    std::string KeyGiftCode = "GiftCodeTest";
    std::string giftCodeContent;
    bool isAutoLoginDevice = false;
    std::vector<std::string> permissions{"public_profile", "email"};
    std::string titleId;
    std::string contentURL;
    std::string contentTitle;
    std::string contentDescription;
    std::string pictureURL;
    std::string PlayFabUserId;
    bool IsLoggedOnPlayFab = false;
    engine::SpriteRef FacebookUserPictureSprite;

    // Exactly one of the two callbacks is called, one frame later: `success` with the first
    // unused, unexpired entry whose key equals `text` (ordinal, untrimmed), already recorded as
    // used; `error` for a refusal of any kind (no list, a list that does not parse, no such
    // code, used, expired, a used-codes record that does not parse).
    virtual void CheckGiftCode(const std::string& text, GiftCodeSuccess success, GiftCodeError error);
    // The used-codes record as stored; "" when absent.
    static std::string GetGiftCodeUsed();
    static void SaveGiftCodeUsedAll(const std::string& text);

    const std::string& PlayFabTitleId() const { return titleId; }
    static bool IsLoggedOnFacebook();
    static void SetIsLoggedOnFacebook(bool value);
    static bool IsLoggedOnPlayFabFacebook();
    static void SetIsLoggedOnPlayFabFacebook(bool value);
    static bool IsLoggedOnPlayFabDevice();
    static void SetIsLoggedOnPlayFabDevice(bool value);
    static std::string FacebookUserId();
    static void SetFacebookUserId(const std::string& value);
    static std::string FacebookUserName();
    static void SetFacebookUserName(const std::string& value);
    static bool IsSyncCloudFirstTime();
    static void SetIsSyncCloudFirstTime(bool value);

    std::string AvatarURL() const;
    std::string GetLinkFlat(const std::string& country) const;
    void LoadFlat(const std::string& country, const std::string& fileID, DownloadDone callback);
    // Downloads `url` afresh; `callback` gets the result, failures included; only a success
    // is written to the file named for `fileID`.
    void DownloadOrCache(const std::string& url, const std::string& fileID, DownloadDone callback);
    // The data-folder name of `fileID`'s cached file (Base64 of its UTF-8 bytes, "temp" for an
    // empty id), with any file there deleted. An id whose name holds '/' has no file: the name
    // comes back empty.
    static std::string getCachedWWW(const std::string& url, const std::string& fileID, std::string& filePath);
    void ClearData();

    void TestGiftCode();
    static std::string GetExampleGiftCode();

    void Awake() override;
    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine ICheckGiftCode(std::string text, GiftCodeSuccess success, GiftCodeError error);
    // The end date is on or after the device's local today.
    static bool CheckDateGiftCode(const MyGiftCodeInfo& info);
    engine::Routine IDownloadOrCache(std::string url, std::string fileID, DownloadDone callback);
    void GetGiftCode();
    // The entries of `content` that have the list's shape; none when it is not an object with
    // an array "list". Entries of another shape are logged by index and left out.
    static std::optional<std::vector<MyGiftCodeInfo>> ParseGiftCodes(const std::string& content);
    // Records `code` as used unless it is already; none (and nothing written) when the stored
    // record does not parse.
    static std::optional<bool> CheckGiftCodeAvailable(const std::string& code);
    // None when the stored record does not parse.
    static std::optional<MyGiftCodeUsed> ReadUsed();
    static void SaveGiftCodeUsed(MyGiftCodeUsed used, const std::string& code);
};
