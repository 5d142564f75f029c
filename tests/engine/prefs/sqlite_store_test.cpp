// The file-backed store: what reaches the disk and when, crashes, bad files, refusing disks.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "engine/base/log.h"
#include "engine/prefs/prefs.h"

using namespace engine;
namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Binary mode keeps the bytes as they are. A file that can't be opened gives an empty string, not
// an error.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The same seed gives the same bytes on each run, because the standard fixes the output of
// mt19937; the cast keeps the low 8 bits of each number.
std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    return bytes;
}

// Runs SQL on a database file outside any store, to build fixtures.
void ExecSql(const fs::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    // The message was allocated by SQLite and must be freed by it. It is null on success, which
    // sqlite3_free accepts.
    sqlite3_free(error);
    sqlite3_close(db);
}

std::uint32_t Bits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

// Gives each test its own folder under /tmp and a database path in it. No store is opened here, so
// a test can prepare, damage or lock the file first.
class SqlitePrefStoreFile : public ::testing::Test {
protected:
    void SetUp() override {
        Console::SetEcho(false);
        Console::ClearLines();
        // mkdtemp replaces the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/prefs-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        path_ = folder_ / "prefs.db";
    }
    void TearDown() override {
        // A test may have left the folder read-only, and its entries could not be removed then.
        fs::permissions(folder_, fs::perms::owner_all);
        fs::remove_all(folder_);
    }

    // Reads path_ at the time of the call, so a test can redirect it first. Each call makes a
    // separate store, which sees nothing another store has not saved.
    std::unique_ptr<SqlitePrefStore> Open() const {
        return std::make_unique<SqlitePrefStore>(path_.string());
    }

    fs::path folder_;
    fs::path path_;
};

TEST_F(SqlitePrefStoreFile, EveryValueSurvivesReopeningExactly) {
    struct FloatCase {
        const char* key;
        float value;
    };
    // Values that a text or decimal round trip could lose. 0x00000001 is the smallest denormal,
    // 0xff800000 has the sign bit set and so is negative infinity, and 0x7fc01234 is a quiet NaN
    // with extra bits. SQLite turns a NaN bound as a double into NULL.
    const FloatCase floats[] = {
        {"zero", 0.0f},
        {"negative zero", -0.0f},
        {"tenth", 0.1f},
        {"smallest denormal", std::bit_cast<float>(0x00000001u)},
        {"infinity", std::bit_cast<float>(0xff800000u)},
        {"nan with payload", std::bit_cast<float>(0x7fc01234u)},
    };
    // The s suffix keeps all 8 characters. A plain literal passed as a char pointer would end at
    // the NUL and leave "with", the key checked for absence below.
    const std::string nulKey = "with\0nul"s;
    {
        auto store = Open();
        ASSERT_TRUE(store->IsBackedByFile());
        for (const auto& f : floats) store->SetFloat(f.key, f.value);
        store->SetInt("min", INT32_MIN);
        store->SetInt("max", INT32_MAX);
        store->SetString("", "empty key");
        store->SetString("LEVEL_HARDMODE_SHOWWARNING ", "trailing blank");
        store->SetString(nulKey, "a\0b"s);
        store->SetString("utf8", "\xce\xa9mega");
        store->SetString("empty text", "");
        store->SetInt("kind changes", 1);
        store->SetString("kind changes", "now text");
        store->SetInt("deleted", 1);
        // Saving here first puts "deleted" on disk, so the DeleteKey that follows has to remove a
        // stored row and not just an unsaved change.
        ASSERT_TRUE(store->Save());
        store->DeleteKey("deleted");
        ASSERT_TRUE(store->Save());
    }
    auto store = Open();
    for (const auto& f : floats) {
        // The fallback 99.0f matches none of the cases, so a missing key can't pass for a stored
        // value.
        EXPECT_EQ(Bits(store->GetFloat(f.key, 99.0f)), Bits(f.value)) << f.key;
    }
    EXPECT_EQ(store->GetInt("min"), INT32_MIN);
    EXPECT_EQ(store->GetInt("max"), INT32_MAX);
    EXPECT_EQ(store->GetString(""), "empty key");
    EXPECT_EQ(store->GetString("LEVEL_HARDMODE_SHOWWARNING "), "trailing blank");
    EXPECT_FALSE(store->HasKey("LEVEL_HARDMODE_SHOWWARNING"));
    EXPECT_EQ(store->GetString(nulKey), "a\0b"s);
    EXPECT_FALSE(store->HasKey("with"));
    EXPECT_EQ(store->GetString("utf8"), "\xce\xa9mega");
    EXPECT_TRUE(store->HasKey("empty text"));
    // The fallback "x" tells a stored empty text from a missing key.
    EXPECT_EQ(store->GetString("empty text", "x"), "");
    // The key now holds text, and asking for it as an int gives the fallback. The earlier int 1 is
    // gone, as a key has one kind at a time.
    EXPECT_EQ(store->GetInt("kind changes", -1), -1);
    EXPECT_EQ(store->GetString("kind changes"), "now text");
    EXPECT_FALSE(store->HasKey("deleted"));
    EXPECT_EQ(Console::Count(LogLevel::Error), 0u);
    EXPECT_EQ(Console::Count(LogLevel::Warning), 0u);
}

