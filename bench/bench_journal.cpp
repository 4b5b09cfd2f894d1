// Journal benchmark: what the recovery journal costs the keys, with the
// journal on and off (off: no home directory to keep journals in).
//
//   bench_journal [keys] [paced keys]     (default 20000 3000)
//  1. CPU: `keys` keys (a line break every 60th) typed one at a time, each
//     handled before the next, then quitting without saving.
//  2. Latency: keys sent at a steady pace (one every 5 ms, as a fast typist
//     with key repeat), the time from writing each key to the first byte
//     of the screen's answer; median and 99th percentile.
//
//   bench_journal first [MB] [runs]       (default 10 MB, 7 runs)
//  The journal's first write: a file of MB megabytes is opened, one key
//  changes it, and a second key is sent 305 to 400 ms after the first, while
//  the journal's first write (300 ms after the last change) may be under
//  way; the time from writing that key to the first byte of its answer.
//
//   bench_journal kill [MB] [runs]        (default 100 MB, 5 runs)
//  A big change: the whole text of a file of MB megabytes is marked and
//  killed (^W). The time from the key to the editor waiting for keys again,
//  and the CPU time of the process from the key until the journal has been
//  written and synced (2 s later), journal on and off. BRINDLEPAD_BASELINE
//  may name a build of the editor without the edit history: it runs with
//  the journal off too, and the ratios are taken over it.
//
// Its files, the journal among them, are in a private directory
// (bench/bench_dir.h), the editor's HOME and working directory, removed at
// the end.
#include "bench/bench_dir.h"
#include "bench/proc_stat.h"
#include "bench/text_file.h"
#include "tests/support/ptydrive.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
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

// An editor on a pty of its own, driven byte by byte with the answers timed.
struct Child {
    pid_t pid = -1;
    int master = -1;
};

