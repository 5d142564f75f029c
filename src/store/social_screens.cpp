/*
 * Shows friend records from JSON in recycled list cells, and handles claiming, searching and
 * picking them. Entries turns nodes into shared records, a panel keeps those to show in
 * dataFilterList, and the visibility handler from WireList gives a cell its record by index.
 * Because cells change records while scrolling, the tick and the loaded picture are kept in the
 * record. A ticked invite cell reports to its box, which holds the selection in a map keyed by
 * record address. The high-score classes at the end only register, refresh and log.
 */
#include "store/social_screens.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/game_utils.h"
#include "core/messages.h"
#include "data/progress_store.h"
#include "engine/base/base.h"
#include "engine/prefs/prefs.h"
#include "services/store.h"
#include "store/cached_image.h"

namespace {

constexpr int kInviteFriendQuest = 10;  // Quest::QuestEnum::InviteFriend

// A missing key and a value of another type both give an empty string: {"id": 42} reads as having
// no id, so Entries skips that node.
std::string TextAt(const nlohmann::json& node, std::string_view key) {
    if (!node.is_object()) return {};
    const auto it = node.find(key);
    return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// "picture" -> "data", or null.
const nlohmann::json* PictureData(const nlohmann::json& node) {
    // The result points into `node`, so it holds only while that node lives unchanged.
    if (!node.is_object()) return nullptr;
    const auto picture = node.find("picture");
    if (picture == node.end() || !picture->is_object()) return nullptr;
    const auto data = picture->find("data");
    return data != picture->end() && data->is_object() ? &*data : nullptr;
}

// Entries of the nodes that are friend records; the others are named and skipped.
std::vector<FriendEntry> Entries(const std::vector<nlohmann::json>& nodes, std::string_view source) {
    std::vector<FriendEntry> entries;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (TextAt(nodes[i], "id").empty()) {
            engine::Debug::LogWarning(std::string(source) + ": friend " + std::to_string(i) +
                                      " is not an object with a text \"id\"; skipped");
            continue;
        }
        // Each call makes new records, so a list built again from the same nodes starts unticked
        // and without pictures.
        auto entry = std::make_shared<FriendItemData>();
        entry->Node = nodes[i];
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string SelectedLabel(std::size_t count) {
    return engine::Format("{0} Selected", static_cast<int32_t>(count));
}

// Every friend cell's list set-up: data source, the visibility handler, the first load.
template <class Cell, class Owner>
void WireList(Owner& owner, engine::RecyclingList& list) {
    list.SetDataSource(&owner);
    // The handler stays with the list and may be called after the owner is gone, so it holds a Ref
    // and tests it each time.
    const engine::Ref<Owner> self = &owner;
    list.cellViewVisibilityChanged = [self](engine::RecyclingListCell& view) {
        auto* cell = dynamic_cast<Cell*>(&view);
        if (!self || cell == nullptr) return;
        if (!view.active) {
            // Only cell types with this method compile the call. AddFriendItem clears its tick
            // here; FriendItem has nothing to undo.
            if constexpr (requires { cell->HideAcive(); }) cell->HideAcive();
            return;
        }
        // A search or reset can shorten the list while a cell still carries an older index. With 3
        // entries left, index 5 is passed over instead of read.
        if (view.dataIndex >= 0 && view.dataIndex < static_cast<int>(self->dataFilterList.size()))
            cell->SetInfo(self->dataFilterList[view.dataIndex]);
    };
    // Last, so the data source and the handler are in place when the first cells appear.
    list.ReloadData();
}

engine::RecyclingListCell* MakeCell(engine::RecyclingList& list, engine::RecyclingListCell* prefab, int dataIndex) {
    engine::RecyclingListCell* cell = list.GetCell(prefab);
    if (cell == nullptr) return nullptr;
    cell->gameObject()->SetActive(true);  // a first copy of the inactive template
    cell->gameObject()->SetName("Cell " + std::to_string(dataIndex));
    if (auto* rect = dynamic_cast<engine::RectTransform*>(cell->transform())) {
        engine::Vector3 position = rect->anchoredPosition3D();
        position.z = 0;
        rect->SetAnchoredPosition3D(position);
    }
    return cell;
}

// Rows share the template's height; with no template or no rectangle it is 0.
float TemplateHeight(engine::RecyclingListCell* prefab) {
    auto* rect = prefab ? dynamic_cast<engine::RectTransform*>(prefab->transform()) : nullptr;
    return rect ? rect->rect().height : 0.0f;
}

}  // namespace

// ---- cells

std::string FriendCellBase::FriendId() const {
    return data ? TextAt(data->Node, IdNode) : std::string();
}

std::string FriendCellBase::FriendName() const {
    return data ? TextAt(data->Node, NameNode) : std::string();
}

void FriendCellBase::FillCommon(FriendEntry entry) {
    data = std::move(entry);
    const std::string name = FriendName();
    if (nameText) nameText->SetText(name.empty() ? "NO NAME" : name);
    if (!gameObject()->activeInHierarchy()) return;
    // A record that already has its picture shows it at once, so scrolling back to it starts no
    // second load.
    if (data->Texture) {
        ShowPicture(data->Texture);
        return;
    }
    const nlohmann::json* picture = PictureData(data->Node);
    const bool silhouette = picture && picture->value("is_silhouette", false);
    // A node without picture data does not count as a silhouette. It goes on with an empty url,
    // and the load is still started under the friend's id.
    if (!data->IsDownloadAvatar || silhouette) return;
    const std::string url = picture ? TextAt(*picture, "url") : std::string();
    std::shared_ptr<OnlineImages::CachedImageLoad> load = OnlineImages::CachedImageLoad::Start(url, FriendId());
    StartRoutine(OnlineImages::KeepCache(load));
    // The routine takes the pointer by value, so the load stays alive while ShowAvatar polls it
    // once a frame.
    StartRoutine(ShowAvatar(std::move(load)));
}

engine::Routine FriendCellBase::ShowAvatar(std::shared_ptr<OnlineImages::CachedImageLoad> load) {
    while (!load->IsDone()) co_await engine::NextFrame{};
    load->Settle();
    std::shared_ptr<engine::Texture2D> picture = load->Picture();
    if (!picture) {
        gameObject()->SetActive(false);
        co_return;
    }
    if (data) data->Texture = picture;
    ShowPicture(std::move(picture));
}

void FriendCellBase::ShowPicture(std::shared_ptr<engine::Texture2D> picture) {
    if (!avatarImage) return;
    avatarImage->SetTexture(std::move(picture));
    avatarImage->SetColor(engine::Color::white());  // the template keeps it see-through until then
}

void FriendItem::VisitFields(engine::FieldVisitor& v) {
    RecyclingListCell::VisitFields(v);
    v("nameText", nameText);
    v("avatarImage", avatarImage);
    v("rewardParticle", rewardParticle);
    v("claminButton", claminButton);
    v("IdNode", IdNode);
    v("NameNode", NameNode);
    v("canFire", canFire);
}

void FriendItem::SetInfo(FriendEntry entry) {
    canFire = true;
    FillCommon(std::move(entry));
    // Set on every fill, since the cell may have shown another friend before: a button switched
    // off for a claimed friend would otherwise stay off for the next one.
    if (claminButton) claminButton->SetInteractable(!BrackleDataManager::FriendClaimed(FriendId()));
}

void FriendItem::SetQuerySearch(std::string_view value) {
    // An empty `value` is found at position 0 of any name, so it shows the cell.
    gameObject()->SetActive(FriendName().find(value) != std::string::npos);
}

void FriendItem::OnClickClaim() {
    const std::string id = FriendId();
    // A claim is once per friend, whatever calls it.
    if (id.empty() || BrackleDataManager::FriendClaimed(id)) return;
    {
        // The mark first and one save for both: a kill pays once or not at all.
        engine::Prefs::SaveBatch batch;
        BrackleDataManager::SetFriendClaimed(id, true);
        // Added in 64 bits and capped, because the stored total is 32-bit. From 2,147,483,000
        // coins the sum is 2,147,484,000, which is stored as 2,147,483,647 instead of wrapping to
        // a negative number.
        const int64_t sum = int64_t{BrackleDataManager::Coin()} + kClaimCoins;
        BrackleDataManager::SetCoin(static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max())));
        batch.End();
    }
    // Raised after the batch has ended, so whoever handles the message comes after both the mark
    // and the coins are written.
    HomeMessages::GoldMessage gold;
    GameUtils::RaiseMessage(gold);
    if (claminButton) claminButton->SetInteractable(false);
    GameUtils::RaiseQuestProgress(kInviteFriendQuest, 1);
    if (rewardParticle) rewardParticle->Play();
    Analytics::LogClaimFriend();
}

