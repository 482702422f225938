#pragma once
// A program run by a test as its own process, its standard input a pipe the test writes to and
// its standard output and error one pipe the test reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace test_support {

struct ChildPipes {
    pid_t pid = -1;
    int in = -1;    // write end of the child's standard input
    int out = -1;   // read end of its standard output and error
};

// `args` are the arguments after the program's own name.
inline ChildPipes SpawnWithPipes(const std::string& path, const std::vector<std::string>& args) {
    std::vector<std::string> all = args;
    all.insert(all.begin(), path);
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int in[2], out[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, out[1], 2);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    ChildPipes c;
    EXPECT_EQ(posix_spawn(&c.pid, path.c_str(), &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    c.in = in[1];
    c.out = out[0];
    return c;
}

}  // namespace test_support
