/*
 * Turns relative names into paths under one root folder and reads, lists, writes, deletes and
 * renames files there. Names go through Resolve first, so a refused name touches no file. Writes
 * fill a temporary file that then replaces the target in one rename, and SweepTemporaryFiles
 * clears what interrupted writes leave behind. The root and a test switch live in one process-wide
 * State that is looked up on each call, so a changed root applies from the next call on.
 * DataFolderLock keeps a second process out of the same root by holding an flock on a file inside
 * it.
 */
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/base/log.h"
#include "engine/platform/platform.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Temporary files of a write are ".<name>.tmp-XXXXXX" beside the target, so the final
// rename stays on one file system and ListFiles can leave them out.
constexpr std::string_view kTempMarker = ".tmp-";

struct State {
    // Empty until Root or SetRoot fills it. Root keeps the default it worked out, so later changes
    // to the environment have no effect.
    std::optional<fs::path> root;
    // Makes WriteBytes, Delete, CreateDirectory and MoveAside fail once the name has passed its
    // check; reads, SweepTemporaryFiles and the lock ignore it.
    bool failWrites = false;
};

// The local static is built on first use, so a call made while other globals are still being
// initialised finds it ready.
State& state() {
    static State s;
    return s;
}

std::string ErrnoText(const std::string& what, const fs::path& path, int error) {
    return what + " " + path.string() + ": " + std::strerror(error);
}

FileStatus Fail(std::string error) {
    return {false, std::move(error)};
}

const char* kWriteFailure = "writes are failing (switched on for tests)";

// The checked absolute path of a name, or the refusal as an error text.
std::optional<fs::path> Resolve(std::string_view name, std::string* error) {
    std::optional<fs::path> path = ResolveInside(DataFolder::Root(), name);
    if (!path) {
        std::string text = "refused file name \"";
        // A NUL is spelled out as \0, because the raw byte would cut the message short wherever it
        // is handled as a C string.
        for (char c : name) text += c == '\0' ? std::string("\\0") : std::string(1, c);
        text += "\": it must stay inside the data folder";
        Debug::LogWarning(text);
        if (error) *error = std::move(text);
    }
    return path;
}

// Both signs are needed: ".save.json.tmp-a1B2c3" is a temporary file, while "save.tmp-1" has no
// leading dot and counts as an ordinary one.
bool IsTempName(const std::string& fileName) {
    return fileName.size() > 1 && fileName.front() == '.' &&
           fileName.find(kTempMarker) != std::string::npos;
}

// Succeeds when the folder already exists and creates missing parents too. It makes the root only,
// so a name in a subfolder needs CreateDirectory before the first write.
FileStatus EnsureRoot() {
    std::error_code ec;
    fs::create_directories(DataFolder::Root(), ec);
    if (ec)
        return Fail("cannot create the data folder " + DataFolder::Root().string() + ": " +
                    ec.message());
    return {};
}

// One write may take fewer bytes than asked: of 10 bytes it may take 4, and the loop goes on with
// the other 6. After false, errno still belongs to the failed write, and callers report it.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t wrote = ::write(fd, data, size);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += wrote;
        size -= static_cast<std::size_t>(wrote);
    }
    return true;
}

// Flushes a folder's entry list so a finished rename survives a power cut.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: the rename has already happened by now, so a failure here is not reported as a
    // failed write.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Readers of the target see the old content or the new, not a mixture, because the bytes are
// complete and flushed before the rename. Failures up to and including the rename remove the
// temporary file and leave the target as it was.
FileStatus WriteAtomically(const fs::path& target, const std::uint8_t* data, std::size_t size) {
    const fs::path folder = target.parent_path();
    std::string pattern = (folder / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    // mkstemp replaces the X characters in place, so it needs a writable buffer, and pattern holds
    // the real file name afterwards.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            return Fail("cannot write " + target.string() + ": its folder does not exist");
        }
        return Fail(ErrnoText("cannot write", target, error));
    }
    const fs::path temp = pattern;
    // The error number comes in as an argument because close and unlink may overwrite errno before
    // the message is built.
    auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(temp.c_str());
        return Fail(ErrnoText("cannot write", target, error));
    };
    // mkstemp makes the file readable by the user only, which suits player data.
    if (!WriteAll(fd, data, size)) return abandon(errno);
    // Without this flush a power cut could leave the new name pointing at content that never
    // reached the disk.
    if (::fsync(fd) != 0) return abandon(errno);
    // abandon is not used here, since it would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return Fail(ErrnoText("cannot write", target, error));
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return Fail(ErrnoText("cannot replace", target, error));
    }
    SyncFolder(folder);
    return {};
}

