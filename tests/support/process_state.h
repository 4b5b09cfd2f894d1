// What a test may change in the process besides the editor's state: the
// environment, the working directory, the umask, standard input, output and
// error, signal dispositions and mask, the interval timer, and descriptors
// left open. Taken before each test and put back after it, so that the tests
// of a program run one after another in one process find the process as
// the first one did.
#pragma once

#include <csignal>
#include <set>
#include <string>
#include <vector>

class ProcessState {
public:
    // Takes the process's state now.
    void take();
    // Puts it back: the environment, directory, umask, standard descriptors,
    // signals and timer as taken, and every descriptor opened since closed.
    void restore();

private:
    std::vector<std::string> env_;
    std::string cwd_;
    mode_t umask_ = 022;
    int std_[3] = {-1, -1, -1};
    struct sigaction actions_[NSIG] = {};
    sigset_t mask_ = {};
    std::set<int> fds_;
};

// Runs `reset` before and after every test of the program and puts the
// process's state back after each (ProcessState). Call once, before the
// tests run (from a static initialiser).
void reset_around_each_test(void (*reset)());
