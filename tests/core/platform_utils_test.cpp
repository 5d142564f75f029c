/*
 * Checks the static helpers for store links, text and number formatting, camera bounds and the
 * server-adjusted clock. Most cases pass fixed input to a helper and compare what it returns; the
 * store case also reads back the addresses that reached the platform layer. Settings, recorded
 * platform calls and the wall clock are shared state, so the fixture puts the first two into a
 * known condition before a case runs, and the clock case restores the third itself.
 */
#include <gtest/gtest.h>

#include "core/core_settings.h"
#include "core/extensions.h"
#include "core/platform_utils.h"
#include "engine/platform/platform.h"
#include "engine/render/render.h"
#include "support/engine_fixture.h"

namespace {

using engine::Vector3;

class PlatformUtilsTest : public engine::testing::EngineFixture {
protected:
    // The base setup has to run first. Clearing the recorded calls lets a test compare OpenedURLs
    // as a complete list, and assigning a default CoreSettings stops values from an earlier test
    // carrying over before the host is set.
    void SetUp() override {
        EngineFixture::SetUp();
        engine::Platform::Configure({});
        engine::Platform::ClearCalls();
        CoreSettings::Current() = CoreSettings{};
        CoreSettings::Current().storeWebHost = "https://store.example";
    }
};

TEST_F(PlatformUtilsTest, StoreActionsOpenOnlyWebAndMailAddresses) {
    EXPECT_EQ(APIUtils::MarketLink(), "market://details?id=com.tamsel.kelvarin");
    EXPECT_TRUE(APIUtils::RateApp());
    EXPECT_TRUE(APIUtils::MoreGame("market://details?id=com.other.game"));
    EXPECT_TRUE(APIUtils::SendMail("help@example.com"));
    EXPECT_FALSE(APIUtils::MoreGame("file:///etc/passwd"));
    // Comparing the complete list also proves that the refused file address left no entry and that
    // the order is that of the calls.
    EXPECT_EQ(engine::Platform::OpenedURLs(),
              (std::vector<std::string>{"https://store.example/store/apps/details?id=com.tamsel.kelvarin",
                                        "https://store.example/store/apps/details?id=com.other.game",
                                        "mailto:help@example.com?subject=Kelvarin&body="}));
    EXPECT_EQ(APIUtils::MyEscapeURL("Sky Raid+"), "Sky%20Raid%2B");
    EXPECT_FALSE(APIUtils::ShareApp());  // only on the phone's platform
}

TEST_F(PlatformUtilsTest, VersionFromTheStorePage) {
    // Long enough to give the label the text it needs behind it; on its own it serves as a page
    // without the label.
    const std::string filler(120, ' ');
    EXPECT_EQ(APIUtils::VersionFromPage("<div>Current Version</div><span class=\"x\">1.4.2</span>" + filler),
              "1.4.2");
    EXPECT_EQ(APIUtils::VersionFromPage("Current Version 1.0"), std::nullopt);  // fewer than 100 left
    EXPECT_EQ(APIUtils::VersionFromPage(filler + filler), std::nullopt);
    EXPECT_EQ(APIUtils::MajorMinor("1.4.2"), "1.4");
    EXPECT_EQ(APIUtils::MajorMinor("7"), std::nullopt);
}

TEST_F(PlatformUtilsTest, BoundsOfTheCameraAndClipping) {
    engine::Screen::detail::SetSize(1080, 1920);
    engine::Camera* camera = MakeWith<engine::Camera>("Camera");
    // The orthographic size is half the view height, so the box is 16 high and 16 * 1080 / 1920 =
    // 9 wide.
    camera->SetOrthographicSize(8);
    const engine::Bounds box = CameraExtensions::OrthographicBounds(camera);
    EXPECT_EQ(box.size(), Vector3(9, 16, 0));

    using Odlumex::Extensions::Vector3Extensions::ClipToBounds;
    // The second vector is the full size, so the box reaches 1, 2 and 1 from its centre. Clipping
    // works per axis: (5, 9, -3) becomes (1, 2, -1).
    const engine::Bounds b(Vector3(0, 0, 0), Vector3(2, 4, 2));
    EXPECT_EQ(ClipToBounds(Vector3(0.5f, -1, 0), b), Vector3(0.5f, -1, 0));
    EXPECT_EQ(ClipToBounds(Vector3(5, 9, -3), b), Vector3(1, 2, -1));
}

TEST_F(PlatformUtilsTest, TextAndNumberHelpers) {
    struct Chip {
        double value;
        const char* text;
    };
    // Millions truncate to hundredths; the exact hundredths are where binary arithmetic slips.
    for (const Chip& c :
         {Chip{1500, "1.5K"}, Chip{2000000, "2M"}, Chip{1234567, "1.23M"}, Chip{999, "999"},
          Chip{3000, "3K"}, Chip{4350000, "4.35M"}, Chip{1130000, "1.13M"}, Chip{2010000, "2.01M"},
          Chip{4349999, "4.34M"}, Chip{1009999, "1M"}, Chip{1010000, "1.01M"},
          Chip{1999999, "1.99M"}, Chip{1000001, "1M"}, Chip{999999, "999.999K"}}) {
        EXPECT_EQ(Quillon2XUtils::FormatChip(c.value), c.text) << c.value;
    }
    // The maximum starts from 0, so a list of negatives gives 0 just as an empty one does.
    EXPECT_EQ(MathUtils::Max({-3, -1}), 0.0f);
    EXPECT_EQ(MathUtils::Max({}), 0.0f);
    std::vector<char> letters{'a', 'b', 'c', 'd'};
    // Moves the element at index 3 to index 1; b and c slide one place towards the end.
    MathUtils::ShiftElement(letters, 3, 1);
    EXPECT_EQ(letters, (std::vector<char>{'a', 'd', 'b', 'c'}));

    // A comma or exclamation mark joins the character before it, while a space stands as its own
    // piece. With nothing before it, as in the next case, the comma is dropped.
    EXPECT_EQ(StringUtils::SplitString("ab, c!"), (std::vector<std::string>{"a", "b,", " ", "c!"}));
    EXPECT_EQ(StringUtils::SplitString(",x"), std::vector<std::string>{"x"});
    // The four-byte UTF-8 character must move as one unit. The expected literal is split because b
    // and a are hex digits and would otherwise be read as part of the \x80 escape.
    EXPECT_EQ(StringUtils::Reverse(std::string("ab\xF0\x9F\x98\x80")), std::string("\xF0\x9F\x98\x80" "ba"));
    EXPECT_EQ(StringUtils::Reverse(std::nullopt), std::nullopt);
    EXPECT_EQ(StringUtils::RemoveEnter("a\nb\n"), "ab");
    EXPECT_EQ(MathUtils::getHashSha256(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(MathUtils::PasswordGenerator(12, true).size(), 12u);
}

TEST_F(PlatformUtilsTest, ServerAdjustedClock) {
    const auto pinned = engine::DateTime(2024, 1, 1, 0, 0, 0, engine::DateTimeKind::Utc);
    engine::WallClock::SetSource([pinned] { return pinned.Ticks(); });
    const std::int64_t device = 1704067200000;  // 2024-01-01 in ms since 1970
    EXPECT_EQ(DateUtils::CurrentTime(), device);
    // The argument is the server's time itself, not a difference: with the device clock pinned,
    // the helper has to work out the 5000 ms offset and add it on later reads.
    DateUtils::SetDeltaTime(device + 5000);
    EXPECT_EQ(DateUtils::CurrentTime(), device + 5000);
    engine::WallClock::Reset();
}

}  // namespace
