// The private directory a benchmark works in. It is made under /tmp, holds
// every file the benchmark makes, and is the HOME, TMPDIR and working
// directory of every program the benchmark drives, so no startup file of the
// user's is read and no state (journals, history, swap or emergency files)
// or temporary file is written outside it. It is removed with all it holds
// when the benchmark ends: on return from main or exit(), on SIGINT, SIGTERM
// or SIGHUP, and on an uncaught exception.
#pragma once

#include <ftw.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

// The directory's path (empty until make_bench_dir()), a fixed array so the
// signal handler can read it.
inline char bench_dir_path[64];
// The process that made the directory: a forked child that exits leaves it.
inline pid_t bench_dir_owner = 0;
// The handler an uncaught exception ran before ours (it prints the exception).
inline std::terminate_handler bench_dir_old_terminate = nullptr;

inline int bench_dir_remove_entry(const char* path, const struct stat*, int, struct FTW*) {
    return std::remove(path);
}

// The removal at the end of an ordinary run (the programs driven have ended).
inline void bench_dir_remove() {
    if (!bench_dir_path[0] || getpid() != bench_dir_owner) return;
    nftw(bench_dir_path, bench_dir_remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    bench_dir_path[0] = '\0';
}

// The removal when the run is cut short, with only calls that are safe in a
// signal handler. The programs still driven are hung up first (closing every
// descriptor past stderr closes their terminals) and waited for, since an
// editor that loses its terminal may still write copies of its buffers or its
// state under the directory; then a child removes the directory.
inline void bench_dir_abandon() {
    if (!bench_dir_path[0] || getpid() != bench_dir_owner) return;
    for (int fd = 3; fd < 1024; fd++) close(fd);
    while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR) { }
    pid_t p = fork();
    if (p == 0) {
        execlp("rm", "rm", "-rf", bench_dir_path, static_cast<char*>(nullptr));
        _exit(127);
    }
    if (p > 0) waitpid(p, nullptr, 0);
    bench_dir_path[0] = '\0';
}

// An interrupted run removes the directory, then ends by the same signal.
inline void bench_dir_on_signal(int sig) {
    bench_dir_abandon();
    signal(sig, SIG_DFL);
    raise(sig);
}

inline void bench_dir_on_terminate() {
    bench_dir_abandon();
    if (bench_dir_old_terminate) bench_dir_old_terminate();
    std::abort();
}

// Makes the directory, makes it HOME and TMPDIR and arranges its removal;
// returns its path. A benchmark calls this once, before it makes any file.
// Ends the process when the directory cannot be made.
inline std::string make_bench_dir() {
    std::strcpy(bench_dir_path, "/tmp/brindlepad-bench-XXXXXX");
    if (!mkdtemp(bench_dir_path)) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    bench_dir_owner = getpid();
    std::atexit(bench_dir_remove);
    bench_dir_old_terminate = std::set_terminate(bench_dir_on_terminate);
    struct sigaction sa = {};
    sa.sa_handler = bench_dir_on_signal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&sa.sa_mask, sig);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
    setenv("HOME", bench_dir_path, 1);
    setenv("TMPDIR", bench_dir_path, 1);
    return bench_dir_path;
}

// The path of `name` in the directory.
inline std::string in_bench_dir(const std::string& name) { return std::string(bench_dir_path) + "/" + name; }
