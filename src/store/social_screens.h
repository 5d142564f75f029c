#pragma once
// The social screens: a friends panel whose cells pay a one-time reward per friend, two
// invite boxes that pick friends from a searchable list, and the friends high-score panel.
// They work on the social network's friend records given as JSON nodes ("id", "name",
// "picture" -> "data" -> "is_silhouette" and "url"); a node that is not an object with a text
// "id" is skipped with its place logged. Avatars load through the picture cache under the
// Base64 of the friend id; only web addresses are requested, and a cell whose avatar fails
// is switched off.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

namespace OnlineImages {
class CachedImageLoad;
}

// One friend of a list.
struct FriendItemData {
    bool IsSelected = false;
    bool IsDownloadAvatar = true;
    std::shared_ptr<engine::Texture2D> Texture;
    nlohmann::json Node;
};

using FriendEntry = std::shared_ptr<FriendItemData>;

// What the friend cells share: the name, the node keys and the avatar.
class FriendCellBase : public engine::RecyclingListCell {
    ENGINE_BEHAVIOUR(FriendCellBase, engine::RecyclingListCell)
public:
    engine::Ref<engine::Text> nameText;
    engine::Ref<engine::RawImage> avatarImage;
    std::string IdNode = "id";
    std::string NameNode = "name";
    FriendEntry data;
    bool canFire = true;

    std::string FriendId() const;
    std::string FriendName() const;

protected:
    // The name (or "NO NAME") and, while the cell is active, the avatar.
    void FillCommon(FriendEntry entry);

private:
    engine::Routine ShowAvatar(std::shared_ptr<OnlineImages::CachedImageLoad> load);
    void ShowPicture(std::shared_ptr<engine::Texture2D> picture);
};

// A friends-panel cell: its claim button (OnClickClaim) pays 1000 coins once per friend.
class FriendItem : public FriendCellBase {
    ENGINE_BEHAVIOUR(FriendItem, FriendCellBase)
public:
    static constexpr int32_t kClaimCoins = 1000;

    engine::Ref<engine::ParticleSystem> rewardParticle;
    engine::Ref<engine::Button> claminButton;

    void SetInfo(FriendEntry entry);
    // Shown only when the name contains `value` (letter case counts).
    void SetQuerySearch(std::string_view value);
    void OnClickClaim();

    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<FriendItem>& m) { m("OnClickClaim", &FriendItem::OnClickClaim); }
};

// An invite cell: a toggle that reports to `toggleAction` while `canFire` is set.
class AddFriendItem : public FriendCellBase {
    ENGINE_BEHAVIOUR(AddFriendItem, FriendCellBase)
public:
    engine::Ref<engine::Toggle> toggle;
    std::function<void(bool, FriendItemData&)> toggleAction;

    void SetInfo(FriendEntry entry);
    // Shown only when the name contains `value`; hidden cells are unticked.
    void SetQuerySearch(std::string_view value);
    void OnToggleValueChanged(bool isToggle);
    // Unticks without reporting.
    void HideAcive();
    void RefreshCellView() override;

