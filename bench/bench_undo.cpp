// Undo of a large kill: a text file of about 100 MB is opened, the whole
// buffer is killed with ^W and the kill is taken back with ^_. Reports the
// CPU and wall time of the kill and of the undo (each measured around its
// key, from the child's /proc counters), and the resident memory after each
// step. With BRINDLEPAD_BASELINE naming another build of the editor (one
// without the edit history), its kill is measured the same way. The file is
// made in a private directory (bench/bench_dir.h), the editor's HOME and
// working directory, removed at the end.
//
//   bench_undo [megabytes] [runs]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_dir.h"
#include "bench/proc_stat.h"
#include "bench/text_file.h"
#include "tests/support/ptydrive.h"

namespace {


// A field of /proc/PID/status in kB ("VmRSS", "VmHWM").
long status_kb(pid_t pid, const std::string& name) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.compare(0, name.size() + 1, name + ":") == 0)
            return std::atol(line.c_str() + name.size() + 1);
    return -1;
}

struct Measure {
    double cpu = 0, wall = 0;
    long rss_kb = 0, hwm_kb = 0;
};

// Sends `keys` and waits until they are handled.
Measure timed(PtyDrive& d, const std::string& keys) {
    double c0 = cpu_of(d.pid());
    auto t0 = std::chrono::steady_clock::now();
    d.send(keys);
    d.wait_idle(300);
    Measure m;
    m.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    m.cpu = cpu_of(d.pid()) - c0;
    m.rss_kb = status_kb(d.pid(), "VmRSS");
    m.hwm_kb = status_kb(d.pid(), "VmHWM");
    return m;
}

void show(const char* what, const Measure& m) {
    std::printf("  %-22s cpu %7.3f s  wall %7.3f s  VmRSS %8ld kB  VmHWM %8ld kB\n", what, m.cpu, m.wall,
        m.rss_kb, m.hwm_kb);
}

}  // namespace

int main(int argc, char** argv) {
    long mb = argc > 1 ? std::atol(argv[1]) : 100;
    int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    std::string dir = make_bench_dir();
    std::string file = make_text_file(in_bench_dir("undo.txt"), mb);
    std::printf("file %s: %ld MB; keys: M-< M-SPC M-> (mark the whole buffer), ^W, ^_\n\n", file.c_str(), mb);
    const char* baseline = std::getenv("BRINDLEPAD_BASELINE");

    double best_kill = 1e9, best_undo = 1e9, best_base = 1e9;
    for (int run = 0; run < runs; ++run) {
        std::printf("run %d, brindlepad:\n", run + 1);
        {
            PtyDrive d({BRINDLEPAD_BIN, file}, 24, 80, "xterm", dir);
            Measure open = timed(d, "\033<\033 \033>");
            show("open and mark", open);
            Measure kill = timed(d, "\027");
            show("kill-region (^W)", kill);
            Measure undo = timed(d, "\037");
            show("undo (^_)", undo);
            std::printf("  undo / kill cpu: %.2f\n", kill.cpu > 0 ? undo.cpu / kill.cpu : 0.0);
            d.send("\030\003y");
            d.finish(120);
            best_kill = std::min(best_kill, kill.cpu);
            best_undo = std::min(best_undo, undo.cpu);
        }
        if (baseline) {
            std::printf("run %d, baseline %s:\n", run + 1, baseline);
            PtyDrive d({baseline, file}, 24, 80, "xterm", dir);
            timed(d, "\033<\033 \033>");
            Measure kill = timed(d, "\027");
            show("kill-region (^W)", kill);
            d.send("\030\003y");
            d.finish(120);
            best_base = std::min(best_base, kill.cpu);
        }
        std::fflush(stdout);
    }
    std::printf("\nbest of %d: kill %.3f s cpu, undo %.3f s cpu (%.2f x the kill)", runs, best_kill,
        best_undo, best_kill > 0 ? best_undo / best_kill : 0.0);
    if (baseline) std::printf(", baseline kill %.3f s cpu", best_base);
    std::printf("\n");
    return 0;
}
