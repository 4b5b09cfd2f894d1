/*
 * A GoogleTest listener snapshots process-wide state before each test and puts it back afterwards,
 * calling the given reset on both sides. take and restore work as a pair: take duplicates the
 * standard descriptors, and restore copies them back and closes the duplicates.
 */
#include "support/process_state.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

extern char** environ;

namespace {

std::set<int> open_fds() {
    std::set<int> fds;
    DIR* d = opendir("/proc/self/fd");
    if (!d) return fds;
    int self = dirfd(d);
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        int fd = std::atoi(e->d_name);
        // The descriptor of this directory stream is left out, as it is closed before the set is
        // used.
        if (fd != self) fds.insert(fd);
    }
    closedir(d);
    return fds;
}

bool settable(int sig) { return sig != SIGKILL && sig != SIGSTOP; }

}  // namespace

void ProcessState::take() {
    env_.clear();
    for (char** e = environ; e && *e; ++e) env_.emplace_back(*e);
    char buf[4096];
    cwd_ = getcwd(buf, sizeof buf) ? buf : "";
    // umask can be read only by setting it, hence the second call.
    umask_ = umask(022);
    umask(umask_);
    // Starting at 3 keeps a duplicate from landing on a closed standard descriptor; a closed one
    // yields -1, which restore skips.
    for (int i = 0; i < 3; i++) std_[i] = fcntl(i, F_DUPFD_CLOEXEC, 3);
    for (int sig = 1; sig < NSIG; sig++)
        if (settable(sig)) sigaction(sig, nullptr, &actions_[sig]);
    sigprocmask(SIG_SETMASK, nullptr, &mask_);
    fds_ = open_fds();
}

void ProcessState::restore() {
    itimerval off = {};
    // Stopped before the dispositions go back: a later expiry could meet the default SIGALRM
    // action, which ends the process.
    setitimer(ITIMER_REAL, &off, nullptr);
    for (int sig = 1; sig < NSIG; sig++)
        if (settable(sig)) sigaction(sig, &actions_[sig], nullptr);
    sigprocmask(SIG_SETMASK, &mask_, nullptr);

    clearenv();
    for (const std::string& e : env_) {
        // Cut at the first '=', so "A=b=c" sets A to "b=c".
        size_t eq = e.find('=');
        if (eq != std::string::npos) setenv(e.substr(0, eq).c_str(), e.c_str() + eq + 1, 1);
    }
    if (!cwd_.empty() && chdir(cwd_.c_str()) != 0) std::abort();
    umask(umask_);

    // What was written through stdio while a descriptor was redirected goes
    // where it was meant to.
    std::fflush(nullptr);
    for (int i = 0; i < 3; i++) {
        if (std_[i] < 0) continue;
        dup2(std_[i], i);
        close(std_[i]);
        std_[i] = -1;
    }
    for (int fd : open_fds())
        if (fd > 2 && !fds_.count(fd)) close(fd);
}

namespace {

struct ResetAround : ::testing::EmptyTestEventListener {
    explicit ResetAround(void (*r)())
        : reset(r) { }
    void OnTestStart(const ::testing::TestInfo&) override {
        // Taken before reset, so descriptors reset opens count as new and are closed after the
        // test.
        process.take();
        reset();
    }
    // The editor goes first: it closes its own descriptors before the ones
    // left open are closed.
    void OnTestEnd(const ::testing::TestInfo&) override {
        reset();
        process.restore();
    }
    void (*reset)();
    ProcessState process;
};

}  // namespace

void reset_around_each_test(void (*reset)()) {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetAround(reset));
}
