// UTF-8 text against ASCII text of the same shape, in UTF-8 mode
// (LANG=C.UTF-8), and ASCII with no locale as the byte editor's figure: moving and typing over a 100 MB file, and over one line of
// 1 MiB. Each case runs once with the keys and once opening and quitting
// only; the difference is the CPU time the keys cost. Every run reports the
// child's CPU time, wall time, peak memory and bytes sent to the terminal.
// The files are made in a private directory (bench/bench_dir.h), the
// editor's HOME and working directory, removed at the end.
//
//   bench_utf8 [megabytes] [runs]     (default 100, 3)
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_dir.h"
#include "tests/support/ptydrive.h"

namespace {

// A file of `bytes` bytes made of `line` repeated, a line break after each
// (made once for the cases that share it).
std::string make_file(const std::string& name, const std::string& line, long bytes) {
    std::string path = in_bench_dir(name);
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && st.st_size >= bytes) return path;
    std::ofstream out(path, std::ios::binary);
    std::string block;
    while (block.size() < (1 << 20)) block += line + "\n";
    long written = 0;
    while (written < bytes) {
        out << block;
        written += static_cast<long>(block.size());
    }
    return path;
}

std::string repeat(const std::string& s, long n) {
    std::string r;
    r.reserve(s.size() * n);
    for (long i = 0; i < n; i++) r += s;
    return r;
}

// Keys over a file of many lines: down and to each line's end and back,
// some characters forward and back, then typing in the middle of a line.
std::string many_lines_keys() {
    std::string k;
    for (int i = 0; i < 1000; i++) k += "\x0e\x05\x02\x02\x01\x06\x06";  // ^N ^E ^B ^B ^A ^F ^F
    k += "\x1b>";                                                        // to the end of the buffer
    k += "\x1b<";
    for (int i = 0; i < 1000; i++) k += i % 20 == 19 ? "\r" : "x";
    for (int i = 0; i < 300; i++) k += "\x7f";
    return k;
}

// Keys on one long line: to its end, typing there, back and forth.
std::string long_line_keys() {
    std::string k = "\x05";  // ^E
    for (int i = 0; i < 100; i++) k += "y";
    for (int i = 0; i < 100; i++) k += "\x02";  // ^B
    k += "\x01";
    for (int i = 0; i < 100; i++) k += "\x06";  // ^F
    k += "\x05";
    return k;
}

struct Run {
    double cpu, wall;
    long peak;
    size_t out;
};

Run run(const std::string& file, const std::string& keys, const std::string& dir, bool utf8) {
    if (utf8)
        setenv("LANG", "C.UTF-8", 1);
    else
        unsetenv("LANG");
    PtyDrive d({BRINDLEPAD_BIN, file}, 24, 80, "xterm", dir);
    d.keys(keys);
    d.send("\x18\x03y");  // ^X^C, and yes to leaving without saving
    PtyDrive::Result r = d.finish(600);
    return {r.cpu_seconds, r.wall_seconds, r.peak_kb, r.bytes_out};
}

}  // namespace

int main(int argc, char** argv) {
    long mb = argc > 1 ? std::atol(argv[1]) : 100;
    int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    if (mb <= 0) mb = 100;
    if (runs <= 0) runs = 3;

    std::string dir = make_bench_dir();
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");

    // 60 characters a line: ASCII 61 bytes, the UTF-8 line 120 bytes
    // (accented Latin, CJK and an emoji mixed).
    std::string ascii_line = "The quick brown fox jumps over the lazy dog near the river.";
    std::string utf8_line = "Ça été très naïve — 日本語のテキストと中文混合 😀 Ångström résumé façade";
    std::string cjk_line = repeat("中", (1 << 20) / 3);
    std::string ascii_long = repeat("a", (1 << 20));

    struct Case {
        const char* name;
        std::string file;
        std::string keys;
        bool utf8;  // LANG=C.UTF-8, else no locale
    } cases[] = {
        {"100 MB ASCII, C", make_file("ascii.txt", ascii_line, mb * 1000 * 1000), many_lines_keys(), false},
        {"100 MB ASCII", make_file("ascii.txt", ascii_line, mb * 1000 * 1000), many_lines_keys(), true},
        {"100 MB UTF-8", make_file("utf8.txt", utf8_line, mb * 1000 * 1000), many_lines_keys(), true},
        {"1 MiB line ASCII, C", make_file("ascii-line.txt", ascii_long, 1), long_line_keys(), false},
        {"1 MiB line ASCII", make_file("ascii-line.txt", ascii_long, 1), long_line_keys(), true},
        {"1 MiB line CJK", make_file("cjk-line.txt", cjk_line, 1), long_line_keys(), true},
    };

    std::printf("UTF-8 mode (LANG=C.UTF-8) unless marked C (no locale), 80x24, keys one at a time;\n");
    std::printf("best of %d runs; keys cpu = total cpu - cpu of opening and quitting alone\n\n", runs);
    std::printf("%-20s %10s %10s %10s %10s %12s\n", "case", "keys cpu", "open cpu", "total cpu", "peak (KB)",
        "bytes out");
    for (const Case& c : cases) {
        Run best {1e9, 1e9, 0, 0}, open {1e9, 1e9, 0, 0};
        try {
            for (int i = 0; i < runs; i++) {
                Run r = run(c.file, c.keys, dir, c.utf8);
                if (r.cpu < best.cpu) best = r;
                Run o = run(c.file, "", dir, c.utf8);
                if (o.cpu < open.cpu) open = o;
            }
        } catch (const std::exception& ex) {
            std::printf("%-20s failed: %s\n", c.name, ex.what());
            continue;
        }
        std::printf("%-20s %10.3f %10.3f %10.3f %10ld %12zu\n", c.name, best.cpu - open.cpu, open.cpu,
            best.cpu, best.peak, best.out);
        std::fflush(stdout);
    }
    return 0;
}