TEST_F(SqlitePrefStoreFile, OnlySaveReachesTheFile) {
    {
        auto store = Open();
        store->SetInt("saved", 1);
        ASSERT_TRUE(store->Save());
        store->SetInt("unsaved", 2);
        // Leaving this scope destroys the store with changes pending. The reopened store reads 1,
        // not 3, so destruction does not save.
        store->SetInt("saved", 3);
        store->DeleteAll();  // not saved either
    }
    {
        auto store = Open();
        EXPECT_EQ(store->GetInt("saved"), 1);
        EXPECT_FALSE(store->HasKey("unsaved"));

        // A clear and the writes after it land together.
        store->DeleteAll();
        store->SetInt("after clear", 4);
        ASSERT_TRUE(store->Save());
        EXPECT_TRUE(store->Save());  // nothing left to write
    }
    auto store = Open();
    EXPECT_FALSE(store->HasKey("saved"));
    EXPECT_EQ(store->GetInt("after clear"), 4);
}

// Forks a child that runs `body` and then either exits or waits to be killed.
pid_t Fork(const std::function<void()>& body) {
    pid_t pid = fork();
    if (pid == 0) {
        body();
        // _exit skips the exit handlers and stream buffers copied from the parent, so the child
        // can't print buffered test output twice or go on to run the remaining tests.
        _exit(0);
    }
    return pid;
}

// Returns the raw wait status, to be read with WIFEXITED, WEXITSTATUS or WIFSIGNALED.
int WaitExit(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST_F(SqlitePrefStoreFile, AKilledProcessLeavesExactlyWhatItSaved) {
    pid_t saver = Fork([&] {
        SqlitePrefStore store(path_.string());
        store.SetInt("COIN", 100);
        store.SetString("CAN_SHOW_RATE ", "yes");
        // _exit runs before the store's destructor, so what is found later was put on disk by
        // Save() itself. The exit code carries its result to the parent.
        _exit(store.Save() ? 0 : 1);
    });
    int status = WaitExit(saver);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Made before the fork so both processes share it. The parent's read blocks until the child
    // has written its byte, which comes after the unsaved changes, so the kill can't arrive too
    // early.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t setter = Fork([&] {
        SqlitePrefStore store(path_.string());
        store.SetInt("COIN", 999);
        store.SetInt("EXTRA", 1);
        store.DeleteKey("CAN_SHOW_RATE ");
        char byte = 1;
        (void)!write(ready[1], &byte, 1);
        pause();
    });
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    // SIGKILL can't be caught, so no destructor or handler gets a chance to write the pending
    // changes.
    kill(setter, SIGKILL);
    status = WaitExit(setter);
    ASSERT_TRUE(WIFSIGNALED(status));
    close(ready[0]);
    close(ready[1]);

    auto store = Open();
    EXPECT_EQ(store->GetInt("COIN"), 100);
    EXPECT_EQ(store->GetString("CAN_SHOW_RATE "), "yes");
    EXPECT_FALSE(store->HasKey("EXTRA"));
}

