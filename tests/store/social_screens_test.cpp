// The social screens on the shipped templates: cells, the one-time claim (also across a
// kill), the two searches, selection, the invite payload and avatars over the loopback server.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "core/messages.h"
#include "data/progress_store.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/scene.h"
#include "engine/systems/systems.h"
#include "online_fixture.h"
#include "store/cached_image.h"
#include "store/social_screens.h"

namespace {

// A friend without a picture address is a silhouette: an empty address is a failed load.
nlohmann::json Friend(const std::string& id, const std::string& name, const std::string& url = "",
                      bool silhouette = false) {
    silhouette = silhouette || url.empty();
    return {{"id", id}, {"name", name}, {"picture", {{"data", {{"is_silhouette", silhouette}, {"url", url}}}}}};
}

// Adds to the online fixture what these tests share: screens made from templates, typed views of a
// list's cells, and one set of four friends.
class SocialScreens : public online_testing::OnlineFixture {
protected:
    // The frame after Instantiate lets the screen start before a test fills it. Gives null when
    // the template does not load, and LoadTemplate has then already failed the test.
    template <class T>
    T* Make(std::string_view path) {
        engine::GameObject* prototype = LoadTemplate(path);
        if (prototype == nullptr) return nullptr;
        auto* screen = engine::Instantiate(prototype)->GetComponent<T>();
        Step();
        return screen;
    }
    // A cell of another type stays in the result as null, so an index here is the same as in
    // activeCells(). The pointers are borrowed from the list.
    template <class Cell>
    std::vector<Cell*> Cells(engine::RecyclingList& list) {
        std::vector<Cell*> cells;
        for (const auto& cell : list.activeCells()) cells.push_back(dynamic_cast<Cell*>(cell.get()));
        return cells;
    }
    // The names are chosen for the searches: "Ann" is in entries 0 and 3, "bob Marsh" starts in
    // lower case, and entry 2 has an empty name.
    std::vector<nlohmann::json> Friends() {
        return {Friend("1", "Ann Lee"), Friend("2", "bob Marsh"), Friend("3", ""), Friend("4", "Annika")};
    }
};

TEST_F(SocialScreens, FriendCellsShowNamesAndPayOneClaimPerFriend) {
    auto* panel = Make<FriendsPanel>("Store/Prefabs/Online/FriendsPanel");
    ASSERT_NE(panel, nullptr);
    panel->GenerateFriendList({Friend("1", "Ann Lee"), nlohmann::json("not a friend"), Friend("2", "")});
    // The 1 in the message is the zero-based place in the input, not an id: the string sits at
    // index 1, between the friends with ids "1" and "2". It is skipped, so three inputs give two
    // cells.
    EXPECT_EQ(Lines(engine::LogLevel::Warning, "friends panel: friend 1 is not an object").size(), 1u);
    auto cells = Cells<FriendItem>(*panel->scroller);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0]->gameObject()->name(), "Cell 0");
    EXPECT_EQ(cells[0]->nameText->text(), "Ann Lee");
    EXPECT_EQ(cells[1]->nameText->text(), "NO NAME");

    BrackleDataManager::SetCoin(5);
    // The handler is a plain function pointer made from a lambda without captures, so the counter
    // must be static for it to reach.
    static int goldMessages = 0;
    GameUtils::AddHandler<HomeMessages::GoldMessage>(+[](HomeMessages::GoldMessage*) { ++goldMessages; });
    cells[0]->OnClickClaim();
    cells[0]->OnClickClaim();
    // 5 + 1000 from the first click; the second click pays nothing and sends no second message.
    EXPECT_EQ(BrackleDataManager::Coin(), 1005);
    EXPECT_TRUE(BrackleDataManager::FriendClaimed("1"));
    EXPECT_FALSE(cells[0]->claminButton->interactable());
    EXPECT_EQ(goldMessages, 1);

    // Filled again, as after a restart, the button stays off.
    panel->GenerateFriendList({Friend("1", "Ann Lee")});
    EXPECT_FALSE(Cells<FriendItem>(*panel->scroller).at(0)->claminButton->interactable());
    // Only the button goes off for a claimed friend; the cell itself stays in view.
    EXPECT_TRUE(Cells<FriendItem>(*panel->scroller).at(0)->gameObject()->activeSelf());
}