void AddFriendItem::VisitFields(engine::FieldVisitor& v) {
    RecyclingListCell::VisitFields(v);
    v("nameText", nameText);
    v("toggle", toggle);
    v("avatarImage", avatarImage);
    v("IdNode", IdNode);
    v("NameNode", NameNode);
    v("canFire", canFire);
}

void AddFriendItem::Awake() {
    if (!toggle) return;
    const engine::Ref<AddFriendItem> self = this;
    // Added once per cell and kept while the cell moves between friends; the handler looks up the
    // current record in `data` when it fires.
    toggle->onValueChanged.AddListener([self](bool on) {
        if (self) self->OnToggleValueChanged(on);
    });
}

void AddFriendItem::SetInfo(FriendEntry entry) {
    FillCommon(std::move(entry));
    // Has to follow FillCommon, which sets the record whose tick is read here.
    RefreshCellView();
}

void AddFriendItem::SetQuerySearch(std::string_view value) {
    const bool shown = FriendName().find(value) != std::string::npos;
    // canFire stays set here, unlike in HideAcive, so hiding a ticked cell reports the change and
    // the box drops that friend from the selection.
    if (!shown && toggle) toggle->SetIsOn(false);
    gameObject()->SetActive(shown);
}

void AddFriendItem::OnToggleValueChanged(bool isToggle) {
    if (canFire && toggleAction && data) toggleAction(isToggle, *data);
}

