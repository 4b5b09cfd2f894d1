// Keys at the end of one long line: the CPU a typed key, ^B, ^F, ^E and DEL
// cost there, on a line of 10 MB and of 100 MB by default (sizes in MB as
// arguments, e.g. 1024 for 1 GiB). The line is ordinary words with a tab
// now and then, one line with its newline; the terminal is 80x24.
//
// Each key is measured as the difference of two runs: the same setup keys
// (^E, to the end of the line, and whatever else puts the point where the key
// is pressed), once alone and once followed by the key `count` times; the
// difference over the count is the CPU of one key there. What is done once
// (reading the file, the first ^E, the journal's first copy) is in both runs
// and drops out; the first ^E's own figure is printed apart (open, ^E, quit
// against open and quit). Best of `runs` for each run.
//
// BRINDLEPAD_BASELINE may name another build of brindlepad to compare with.
// The file is made in a private directory (bench/bench_dir.h), the editor's
// HOME and working directory, removed at the end.
//
//   bench_longline [-n count] [-r runs] [megabytes...]   (default 40, 3, 10 100)
#include "bench/bench_dir.h"
#include "tests/support/ptydrive.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// One line of `bytes` bytes (its newline not counted): words, a tab after
// every 23rd.
std::string make_line(long bytes) {
    std::string path = in_bench_dir("line" + std::to_string(bytes) + ".txt");
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) throw std::runtime_error("cannot create " + path);
    const char* words[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit"};
    std::string buf;
    long written = 0;
    for (unsigned i = 0; written < bytes; i++) {
        std::string w = words[(i * 7 + i / 3) % 8];
        w += i % 23 == 22 ? '\t' : ' ';
        if (written + static_cast<long>(w.size()) > bytes) w.resize(static_cast<size_t>(bytes - written));
        buf += w;
        written += static_cast<long>(w.size());
        if (buf.size() > (1 << 20)) {
            std::fwrite(buf.data(), 1, buf.size(), out);
            buf.clear();
        }
    }
    buf += '\n';
    std::fwrite(buf.data(), 1, buf.size(), out);
    std::fclose(out);
    return path;
}

std::string repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; i++) r += s;
    return r;
}

// CPU seconds of one run of `bin`: open `file`, the keys one at a time, quit.
double run(const std::string& bin, const std::string& file, const std::string& keys, const std::string& dir) {
    PtyDrive d({bin, file}, 24, 80, "xterm", dir);
    d.keys(keys);
    d.send("\x18\x03y");  // ^X^C, and yes to leaving without saving
    return d.finish(1200).cpu_seconds;
}

double best(const std::string& bin, const std::string& file, const std::string& keys, const std::string& dir,
    int runs) {
    double b = 1e9;
    for (int i = 0; i < runs; i++) b = std::min(b, run(bin, file, keys, dir));
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    int count = 40, runs = 3;
    std::vector<long> sizes;
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "-n") && i + 1 < argc)
            count = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "-r") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::atol(argv[i]) > 0)
            sizes.push_back(std::atol(argv[i]));
    }
    if (sizes.empty()) sizes = {10, 100};

    std::string dir = make_bench_dir();
    unsetenv("LANG");
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");

    const std::string E = "\x05", B = "\x02", F = "\x06", A = "\x01", DEL = "\x7f";
    struct Key {
        const char* name;
        std::string setup;  // puts the point where the key is measured
        std::string key;    // one key (or a pair, `per` keys)
        int per;
    } keys[] = {
        {"typed key", E, "x", 1},
        {"^B", E, B, 1},
        {"^F", E + repeat(B, count), F, 1},
        {"^E (after ^A)", E, A + E, 2},
        {"DEL", E, DEL, 1},
    };

    std::printf("one line of ordinary words; 80x24; keys one at a time, %d of each;\n", count);
    std::printf("CPU per key = (setup + keys - setup alone) / keys, best of %d runs\n\n", runs);
    std::vector<std::pair<std::string, std::string>> editors = {{"brindlepad", BRINDLEPAD_BIN}};
    if (const char* base = std::getenv("BRINDLEPAD_BASELINE")) editors.push_back({"baseline", base});
    std::printf("%-11s %-10s %-14s %12s\n", "editor", "line", "key", "cpu/key (ms)");
    for (long mb : sizes) {
        std::string file = make_line(mb * 1000 * 1000);
        char label[32];
        std::snprintf(label, sizeof label, "%ld MB", mb);
        for (const auto& [name, bin] : editors) {
            try {
                double open = best(bin, file, "", dir, runs);
                double first = best(bin, file, E, dir, runs);
                std::printf(
                    "%-11s %-10s %-14s %12.3f\n", name.c_str(), label, "first ^E", (first - open) * 1e3);
                std::fflush(stdout);
                for (const Key& k : keys) {
                    double base = best(bin, file, k.setup, dir, runs);
                    double with = best(bin, file, k.setup + repeat(k.key, count), dir, runs);
                    std::printf("%-11s %-10s %-14s %12.3f\n", name.c_str(), label, k.name,
                        (with - base) * 1e3 / (count * k.per));
                    std::fflush(stdout);
                }
            } catch (const std::exception& ex) {
                std::printf("%-11s %-10s failed: %s\n", name.c_str(), label, ex.what());
            }
        }
        std::remove(file.c_str());
    }
    return 0;
}