Child spawn(const std::string& dir, const std::string& file) {
    Child c;
    struct winsize ws = {};
    ws.ws_row = 24;
    ws.ws_col = 80;
    c.pid = forkpty(&c.master, nullptr, nullptr, &ws);
    if (c.pid < 0) throw std::runtime_error("forkpty failed");
    if (c.pid == 0) {
        setenv("TERM", "xterm", 1);
        if (chdir(dir.c_str()) != 0) _exit(126);
        execl(BRINDLEPAD_BIN, BRINDLEPAD_BIN, file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return c;
}

// Reads what the child wrote, waiting at most `timeout_ms` for the first byte.
size_t drain(int master, int timeout_ms) {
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
}

// Waits for the child's start-up screen and for it to fall quiet.
void settle(const Child& c) {
    drain(c.master, 5000);
    while (drain(c.master, 50) > 0) { }
}

// Writes one key; the ms until the first byte of its answer (-1: none within 5 s).
double answer_ms(const Child& c, char key) {
    auto t0 = std::chrono::steady_clock::now();
    if (write(c.master, &key, 1) != 1) return -1;
    struct pollfd p = {c.master, POLLIN, 0};
    if (poll(&p, 1, 5000) != 1) return -1;
    auto t1 = std::chrono::steady_clock::now();
    drain(c.master, 0);
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// Leaves without saving (killed when it does not go).
void quit(Child& c) {
    const char keys[] = "\x18\x03y";
    if (write(c.master, keys, 3) != 3) kill(c.pid, SIGKILL);
    for (int i = 0; i < 500 && waitpid(c.pid, nullptr, WNOHANG) == 0; ++i) drain(c.master, 10);
    kill(c.pid, SIGKILL);
    waitpid(c.pid, nullptr, 0);
    close(c.master);
}

// Starts the editor on `file` in `dir` and sends `keys` one every `pace`,
// timing each key's first answer on the terminal.
std::vector<double> paced(const std::string& dir, const std::string& file, const std::string& keys,
    std::chrono::microseconds pace) {
    Child c = spawn(dir, file);
    settle(c);
    std::vector<double> ms;
    auto next = std::chrono::steady_clock::now();
    for (char k : keys) {
        std::this_thread::sleep_until(next);
        next += pace;
        double t = answer_ms(c, k);
        if (t < 0) break;
        ms.push_back(t);
    }
    quit(c);
    return ms;
}

double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

// Puts the journal on (its state directory under `dir`, returned) or off
// for the editors started from now on. Off: no home directory to keep
// journals in (a relative HOME, no XDG_STATE_HOME), so no journal is kept.
std::string journal_env(const std::string& dir, bool on) {
    if (!on) {
        unsetenv("XDG_STATE_HOME");
        setenv("HOME", "no-home", 1);
        return "";
    }
    setenv("HOME", dir.c_str(), 1);
    setenv("XDG_STATE_HOME", (dir + "/state").c_str(), 1);
    return dir + "/state";
}

// The size of the (last) journal in a state directory, 0 when none.
size_t journal_size(const std::string& state) {
    size_t size = 0;
    std::string jdir = state + "/brindlepad/journal";
    if (DIR* dd = opendir(jdir.c_str())) {
        struct stat st;
        while (dirent* e = readdir(dd))
            if (e->d_name[0] != '.' && stat((jdir + "/" + e->d_name).c_str(), &st) == 0)
                size = static_cast<size_t>(st.st_size);
        closedir(dd);
    }
    return size;
}

// Removes the journals of a state directory, so each run begins afresh.
void clear_journals(const std::string& state) {
    std::string jdir = state + "/brindlepad/journal";
    if (DIR* dd = opendir(jdir.c_str())) {
        while (dirent* e = readdir(dd))
            if (e->d_name[0] != '.') unlink((jdir + "/" + e->d_name).c_str());
        closedir(dd);
    }
}

int typing_bench(int count, int pacedkeys) {
    std::string dir = make_bench_dir();
    std::printf(
        "typing into a file's buffer, journal on and off, 80x24; runs alternate, %d of each\n\n", RUNS);
    std::vector<double> cpu[2];
    std::vector<double> lat[2];
    size_t journal_bytes = 0;
    for (int run = 0; run < 2 * RUNS; ++run) {
        bool on = run % 2 == 1;
        std::string state = journal_env(dir, on);
        std::ofstream(dir + "/typed.txt") << "";
        try {
            PtyDrive d({BRINDLEPAD_BIN, "typed.txt"}, 24, 80, "xterm", dir);
            d.keys(typing(count));
            // The journal is written once the typing has paused (300 ms),
            // then synced: its size is read after that.
            if (on) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            if (on) journal_bytes = journal_size(state);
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
    std::printf("%-8s %13s %13s %13s %13s %13s\n", "journal", "cpu min (s)", "cpu med (s)", "median (ms)",
        "p99 (ms)", "max (ms)");
    for (int on = 0; on < 2; ++on)
        std::printf("%-8s %13.3f %13.3f %13.3f %13.3f %13.3f\n", on ? "on" : "off", quantile(cpu[on], 0),
            quantile(cpu[on], 0.5), quantile(lat[on], 0.5), quantile(lat[on], 0.99), quantile(lat[on], 1));
    std::printf("\njournal after %d keys: %zu bytes; paced keys timed: %zu per mode\n", count, journal_bytes,
        lat[0].size());
    return 0;
}

// A file of `mb` million bytes of 60-byte lines.
std::string make_lines(const std::string& name, long mb) {
    std::string path = in_bench_dir(name);
    std::string line(59, 'w');
    line += '\n';
    std::string block;
    while (block.size() < (1u << 20)) block += line;
    long want = mb * 1000 * 1000 / 60;
    std::ofstream out(path, std::ios::binary);
    for (long n = 0; n < want;) {
        long k = std::min(want - n, static_cast<long>(block.size() / 60));
        out.write(block.data(), k * 60);
        n += k;
    }
    return path;
}

int first_bench(long mb, int runs) {
    std::string dir = make_bench_dir();
    std::string file = make_lines("first.txt", mb);
    const int delays[] = {305, 310, 320, 340, 370, 400};
    std::printf("the journal's first write: %ld MB file, a key, then a second key D ms after it;\n"
                "the ms from writing the second key to its answer, median [max] of %d runs\n\n",
        mb, runs);
    std::printf("%-8s", "journal");
    for (int d : delays) std::printf(" %13s", ("D=" + std::to_string(d)).c_str());
    std::printf("\n");
    for (int on = 1; on >= 0; --on) {
        std::string state = journal_env(dir, on);
        std::printf("%-8s", on ? "on" : "off");
        for (int delay : delays) {
            std::vector<double> ms;
            for (int run = 0; run < runs; ++run) {
                clear_journals(state);
                Child c = spawn(dir, "first.txt");
                settle(c);
                auto t0 = std::chrono::steady_clock::now();
                answer_ms(c, 'x');
                std::this_thread::sleep_until(t0 + std::chrono::milliseconds(delay));
                double t = answer_ms(c, 'y');
                if (t >= 0) ms.push_back(t);
                quit(c);
            }
            char cell[32];
            std::snprintf(cell, sizeof cell, "%.1f [%.1f]", quantile(ms, 0.5), quantile(ms, 1));
            std::printf(" %13s", cell);
            std::fflush(stdout);
        }
        std::printf("\n");
    }
    clear_journals(journal_env(dir, true));
    return 0;
}


int kill_bench(long mb, int runs) {
    std::string dir = make_bench_dir();
    std::string file = make_text_file(in_bench_dir("kill.txt"), mb);
    const char* baseline = std::getenv("BRINDLEPAD_BASELINE");
    struct Kind {
        const char* name;
        std::string bin;
        bool journal;
    };
    std::vector<Kind> kinds = {{"journal on", BRINDLEPAD_BIN, true}, {"journal off", BRINDLEPAD_BIN, false}};
    if (baseline) kinds.push_back({"no history, no journal", baseline, false});
    std::printf("kill-region of the whole text of %ld MB (M-< M-SPC M-> ^W), %d runs each, alternating\n\n",
        mb, runs);
    std::vector<std::vector<double>> key(kinds.size()), cpu(kinds.size());
    size_t jbytes = 0;
    for (int run = 0; run < runs; ++run) {
        for (size_t k = 0; k < kinds.size(); ++k) {
            std::string state = journal_env(dir, kinds[k].journal);
            clear_journals(state);
            PtyDrive d({kinds[k].bin, file}, 24, 80, "xterm", dir);
            d.send("\033<\033 \033>");
            double c0 = cpu_of(d.pid());
            auto t0 = std::chrono::steady_clock::now();
            d.send("\027", 120);
            key[k].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(2000));  // written and synced
            cpu[k].push_back(cpu_of(d.pid()) - c0);
            if (kinds[k].journal) jbytes = journal_size(state);
            d.send("\x18\x03y");
            d.finish(120);
            clear_journals(state);
        }
    }
    size_t base = kinds.size() - 1;  // the ratios are over the last kind
    std::printf("%-24s %18s %18s %10s %10s\n", "", "key to idle (s)", "cpu to synced (s)", "key ratio",
        "cpu ratio");
    for (size_t k = 0; k < kinds.size(); ++k) {
        char a[32], b[32];
        std::snprintf(a, sizeof a, "%.3f [%.3f-%.3f]", quantile(key[k], 0.5), quantile(key[k], 0), quantile(key[k], 1));
        std::snprintf(b, sizeof b, "%.3f [%.3f-%.3f]", quantile(cpu[k], 0.5), quantile(cpu[k], 0), quantile(cpu[k], 1));
        std::printf("%-24s %18s %18s %10.2f %10.2f\n", kinds[k].name, a, b,
            quantile(key[k], 0.5) / quantile(key[base], 0.5), quantile(cpu[k], 0.5) / quantile(cpu[base], 0.5));
    }
    std::printf("\njournal after the kill: %zu bytes\n", jbytes);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "first") return first_bench(argc > 2 ? std::atol(argv[2]) : 10, argc > 3 ? std::atoi(argv[3]) : 7);
    if (mode == "kill") return kill_bench(argc > 2 ? std::atol(argv[2]) : 100, argc > 3 ? std::atoi(argv[3]) : 5);
    int count = argc > 1 ? std::atoi(argv[1]) : 20000;
    int pacedkeys = argc > 2 ? std::atoi(argv[2]) : 3000;
    if (count <= 0) count = 20000;
    if (pacedkeys <= 0) pacedkeys = 3000;
    return typing_bench(count, pacedkeys);
}