// A cell leaving the view loses its tick, but the friend stays selected. With canFire off the
// change is not reported; otherwise scrolling a ticked friend out of sight would deselect it.
void AddFriendItem::HideAcive() {
    canFire = false;
    if (toggle) toggle->SetIsOn(false);
    canFire = true;
}

// Copies the record's tick to the toggle. canFire is off meanwhile, so that drawing a stored state
// is not taken for a tap by the player.
void AddFriendItem::RefreshCellView() {
    canFire = false;
    if (toggle && data) toggle->SetIsOn(data->IsSelected);
    canFire = true;
}

// ---- FriendsPanel

void FriendsPanel::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("friendItemPrefab", friendItemPrefab);
    v("scroller", scroller);
}

void FriendsPanel::Start() {
    if (scroller) WireList<FriendItem>(*this, *scroller);
    if (friendItemPrefab) {
        friendItemPrefab->IdNode = ID_NODE();
        friendItemPrefab->NameNode = NAME_NODE();
    }
}

// Counts the same list that the visibility handler indexes, so the two have to change together,
// followed by a reload.
int FriendsPanel::GetNumberOfCells(engine::RecyclingList&) {
    return static_cast<int>(dataFilterList.size());
}

float FriendsPanel::GetCellViewSize(engine::RecyclingList&, int) {
    return TemplateHeight(friendItemPrefab.get());
}

engine::RecyclingListCell* FriendsPanel::GetCellView(engine::RecyclingList& list, int dataIndex, int) {
    return MakeCell(list, friendItemPrefab.get(), dataIndex);
}

void FriendsPanel::GenerateFriendList(const std::vector<nlohmann::json>& listNode) {
    dataFilterList = Entries(listNode, "friends panel");
    if (scroller) scroller->ReloadData();
}

void FriendsPanel::ResetData() {
    dataFilterList.clear();
    if (scroller) scroller->ReloadData();
}

// ---- InviteBox

void InviteBox::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("friendItemPrefab", friendItemPrefab);
    v("inputField", inputField);
    v("selectedText", selectedText);
    v("selectAllText", selectAllText);
    v("scroller", scroller);
    v("toggleCheck", toggleCheck);
    v("dataToSend", dataToSend);
    v("firendItemList", firendItemList);
}

// Meant to run once per box, from Start: a second call would add a second search listener.
void InviteBox::SetUpList() {
    if (scroller) WireList<AddFriendItem>(*this, *scroller);
    if (friendItemPrefab) {
        friendItemPrefab->IdNode = ID_NODE();
        friendItemPrefab->NameNode = NAME_NODE();
    }
    if (inputField) {
        const engine::Ref<InviteBox> self = this;
        inputField->onEndEdit.AddListener([self](const std::string& value) {
            if (self) self->OnEndEdit(value);
        });
    }
}