// A grant that saves after each of its writes, run in a batch: a process killed part-way
// leaves none of it on disk; one that reaches the batch's end leaves all of it.
TEST_F(SqlitePrefStoreFile, ABatchOfSavesReachesTheFileWholeOrNotAtAll) {
    {
        auto store = Open();
        store->SetInt("COIN", 100);
        ASSERT_TRUE(store->Save());
    }
    // Runs in a forked child, so installing a store there leaves the parent's Prefs alone. With
    // finish false it reports through signalFd and waits to be killed; with finish true it ends
    // the batch and exits 0, or 1 if the final save failed.
    auto grant = [&](bool finish, int signalFd) {
        Prefs::Install(Open());
        {
            Prefs::SaveBatch batch;
            Prefs::SetInt("COIN", 40);  // the price paid
            Prefs::Save();
            {
                // A nested batch. When it closes, the outer one is still open, so the end of this
                // scope must not write either.
                Prefs::SaveBatch inner;
                Prefs::SetInt("OWNED_SHIP3", 1);  // the goods
                Prefs::Save();
            }
            // By now both Save() calls have run and the inner batch has closed. If one of them had
            // written, the file would hold COIN 40 after the kill instead of 100.
            if (!finish) {
                char byte = 1;
                (void)!write(signalFd, &byte, 1);
                pause();
            }
            if (!batch.End()) _exit(1);
        }
        Prefs::Install(nullptr);
        _exit(0);
    };

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t killed = Fork([&] { grant(false, ready[1]); });
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    kill(killed, SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(WaitExit(killed)));
    close(ready[0]);
    close(ready[1]);
    {
        auto store = Open();
        EXPECT_EQ(store->GetInt("COIN"), 100);
        EXPECT_FALSE(store->HasKey("OWNED_SHIP3"));
    }

    // The finishing run never touches the descriptor, so -1 will do.
    const int status = WaitExit(Fork([&] { grant(true, -1); }));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto store = Open();
    EXPECT_EQ(store->GetInt("COIN"), 40);
    EXPECT_EQ(store->GetInt("OWNED_SHIP3"), 1);
}

TEST_F(SqlitePrefStoreFile, AProcessKilledDuringSaveLeavesTheOldOrTheNewState) {
    constexpr int kKeys = 300;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        // Each Save writes one generation number under every key; a torn save would mix them.
        pid_t saver = Fork([&] {
            SqlitePrefStore store(path_.string());
            // Goes on from the generation in the file: 1 in round 0, where the file is new, and
            // one above the last saved number in later rounds. The loop ends only by a kill or a
            // failed save.
            for (int generation = store.GetInt("gen") + 1;; ++generation) {
                for (int k = 0; k < kKeys; ++k) {
                    store.SetString("key " + std::to_string(k), std::to_string(generation));
                }
                store.SetInt("gen", generation);
                // Exiting here would make the parent's WIFSIGNALED check fail, so a refused save
                // is not mistaken for a kill.
                if (!store.Save()) _exit(2);
                char byte = 1;
                (void)!write(ready[1], &byte, 1);
            }
        });
        char byte = 0;
        // One byte means one complete save, so the file must hold generation 1 or later whenever
        // the kill comes.
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        // Vary where in its save loop the child dies.
        std::this_thread::sleep_for(std::chrono::microseconds(700 * round));
        // The delay before this grows from 0 to 3500 microseconds over the six rounds, so the kill
        // lands at different points of writing, saving or setting keys.
        kill(saver, SIGKILL);
        int status = WaitExit(saver);
        ASSERT_TRUE(WIFSIGNALED(status));
        close(ready[0]);
        close(ready[1]);

        auto store = Open();
        // "gen" is set last in memory but saved in the same transaction as the 300 keys, so each
        // key must carry this same number, be it the old generation or the new.
        const int generation = store->GetInt("gen");
        ASSERT_GE(generation, 1);
        for (int k = 0; k < kKeys; ++k) {
            ASSERT_EQ(store->GetString("key " + std::to_string(k)), std::to_string(generation))
                << "key " << k;
        }
    }
    // What a killed writer leaves behind must be recovered quietly on the next open and not be
    // reported as damage.
    EXPECT_EQ(Console::Count(LogLevel::Error), 0u);
}

// A named way to produce an unusable file at the given path.
struct BadFileCase {
    const char* name;
    std::function<void(const fs::path& path)> make;
};

