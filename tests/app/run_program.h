/*
 * Starts a child process, blocks until it ends and returns its exit status with the text of its
 * two output streams. The streams go to stdout.txt and stderr.txt in the caller's folder, which
 * must already exist, and are read back only after the wait. A second run in the same folder
 * overwrites both files.
 */
#pragma once
// Runs the built `kelvarin` program (KELVARIN_EXE) without a shell, its output captured.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace kelvarin::testing {

struct Outcome {
    // Stays -1 when the spawn fails or a signal ends the program; a normal exit gives 0 to 255.
    int exitStatus = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string.
inline std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the program with `args` (no shell), its output captured in files under `dir`.
inline Outcome RunProgram(const std::filesystem::path& dir, std::vector<std::string> args) {
    args.insert(args.begin(), KELVARIN_EXE);
    std::vector<char*> argv;
    // These pointers go into the strings of `args`, so `args` must not change from here until the
    // spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string outFile = (dir / "stdout.txt").string();
    const std::string errFile = (dir / "stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    Outcome outcome;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            outcome.exitStatus = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    outcome.out = ReadAll(outFile);
    outcome.err = ReadAll(errFile);
    return outcome;
}

}  // namespace kelvarin::testing