void InviteBox::Start() {
    SetUpList();
    ClearInfo();
}

int InviteBox::GetNumberOfCells(engine::RecyclingList&) {
    return static_cast<int>(dataFilterList.size());
}

float InviteBox::GetCellViewSize(engine::RecyclingList&, int) {
    return TemplateHeight(friendItemPrefab.get());
}

engine::RecyclingListCell* InviteBox::GetCellView(engine::RecyclingList& list, int dataIndex, int) {
    engine::RecyclingListCell* view = MakeCell(list, friendItemPrefab.get(), dataIndex);
    if (auto* cell = dynamic_cast<AddFriendItem*>(view)) {
        const engine::Ref<InviteBox> self = this;
        // Set each time a cell is handed out, because a new copy of the template has no action and
        // its ticks would go unreported.
        cell->toggleAction = [self](bool on, FriendItemData& item) {
            if (self) self->OnFriendItemToggle(on, item);
        };
    }
    return view;
}

void InviteBox::GenerateInviteableFriendList(const std::vector<nlohmann::json>& listNode) {
    dataFilterList.clear();
    for (FriendEntry& entry : Entries(listNode, "invite box")) {
        // Copied before the move on the next line, which empties `entry`. Both lists then share
        // one record, so a tick made through one is seen through the other.
        dataList.push_back(entry);
        dataFilterList.push_back(std::move(entry));
    }
    if (scroller) scroller->ReloadData();
}

void InviteBox::ResetData() {
    selectedFriendDict.clear();
    dataFilterList.clear();
    if (scroller) scroller->ReloadData();
}

void InviteBox::ShowSelectedCount() {
    if (selectedText) selectedText->SetText(SelectedLabel(selectedFriendDict.size()));
}

// A search changes what is listed and not what is selected: friends it filters out stay in the map
// and in the count.
void InviteBox::OnEndEdit(const std::string& value) {
    if (value.empty()) {
        dataFilterList = dataList;
    } else {
        // Both sides are lowered before comparing, so "AN" finds "Anna" and "Hanna" but not "Bob".
        const std::string query = engine::ToLowerInvariant(value);
        dataFilterList.clear();
        for (const FriendEntry& entry : dataList) {
            if (engine::ToLowerInvariant(TextAt(entry->Node, NAME_NODE())).find(query) != std::string::npos)
                dataFilterList.push_back(entry);
        }
    }
    if (scroller) scroller->ReloadData();
    ShowSelectedCount();
}

void InviteBox::OnFriendItemToggle(bool isToggle, FriendItemData& item) {
    if (isToggle) {
        // The key is a plain address that owns nothing; dataList keeps the record alive. The id is
        // stored beside it for sending later.
        selectedFriendDict[&item] = TextAt(item.Node, ID_NODE());
    } else {
        selectedFriendDict.erase(&item);
    }
    ShowSelectedCount();
    // Written to the record so that whichever cell shows this friend next draws the right tick.
    item.IsSelected = isToggle;
}

// Walks dataList and not the filtered list, so friends hidden by a search are selected as well.
void InviteBox::SelectMissing() {
    for (const FriendEntry& entry : dataList) {
        if (!selectedFriendDict.contains(entry.get())) selectedFriendDict[entry.get()] = TextAt(entry->Node, ID_NODE());
    }
}

// Records and map are updated before the cells refresh, since RefreshCellView reads IsSelected.
// With 5 friends, 2 of them ticked and the flag off, one call gives "5 Selected" and "Select
// None"; the next gives "0 Selected" and "Select All".
void InviteBox::ToggleAll() {
    isAllToggle = !isAllToggle;
    selectedFriendDict.clear();
    for (const FriendEntry& entry : dataList) entry->IsSelected = isAllToggle;
    if (isAllToggle) SelectMissing();
    if (scroller) scroller->RefreshActiveCellViews();
    if (selectAllText) selectAllText->SetText(isAllToggle ? "Select None" : "Select All");
    ShowSelectedCount();
}