TEST_F(SqlitePrefStoreFile, AnUnusableFileIsMovedAsideAndAFreshStoreUsed) {
    // The cases run from a file that is no database at all to valid databases whose prefs table is
    // absent or has the wrong columns or no unique key. These last open without trouble in SQLite,
    // so the store has to check the table's layout too.
    const BadFileCase cases[] = {
        {"random bytes", [](const fs::path& path) { WriteFile(path, RandomBytes(8192, 1)); }},
        {"truncated database",
         [](const fs::path& path) {
             {
                 SqlitePrefStore store(path.string());
                 for (int i = 0; i < 500; ++i) {
                     store.SetString("k" + std::to_string(i), std::string(60, 'x'));
                 }
                 ASSERT_TRUE(store.Save());
             }
             // The store above has gone out of scope, so its connection is closed before the file
             // is cut in half.
             fs::resize_file(path, fs::file_size(path) / 2);
         }},
        {"other tables only",
         [](const fs::path& path) { ExecSql(path, "CREATE TABLE scores (name TEXT)"); }},
        {"prefs with other columns",
         [](const fs::path& path) { ExecSql(path, "CREATE TABLE prefs (key TEXT, value)"); }},
        {"prefs without unique key",
         [](const fs::path& path) { ExecSql(path, "CREATE TABLE prefs (key, kind, value)"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the folder so the copy from the previous case is gone and numbering starts at
        // .corrupt-1 again.
        fs::remove_all(folder_);
        fs::create_directory(folder_);
        Console::ClearLines();
        c.make(path_);
        // Taken before Open(), which moves the file away and puts a new database in its place.
        const std::string original = ReadFile(path_);

        auto store = Open();
        EXPECT_TRUE(store->IsBackedByFile());
        EXPECT_EQ(Console::Count(LogLevel::Error, path_.string()), 1u);
        // Compared inside EXPECT_TRUE, so a mismatch does not print kilobytes of binary data.
        EXPECT_TRUE(ReadFile(path_.string() + ".corrupt-1") == original);
        // "k1" was in the truncated database. Nothing is salvaged from a file that was moved
        // aside.
        EXPECT_FALSE(store->HasKey("k1"));

        store->SetInt("fresh", 1);
        EXPECT_TRUE(store->Save());
        // Closes the first store so that the next one has to read the value from disk.
        store.reset();
        Console::ClearLines();
        EXPECT_EQ(Open()->GetInt("fresh"), 1);
        EXPECT_EQ(Console::Count(LogLevel::Error), 0u);
    }
}

TEST_F(SqlitePrefStoreFile, UnreadableRowsAreSkippedAndTheRestKept) {
    // Kind 0 goes with an int, 1 with a float and 2 with text. The four bad rows have a kind of 7,
    // the value 5000000000, which is above the int limit of 2147483647, text under kind 1 and a
    // number under kind 2.
    ExecSql(
        path_,
        "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value NOT NULL);"
        "INSERT INTO prefs VALUES ('COIN', 0, 250), ('unknown kind', 7, 1),"
        "  ('int too wide', 0, 5000000000), ('float as text', 1, 'x'), ('text as int', 2, 3)");
    auto store = Open();
    EXPECT_EQ(store->GetInt("COIN"), 250);
    for (const char* key : {"unknown kind", "int too wide", "float as text", "text as int"}) {
        EXPECT_FALSE(store->HasKey(key)) << key;
        // Each skipped row is reported once, by its key.
        EXPECT_EQ(Console::Count(LogLevel::Warning, key), 1u) << key;
    }
    EXPECT_EQ(Console::Count(LogLevel::Error), 0u);
    // Single bad rows do not condemn the file: it stays in place and COIN stays readable.
    EXPECT_FALSE(fs::exists(path_.string() + ".corrupt-1"));

    // Deleting a skipped key removes its row too.
    store->DeleteKey("unknown kind");
    ASSERT_TRUE(store->Save());
    Console::ClearLines();
    Open();
    // Four rows were skipped at first. The deleted one is gone from the file and the other three
    // are still there, so they warn again on each open.
    EXPECT_EQ(Console::Count(LogLevel::Warning), 3u);
}

TEST_F(SqlitePrefStoreFile, MovingAsideNeverOverwritesAnEarlierCopy) {
    WriteFile(path_, RandomBytes(4096, 2));
    // Takes the first free name in advance, so the move has to go on to .corrupt-2.
    WriteFile(path_.string() + ".corrupt-1", "earlier");
    const std::string database = ReadFile(path_);

    auto store = Open();
    EXPECT_TRUE(store->IsBackedByFile());
    EXPECT_EQ(ReadFile(path_.string() + ".corrupt-1"), "earlier");
    EXPECT_TRUE(ReadFile(path_.string() + ".corrupt-2") == database);
    EXPECT_TRUE(Console::Contains(".corrupt-2"));
}

TEST_F(SqlitePrefStoreFile, ABusyFileIsLeftAloneNotMovedAside) {
    {
        auto store = Open();
        store->SetInt("COIN", 5);
        ASSERT_TRUE(store->Save());
    }
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &holder), SQLITE_OK);
    // An exclusive transaction shuts out other connections, so the store below can't get at the
    // file although nothing is wrong with it.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        auto store = Open();
        EXPECT_FALSE(store->IsBackedByFile());
        EXPECT_EQ(Console::Count(LogLevel::Error, path_.string()), 1u);
        EXPECT_FALSE(fs::exists(path_.string() + ".corrupt-1"));
        // The store works from memory for its lifetime: it returns what was set, but Save()
        // reports failure. The 6 is lost with the store, and the file still says 5 afterwards.
        store->SetInt("COIN", 6);
        EXPECT_FALSE(store->Save());
        EXPECT_EQ(store->GetInt("COIN"), 6);
    }
    // The lock must be given up before the last Open(), or that store would also fall back to
    // memory.
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_EQ(Open()->GetInt("COIN"), 5);
}

