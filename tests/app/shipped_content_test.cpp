// Every template, data asset and scene shipped under content/ loads in a program that links
// the game as the executable does, with no registration call: a class that content names and
// no linked library declares shows up here as an "unknown class" error, as does a field,
// reference or resource path that does not resolve, and a field no class reads as a warning.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/app.h"
#include "engine/audio/audio.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "store/inapp_controller.h"
#include "store/inapp_panel.h"
#include "support/engine_fixture.h"

namespace {

namespace fs = std::filesystem;

struct ContentFile {
    std::string path;  // resource path
    std::string kind;  // "template", "data", "scene" or "renderTexture"
};

// Test fixtures live under content/Test and are not shipped.
std::vector<ContentFile> ShippedFiles() {
    std::vector<ContentFile> files;
    const fs::path root = engine::Resources::ContentRoot();
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        fs::path rel = fs::relative(entry.path(), root);
        if (*rel.begin() == "Test") continue;
        std::ifstream in(entry.path());
        const auto json = nlohmann::json::parse(in, nullptr, false);
        if (!json.is_object()) {
            ADD_FAILURE() << rel << " is not a JSON object";
            continue;
        }
        std::string kind = json.value("kind", "");
        // Only templates carry components; art descriptions have no kind and no components.
        if (kind.empty() && json.contains("components")) kind = "template";
        if (kind != "template" && kind != "data" && kind != "scene" && kind != "renderTexture") continue;
        rel.replace_extension();
        files.push_back({rel.generic_string(), kind});
    }
    return files;
}

class ShippedContent : public engine::testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        render_ = std::make_unique<engine::RenderSystem>(engine(), engine::MakeNullBackend());
        audio_ = std::make_unique<engine::AudioSystem>(engine());
    }
    void TearDown() override {
        audio_.reset();
        render_.reset();
        EngineFixture::TearDown();
    }

    std::unique_ptr<engine::RenderSystem> render_;
    std::unique_ptr<engine::AudioSystem> audio_;
};

TEST_F(ShippedContent, EveryTemplateDataAssetAndSceneLoadsWithoutComplaint) {
    const std::vector<ContentFile> files = ShippedFiles();
    ASSERT_GT(files.size(), 50u);
    for (const ContentFile& file : files) {
        engine::Console::ClearLines();
        bool loaded = false;
        if (file.kind == "template") {
            loaded = engine::Resources::Load<engine::GameObject>(file.path) != nullptr;
        } else if (file.kind == "data") {
            loaded = engine::Resources::Load<engine::DataAsset>(file.path) != nullptr;
        } else if (file.kind == "renderTexture") {
            loaded = engine::Textures::Load(file.path) != nullptr;
        } else {
            const std::string name = fs::path(file.path).filename().string();
            loaded = file.path == "Scenes/" + name && engine::SceneManager::LoadScene(name);
            if (loaded) Step(2);
        }
        EXPECT_TRUE(loaded) << file.kind << " " << file.path;
        EXPECT_EQ(Lines(engine::LogLevel::Error), std::vector<std::string>{})
            << file.kind << " " << file.path;
        // The loader's warnings (a field no class reads, for one) mean content says what
        // nothing does.
        EXPECT_EQ(Lines(engine::LogLevel::Warning, "Resources: "), std::vector<std::string>{})
            << file.kind << " " << file.path;
    }
}

// The store's content sells only what a grant can deliver: catalogue ids unique and known,
// ships and boosters that resolve, the store front with its ship catalogue, every shop
// button naming a product, and no sale of 100 % or more.
TEST_F(ShippedContent, StoreContentSellsOnlyWhatItCanGrant) {
    auto* front = engine::Resources::Load<InappController>("Store/Prefabs/InappController");
    ASSERT_NE(front, nullptr);
    ASSERT_NE(front->shipDB.get(), nullptr);
    InappPurchaseDatabase* db = front->inAppdatabase.get();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->Problems(front->shipDB.get()), std::vector<std::string>{});

    std::vector<std::string> sold = {std::string(InappPurchaseDatabase::REMOVE_ADS_ID)};
    for (InappItemObject* item : db->allInApp()) sold.push_back(item->ID().substr(kProductPrefix.size() + 1));
    for (const char* catalogue : {"Data/Shop/Ships", "Data/Shop/Supporters"}) {
        for (const InfinityItemData& entry : engine::Resources::Load<ShopData>(catalogue)->itemDatas) {
            if (entry.buyType != InfinityItemData::BuyType::MONEY) continue;
            bool sellable = false;
            for (const ShipInappItem& ship : db->shipInappList) sellable = sellable || ship.shipId == entry.IDIAP;
            EXPECT_TRUE(sellable) << catalogue << " " << entry.itemName << " is sold for money as " << entry.IDIAP;
        }
    }
    auto* panel = engine::Resources::Load<InappPanel>("Store/Prefabs/InappPanel");
    ASSERT_NE(panel, nullptr);
    for (const InappCoinItem* button : panel->GetComponentsInChildren<InappCoinItem>(true)) {
        EXPECT_NE(std::find(sold.begin(), sold.end(), button->inappID), sold.end()) << button->inappID;
        EXPECT_LT(button->salePercent, 100.0f) << button->inappID;
    }
}

}  // namespace