TEST_F(SocialScreens, TheCellSearchCountsLetterCaseAndTheInviteSearchDoesNot) {
    auto* panel = Make<FriendsPanel>("Store/Prefabs/Online/FriendsPanel");
    panel->GenerateFriendList(Friends());
    auto cells = Cells<FriendItem>(*panel->scroller);
    // Each cell compares its own name and switches its own object on or off; the list is not
    // rebuilt, so the cell pointers stay usable.
    for (FriendItem* cell : cells) cell->SetQuerySearch("Ann");
    EXPECT_TRUE(cells[0]->gameObject()->activeSelf());
    EXPECT_FALSE(cells[1]->gameObject()->activeSelf());
    EXPECT_TRUE(cells[3]->gameObject()->activeSelf());
    // The same cell that "Ann" kept is hidden by "ann".
    cells[0]->SetQuerySearch("ann");
    EXPECT_FALSE(cells[0]->gameObject()->activeSelf());

    auto* box = Make<InviteBox>("Store/Prefabs/Online/InviteBox");
    box->GenerateInviteableFriendList(Friends());
    // The invite search works on the data, not on cells: "ANN" leaves Ann Lee and Annika in
    // dataFilterList, in the order they came. Empty text brings back all four.
    box->OnEndEdit("ANN");
    ASSERT_EQ(box->dataFilterList.size(), 2u);
    EXPECT_EQ(box->dataFilterList[1]->Node["name"], "Annika");
    box->OnEndEdit("");
    EXPECT_EQ(box->dataFilterList.size(), 4u);
}

TEST_F(SocialScreens, SelectionCountsAndClearInfoEndsWithNothingSelected) {
    auto* box = Make<InviteBox>("Store/Prefabs/Online/InviteBox");
    EXPECT_EQ(box->selectAllText->text(), "Select All");
    box->GenerateInviteableFriendList(Friends());
    // Selects all four entries, the one without a name included, and turns the button's label into
    // the opposite action.
    box->ToggleAll();
    EXPECT_EQ(box->selectedText->text(), "4 Selected");
    EXPECT_EQ(box->selectAllText->text(), "Select None");
    auto cells = Cells<AddFriendItem>(*box->scroller);
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_TRUE(cells[2]->toggle->isOn());
    // Switching a toggle reports back to the box: the count falls from 4 to 3 and the entry behind
    // the cell is cleared too. The entry has to follow, since a refresh reads the state from it.
    cells[2]->toggle->SetIsOn(false);
    EXPECT_EQ(box->selectedText->text(), "3 Selected");
    EXPECT_FALSE(box->dataList[2]->IsSelected);

    // Refreshing a cell shows the entry's state without reporting it.
    cells[2]->RefreshCellView();
    EXPECT_EQ(box->selectedText->text(), "3 Selected");

    box->ClearInfo();
    EXPECT_EQ(box->selectedText->text(), "0 Selected");
    EXPECT_EQ(box->selectAllText->text(), "Select All");
    EXPECT_TRUE(box->selectedFriendDict.empty());
    // A second clear with nothing selected must change nothing; a clear that merely flipped the
    // selection would select everything here.
    box->ClearInfo();
    EXPECT_EQ(box->selectedText->text(), "0 Selected");
    EXPECT_EQ(box->selectAllText->text(), "Select All");
}

TEST_F(SocialScreens, TheInviteButtonSendsTheSelectedIdsAndAlwaysLogs) {
    auto* box = Make<InviteAllBox>("Store/Prefabs/Online/InviteAllBox");
    ASSERT_EQ(InviteAllBox::Setup(), box);
    Step();  // the box's list reload, a frame after its start, leaves the list empty
    EXPECT_TRUE(box->dataList.empty());
    std::vector<std::string> sent;
    std::string payload;
    // Stands in for the real sending and keeps references to the two locals above, so it must not
    // be called after the test body ends.
    box->InviteAction = [&](const std::string& text, const std::string&, const std::vector<std::string>& ids) {
        payload = text;
        sent = ids;
    };
    box->OnClickInviteButton();
    EXPECT_TRUE(sent.empty());
    // Console lines add up over the test, so this count is 1 after the click with nothing selected
    // and 2 after the later one.
    EXPECT_EQ(ErrorCount("OnClickCloseButton ();"), 1u);

    box->GenerateInviteableFriendList(Friends());
    box->RoomID = "room9";
    box->RegionName = "eu";
    box->ToggleAll();
    box->OnClickInviteButton();
    // Sorted because the test accepts the ids in any order.
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (std::vector<std::string>{"1", "2", "3", "4"}));
    // Compared as parsed JSON, so key order and spacing in the payload do not matter.
    EXPECT_EQ(nlohmann::json::parse(payload), (nlohmann::json{{"name", "Pilot"}, {"roomId", "room9"}, {"region", "eu"}}));
    EXPECT_EQ(ErrorCount("OnClickCloseButton ();"), 2u);
}