void InviteBox::UnToggleAll() {
    for (const FriendEntry& entry : dataList) entry->IsSelected = isAllToggle;
    if (isAllToggle) SelectMissing();
    if (toggleCheck) toggleCheck->SetIsOn(false);
    if (scroller) scroller->RefreshActiveCellViews();
}

void InviteBox::ClearInfo() {
    // Set without notifying, as the search is run directly on the next line.
    if (inputField) inputField->SetTextWithoutNotify("");
    OnEndEdit("");
    // ToggleAll flips, so the number of calls depends on the flag. If it was on, one call turns it
    // off. If it was off, the first call selects everybody and the second clears that again.
    // Either way the last pass empties the map and writes both labels.
    ToggleAll();
    if (isAllToggle) ToggleAll();
}

// ---- InviteAllBox

void InviteAllBox::VisitFields(engine::FieldVisitor& v) {
    InviteBox::VisitFields(v);
    v("JSONData", JSONData);
    v("SenderName", SenderName);
    v("RoomID", RoomID);
    v("RegionName", RegionName);
}

void InviteAllBox::Awake() {
    // The first box to wake is kept; a later one does not replace it.
    if (!instance) instance = gameObject();
}

void InviteAllBox::OnDestroy() {
    // Only the registered box clears the entry, so destroying a second box leaves the first
    // reachable through Setup.
    if (instance.get() == gameObject()) instance = {};
}

InviteAllBox* InviteAllBox::Setup() {
    // The entry is made in Awake, so a box that has not woken yet cannot be found here.
    if (!instance) return nullptr;
    instance->SetActive(true);
    return instance->GetComponent<InviteAllBox>();
}

void InviteAllBox::Start() {
    SetUpList();
    StartRoutine(RefreshList());
}

engine::Routine InviteAllBox::RefreshList() {
    // JSONData is read after this wait, so text put on the box in the frame of Start still counts.
    co_await engine::NextFrame{};
    GenerateFriendList(JSONData);
}

void InviteAllBox::GenerateFriendList(const std::string& json) {
    dataList.clear();
    dataFilterList.clear();
    // With exceptions turned off, text that does not parse gives a discarded value, which is
    // logged. Empty text passes without a warning.
    if (!json.empty() && nlohmann::json::parse(json, nullptr, false).is_discarded())
        engine::Debug::LogWarning("invite box: JSONData does not parse");
    if (scroller) scroller->ReloadData();
}

void InviteAllBox::OnClickInviteButton() {
    if (!selectedFriendDict.empty()) {
        std::vector<std::string> ids;
        // The map is ordered by record address, so the ids do not follow the order on screen.
        // Records without an id text are left out.
        for (const auto& [entry, id] : selectedFriendDict) {
            if (!id.empty()) ids.push_back(id);
        }
        if (InviteAction) {
            // Each inner pair starts with a string, so the library builds an object from the list,
            // not an array of arrays.
            const nlohmann::json payload = {{"name", SenderName}, {"roomId", RoomID}, {"region", RegionName}};
            InviteAction(payload.dump(), RoomID, ids);
        }
    }
    engine::Debug::LogError("OnClickCloseButton ();");
}

// ---- high scores

void FBHighScorePanel::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("scrollRect", scrollRect);
    v("itemContainer", itemContainer);
    v("userViewPrefab", userViewPrefab);
}

void FBHighScorePanel::Awake() {
    // The latest panel to wake takes over, unlike InviteAllBox, where the first one stays.
    Instance = this;
}

void FBHighScorePanel::OnDestroy() {
    // An older panel destroyed after a newer one has taken over must not clear the newer one's
    // entry.
    if (Instance.get() == this) Instance = {};
}

void FBHighScorePanel::Reload() {
    engine::Debug::Log(std::to_string(itemContainer ? itemContainer->childCount() : 0));
    // Asks the list to refresh its cells; the entries themselves are not changed here.
    if (scrollRect) scrollRect->RefreshCells();
}

void FBHighScoreUserDetailPanel::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("manager", manager);
    v("UI_Image_UserAvater", UI_Image_UserAvater);
    v("UI_Text_UserScore", UI_Text_UserScore);
    v("UI_Text_UserInfor", UI_Text_UserInfor);
}

void FBHighScoreUserDetailPanel::ScrollCellIndex(int index) {
    engine::Debug::Log("index= " + std::to_string(index));
}