TEST_F(SqlitePrefStoreFile, AMissingFolderGivesAMemoryOnlyStoreWhoseSavesFail) {
    path_ = folder_ / "no such folder" / "prefs.db";
    auto store = Open();
    EXPECT_FALSE(store->IsBackedByFile());
    EXPECT_EQ(Console::Count(LogLevel::Error, path_.string()), 1u);
    store->SetInt("COIN", 1);
    EXPECT_FALSE(store->Save());
    EXPECT_EQ(store->GetInt("COIN"), 1);
    // The store does not create missing parent folders.
    EXPECT_FALSE(fs::exists(path_.parent_path()));
}

// Root ignores file modes, so a read-only file only refuses once the override rights are
// off. Only the effective set is cleared; the permitted set brings them back.
class WithoutFileOverride {
public:
    WithoutFileOverride() {
        // An ordinary user has no override rights to drop and is already bound by file modes, so
        // Works() returns true without a change.
        if (geteuid() != 0) return;
        // The 0 is the process id and means the calling thread. Version 3 splits the 64 capability
        // bits over two 32-bit structures, which is why the arrays below have two elements.
        header_ = {_LINUX_CAPABILITY_VERSION_3, 0};
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
            // The capability number picks the word and the bit. CAP_DAC_OVERRIDE is 1 and
            // CAP_DAC_READ_SEARCH is 2, so both are cleared in word 0, at bits 1 and 2.
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        }
        active_ = syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutFileOverride() {
        // Puts the saved sets back if the drop succeeded; otherwise there is nothing to undo.
        if (active_) syscall(SYS_capset, &header_, saved_);
    }
    bool Works() const { return geteuid() != 0 || active_; }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

TEST_F(SqlitePrefStoreFile, AReadOnlyFileOrFolderFailsTheSaveAndKeepsValuesAndTheOldFile) {
    struct Case {
        const char* name;
        bool readOnlyFile;
    };
    for (const Case c : {Case{"read-only file", true}, Case{"read-only folder", false}}) {
        SCOPED_TRACE(c.name);
        fs::permissions(folder_, fs::perms::owner_all);
        // Removes the file from the previous case, which is already writable again, so both cases
        // start with COIN saved as 10.
        fs::remove_all(path_);
        {
            auto store = Open();
            store->SetInt("COIN", 10);
            ASSERT_TRUE(store->Save());
        }
        if (c.readOnlyFile) {
            fs::permissions(path_, fs::perms::owner_read);
        } else {
            // The database itself stays writable, but SQLite has to create a journal beside it to
            // commit, and a folder without write permission refuses that.
            fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
        }
        {
            // Must exist before the store opens the file, since permissions are checked at open.
            // The rights come back when this scope ends.
            WithoutFileOverride guard;
            if (!guard.Works()) GTEST_SKIP() << "cannot drop root's file override rights";
            Console::ClearLines();
            auto store = Open();
            EXPECT_EQ(store->GetInt("COIN"), 10);
            store->SetInt("COIN", 20);
            store->SetString("NAME", "pilot");
            EXPECT_FALSE(store->Save());
            EXPECT_EQ(Console::Count(LogLevel::Error, "Could not save preferences"), 1u);
            // A failed save drops nothing from memory: the new values are still readable while the
            // file keeps 10.
            EXPECT_EQ(store->GetInt("COIN"), 20);
            EXPECT_EQ(store->GetString("NAME"), "pilot");
            // Lack of write permission is not damage, so the file must stay where it is.
            EXPECT_FALSE(fs::exists(path_.string() + ".corrupt-1"));
        }
        fs::permissions(folder_, fs::perms::owner_all);
        fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
        auto store = Open();
        EXPECT_EQ(store->GetInt("COIN"), 10);
        EXPECT_FALSE(store->HasKey("NAME"));
    }
}

TEST_F(SqlitePrefStoreFile, AFullDiskFailsTheSaveAndTheNextSaveRetries) {
    auto store = Open();
    store->SetInt("COIN", 10);
    ASSERT_TRUE(store->Save());

    // A file size limit stands in for a full disk: writes past it fail with EFBIG.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write return an error that the store can report.
    auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved;
    // Leaves 4096 bytes of room, while the 200 texts below need at least 200 × 200 = 40000. Only
    // the soft limit is lowered, so it can be raised again without special rights.
    tight.rlim_cur = fs::file_size(path_) + 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);

