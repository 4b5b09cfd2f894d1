// Opening a large file: a 100 MB text file of about 1.3 million lines is
// opened, the cursor goes to its end and the editor quits. Brindlepad, vim
// and nano (when installed) take turns, three runs each; every run reports
// wall time, CPU time, peak memory (VmHWM) and the bytes written to the
// terminal. `wc -l` on the same file is timed as a floor. The file is made
// in a private directory (bench/bench_dir.h), the editors' HOME and working
// directory, removed at the end.
//
//   bench_open [megabytes] [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_dir.h"
#include "bench/text_file.h"
#include "tests/support/ptydrive.h"

namespace {

struct Editor {
    std::string name;
    std::vector<std::string> argv;  // the file name is appended
    std::string to_end;             // keys that go to the end of the file
    std::string quit;               // keys that leave
};

bool on_path(const std::string& prog) {
    std::string cmd = "command -v " + prog + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

double time_wc(const std::string& path) {
    auto t0 = std::chrono::steady_clock::now();
    std::string cmd = "wc -l " + path + " >/dev/null";
    if (std::system(cmd.c_str()) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    long mb = argc > 1 ? std::atol(argv[1]) : 100;
    int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    std::string dir = make_bench_dir();
    long lines = 0;
    std::string file = make_text_file(in_bench_dir("open.txt"), mb, &lines);
    std::printf("file %s: %ld MB, %ld lines\n", file.c_str(), mb, lines);
    std::printf("wc -l: %.3f s\n", time_wc(file));

    std::vector<Editor> editors = {
        {"brindlepad", {BRINDLEPAD_BIN}, "\033>", "\030\003"},
    };
    if (on_path("vim"))
        editors.push_back({"vim", {"vim", "-u", "NONE", "-N", "-i", "NONE", "-n"}, "G", ":q!\r"});
    if (on_path("nano")) editors.push_back({"nano", {"nano", "--ignorercfiles"}, "\033/", "\030"});

    struct Sum {
        double wall = 0, cpu = 0;
        long peak = 0;
    };
    std::vector<Sum> best(editors.size(), Sum {1e9, 1e9, 0});
    for (int run = 0; run < runs; ++run) {
        for (size_t e = 0; e < editors.size(); ++e) {
            std::vector<std::string> args = editors[e].argv;
            args.push_back(file);
            PtyDrive d(args, 24, 80, "xterm", dir);
            d.send(editors[e].to_end);
            d.send(editors[e].quit);
            PtyDrive::Result r = d.finish(120);
            std::printf("%-10s run %d: wall %.3f s  cpu %.3f s  VmHWM %ld kB (%.2f x file)  out %zu bytes  "
                        "status %d\n",
                editors[e].name.c_str(), run + 1, r.wall_seconds, r.cpu_seconds, r.peak_kb,
                r.peak_kb * 1024.0 / (mb * 1e6), r.bytes_out, r.status);
            std::fflush(stdout);
            best[e].wall = std::min(best[e].wall, r.wall_seconds);
            best[e].cpu = std::min(best[e].cpu, r.cpu_seconds);
            best[e].peak = std::max(best[e].peak, r.peak_kb);
        }
    }
    std::printf("\nbest of %d:\n", runs);
    for (size_t e = 0; e < editors.size(); ++e)
        std::printf("%-10s wall %.3f s  cpu %.3f s  VmHWM %ld kB\n", editors[e].name.c_str(), best[e].wall,
            best[e].cpu, best[e].peak);
    if (editors.size() > 1 && editors[1].name == "vim")
        std::printf("brindlepad / vim wall: %.2f\n", best[0].wall / best[1].wall);
    return 0;
}