// Tries an absolute HOME, then the user's entry in the password database, then the current folder,
// so some path comes back even in a bare environment.
fs::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) {
        return entry->pw_dir;
    }
    return fs::current_path();
}

}  // namespace

// Works on the text of the path alone and does not ask whether the file exists. With root "/data",
// "a/./b" gives "/data/a/b".
std::optional<fs::path> ResolveInside(const fs::path& root, std::string_view relative) {
    if (relative.empty()) return std::nullopt;
    if (relative.find('\0') != std::string_view::npos) return std::nullopt;
    if (relative.front() == '/') return std::nullopt;
    const fs::path rel{std::string(relative)};
    if (rel.is_absolute() || rel.has_root_name()) return std::nullopt;
    // Any ".." part is refused, even in "a/../b", which would end up inside the root after
    // normalising.
    for (const fs::path& part : rel) {
        if (part == "..") return std::nullopt;
    }
    return (root / rel).lexically_normal();
}

fs::path DataFolder::DefaultRoot() {
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        return fs::path(xdg) / "kelvarin";
    }
    return HomeFolder() / ".local" / "share" / "kelvarin";
}

fs::path DataFolder::Root() {
    State& s = state();
    if (!s.root) s.root = DefaultRoot().lexically_normal();
    return *s.root;
}

void DataFolder::SetRoot(const fs::path& root) {
    std::error_code ec;
    fs::path absolute = fs::absolute(root, ec);
    // If the path cannot be made absolute, it is used as given. The trimming below leaves "/"
    // alone, because it has no relative part.
    fs::path normal = (ec ? root : absolute).lexically_normal();
    // "/a/b/" names the same folder as "/a/b"; keep one spelling so paths compare equal.
    if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
    state().root = std::move(normal);
}

std::optional<fs::path> DataFolder::Path(std::string_view name) {
    return Resolve(name, nullptr);
}

bool DataFolder::Exists(std::string_view name) {
    auto path = Resolve(name, nullptr);
    std::error_code ec;
    return path && fs::is_regular_file(*path, ec);
}

bool DataFolder::DirectoryExists(std::string_view name) {
    std::error_code ec;
    // An empty name means the root itself here and in ListFiles, whereas Resolve refuses it.
    if (name.empty()) return fs::is_directory(Root(), ec);
    auto path = Resolve(name, nullptr);
    return path && fs::is_directory(*path, ec);
}

std::optional<std::vector<std::uint8_t>> DataFolder::ReadBytes(std::string_view name,
                                                               std::string* error) {
    auto path = Resolve(name, error);
    if (!path) return std::nullopt;
    auto fail = [&](std::string text) -> std::optional<std::vector<std::uint8_t>> {
        if (error) *error = std::move(text);
        return std::nullopt;
    };
    const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return fail("file not found: " + path->string());
        return fail(ErrnoText("cannot open", *path, errno));
    }
    struct stat info {};
    // Opening a folder for reading succeeds, so the type has to be checked. Asking the descriptor
    // rather than the path checks the very file that will be read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail("not a regular file: " + path->string());
    }
    std::vector<std::uint8_t> bytes;
    // The size is only a hint for the allocation. The loop reads until end of file, so a file that
    // grows or shrinks meanwhile still gives what was read.
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            const int readError = errno;
            ::close(fd);
            return fail(ErrnoText("cannot read", *path, readError));
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    ::close(fd);
    return bytes;
}

