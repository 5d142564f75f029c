// A purchase counts once however the process ends: the program is stopped right after the
// purchase is stored, or right after the game answered it complete, or (in a forked child)
// inside the grant; the next start grants what is owed and nothing twice.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/run_program.h"
#include "app/temp_dir.h"
#include "core/game_utils.h"
#include "core/messages.h"
#include "engine/base/log.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/scene.h"
#include "engine/systems/systems.h"
#include "engine/time/time.h"
#include "store/inapp_controller.h"

namespace {

namespace fs = std::filesystem;
namespace Purchasing = engine::Purchasing;
using kelvarin::testing::RunProgram;

struct Expected {
    // The COIN balance after the restart, compared as an exact total.
    int coins;
    // The whole SaveProductIDCache string, empty for a product that leaves no record there.
    std::string record;
};

struct KillRow {
    const char* name;
    const char* product;
    const char* exitAt;  // "receipt", "complete" or "grant" (the forked child)
    Expected expected;
    bool alreadyGranted;  // the restart logs "Purchase already granted"
};

// GoogleTest finds this by argument type and shows the row's name in failures instead of its raw
// bytes.
void PrintTo(const KillRow& row, std::ostream* os) { *os << row.name; }

// Coins and record depend on the product alone, so the three rows of a product must agree on them;
// only a stop after "complete" leaves the restart a purchase it has already granted.
const KillRow kRows[] = {
    {"coin1 at receipt", "coin1", "receipt", {3000, ""}, false},
    {"coin1 inside the grant", "coin1", "grant", {3000, ""}, false},
    {"coin1 after complete", "coin1", "complete", {3000, ""}, true},
    {"combo1 at receipt", "combo1", "receipt", {15000, "/ProductID:com.tamsel.kelvarin.combo1"}, false},
    {"combo1 inside the grant", "combo1", "grant", {15000, "/ProductID:com.tamsel.kelvarin.combo1"}, false},
    {"combo1 after complete", "combo1", "complete", {15000, "/ProductID:com.tamsel.kelvarin.combo1"}, true},
};

// The purchase in a forked child on `data`, whose purchase-message handler ends it in the
// middle of the grant.
int BuyAndDieInsideTheGrant(const fs::path& data, const std::string& product) {
    const pid_t child = fork();
    // The child must leave through _Exit on both paths below: returning would carry on the test
    // runner in a second process.
    if (child == 0) {
        engine::Console::SetEcho(false);
        engine::Engine engine;
        engine::AddEngineSystems(engine);
        engine::DataFolder::SetRoot(data);
        engine::Prefs::Install(std::make_unique<engine::SqlitePrefStore>((data / "prefs.db").string()));
        Purchasing::SetPriceTable(Purchasing::ReadPriceTable(engine::Resources::FilePath("Store/PriceTable", ".json")));
        GameUtils::EventHandlerIni();
        // _Exit skips destructors and exit handlers, so nothing is tidied or flushed on the way
        // out, much like a kill. The unary plus turns the lambda into a plain function pointer.
        GameUtils::AddHandler<GameEvent::OnIAPSucsses>(+[](GameEvent::OnIAPSucsses*) { std::_Exit(75); });
        auto* front = engine::Instantiate(engine::Resources::Load<engine::GameObject>("Store/Prefabs/InappController"))
                          ->GetComponent<InappController>();
        // Ten steps pass before the purchase, and the remaining 290 give its message time to
        // arrive.
        for (int i = 0; i < 300; ++i) {
            if (i == 10) front->BuyCoin(product);
            engine.Step(1.0 / 60.0);
            engine::Platform::Pump();
        }
        // Reached only if the message never came; the 0 then fails the caller's check for 75.
        std::_Exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit status and gives -1, which cannot be mistaken for 75.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class StoreKillTest : public ::testing::TestWithParam<KillRow> {};

TEST_P(StoreKillTest, ThePurchaseCountsOnce) {
    const KillRow& row = GetParam();
    const fs::path dir = kelvarin::testing::FreshDir("kelvarin-kill");
    const fs::path data = dir / "data";
    fs::create_directories(data);
    const std::vector<std::string> common = {"--headless", "--scene", "TestStore", "--data-dir", data.string(),
                                             "--seed", "1"};
    if (std::string(row.exitAt) == "grant") {
        ASSERT_EQ(BuyAndDieInsideTheGrant(data, row.product), 75);
    } else {
        std::vector<std::string> args = common;
        for (const char* a : {"--frames", "240", "--iap-buy", row.product, "--iap-exit-at", row.exitAt}) args.push_back(a);
        const auto killed = RunProgram(dir, args);
        ASSERT_EQ(killed.exitStatus, 75) << killed.err;
    }
    // The restart uses the same data folder but has no --iap-buy, so whatever it grants comes from
    // the stored purchase.
    std::vector<std::string> args = common;
    args.push_back("--frames");
    args.push_back("120");
    const auto restart = RunProgram(dir, args);
    ASSERT_EQ(restart.exitStatus, 0) << restart.err;
    // Comparing the search result with the flag fails the row both when the line is missing and
    // when it appears unexpectedly.
    EXPECT_EQ(restart.err.find("Purchase already granted: com.tamsel.kelvarin." + std::string(row.product)) !=
                  std::string::npos,
              row.alreadyGranted)
        << restart.err;

    engine::SqlitePrefStore prefs((data / "prefs.db").string());
    EXPECT_EQ(prefs.GetInt("COIN"), row.expected.coins);
    EXPECT_EQ(prefs.GetInt("INAPP_COUNT_TIME"), 1);
    // The coin counter moves for coin1 only: a combo1 row expects 15000 coins, yet 0 here.
    EXPECT_EQ(prefs.GetInt("INAPP_COUNT_COIN"), std::string(row.product) == "coin1" ? 1 : 0);
    EXPECT_EQ(prefs.GetString("SaveProductIDCache"), row.expected.record);
    // StoredTransactions takes no path, and the purchases ran in other processes, so this one has
    // to be pointed at their folder first.
    engine::DataFolder::SetRoot(data);
    const auto stored = Purchasing::StoredTransactions();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(stored[0].finished);
}

INSTANTIATE_TEST_SUITE_P(Kills, StoreKillTest, ::testing::ValuesIn(kRows));

}  // namespace
