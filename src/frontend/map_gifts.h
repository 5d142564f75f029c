#pragma once
// One-time gifts of consumables shown as small panels: the level map's gift (GiftInMapPanel),
// claimable once the player has made a store purchase, and the home panel's new-version gift
// (GiftInMapNewVersion), claimable once per gift version of the build (Config::giftCode).
// Each panel keeps, per gift id, whether it was claimed: "GIFTINMAP_ISRECEIVER" + store id +
// gift id. A gift id without an entry in the gift table shows nothing and grants nothing.
#include <optional>
#include <string>
#include <vector>

#include "data/content_database.h"
#include "engine/object/object.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui.h"

struct ItemGiftDetail {
    engine::AssetRef<SelectItemType> item;
    int32_t amount = 0;

    // Adds the amount to the consumable's stored count.
    void Get() const;
    void VisitFields(engine::FieldVisitor& v) {
        v("item", item);
        v("amount", amount);
    }
};

struct ItemGiftDetailList {
    int32_t ID = 0;
    std::vector<ItemGiftDetail> itemDetails;

    void VisitFields(engine::FieldVisitor& v) {
        v("ID", ID);
        v("itemDetails", itemDetails);
    }
};

class GiftInMapDatabse : public engine::DataAsset {
    ENGINE_DATA_ASSET(GiftInMapDatabse, engine::DataAsset)
public:
    std::vector<ItemGiftDetailList> itemDetailLists;

    void VisitFields(engine::FieldVisitor& v) override { v("itemDetailLists", itemDetailLists); }
};

// One item of a gift: its picture and "X" + amount.
class GiftInMapPerView : public engine::Behaviour {
    ENGINE_BEHAVIOUR(GiftInMapPerView, engine::Behaviour)
public:
    engine::Ref<engine::Image> giftView;
    engine::Ref<engine::Text> giftNum;

    void Init(const ItemGiftDetail& item);
    // Grants the item; the picture rises and fades, the count fades.
    void Get();
    // Picture and count shown exactly when `shown`.
    void SetClaim(bool shown);

    void VisitFields(engine::FieldVisitor& v) override;

private:
    ItemGiftDetail _item;
};

class GiftInMapPanel : public engine::Behaviour {
    ENGINE_BEHAVIOUR(GiftInMapPanel, engine::Behaviour)
public:
    static constexpr std::string_view GIFTINMAP_ISRECEIVER = "GIFTINMAP_ISRECEIVER";

    std::string giftStoreID = "GiftInChoose";
    int32_t giftID = 0;
    bool showWhenClaimed = true;  // Show may still open the panel once the gift is claimed
    engine::AssetRef<GiftInMapDatabse> _giftDB;
    engine::Ref<GiftInMapPerView> _viewPrefab;
    engine::Ref<engine::RectTransform> view;
    engine::Ref<engine::Button> UI_button_claim;

    bool GetGiftGet(int32_t ID) const;
    bool SetGiftGet(int32_t ID, bool value);  // flushes
    // Shows the opening button exactly while the gift is unclaimed.
    void canShow();
    virtual void Show(bool isShow);
    virtual bool CheckClaim();
    virtual void ClaimGift();
    // The gift's items, or none without a table entry.
    std::optional<std::vector<ItemGiftDetail>> GetItemsBuyID(int32_t ID) const;

    void Awake() override;
    void OnEnable() override;

    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<GiftInMapPanel>& m) {
        m("ClaimGift", &GiftInMapPanel::ClaimGift);
        m("Show", &GiftInMapPanel::Show);
    }

protected:
    // Builds the item views; false (logged) when the gift has no table entry.
    bool BuildViews();
    void SetClaimable();

    engine::Ref<engine::GameObject> Button_show;
    std::vector<engine::Ref<GiftInMapPerView>> giftViews;
    std::optional<std::vector<ItemGiftDetail>> _itemDetails;
};

class GiftInMapNewVersion : public GiftInMapPanel {
    ENGINE_BEHAVIOUR(GiftInMapNewVersion, GiftInMapPanel)
public:
    bool CheckClaim() override;
    // Ignored while a claim runs; claims once per gift version, else "Already claimed".
    void ClaimGift() override;
    void Awake() override;

private:
    engine::Routine Dis();
    bool isClaiming = false;
};