    store->SetInt("COIN", 20);
    for (int i = 0; i < 200; ++i)
        store->SetString("big " + std::to_string(i), std::string(200, 'x'));
    // Kept in a variable and checked after the limit is lifted. The limit covers the whole
    // process, so a report written to a file in between could fail as well.
    const bool savedWhileFull = store->Save();

    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(savedWhileFull);
    EXPECT_EQ(Console::Count(LogLevel::Error, "Could not save preferences"), 1u);
    EXPECT_EQ(store->GetInt("COIN"), 20);
    EXPECT_EQ(Open()->GetInt("COIN"), 10);  // the file still holds the last good save

    ASSERT_TRUE(store->Save());  // the refused changes are still pending and go now
    store.reset();
    auto reopened = Open();
    // COIN was not set again after the failure, so this 20 came from the changes the refused save
    // had kept.
    EXPECT_EQ(reopened->GetInt("COIN"), 20);
    EXPECT_EQ(reopened->GetString("big 199"), std::string(200, 'x'));
}

}  // namespace

TEST_F(SqlitePrefStoreFile, ASetToTheValueHeldLeavesNothingToSave) {
    {
        auto store = Open();
        store->SetInt("COIN", 5);
        store->SetFloat("VOLUME", -0.0f);
        store->SetString("NAME", "pilot");
        ASSERT_TRUE(store->Save());
    }
    // With the file locked by another connection, only a Save() with nothing to write succeeds.
    const auto saveLocked = [this](const std::function<void(SqlitePrefStore&)>& set) {
        // Opened before the lock is taken. A store opened on a locked file falls back to memory,
        // and its saves fail whatever was set.
        auto store = Open();
        sqlite3* holder = nullptr;
        EXPECT_EQ(sqlite3_open(path_.c_str(), &holder), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        set(*store);
        const bool saved = store->Save();
        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
        return saved;
    };
    // The same values as those in the file, down to the sign of the zero, so Save() has nothing to
    // write and succeeds despite the lock.
    EXPECT_TRUE(saveLocked([](SqlitePrefStore& s) {
        s.SetInt("COIN", 5);
        s.SetFloat("VOLUME", -0.0f);
        s.SetString("NAME", "pilot");
    }));
    struct Case {
        const char* name;
        std::function<void(SqlitePrefStore&)> set;
    };
    // Each case changes one thing. COIN going from int 5 to float 5.0 counts as a change of kind,
    // and 0.0f against the stored -0.0f counts although == calls them equal. The failed saves
    // never reach the file, so each case starts from the same stored values.
    for (const Case& c : {Case{"another int", [](SqlitePrefStore& s) { s.SetInt("COIN", 6); }},
                          Case{"another kind", [](SqlitePrefStore& s) { s.SetFloat("COIN", 5.0f); }},
                          Case{"the other zero", [](SqlitePrefStore& s) { s.SetFloat("VOLUME", 0.0f); }},
                          Case{"another text", [](SqlitePrefStore& s) { s.SetString("NAME", "ace"); }}}) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(saveLocked(c.set));
    }
}
