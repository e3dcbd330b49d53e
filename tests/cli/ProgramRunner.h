// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the carrier-sweep binary as a child process with its standard output
// and error captured in files, inside a scratch folder of the test's own.
#pragma once

#include "tests/common/TestSupport.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <stdexcept>
#include <stdlib.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace sc::testing {

// What one run of the program left behind.
struct TProgramRun {
    int exitStatus = -1; // -1 when the child did not exit normally
    std::string out;
    std::string err;
};

// Scratch folders and whole-file helpers shared with the other suites.
using TScratchDir = TempDir;
inline std::string ReadFileBytes(const std::string& path) { return ReadBytes(path); }
inline void WriteFileBytes(const std::string& path, std::string_view bytes) { WriteBytes(path, bytes); }

// Runs program with args; standard output goes to stdoutPath when given
// (e.g. /dev/full), else it is captured. Standard input is /dev/null.
inline TProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                              const TScratchDir& scratch, const std::string& stdoutPath = "")
{
    const std::string outPath = stdoutPath.empty() ? scratch.File("captured.out") : stdoutPath;
    const std::string errPath = scratch.File("captured.err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    std::vector<char*> argv;
    std::string name = program;
    argv.push_back(name.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + program);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        throw std::runtime_error("waitpid failed");

    TProgramRun run;
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (stdoutPath.empty()) {
        run.out = ReadFileBytes(outPath);
        std::filesystem::remove(outPath);
    }
    run.err = ReadFileBytes(errPath);
    std::filesystem::remove(errPath);
    return run;
}

// Runs bash -c script with the given positional arguments ($1, $2, ...),
// standard input /dev/null; returns its exit status (-1 when killed).
inline int RunBash(const std::string& script, const std::vector<std::string>& args)
{
    std::vector<std::string> words = {"bash", "-c", script, "bash"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "bash", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start bash");
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        throw std::runtime_error("waitpid failed");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace sc::testing