    void Awake() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class FriendsPanel : public engine::Behaviour, public engine::IRecyclingListDataSource {
    ENGINE_BEHAVIOUR(FriendsPanel, engine::Behaviour)
public:
    engine::Ref<FriendItem> friendItemPrefab;
    engine::Ref<engine::RecyclingList> scroller;
    std::vector<FriendEntry> dataFilterList;

    int GetNumberOfCells(engine::RecyclingList& list) override;
    float GetCellViewSize(engine::RecyclingList& list, int dataIndex) override;
    engine::RecyclingListCell* GetCellView(engine::RecyclingList& list, int dataIndex, int cellIndex) override;
    virtual std::string ID_NODE() { return "id"; }
    virtual std::string NAME_NODE() { return "name"; }

    void GenerateFriendList(const std::vector<nlohmann::json>& listNode);
    void ResetData();

    void Start() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class InviteBox : public engine::Behaviour, public engine::IRecyclingListDataSource {
    ENGINE_BEHAVIOUR(InviteBox, engine::Behaviour)
public:
    engine::Ref<AddFriendItem> friendItemPrefab;
    engine::Ref<engine::InputField> inputField;
    engine::Ref<engine::Text> selectedText;
    engine::Ref<engine::Text> selectAllText;
    engine::Ref<engine::RecyclingList> scroller;
    engine::Ref<engine::Toggle> toggleCheck;
    std::string dataToSend = "dataToSend";
    std::vector<engine::Ref<AddFriendItem>> firendItemList;
    static inline engine::Ref<InviteBox> instance;
    std::map<FriendItemData*, std::string> selectedFriendDict;
    bool isAllToggle = false;
    std::vector<FriendEntry> dataList;
    std::vector<FriendEntry> dataFilterList;

    int GetNumberOfCells(engine::RecyclingList& list) override;
    float GetCellViewSize(engine::RecyclingList& list, int dataIndex) override;
    engine::RecyclingListCell* GetCellView(engine::RecyclingList& list, int dataIndex, int cellIndex) override;
    virtual std::string ID_NODE() { return "id"; }
    virtual std::string NAME_NODE() { return "name"; }
    virtual void OnClickInviteButton() {}

    void GenerateInviteableFriendList(const std::vector<nlohmann::json>& listNode);
    void ResetData();
    // Shows the entries whose name contains `value` in any letter case (all for "").
    void OnEndEdit(const std::string& value);
    void OnFriendItemToggle(bool isToggle, FriendItemData& item);
    void ToggleAll();
    void UnToggleAll();
    // Empties the search and ends with nothing selected and "Select All" shown.
    void ClearInfo();

    void Start() override;
    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<InviteBox>& m) {
        m("ToggleAll", &InviteBox::ToggleAll);
        m("UnToggleAll", &InviteBox::UnToggleAll);
        m("OnClickInviteButton", &InviteBox::OnClickInviteButton);
    }

protected:
    // Becomes the list's data source and wires the search; both boxes start with it.
    void SetUpList();

private:
    void ShowSelectedCount();
    void SelectMissing();
};

class InviteAllBox : public InviteBox {
    ENGINE_BEHAVIOUR(InviteAllBox, InviteBox)
public:
    using InviteCallback = std::function<void(const std::string& payload, const std::string& roomId,
                                              const std::vector<std::string>& ids)>;

    std::string JSONData;
    static inline engine::Ref<engine::GameObject> instance;  // hides the base's, which is never set
    InviteCallback InviteAction;
    std::string SenderName;
    std::string RoomID;
    std::string RegionName;

    // Switches the box's object on and returns the box; none when there is no box.
    static InviteAllBox* Setup();
    // Clears both lists, reads JSONData and reloads; the list stays empty.
    void GenerateFriendList(const std::string& json);
    void OnClickInviteButton() override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine RefreshList();
};

class FBHighScorePanel : public engine::Behaviour {
    ENGINE_BEHAVIOUR(FBHighScorePanel, engine::Behaviour)
public:
    static inline engine::Ref<FBHighScorePanel> Instance;
    engine::Ref<engine::LoopingList> scrollRect;
    engine::Ref<engine::Transform> itemContainer;
    engine::Ref<engine::GameObject> userViewPrefab;

    void Reload();
    void ReloadView() {}

    void Awake() override;
    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class FBHighScoreUserDetailPanel : public engine::Behaviour {
    ENGINE_BEHAVIOUR(FBHighScoreUserDetailPanel, engine::Behaviour)
public:
    engine::Ref<FBHighScorePanel> manager;
    engine::Ref<engine::RawImage> UI_Image_UserAvater;
    engine::Ref<engine::Text> UI_Text_UserScore;
    engine::Ref<engine::Text> UI_Text_UserInfor;

    void InitData(FBHighScorePanel* panel) { manager = panel; }
    void Reload() {}
    void ScrollCellIndex(int index);

    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<FBHighScoreUserDetailPanel>& m) {
        m("ScrollCellIndex", &FBHighScoreUserDetailPanel::ScrollCellIndex);
    }
};