TEST_F(SocialScreens, AvatarsLoadThroughTheCacheAndAFailureSwitchesTheCellOff) {
    const std::string png = online_testing::Png();
    // Picture 1 is a real image and picture 3 is served but cannot be decoded. Picture 2 is never
    // served, so both kinds of failure are covered.
    Serve("/pic/1.png", png);
    Serve("/pic/3.png", "not an image");
    auto* panel = Make<FriendsPanel>("Store/Prefabs/Online/FriendsPanel");
    panel->GenerateFriendList({Friend("1", "Ann", Url("/pic/1.png")), Friend("2", "Bob", Url("/pic/2.png")),
                               Friend("3", "Cy", Url("/pic/3.png")), Friend("4", "Di", Url("/pic/4.png"), true),
                               Friend("5", "Ed", "file:///etc/hostname")});
    auto cells = Cells<FriendItem>(*panel->scroller);
    ASSERT_EQ(cells.size(), 5u);
    // Loads finish over later frames, so the test pumps until the result shows instead of checking
    // at once.
    ASSERT_TRUE(Pump([&] { return cells[0]->avatarImage->texture() != nullptr; }));
    ASSERT_TRUE(Pump([&] { return !cells[1]->gameObject()->activeSelf() && !cells[2]->gameObject()->activeSelf(); }));
    EXPECT_TRUE(cells[3]->gameObject()->activeSelf());  // a silhouette asks for nothing
    EXPECT_FALSE(cells[4]->gameObject()->activeSelf());  // a refused address is a failed load
    // One request each for pictures 1, 2 and 3; the silhouette and the file address never reach
    // the server.
    EXPECT_EQ(Hits("/pic/"), 3u);
    // Only the picture that decoded is kept on disk, under a name made from the friend's id; the
    // failed ones leave no file.
    EXPECT_EQ(engine::DataFolder::ListFiles(), std::vector<std::string>{OnlineImages::CacheName("1")});
    // The list entry holds the texture as well as the cell.
    EXPECT_NE(panel->dataFilterList[0]->Texture, nullptr);
}

// Claims friend "1" in a forked child that ends its process right after the claim.
int ClaimAndDie(const std::filesystem::path& data) {
    // The child builds its own engine, because a plain TEST has no fixture to provide one.
    const pid_t child = fork();
    if (child == 0) {
        engine::Console::SetEcho(false);
        engine::Engine engine;
        engine::AddEngineSystems(engine);
        engine::DataFolder::SetRoot(data);
        // A store on disk, since the parent has to read the result after this process has gone.
        engine::Prefs::Install(std::make_unique<engine::SqlitePrefStore>((data / "prefs.db").string()));
        GameUtils::EventHandlerIni();
        auto* panel = engine::Instantiate(engine::Resources::Load<engine::GameObject>("Store/Prefabs/Online/FriendsPanel"))
                          ->GetComponent<FriendsPanel>();
        engine.Step(1.0 / 60.0);
        panel->GenerateFriendList({Friend("1", "Ann")});
        dynamic_cast<FriendItem*>(panel->scroller->activeCells().at(0).get())->OnClickClaim();
        // _Exit runs no destructors and no exit handlers, so nothing is saved on the way out: only
        // what the claim itself wrote can be found later. The parent expects 75 as proof that the
        // child got this far.
        std::_Exit(75);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // -1 stands for a child that did not exit by itself, for example one ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SocialClaimKill, AKillAfterAClaimKeepsTheMarkAndTheCoins) {
    const std::filesystem::path data = std::filesystem::path(::testing::TempDir()) / "kelvarin-social-kill";
    // A mark left by an earlier run would block the claim, so the folder starts empty.
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    ASSERT_EQ(ClaimAndDie(data), 75);
    // Opens the same database afresh. Coins start from nothing here, so one claim gives exactly
    // 1000, and mark and coins must both be there: a mark alone would lose the reward, coins alone
    // would let it be claimed again.
    engine::SqlitePrefStore prefs((data / "prefs.db").string());
    EXPECT_EQ(prefs.GetInt("CLAIMED_1"), 1);
    EXPECT_EQ(prefs.GetInt("COIN"), 1000);
}

}  // namespace
