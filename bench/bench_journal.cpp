// Journal benchmark: what the recovery journal costs while typing into a
// file's buffer, with the journal on and off (off: its state directory
// cannot be made, so the first write turns it off).
//
//  1. CPU: 20,000 keys (a line break every 60th) typed one at a time, each
//     handled before the next, then quitting without saving.
//  2. Latency: keys sent at a steady pace (one every 5 ms, as a fast typist
//     with key repeat), the time from writing each key to the first byte
//     of the screen's answer; median and 99th percentile.
//
// Its files, the journal among them, are in a private directory
// (bench/bench_dir.h), the editor's HOME and working directory, removed at
// the end.
//
//   bench_journal [keys] [paced keys]     (default 20000 3000)
#include "bench/bench_dir.h"
#include "tests/support/ptydrive.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string typing(int count) {
    std::string s;
    for (int i = 0; i < count; i++) s.push_back((i + 1) % 60 == 0 ? '\r' : static_cast<char>('a' + i % 26));
    return s;
}

constexpr int RUNS = 5;

// Starts the editor on `file` in `dir` and sends `keys` one every `pace`,
// timing each key's first answer on the terminal.
std::vector<double> paced(const std::string& dir, const std::string& file, const std::string& keys,
    std::chrono::microseconds pace) {
    int master = -1;
    struct winsize ws = {};
    ws.ws_row = 24;
    ws.ws_col = 80;
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) throw std::runtime_error("forkpty failed");
    if (pid == 0) {
        setenv("TERM", "xterm", 1);
        if (chdir(dir.c_str()) != 0) _exit(126);
        execl(BRINDLEPAD_BIN, BRINDLEPAD_BIN, file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    auto drain = [&](int timeout_ms) {
        struct pollfd p = {master, POLLIN, 0};
        size_t got = 0;
        char buf[65536];
        while (poll(&p, 1, timeout_ms) == 1) {
            ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
            timeout_ms = 0;
        }
        return got;
    };
    drain(500);  // start-up
    while (drain(50) > 0) { }
    std::vector<double> ms;
    auto next = std::chrono::steady_clock::now();
    for (char c : keys) {
        std::this_thread::sleep_until(next);
        next += pace;
        auto t0 = std::chrono::steady_clock::now();
        if (write(master, &c, 1) != 1) break;
        struct pollfd p = {master, POLLIN, 0};
        if (poll(&p, 1, 5000) != 1) break;
        auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        drain(0);
    }
    const char quit[] = "\x18\x03y";
    if (write(master, quit, 3) != 3) kill(pid, SIGKILL);
    for (int i = 0; i < 200 && waitpid(pid, nullptr, WNOHANG) == 0; ++i) drain(10);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(master);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    int count = argc > 1 ? std::atoi(argv[1]) : 20000;
    int pacedkeys = argc > 2 ? std::atoi(argv[2]) : 3000;
    if (count <= 0) count = 20000;
    if (pacedkeys <= 0) pacedkeys = 3000;

    std::string dir = make_bench_dir();
    std::ofstream(dir + "/notes") << "";  // not a directory: the journal's state home under it cannot be made

    std::printf(
        "typing into a file's buffer, journal on and off, 80x24; runs alternate, %d of each\n\n", RUNS);
    std::vector<double> cpu[2];
    std::vector<double> lat[2];
    size_t journal_bytes = 0;
    for (int run = 0; run < 2 * RUNS; ++run) {
        bool on = run % 2 == 1;
        std::string state = on ? dir + "/state" : dir + "/notes/state";
        setenv("XDG_STATE_HOME", state.c_str(), 1);
        std::ofstream(dir + "/typed.txt") << "";
        try {
            PtyDrive d({BRINDLEPAD_BIN, "typed.txt"}, 24, 80, "xterm", dir);
            d.keys(typing(count));
            // The journal is written once the typing has paused (300 ms),
            // then synced: its size is read after that.
            if (on) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            std::string jdir = state + "/brindlepad/journal";
            if (DIR* dd = opendir(jdir.c_str())) {
                struct stat st;
                while (dirent* e = readdir(dd))
                    if (e->d_name[0] != '.' && stat((jdir + "/" + e->d_name).c_str(), &st) == 0)
                        journal_bytes = static_cast<size_t>(st.st_size);
                closedir(dd);
            }
            d.send("\x18\x03y");
            cpu[on].push_back(d.finish().cpu_seconds);
        } catch (const std::exception& ex) {
            std::printf("%s failed: %s\n", on ? "on" : "off", ex.what());
            return 1;
        }
        if (run < 4) {
            std::vector<double> ms
                = paced(dir, "typed.txt", typing(pacedkeys), std::chrono::microseconds(5000));
            lat[on].insert(lat[on].end(), ms.begin(), ms.end());
        }
    }
    auto at = [](std::vector<double> v, double q) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0
                         : v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
    };
    std::printf("%-8s %13s %13s %13s %13s %13s\n", "journal", "cpu min (s)", "cpu med (s)", "median (ms)",
        "p99 (ms)", "max (ms)");
    for (int on = 0; on < 2; ++on)
        std::printf("%-8s %13.3f %13.3f %13.3f %13.3f %13.3f\n", on ? "on" : "off", at(cpu[on], 0),
            at(cpu[on], 0.5), at(lat[on], 0.5), at(lat[on], 0.99), at(lat[on], 1));
    std::printf("\njournal after %d keys: %zu bytes; paced keys timed: %zu per mode\n", count, journal_bytes,
        lat[0].size());
    return 0;
}
