// A small pseudo-terminal driver, shared by the screen-test harness and the
// benchmarks: starts a command line under an 80x24 pty, feeds it keys one at
// a time waiting until each is handled, and reports the child's CPU time,
// wall time, peak memory and the bytes it wrote to the terminal.
//
// "Handled" is decided without sleeping: the child is blocked reading its
// terminal (read on fd 0, or one of the poll/select calls), the terminal's
// input queue is empty, and the master has nothing left to read. A poll() on
// the slave and a non-blocking read on the master each wait for the kernel's
// pty work queue to be flushed, so no byte is in transit when they report
// nothing.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// The child's current system call as /proc shows it ("running" when it runs).
inline std::string pty_syscall_state(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/syscall");
    std::string s;
    std::getline(f, s);
    return s.empty() ? "no state" : s;
}

// True when the child sleeps in a call that waits for terminal input.
inline bool pty_blocked_on_input(pid_t pid) {
    std::istringstream in(pty_syscall_state(pid));
    long nr = -1;
    std::string arg0;
    if (!(in >> nr >> arg0)) return false;  // "running", or gone
    if (nr == SYS_read || nr == SYS_readv) return std::strtol(arg0.c_str(), nullptr, 16) == 0;
    switch (nr) {
#ifdef SYS_poll
    case SYS_poll:
#endif
#ifdef SYS_select
    case SYS_select:
#endif
#ifdef SYS_epoll_wait
    case SYS_epoll_wait:
#endif
    case SYS_ppoll:
    case SYS_pselect6:
    case SYS_epoll_pwait: return true;
    default: return false;
    }
}

// The number of times the child has gone to sleep.
inline long pty_sleeps(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.compare(0, 24, "voluntary_ctxt_switches:") == 0) return std::atol(line.c_str() + 24);
    return -1;
}

// True when the child sleeps waiting for a process of its own to end.
inline bool pty_waiting_for_child(pid_t pid) {
    std::istringstream in(pty_syscall_state(pid));
    long nr = -1;
    if (!(in >> nr)) return false;
    return nr == SYS_wait4 || nr == SYS_waitid;
}

// The live processes of the session `leader` leads (the child and whatever
// it runs on the same terminal), leader first; zombies are left out.
inline std::vector<pid_t> pty_session(pid_t leader) {
    std::vector<pid_t> v = {leader};
    DIR* d = opendir("/proc");
    if (!d) return v;
    while (struct dirent* e = readdir(d)) {
        pid_t p = static_cast<pid_t>(std::atol(e->d_name));
        if (p <= 0 || p == leader) continue;
        std::ifstream f(std::string("/proc/") + e->d_name + "/stat");
        std::string stat;
        std::getline(f, stat);
        size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream in(stat.substr(close + 1));
        char state = 0;
        long ppid = 0, pgrp = 0, sid = 0;
        if (in >> state >> ppid >> pgrp >> sid && sid == leader && state != 'Z') v.push_back(p);
    }
    closedir(d);
    return v;
}

// One idleness test. `drain` reads the master until it would block and
// returns the number of bytes it read. When the child waits for a program
// it started (a shell escape), that program's session is idle when every
// process in it waits for input or for a process of its own, and one of
// them waits for input.
template <class Drain>
bool pty_child_idle(pid_t pid, int master, int slave, Drain drain) {
    if (slave >= 0) {
        struct pollfd p = {slave, POLLIN, 0};
        poll(&p, 1, 0);  // pushes bytes in transit into the child's input queue
        int waiting = 0;
        if (ioctl(slave, FIONREAD, &waiting) == 0 && waiting > 0) return false;
    }
    std::vector<pid_t> procs = {pid};
    if (!pty_blocked_on_input(pid)) {
        if (!pty_waiting_for_child(pid)) return false;
        procs = pty_session(pid);
    }
    auto all_waiting = [&procs] {
        bool blocked = false;
        for (pid_t p : procs) {
            if (pty_blocked_on_input(p))
                blocked = true;
            else if (!pty_waiting_for_child(p))
                return false;
        }
        return blocked;
    };
    auto sleeps = [&procs] {
        long n = 0;
        for (pid_t p : procs) n += pty_sleeps(p);
        return n;
    };
    long before = sleeps();
    if (!all_waiting()) return false;
    if (master >= 0 && drain() > 0) return false;
    // Still asleep in the same waits: nothing happened while we drained.
    return all_waiting() && sleeps() == before;
}

// Drives one child process on a pseudo-terminal.
class PtyDrive {
public:
    struct Result {
        double cpu_seconds = 0;   // user + system time of the child
        double wall_seconds = 0;  // from start to exit
        long peak_kb = 0;         // peak resident memory
        size_t bytes_out = 0;     // bytes written to the terminal
        int status = -1;          // exit status (128 + signal when killed)
    };

