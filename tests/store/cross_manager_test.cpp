// Cross-promotion: the sheet's rows, its fetch over the loopback server, the icon cache and the
// slots' picks.
#include <gtest/gtest.h>

#include "engine/prefs/prefs.h"
#include "online_fixture.h"
#include "store/cached_image.h"
#include "store/cross_manager.h"

namespace {

using Tavrosi::CrossManager;
using Tavrosi::MoregameItemUi;

// One sheet text and what reading it must leave behind. The gate starts at 5 in each case, so an
// expected valueCondition of 5 means that no row changed it.
struct SheetCase {
    const char* what;
    std::string csv;
    std::vector<std::string> packages;
    int32_t valueCondition;
    std::vector<std::string> skipped;  // warnings expected, in order
};

class CrossSheetRows : public engine::testing::EngineFixture, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(CrossSheetRows, TakeTheRowsThatQualifyAndNameTheOthers) {
    const SheetCase& c = GetParam();
    Tavrosi::MoregameInfors infors;
    infors.valueCondition = 5;
    // The text goes through the same two steps as a fetched sheet: it is split into cells, then
    // rows are checked and added to infors.
    CrossManager::ReadRows(CrossManager::SplitTable(c.csv), infors);
    std::vector<std::string> packages;
    for (const auto& app : infors.Moregames) packages.push_back(app.package);
    EXPECT_EQ(packages, c.packages);
    EXPECT_EQ(infors.valueCondition, c.valueCondition);
    // Compares the whole list, so an extra warning, a missing one or a different order fails the
    // case.
    EXPECT_EQ(Lines(engine::LogLevel::Warning, "promotion sheet row"), c.skipped);
}

// The first line is taken as the header and gives no app. Its seven columns are the number of
// cells that a row must have.
const std::string kHeader = "name,package,small,smallView,full,fullView,gate\n";

INSTANTIATE_TEST_SUITE_P(
    Sheets, CrossSheetRows,
    ::testing::Values(
        SheetCase{"header only", kHeader, {}, 5, {}},
        SheetCase{"empty body", "", {}, 5, {}},
        SheetCase{"blank line ends the table",
                  kHeader + "A,com.a,,TRUE,,TRUE,\n\nB,com.b,,TRUE,,TRUE,\n", {"com.a"}, 5, {}},
        SheetCase{"carriage returns and the last gate value win",
                  kHeader + "A,com.a,,TRUE,,TRUE,7\r\nB,com.b,,TRUE,,TRUE,\r\nC,com.c,,x,,x,-2\r\n",
                  {"com.a", "com.b", "com.c"}, -2, {}},
        SheetCase{"bad rows are skipped and the rest loads",
                  kHeader + "A,com.a,,TRUE,,TRUE\n"
                            "B,com.b,,TRUE,,TRUE,ten\n"
                            "C,com.c,file:///etc/passwd,TRUE,,TRUE,\n"
                            "D,com.d,,TRUE,javascript:alert(1),TRUE,\n"
                            "E,com..e,,TRUE,,TRUE,\n"
                            "F,com.f,https://x/f.png,TRUE,http://x/g.png,TRUE,4\n",
                  {"com.f"}, 4,
                  {"promotion sheet row 1 skipped: has 6 cells, needs 7",
                   "promotion sheet row 2 skipped: gate value \"ten\" is not an integer",
                   "promotion sheet row 3 skipped: icon link \"file:///etc/passwd\" is not an http or https address",
                   "promotion sheet row 4 skipped: icon link \"javascript:alert(1)\" is not an http or https address",
                   "promotion sheet row 5 skipped: package \"com..e\" is not a package name"}}),
    [](const auto& info) {
        std::string name = info.param.what;
        // Test names may hold only letters, digits and underscores, so the spaces in the
        // descriptions are replaced. The cast matters because isalnum is undefined for negative
        // char values.
        for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

// This is a plain TEST_F on the parameterised fixture, so there is no parameter here and GetParam
// must not be called.
TEST_F(CrossSheetRows, FlagsReadTrueInAnyCaseAndAnEmptyGateKeepsTheValue) {
    Tavrosi::MoregameInfors infors;
    infors.valueCondition = 5;
    CrossManager::ReadRows(CrossManager::SplitTable(kHeader + "Name,com.x.y,http://s,TRUE,http://f,False,\n"), infors);
    ASSERT_EQ(infors.Moregames.size(), 1u);
    const auto& app = infors.Moregames[0];
    EXPECT_TRUE(app.viewSmall);
    EXPECT_FALSE(app.viewFull);
    EXPECT_EQ(app.smallIconLink, "http://s");
    EXPECT_EQ(app.fullIconLink, "http://f");
    EXPECT_EQ(infors.valueCondition, 5);
}

// Serves sheets and icons from the loopback server and builds the managers and slots that use
// them. A test serves its content first, then loads a manager, then makes slots and pumps until
// they show a picture.
class CrossPromotion : public online_testing::OnlineFixture {
protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        // The sheet address is pointed at the test server, so it can be set only after the base
        // SetUp.
        OnlineSettings::Current().sheetHost = Url("");
    }
    std::string Sheet(const std::vector<std::string>& rows) {
        std::string csv = kHeader;
        for (const std::string& row : rows) csv += row + "\n";
        return csv;
    }
    // An app row whose icons the server holds under /icons/<package>_small.png and _full.png.
    std::string Row(const std::string& package, bool small, bool full, const std::string& gate = "") {
        // Uses "TRUE" in one column and "true" in the other, so both spellings are read as set,
        // while "no" reads as unset. The last comma is always written, which keeps an empty gate
        // as the seventh cell.
        return "App," + package + "," + Url("/icons/" + package + "_small.png") + "," + (small ? "TRUE" : "no") +
               "," + Url("/icons/" + package + "_full.png") + "," + (full ? "true" : "no") + "," + gate;
    }
    void ServeIcons(const std::string& package) {
        Serve("/icons/" + package + "_small.png", online_testing::Png());
        Serve("/icons/" + package + "_full.png", online_testing::Png());
    }
    // The sheet must already be served when this is called, since it pumps until the load has
    // ended. It uses EXPECT because ASSERT can't be used in a function that returns a value, so a
    // manager comes back even if the wait failed.
    CrossManager* LoadedManager(bool gate = false) {
        auto* manager = MakeWith<CrossManager>("CrossManager");
        manager->AndroidSheetId = "SHEET";
        manager->isCheckCondition = gate;
        manager->keyCheck = "CROSS_PROMO_LEVEL";
        EXPECT_TRUE(Pump([&] { return manager->IsMoregameLoaded(); }));
        return manager;
    }
    MoregameItemUi* MakeSlot(bool full) {
        engine::GameObject* object = MakeObject(full ? "FullSlot" : "SmallSlot");
        engine::GameObject* icon = MakeObject("Icon", object);
        // The icon starts switched off, so Shown can become true only when the slot itself turns
        // it on.
        icon->SetActive(false);
        auto* slot = object->AddComponent<MoregameItemUi>();
        // Setting these fields after AddComponent is in time, because the slot makes its first
        // pick in a later step.
        slot->isFull = full;
        slot->IconView = icon->AddComponent<engine::RawImage>();
        return slot;
    }
    // Needs both an active icon and a texture, so an icon switched on before its picture arrived
    // doesn't count.
    bool Shown(MoregameItemUi* slot) {
        return slot->IconView->gameObject()->activeSelf() && slot->IconView->texture() != nullptr;
    }
};

TEST_F(CrossPromotion, LoadsTheSheetASecondAfterStartAndFillsSlots) {
    Serve("/spreadsheet/ccc", Sheet({Row("com.a.one", true, false), Row("com.b.two", true, true)}));
    ServeIcons("com.a.one");
    ServeIcons("com.b.two");
    auto* manager = MakeWith<CrossManager>("CrossManager");
    manager->AndroidSheetId = "SHEET";
    Step(50);
    // The load waits for one second after the start, and these steps end before that.
    EXPECT_TRUE(Requests().empty());
    ASSERT_TRUE(Pump([&] { return manager->IsMoregameLoaded(); }));
    ASSERT_FALSE(Requests().empty());
    EXPECT_EQ(Requests()[0], "/spreadsheet/ccc?key=SHEET&usp=sharing&output=csv&id=KEY&gid=0");

    // Icons allowed by the flags are prefetched into files named by the Base64 of size and package.
    const std::string smallA = engine::Base64::Encode("small_com.a.one");
    const std::string fullB = engine::Base64::Encode("full_com.b.two");
    ASSERT_TRUE(Pump([&] { return engine::DataFolder::Exists(smallA) && engine::DataFolder::Exists(fullB); }));
    // The row for com.a.one has its full-size flag unset, so that icon must not be downloaded.
    EXPECT_FALSE(engine::DataFolder::Exists(engine::Base64::Encode("full_com.a.one")));

    // Slots pick in the order they were made and take apps in sheet order. An app can be used once
    // for each size: small2 takes com.b.two and the full slot still gets it, while small3 finds no
    // small icon left.
    MoregameItemUi* small1 = MakeSlot(false);
    MoregameItemUi* small2 = MakeSlot(false);
    MoregameItemUi* small3 = MakeSlot(false);
    MoregameItemUi* full = MakeSlot(true);
    ASSERT_TRUE(Pump([&] { return Shown(small1) && Shown(small2) && Shown(full); }));
    EXPECT_EQ(small1->Infor->package, "com.a.one");
    EXPECT_EQ(small2->Infor->package, "com.b.two");
    EXPECT_FALSE(small3->Infor);
    EXPECT_EQ(full->Infor->package, "com.b.two");

    // Switching a slot off frees its app for the next slot that asks.
    small1->gameObject()->SetActive(false);
    small3->gameObject()->SetActive(false);
    small3->gameObject()->SetActive(true);
    ASSERT_TRUE(Pump([&] { return Shown(small3); }));
    EXPECT_EQ(small3->Infor->package, "com.a.one");

    // The store page of the app; a slot that never got one opens nothing.
    small3->OnClick();
    engine::GameObject* bare = MakeObject("Bare");
    bare->AddComponent<MoregameItemUi>()->OnClick();
    // The list holds one address, so the click on the bare slot added none.
    EXPECT_EQ(engine::Platform::OpenedURLs(),
              (std::vector<std::string>{"https://store.tamsel.com/store/apps/details?id=com.a.one"}));
    small3->OnClickClose();
    EXPECT_FALSE(small3->gameObject()->activeSelf());
}

TEST_F(CrossPromotion, InstalledAppsAreNeverOfferedAndTheGateHoldsBackEverySlot) {
    // Only the first row carries a gate value, and its app is the installed one. The gate of 10
    // must still apply, because the installed check limits what is offered, not what is read from
    // the sheet.
    Serve("/spreadsheet/ccc", Sheet({Row("com.a.one", true, true, "10"), Row("com.b.two", true, true)}));
    ServeIcons("com.a.one");
    ServeIcons("com.b.two");
    // The installed apps must be known before any slot picks.
    engine::Platform::Configure({.installedApps = {"com.a.one"}});
    CrossManager* manager = LoadedManager(true);
    EXPECT_EQ(manager->MoregameInfors.valueCondition, 10);

    // The value is stored under the manager's keyCheck preference. 9 is below the gate of 10, so
    // no slot may pick yet.
    manager->SetCondition(9);
    EXPECT_EQ(engine::Prefs::GetInt("CROSS_PROMO_LEVEL"), 9);
    MoregameItemUi* held = MakeSlot(true);
    Settle();
    EXPECT_FALSE(held->Infor);
    EXPECT_EQ(Lines(engine::LogLevel::Log, "keyCheck=9").size(), 1u);

    // Reaching the gate is enough: 10 against 10 lets the slot pick. It gets com.b.two although
    // com.a.one comes first in the sheet, as that app is installed.
    manager->SetCondition(10);
    MoregameItemUi* slot = MakeSlot(true);
    ASSERT_TRUE(Pump([&] { return Shown(slot); }));
    EXPECT_EQ(slot->Infor->package, "com.b.two");
}

TEST_F(CrossPromotion, ASlotMadeBeforeTheLoadAsksAgainTwoSecondsLater) {
    Serve("/spreadsheet/ccc", Sheet({Row("com.a.one", true, true)}));
    ServeIcons("com.a.one");
    auto* manager = MakeWith<CrossManager>("CrossManager");
    MoregameItemUi* slot = MakeSlot(false);
    // Without this step the slot might make its first pick only after the table had loaded, and
    // the retry would not be tested.
    Step();  // the slot's first pick: no table yet, so it asks again at 2 s, after the load at 1 s
    ASSERT_TRUE(Pump([&] { return Shown(slot); }));
    EXPECT_TRUE(manager->IsMoregameLoaded());
}

// The parameter only names the way the fetch fails; the test body sets each one up.
class CrossSheetFailures : public CrossPromotion, public ::testing::WithParamInterface<const char*> {};

TEST_P(CrossSheetFailures, LeaveTheTableEmptyAndLoaded) {
    const std::string what = GetParam();
    // Lives until the end of the test, so its address stays open while the time-out case waits for
    // an answer that never comes.
    SilentListener silent;
    if (what == "404 page") {
        Serve("/elsewhere", "A,com.a,,TRUE,,TRUE,");  // the sheet's path answers an HTML 404 page
    } else if (what == "time-out") {
        OnlineSettings::Current().sheetHost = silent.Url("");
        // Shortened so that the case ends soon, well within the time that LoadedManager is willing
        // to pump.
        OnlineSettings::Current().timeoutSeconds = 0.3;
    } else if (what == "oversize") {
        Serve("/spreadsheet/ccc", Sheet({Row("com.a.one", true, true), Row("com.b.two", true, true)}));
        // The header line takes 48 bytes, so the limit of 64 is crossed inside the first app row.
        // The rows received up to then must not be used.
        OnlineSettings::Current().sheetMaxBytes = 64;
    }
    // A failed fetch still has to mark the table as loaded, otherwise this wait would run out.
    CrossManager* manager = LoadedManager();
    EXPECT_TRUE(manager->MoregameInfors.Moregames.empty());
    EXPECT_EQ(Lines(engine::LogLevel::Warning, "promotion sheet did not load").size(), 1u);
    // The body of a failed answer must not reach the row reader, which would report the lines of
    // the 404 page as bad rows.
    EXPECT_TRUE(Lines(engine::LogLevel::Warning, "promotion sheet row").empty());
    MoregameItemUi* slot = MakeSlot(false);
    Settle();
    EXPECT_FALSE(slot->Infor);
}

INSTANTIATE_TEST_SUITE_P(Fetches, CrossSheetFailures, ::testing::Values("404 page", "time-out", "oversize"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

TEST_F(CrossPromotion, OnlyAGoodIconIsShownAndCached) {
    const std::string png = online_testing::Png();
    const std::vector<std::pair<std::string, std::string>> icons = {
        {"com.good", png}, {"com.text", "hello, not a picture"}, {"com.cut", png.substr(0, png.size() / 2)}};
    // This row comes first and has no icon behind it, so the good icon isn't simply the first one
    // tried.
    std::vector<std::string> rows = {Row("com.missing", false, true)};  // its icon answers 404
    for (const auto& [package, body] : icons) {
        Serve("/icons/" + package + "_full.png", body);
        rows.push_back(Row(package, false, true));
    }
    Serve("/spreadsheet/ccc", Sheet(rows));
    CrossManager* manager = LoadedManager();
    // All four rows load because their addresses are well formed; what is wrong with an icon shows
    // only when it is fetched.
    ASSERT_EQ(manager->MoregameInfors.Moregames.size(), 4u);
    std::vector<MoregameItemUi*> slots;
    for (int i = 0; i < 4; ++i) slots.push_back(MakeSlot(true));
    // Slot i gets row i, so index 1 is com.good and the others hold the missing, the text and the
    // cut icon.
    ASSERT_TRUE(Pump([&] { return Shown(slots[1]); }));
    // Gives the failing downloads time to end, so that the checks below don't pass merely because
    // they are still running.
    Settle(100);
    EXPECT_EQ(slots[1]->Infor->package, "com.good");
    for (int i : {0, 2, 3}) EXPECT_FALSE(slots[i]->IconView->gameObject()->activeSelf()) << i;
    // The folder must hold nothing else: a body that isn't a whole picture is not written to the
    // cache.
    EXPECT_EQ(engine::DataFolder::ListFiles(), std::vector<std::string>{engine::Base64::Encode("full_com.good")});
}

TEST_F(CrossPromotion, ASecondBuildReadsTheCacheAndACorruptCachedIconIsDeleted) {
    Serve("/spreadsheet/ccc", Sheet({Row("com.a.one", false, true)}));
    ServeIcons("com.a.one");
    const std::string file = engine::Base64::Encode("full_com.a.one");
    {
        // The first manager exists only to fill the cache. It is destroyed at the end of this
        // block, when the file is known to be there.
        CrossManager* first = LoadedManager();
        ASSERT_TRUE(Pump([&] { return engine::DataFolder::Exists(file); }));
        engine::DestroyImmediate(first->gameObject());
    }
    const std::size_t iconHits = Hits("/icons/");
    // Clears the static reference to the first manager before a new one is made, since only one
    // may exist.
    CrossManager::Ins = {};
    LoadedManager();
    MoregameItemUi* slot = MakeSlot(true);
    ASSERT_TRUE(Pump([&] { return Shown(slot); }));
    // The icon showed without a new request, so it came from the cached file.
    EXPECT_EQ(Hits("/icons/"), iconHits);

    // A damaged file gives no icon and is deleted, so the next build downloads it again.
    ASSERT_TRUE(engine::DataFolder::WriteText(file, "damaged"));
    // The app has only one row, so the first slot must release it before the second can pick it
    // and read the damaged file.
    slot->gameObject()->SetActive(false);
    MoregameItemUi* second = MakeSlot(true);
    ASSERT_TRUE(Pump([&] { return !engine::DataFolder::Exists(file); }));
    EXPECT_FALSE(second->IconView->gameObject()->activeSelf());
    // Finding the damage deletes the file but starts no download in this run.
    EXPECT_EQ(Hits("/icons/"), iconHits);
}

TEST_F(CrossPromotion, OneManagerPerProcessAndFreeingAnAppFreesBothSizes) {
    Serve("/spreadsheet/ccc", Sheet({Row("com.a.one", true, true)}));
    CrossManager* manager = LoadedManager();
    // Held as a Ref because the object is destroyed in the step below. The Ref then tests as
    // false, where a plain pointer would dangle.
    const engine::Ref<engine::GameObject> second = MakeObject("Second");
    second->AddComponent<CrossManager>();
    Step();
    EXPECT_FALSE(second);
    EXPECT_EQ(CrossManager::Ins.get(), manager);

    // A reference into the manager's own table, so the flags set here are the ones that UnUseGame
    // changes.
    auto& app = manager->MoregameInfors.Moregames.at(0);
    app.isUsedSmall = app.isUsedFull = true;
    // An unknown package must leave the flags of the other apps as they are.
    manager->UnUseGame("com.unknown");
    EXPECT_TRUE(app.isUsedSmall && app.isUsedFull);
    manager->UnUseGame("com.a.one");
    EXPECT_FALSE(app.isUsedSmall || app.isUsedFull);
}

TEST_F(CrossPromotion, ARefusedAddressIsNeverRequested) {
    // A refused address gives a load that is already done, with neither request nor picture.
    // Callers that wait for IsDone still finish, but they must check for null.
    auto load = OnlineImages::CachedImageLoad::Start("file:///etc/hostname", "x");
    EXPECT_TRUE(load->IsDone());
    EXPECT_EQ(load->Request(), nullptr);
    EXPECT_EQ(load->Picture(), nullptr);
    EXPECT_EQ(Lines(engine::LogLevel::Warning, "picture address refused").size(), 1u);

    auto* manager = MakeWith<CrossManager>("CrossManager");
    // The starting text differs from the empty one expected, which proves that the callback ran,
    // and ran before LoadWebClient3 returned.
    std::string body = "unset";
    manager->LoadWebClient3("javascript:alert(1)", [&](std::string text) { body = text; });
    EXPECT_EQ(body, "");
    // Lets a request that was queued by mistake reach the server before the list is checked.
    Settle(5);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(CrossPromotion, CacheAddressesAndNames) {
    std::string path;
    // The path is filled in whether or not the file exists. Only the returned address changes: the
    // web one while nothing is cached, the local file once it is.
    EXPECT_EQ(CrossManager::getCachedWWW("http://x/i.png", "small_com.a", path), "http://x/i.png");
    EXPECT_EQ(path, (root_ / engine::Base64::Encode("small_com.a")).string());
    ASSERT_TRUE(engine::DataFolder::WriteText(engine::Base64::Encode("small_com.a"), "x"));
    EXPECT_EQ(CrossManager::getCachedWWW("http://x/i.png", "small_com.a", path), "file://" + path);
    EXPECT_EQ(OnlineImages::CacheName(""), "dGVtcA==");
}

}  // namespace
