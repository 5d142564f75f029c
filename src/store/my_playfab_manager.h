#pragma once
// The online account's gift-code check in its least form: the code list, its remote key and
// the used-codes record come with the online services. Until then every code is refused
// (there is no code list). The one live instance is `Instance`, set when it is created.
#include <functional>
#include <string>
#include <vector>

#include "engine/object/object.h"

class MyPlayFabManager : public engine::Behaviour {
    ENGINE_BEHAVIOUR(MyPlayFabManager, engine::Behaviour)
public:
    // One gift of a code: its kind ("Coin", "Hp", "Ship", "PackIAP") and its amount or id.
    struct MyGiftCodeData {
        std::string Type;
        std::string Value;
    };
    struct MyGiftCodeInfo {
        std::string key;
        std::string endDate;  // "yyyy-MM-dd": the last day the code is accepted
        std::vector<MyGiftCodeData> datas;
    };
    using GiftCodeSuccess = std::function<void(const MyGiftCodeInfo&)>;
    using GiftCodeError = std::function<void()>;

    static inline engine::Ref<MyPlayFabManager> Instance;

    // Exactly one of the two callbacks is called, with the matching entry or for a refusal of
    // any kind.
    virtual void CheckGiftCode(const std::string& text, GiftCodeSuccess success, GiftCodeError error);

    void Awake() override;
};
