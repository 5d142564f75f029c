/*
 * Exercises the source tree rules in two ways: once on the real tree, which must have no findings,
 * and then on tiny trees written to a temporary folder, where the exact breaches are known. The
 * fixture gives each planted test a fresh root; the test writes files below it, runs the checker
 * over the whole root and compares the findings as text. All files have to be planted before the
 * check, since it reads what is on disk at that moment. Expected lines therefore pin the file
 * path, the line number and the wording together.
 */
#include "source_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One finding per line, so a failing run on the real tree lists every breach at once instead of
// only saying that the list wasn't empty.
std::string Report(const std::vector<tree::Finding>& findings) {
    std::string out;
    for (const tree::Finding& f : findings) out += tree::ToString(f) + "\n";
    return out;
}

// A small source tree of the given files (path below the root, text) in a fresh folder.
class PlantedTree : public ::testing::Test {
protected:
    // The running test's name is part of the folder name, so the tests of this fixture never see
    // each other's files.
    void SetUp() override {
        root_ = fs::path(::testing::TempDir()) /
                ("kelvarin-tree-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was killed before TearDown leaves its folder behind; its old files would add
        // findings to this run.
        fs::remove_all(root_);
        fs::create_directories(root_ / "src");
    }
    void TearDown() override { fs::remove_all(root_); }

    // The path may name folders that don't exist yet, as an ofstream creates a file but not its
    // parents. The stream is a temporary, so it is flushed and closed at the end of the statement
    // and the text is on disk before Check() reads it. Planting the same path twice keeps only the
    // last text.
    void Plant(const std::string& path, const std::string& text) {
        fs::create_directories((root_ / path).parent_path());
        std::ofstream(root_ / path) << text;
    }
    // Keeps the checker's order, so a test that compares the whole vector also checks the sorting
    // by file, then line.
    std::vector<std::string> Check() const {
        std::vector<std::string> lines;
        for (const tree::Finding& f : tree::CheckSourceTree(root_)) lines.push_back(tree::ToString(f));
        return lines;
    }

    fs::path root_;
};

TEST(SourceTree, FollowsItsRules) {
    const std::vector<tree::Finding> findings = tree::CheckSourceTree(KELVARIN_SOURCE_DIR);
    EXPECT_TRUE(findings.empty()) << Report(findings);
}

TEST_F(PlantedTree, UpwardIncludeFailsNamingFileAndLine) {
    Plant("src/data/progress.h", "#pragma once\n");
    Plant("src/store/shop.h", "#pragma once\n");
    Plant("src/data/progress.cpp",
          "#include \"data/progress.h\"\n"
          "\n"
          "#include \"store/shop.h\"\n");
    EXPECT_EQ(Check(), std::vector<std::string>{
                           "src/data/progress.cpp:3: includes \"store/shop.h\": store is above data, "
                           "which stands on engine, services"});
}

TEST_F(PlantedTree, IncludesFollowTheLayerOrder) {
    struct Case {
        const char* file;
        const char* include;
        bool breaks;
    };
    const Case cases[] = {
        {"src/store/a.cpp", "core/context.h", false},  // the store stands on core
        {"src/store/b.cpp", "battle/damage.h", false},
        {"src/battle/a.cpp", "combat/enemy.h", true},  // combat stands on the battle
        {"src/combat/a.cpp", "battle/damage.h", false},
        {"src/combat/b.cpp", "geometry/path.h", false},
        {"src/app/a.cpp", "frontend/panel.h", false},
        {"src/frontend/a.cpp", "app/app.h", true},
        {"src/core/a.cpp", "store/shop.h", true},
        {"src/data/a.cpp", "core/config.h", true},
        {"src/services/a.h", "data/progress.h", true},
        {"src/geometry/a.h", "services/store.h", true},  // geometry stands on the engine alone
        {"src/engine/base/a.cpp", "services/store.h", true},
        {"src/battle/b.cpp", "store/shop.h", true},
        {"src/core/b.cpp", "tests/helper.h", true},  // not a layer
    };
    for (const Case& c : cases) {
        Plant(c.file, std::string("#include \"") + c.include + "\"\n");
    }
    const std::vector<std::string> found = Check();
    for (const Case& c : cases) {
        // Ends after the quoted header, so the reason given behind it is left open; it need not be
        // the same for a layer above and for a folder that is no layer.
        const std::string at = std::string(c.file) + ":1: includes \"" + c.include + "\"";
        const bool reported =
            std::any_of(found.begin(), found.end(), [&](const std::string& f) { return f.rfind(at, 0) == 0; });
        EXPECT_EQ(reported, c.breaks) << c.file << " -> " << c.include;
    }
}

TEST_F(PlantedTree, TargetsLinkOnlyTheLayersBelow) {
    Plant("src/data/CMakeLists.txt",
          "# data links services (fine), never core\n"
          "kelvarin_library(data\n"
          "  SOURCES core.cpp store.cpp\n"
          "  DEPS engine_base services\n"
          "       core\n"
          "  PRIVATE_DEPS nlohmann_json::nlohmann_json store)\n");
    Plant("src/app/CMakeLists.txt", "target_link_libraries(kelvarin PRIVATE kelvarin_app frontend CLI11::CLI11)\n");
    Plant("src/store/CMakeLists.txt", "target_link_libraries(store PUBLIC frontend)\n");
    // The extra parentheses keep the commas between the braces from splitting the macro's
    // arguments; a list with a single string needs none.
    EXPECT_EQ(Check(), (std::vector<std::string>{
                           "src/data/CMakeLists.txt:5: links core: core is above data, which "
                           "stands on engine, services",
                           "src/data/CMakeLists.txt:6: links store: store is above data, which "
                           "stands on engine, services",
                           "src/store/CMakeLists.txt:1: links frontend: frontend is above store, "
                           "which stands on battle, combat, core, data, engine, geometry, services"}));
}

TEST_F(PlantedTree, OnlyPublicEngineHeadersOutsideTheEngine) {
    Plant("src/core/a.cpp",
          "#include \"engine/base/base.h\"\n"
          "#include \"engine/base/log.h\"\n"
          "#include \"engine/time/time.h\"\n"
          "#include \"engine/time/routine.h\"\n");
    // Engine modules may use each other's private headers.
    Plant("src/engine/ui/a.cpp", "#include \"engine/base/log.h\"\n#include \"engine/render/font_cache.h\"\n");
    EXPECT_EQ(Check(), (std::vector<std::string>{
                           "src/core/a.cpp:2: includes \"engine/base/log.h\", a private header of "
                           "engine/base: include \"engine/base/base.h\"",
                           "src/core/a.cpp:4: includes \"engine/time/routine.h\", a private header "
                           "of engine/time: include \"engine/time/time.h\""}));
}

TEST_F(PlantedTree, GuardedCallsOnlyInTheirOwnersFiles) {
    struct Case {
        const char* code;
        const char* what;  // the rule broken, or null when the line is fine
    };
    // Each entry must stay a single line of code, because its index gives its line number in the
    // planted file. A breaking entry must break one rule exactly once.
    const Case cases[] = {
        {"auto t = std::chrono::system_clock::now();", "std::chrono::system_clock"},
        {"using namespace std::chrono; auto t = system_clock::now();", "std::chrono::system_clock"},
        {"std::time_t now = std::time(nullptr);", "time()"},
        {"std::time_t now = time(nullptr);", "time()"},
        {"time_t t; time(&t);", "time()"},
        {"int r = rand() % 6;", "rand()"},
        {"int r = std::rand();", "rand()"},
        {"srand(12);", "srand()"},
        {"std::random_device device;", "std::random_device"},
        {"const char* home = std::getenv(\"HOME\");", "getenv"},
        {"printf(\"%d\", 1);", "console output"},
        {"std::puts(\"hello\");", "console output"},
        {"std::fprintf(stderr, \"x\");", "console output"},
        {"std::cout << 1;", "console output"},
        {"FILE* f = fopen(\"save.dat\", \"rb\");", "fopen"},
        // Not the guarded calls.
        {"float t = engine::Time::time();", nullptr},
        {"float time() const { return time_; }", nullptr},
        {"Keyframe(float time_) : time(time_) {}", nullptr},
        {"int r = engine::Random::Range(0, 6); int g = random.rand();", nullptr},
        {"std::snprintf(buffer, sizeof buffer, \"%d\", 1);", nullptr},
        {"// std::chrono::system_clock, rand(), printf() in a comment", nullptr},
        {"/* time(nullptr) */ const char* s = \"getenv fopen( rand()\";", nullptr},
        {"const char* s = R\"(std::cout << printf())\";", nullptr},
        {"int million = 1'000'000; char c = 'x';", nullptr},
    };
    std::string text;
    for (const Case& c : cases) text += std::string(c.code) + "\n";
    Plant("src/core/calls.cpp", text);
    // The owners may: the same lines in the owners' files break nothing of theirs.
    Plant("src/engine/base/random.cpp", "int r = rand();\nsrand(1);\nstd::random_device d;\n");
    Plant("src/engine/base/clock.cpp", "auto t = std::chrono::system_clock::now();\n");
    Plant("src/engine/platform/data_folder.cpp", "auto h = std::getenv(\"HOME\");\nfopen(\"a\", \"r\");\n");
    Plant("src/app/main.cpp", "std::printf(\"%s\\n\", summary);\n");
    Plant("src/engine/base/log.cpp", "std::fprintf(stderr, \"%s\", text);\n");

    const std::vector<std::string> found = Check();
    size_t expected = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string at = "src/core/calls.cpp:" + std::to_string(i + 1) + ": ";
        std::vector<std::string> here;
        for (const std::string& f : found) {
            if (f.rfind(at, 0) == 0) here.push_back(f.substr(at.size()));
        }
        if (cases[i].what == nullptr) {
            EXPECT_TRUE(here.empty()) << cases[i].code << ": " << (here.empty() ? "" : here[0]);
        } else {
            ++expected;
            // An assert, not an expect: here[0] below needs an element, so the test stops if there
            // is none.
            ASSERT_EQ(here.size(), 1u) << cases[i].code;
            // Including " outside " makes the rule's name match in full, not just its beginning.
            EXPECT_EQ(here[0].rfind(std::string(cases[i].what) + " outside ", 0), 0u) << here[0];
        }
    }
    // The loop has matched one finding to each of the 15 breaking lines and none to the others, so
    // a higher total can only come from the owners' files. One finding in clock.cpp, for example,
    // would make it 16.
    EXPECT_EQ(found.size(), expected) << "findings in the owners' files";
}

}  // namespace
