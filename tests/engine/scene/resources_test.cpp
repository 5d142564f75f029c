/*
 * Checks how resource paths are turned into files below the content root: which paths are refused,
 * that case counts, what a missing file gives and what a loaded asset offers. Failures are seen in
 * two places, the empty result and the lines kept by Console. The fixture clears those lines and
 * sets the root before each test, because both are shared by the whole process.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/base/base.h"
#include "engine/scene/scene.h"

using namespace engine;

namespace {

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Console::SetEcho(false);
        Console::ClearLines();
        Resources::SetContentRoot(std::filesystem::path(SCENE_FIXTURES_DIR) / "content");
    }
};

}  // namespace

TEST_F(ResourcesTest, PathsThatCouldLeaveTheRootAreRejectedAndLogged) {
    // "../Outside" names a real file just outside the root: only the check keeps it out.
    const char* unsafe[] = {"../Outside",
                            "Test/../../Outside",
                            "/etc/hostname",
                            "",
                            "Test//Patterns",
                            "./Test/Patterns/Spiral",
                            "Test/Patterns/",
                            "..\\Outside",
                            "Test/./Patterns/Spiral"};
    for (const char* path : unsafe) {
        SCOPED_TRACE(path);
        Console::ClearLines();
        EXPECT_FALSE(Resources::IsValidPath(path));
        EXPECT_EQ(Resources::LoadText(path), nullptr);
        EXPECT_TRUE(Resources::FilePath(path, ".txt").empty());
        // Exactly two lines for three calls: if IsValidPath logged on top of the two that use the
        // path, the count would be three.
        EXPECT_EQ(Console::Count(LogLevel::Error, "rejected resource path"), 2u);
    }
    // Without this file the first path would give null merely because nothing is there, and the
    // test would prove nothing.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(SCENE_FIXTURES_DIR) / "Outside.txt"));
}

TEST_F(ResourcesTest, FolderNamesDifferingOnlyInCaseAreTwoFolders) {
    // The two paths differ only in "X" and "x", so the fixtures need a file system that tells case
    // apart.
    auto upper = Resources::LoadText("Quillon2X/Prefabs/Note");
    auto lower = Resources::LoadText("Quillon2x/Prefabs/Note");
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(upper->text(), "upper-case folder\n");
    EXPECT_EQ(lower->text(), "lower-case folder\n");
    EXPECT_EQ(Resources::LoadText("QUILLON2X/Prefabs/Note"), nullptr);
}

TEST_F(ResourcesTest, MissingResourceIsNoneWithOneLineNamingThePath) {
    EXPECT_EQ(Resources::LoadText("Test/NoSuchNote"), nullptr);
    // Has to stop the test on failure, since the next line reads the first element.
    ASSERT_EQ(Console::Lines().size(), 1u);
    EXPECT_NE(Console::Lines()[0].text.find("Test/NoSuchNote"), std::string::npos);
    // The extension picks the kind: the XML pattern is not a text asset.
    EXPECT_EQ(Resources::LoadText("Test/Patterns/Spiral"), nullptr);
}

TEST_F(ResourcesTest, XmlAssetGivesItsTextAndAnAbsoluteFileForFileReadingLibraries) {
    auto xml = Resources::LoadXml("Test/Patterns/Spiral");
    ASSERT_NE(xml, nullptr);
    EXPECT_NE(xml->text().find("<bulletml"), std::string::npos);
    // An absolute path stays valid whatever the working directory of the code that opens it.
    EXPECT_TRUE(xml->filePath().is_absolute());
    EXPECT_TRUE(std::filesystem::is_regular_file(xml->filePath()));
    EXPECT_EQ(xml->resourcePath(), "Test/Patterns/Spiral");
    EXPECT_EQ(Resources::LoadXml("Test/Patterns/Spiral"), xml);  // cached: one per path
}
