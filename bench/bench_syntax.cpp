// Syntax colour benchmark: 20,000 keys, lines of C, typed one at a time into
// the middle of a 10,000-line C file on an 80x24 terminal, with
// colour on and with colour off (NO_COLOR), then quitting without saving.
// Prints each run's CPU time, wall time, peak memory and bytes sent, and the
// CPU per key that colour costs.
//
//   bench_syntax [keys]     (default 20000)
#include "bench/bench_dir.h"
#include "tests/support/ptydrive.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A C file of `lines` lines: functions of loops, calls, strings, comments.
void make_c_file(const std::string& path, int lines) {
    std::ofstream out(path, std::ios::binary);
    out << "#include <stdio.h>\n\n";
    int n = 2;
    for (int f = 0; n < lines; ++f) {
        out << "/* function " << f << ": adds up and prints */\n"
            << "static int f" << f << "(int count, const char *name) {\n"
            << "    int sum = 0;\n"
            << "    for (int i = 0; i < count; i++) {\n"
            << "        sum += i * " << f << " + 0x1F; // running total\n"
            << "        printf(\"%s: %d\\n\", name, sum);\n"
            << "    }\n"
            << "    return sum;\n"
            << "}\n\n";
        n += 10;
    }
}

// Lines of C typed one key at a time: a statement and a comment, Return.
std::string typing(int count) {
    const std::string line = "total += i * 2 + count; /* more */\r";
    std::string s;
    for (int i = 0; i < count; i++) s.push_back(line[static_cast<size_t>(i) % line.size()]);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    int count = argc > 1 ? std::atoi(argv[1]) : 20000;
    if (count <= 0) count = 20000;
    std::string dir = make_bench_dir();
    std::string file = dir + "/big.c";
    make_c_file(file, 10000);
    const std::string keys = typing(count);

    std::printf("typing %d keys (lines of C) into line 5000 of a 10,000-line C file, 80x24\n\n", count);
    std::printf(
        "%-11s %9s %9s %10s %12s %7s\n", "colour", "cpu (s)", "wall (s)", "peak (KB)", "bytes out", "status");
    double cpu[2] = {0, 0};
    for (int off = 0; off < 2; ++off) {
        if (off)
            setenv("NO_COLOR", "1", 1);
        else
            unsetenv("NO_COLOR");
        try {
            std::vector<std::string> args = {BRINDLEPAD_BIN, "-g5000", file};
            if (const char* wrap = std::getenv("BENCH_WRAP")) args.insert(args.begin(), wrap);
            PtyDrive d(args, 24, 80, "xterm", dir);
            d.keys(keys);
            d.send("\x18\x03y");
            PtyDrive::Result r = d.finish();
            cpu[off] = r.cpu_seconds;
            std::printf("%-11s %9.3f %9.3f %10ld %12zu %7d\n", off ? "off" : "on", r.cpu_seconds,
                r.wall_seconds, r.peak_kb, r.bytes_out, r.status);
        } catch (const std::exception& ex) {
            std::printf("%-11s failed: %s\n", off ? "off" : "on", ex.what());
        }
        std::fflush(stdout);
    }
    unsetenv("NO_COLOR");
    std::printf("\ncolour costs %.1f us of CPU per key\n", (cpu[0] - cpu[1]) * 1e6 / count);
    return 0;
}