    // Starts `argv` with TERM=`term_name` on a rows x cols terminal.
    explicit PtyDrive(const std::vector<std::string>& argv, int rows = 24, int cols = 80,
        const std::string& term_name = "xterm", const std::string& cwd = "") {
        start_ = std::chrono::steady_clock::now();
        std::vector<std::string> args = argv;
        std::vector<char*> cargv;
        for (auto& a : args) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        struct winsize ws = {};
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_col = static_cast<unsigned short>(cols);
        pid_ = forkpty(&master_, nullptr, nullptr, &ws);
        if (pid_ < 0) throw std::runtime_error("forkpty failed");
        if (pid_ == 0) {
            setenv("TERM", term_name.c_str(), 1);
            if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
            execvp(cargv[0], cargv.data());
            _exit(127);
        }
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        const char* sname = ptsname(master_);
        if (sname) slave_ = open(sname, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        wait_idle();
    }

    ~PtyDrive() {
        if (!done_) {
            kill(pid_, SIGKILL);
            while (!reap()) short_wait();
        }
        if (slave_ >= 0) close(slave_);
        if (master_ >= 0) close(master_);
    }

    PtyDrive(const PtyDrive&) = delete;
    PtyDrive& operator=(const PtyDrive&) = delete;

    // Sends bytes one at a time, waiting after each until it is handled.
    void keys(const std::string& bytes) {
        for (char c : bytes) {
            if (done_) return;
            send(std::string(1, c));
        }
    }

    // Sends bytes at once, then waits until they are handled. A child that
    // stops reading for `timeout_seconds` is a failure (an exception).
    void send(const std::string& bytes, double timeout_seconds = 30) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_seconds);
        size_t off = 0;
        while (off < bytes.size() && !done_) {
            ssize_t n = write(master_, bytes.data() + off, bytes.size() - off);
            if (n > 0) {
                off += static_cast<size_t>(n);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                break;
            } else {
                drain();
                reap();
                if (std::chrono::steady_clock::now() > deadline)
                    throw std::runtime_error(
                        "child stopped reading its terminal: " + pty_syscall_state(pid_));
                short_wait();
            }
        }
        wait_idle(timeout_seconds);
    }

    // Waits until the child is blocked on input with nothing in transit.
    void wait_idle(double timeout_seconds = 30) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_seconds);
        for (;;) {
            drain();
            if (reap()) return;
            if (pty_child_idle(pid_, master_, slave_, [this] { return drain(); })) return;
            if (std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error("child not idle: " + pty_syscall_state(pid_));
            short_wait();
        }
    }

    // Waits for the child to exit and returns its figures. A child still
    // running after `timeout_seconds` is killed, and that is a failure (an
    // exception naming what was waited for).
    Result finish(double timeout_seconds = 30) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_seconds);
        while (!reap()) {
            drain();
            if (std::chrono::steady_clock::now() > deadline) {
                std::string state = pty_syscall_state(pid_);
                kill(pid_, SIGKILL);
                while (!reap()) short_wait();
                throw std::runtime_error("child did not exit within the time limit (" + state + "); killed");
            }
            short_wait();
        }
        drain();
        result_.bytes_out = out_.size();
        return result_;
    }

    const std::string& output() const { return out_; }
    pid_t pid() const { return pid_; }

private:
    size_t drain() {
        size_t total = 0;
        char buf[16384];
        for (;;) {
            ssize_t n = read(master_, buf, sizeof buf);
            if (n > 0) {
                out_.append(buf, static_cast<size_t>(n));
                total += static_cast<size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                return total;
            }
        }
    }

    bool reap() {
        if (done_) return true;
        int st = 0;
        struct rusage ru = {};
        pid_t r = wait4(pid_, &st, WNOHANG, &ru);
        if (r != pid_) return false;
        done_ = true;
        auto secs = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
        result_.cpu_seconds = secs(ru.ru_utime) + secs(ru.ru_stime);
        result_.wall_seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        result_.peak_kb = ru.ru_maxrss;
        result_.status = WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : 255;
        return true;
    }

    // A short wait for output; returns early when some arrives.
    void short_wait() {
        struct pollfd p = {master_, POLLIN, 0};
        struct timespec ts = {0, 200000};
        ppoll(&p, 1, &ts, nullptr);
    }

    pid_t pid_ = -1;
    int master_ = -1;
    int slave_ = -1;
    bool done_ = false;
    std::string out_;
    Result result_;
    std::chrono::steady_clock::time_point start_;
};