std::optional<std::string> DataFolder::ReadText(std::string_view name, std::string* error) {
    auto bytes = ReadBytes(name, error);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// The name is checked before the test switch, so a bad name gives the same refusal with the switch
// on or off.
FileStatus DataFolder::WriteBytes(std::string_view name, std::span<const std::uint8_t> bytes) {
    std::string error;
    auto path = Resolve(name, &error);
    if (!path) return Fail(std::move(error));
    if (state().failWrites) return Fail(kWriteFailure);
    if (FileStatus root = EnsureRoot(); !root) return root;
    return WriteAtomically(*path, bytes.data(), bytes.size());
}

FileStatus DataFolder::WriteText(std::string_view name, std::string_view text) {
    return WriteBytes(name, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

FileStatus DataFolder::Delete(std::string_view name) {
    std::string error;
    auto path = Resolve(name, &error);
    if (!path) return Fail(std::move(error));
    if (state().failWrites) return Fail(kWriteFailure);
    struct stat info {};
    // lstat does not follow links, so a link to a folder is not taken for a folder and the link
    // itself is removed.
    if (::lstat(path->c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        return Fail("cannot delete " + path->string() + ": it is a folder");
    }
    // A file that is already gone counts as deleted, so repeating the call succeeds.
    if (::unlink(path->c_str()) != 0 && errno != ENOENT) {
        return Fail(ErrnoText("cannot delete", *path, errno));
    }
    return {};
}

FileStatus DataFolder::CreateDirectory(std::string_view name) {
    std::string error;
    auto path = Resolve(name, &error);
    if (!path) return Fail(std::move(error));
    if (state().failWrites) return Fail(kWriteFailure);
    std::error_code ec;
    fs::create_directories(*path, ec);
    if (ec || !fs::is_directory(*path)) {
        return Fail("cannot create folder " + path->string() + ": " +
                    (ec ? ec.message() : std::string("a file has that name")));
    }
    return {};
}

std::vector<std::string> DataFolder::ListFiles(std::string_view folder) {
    std::optional<fs::path> path =
        folder.empty() ? std::optional(Root()) : Resolve(folder, nullptr);
    std::vector<std::string> names;
    if (!path) return names;
    std::error_code ec;
    // A folder that cannot be opened sets ec and gives an empty list; an error midway ends the
    // loop and keeps the names found so far.
    for (fs::directory_iterator it(*path, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        std::string fileName = it->path().filename().string();
        if (IsTempName(fileName)) continue;
        names.push_back(std::move(fileName));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Renames the file to the first unused name and returns that name relative to the root:
// "save.json" becomes "save.json.corrupt", then "save.json.corrupt-1", up to "-999".
std::optional<std::string> DataFolder::MoveAside(std::string_view name, std::string* error) {
    auto fail = [&](std::string text) -> std::optional<std::string> {
        if (error) *error = std::move(text);
        return std::nullopt;
    };
    auto path = Resolve(name, error);
    if (!path) return std::nullopt;
    if (state().failWrites) return fail(kWriteFailure);
    struct stat info {};
    if (::lstat(path->c_str(), &info) != 0) return fail("file not found: " + path->string());

    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string newName(name);
        newName += attempt == 0 ? std::string(".corrupt") : ".corrupt-" + std::to_string(attempt);
        // Dereferenced without a test because name has already passed Resolve, and the suffix adds
        // no slash, NUL or ".." part.
        const fs::path target = *ResolveInside(Root(), newName);
        // RENAME_NOREPLACE: never overwrite an earlier set-aside copy, even in a race.
        if (::renameat2(AT_FDCWD, path->c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            SyncFolder(target.parent_path());
            return newName;
        }
        if (errno == EEXIST) continue;
        if (errno == EINVAL || errno == ENOSYS) {
            // A file system without no-replace renames: a hard link fails on an existing name
            // just the same.
            if (::link(path->c_str(), target.c_str()) == 0) {
                ::unlink(path->c_str());
                return newName;
            }
            if (errno == EEXIST) continue;
        }
        return fail(ErrnoText("cannot move aside", *path, errno));
    }
    return fail("cannot move aside " + path->string() + ": no unused name left");
}

// Only files last changed before the cutoff are removed, so a write begun after it keeps its
// temporary file. Returns the removed paths relative to the root, sorted.
std::vector<std::string> DataFolder::SweepTemporaryFiles(fs::file_time_type before) {
    std::vector<std::string> removed;
    const fs::path root = Root();
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileError;
        // is_regular_file looks through a link at its target, so links need their own test to be
        // left alone.
        if (!it->is_regular_file(fileError) || it->is_symlink(fileError)) continue;
        if (!IsTempName(it->path().filename().string())) continue;
        const fs::file_time_type changed = it->last_write_time(fileError);
        // On an error last_write_time returns the smallest time, which would look old enough to
        // delete, so the error is tested first.
        if (fileError || changed >= before) continue;
        if (::unlink(it->path().c_str()) != 0) {
            Debug::LogWarning(
                ErrnoText("DataFolder: cannot remove the unfinished write", it->path(), errno));
            continue;
        }
        removed.push_back(it->path().lexically_relative(root).generic_string());
    }
    std::sort(removed.begin(), removed.end());
    if (!removed.empty()) {
        Debug::Log("DataFolder: removed " + std::to_string(removed.size()) +
                   " temporary files of writes that never finished");
    }
    return removed;
}

void DataFolder::SetWriteFailureForTests(bool fail) {
    state().failWrites = fail;
}

namespace {

// The process id a lock file names, or 0.
long HolderOf(int fd) {
    char text[32] = {};
    // pread leaves the file offset at 0, so Acquire can write its own id from the start
    // afterwards. One byte of text stays zero to end the string for strtol.
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    if (got <= 0) return 0;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    return end != text && pid > 0 ? pid : 0;
}

}  // namespace

// The flock alone decides who owns the folder; the process id in the file only serves messages. A
// stale id left by an ended process therefore does not block a new one.
std::optional<DataFolderLock> DataFolderLock::Acquire(std::string* error) {
    auto fail = [&](std::string text) -> std::optional<DataFolderLock> {
        if (error) *error = std::move(text);
        return std::nullopt;
    };
    if (FileStatus root = EnsureRoot(); !root) return fail(root.error);
    const fs::path file = DataFolder::Root() / std::string(kFileName);
    // The file is opened without truncating it, so a process that is turned away can still read
    // the holder's id. O_CLOEXEC keeps programs started later from inheriting the descriptor and
    // with it the lock.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return fail(ErrnoText("cannot open the lock file", file, errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, because reading the holder and closing the file may change errno.
        const int lockError = errno;
        const long holder = HolderOf(fd);
        ::close(fd);
        if (lockError != EWOULDBLOCK) return fail(ErrnoText("cannot lock", file, lockError));
        return fail("the data folder " + DataFolder::Root().string() + " is in use by another process" +
                    (holder > 0 ? " (" + std::to_string(holder) + ")" : std::string()) +
                    ": only one running copy can use a data folder at a time");
    }
    if (const long previous = HolderOf(fd); previous > 0 && previous != ::getpid()) {
        Debug::Log("DataFolder: took over the lock of process " + std::to_string(previous) +
                   ", which has ended");
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    // The old id is cleared first, or a shorter new one would leave digits of it behind. A failure
    // is only logged, as the lock is already held.
    if (::ftruncate(fd, 0) != 0 ||
        !WriteAll(fd, reinterpret_cast<const std::uint8_t*>(pid.data()), pid.size())) {
        Debug::LogWarning(ErrnoText("DataFolder: cannot write the process id into", file, errno));
    }
    std::error_code ec;
    const fs::file_time_type takenAt = fs::last_write_time(file, ec);
    // When the time cannot be read, min() stands in: as a cutoff for SweepTemporaryFiles it
    // removes nothing.
    return DataFolderLock(fd, ec ? fs::file_time_type::min() : takenAt);
}

DataFolderLock::DataFolderLock(int fd, fs::file_time_type takenAt) : fd_(fd), takenAt_(takenAt) {}

// The source is left with -1, so its destructor closes nothing and the lock has one owner.
DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), takenAt_(other.takenAt_) {}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
    if (this != &other) {
        // A lock this object already holds is released before it takes over the other one.
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        takenAt_ = other.takenAt_;
    }
    return *this;
}

DataFolderLock::~DataFolderLock() {
    // Closing the last descriptor releases the lock; the file stays for the next holder.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace engine
