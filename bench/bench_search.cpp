// Searching a large file: a generated text file (100 MB and 10 MB by
// default) is opened in each editor through a pseudo-terminal, then searched
// for a string that does not occur and for one that occurs once near the
// end. The search time is the time from the key that starts the scan to the
// editor being idle again; the time to open the file and quit (measured
// alone) is reported beside it, as is the difference of open+search+quit and
// open+quit. `grep -c` (and `grep -ic`, since Brindlepad and nano fold case
// by default) on the same file is the floor.
//
// Last, Brindlepad alone in MAGIC mode searches for "a*a*a*b" in a file of
// long lines of a's with no b: every position starts closures that could
// backtrack for a time growing with a power of the line length, so this
// shows that the work stays bounded (about linear in the text).
//
// The files are made in a private directory (bench/bench_dir.h), the
// editors' HOME and working directory, removed at the end.
//
//   bench_search [megabytes ...]      (default: 100 10)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_dir.h"
#include "tests/support/ptydrive.h"

namespace {

const char* const MISSING = "tempest";    // its first four bytes occur all the time
const char* const NEAR_END = "haystack";  // one line of it, at 99% of the file

struct Editor {
    std::string name;
    std::vector<std::string> argv;  // the file name is appended
    std::string start;              // keys up to the pattern
    std::string go;                 // the key that runs the search
    std::string quit;               // keys that leave
};

bool on_path(const std::string& prog) {
    std::string cmd = "command -v " + prog + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Lines of 20 to 134 bytes of words, with the NEAR_END line at 99%.
std::string make_file(long megabytes) {
    std::string path = in_bench_dir("search-" + std::to_string(megabytes) + ".txt");
    long want = megabytes * 1000 * 1000;
    std::ofstream out(path, std::ios::binary);
    std::string words = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor "
                        "incididunt ut labore et dolore magna aliqua ";
    unsigned seed = 4711;
    long written = 0;
    bool marked = false;
    std::string buf;
    while (written < want) {
        seed = seed * 1103515245u + 12345u;
        long len = 20 + static_cast<long>((seed >> 8) % 115);
        std::string line;
        if (!marked && written > want / 100 * 99) {
            line = std::string("the needle in the ") + NEAR_END;
            marked = true;
        } else {
            size_t at = (seed >> 4) % words.size();
            while (static_cast<long>(line.size()) < len) line += words[at++ % words.size()];
        }
        if (written + static_cast<long>(line.size()) + 1 > want)
            line.resize(static_cast<size_t>(want - written - 1));
        buf += line;
        buf += '\n';
        written += static_cast<long>(line.size()) + 1;
        if (buf.size() > (1 << 20)) {
            out << buf;
            buf.clear();
        }
    }
    out << buf;
    return path;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double time_command(const std::string& cmd) {
    auto t0 = std::chrono::steady_clock::now();
    if (std::system((cmd + " >/dev/null").c_str()) < 0) return -1;
    return seconds_since(t0);
}

struct Run {
    double open_quit = 0;  // wall time of open + quit
    double total = 0;      // wall time of open + search + quit
    double search = 0;     // from the search key to idle
};

Run run_editor(const Editor& e, const std::string& file, const char* pattern) {
    Run r;
    std::vector<std::string> args = e.argv;
    args.push_back(file);
    {
        PtyDrive d(args, 24, 80, "xterm", bench_dir_path);
        d.send(e.quit);
        r.open_quit = d.finish(300).wall_seconds;
    }
    PtyDrive d(args, 24, 80, "xterm", bench_dir_path);
    d.send(e.start + pattern);
    auto t0 = std::chrono::steady_clock::now();
    d.send(e.go);
    r.search = seconds_since(t0);
    d.send(e.quit);
    r.total = d.finish(300).wall_seconds;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<long> sizes;
    for (int i = 1; i < argc; i++) sizes.push_back(std::atol(argv[i]));
    if (sizes.empty()) sizes = {100, 10};
    const int runs = 3;
    make_bench_dir();

    std::vector<Editor> editors = {
        // ^S prompt, pattern, ESC runs it; ^X^C quits (the search moved nothing).
        {"brindlepad", {BRINDLEPAD_BIN}, "\023", "\033", "\030\003"},
    };
    if (on_path("vim"))
        editors.push_back({"vim", {"vim", "-u", "NONE", "-N", "-i", "NONE", "-n"}, "/", "\r", ":q!\r"});
    if (on_path("nano")) editors.push_back({"nano", {"nano", "--ignorercfiles"}, "\027", "\r", "\030"});

    for (long mb : sizes) {
        std::string file = make_file(mb);
        std::printf("== %s: %ld MB ==\n", file.c_str(), mb);
        for (const char* pattern : {MISSING, NEAR_END}) {
            double grep = 1e9, grepi = 1e9;
            for (int i = 0; i < runs; i++) {
                grep = std::min(grep, time_command(std::string("grep -c ") + pattern + " " + file));
                grepi = std::min(grepi, time_command(std::string("grep -ic ") + pattern + " " + file));
            }
            std::printf("pattern \"%s\": grep -c %.3f s, grep -ic %.3f s\n", pattern, grep, grepi);
            for (const Editor& e : editors) {
                Run best {1e9, 1e9, 1e9};
                for (int i = 0; i < runs; i++) {
                    Run r = run_editor(e, file, pattern);
                    best.open_quit = std::min(best.open_quit, r.open_quit);
                    best.total = std::min(best.total, r.total);
                    best.search = std::min(best.search, r.search);
                }
                std::printf("  %-10s search %.3f s (%.1f x grep -c)   open+quit %.3f s   "
                            "open+search+quit %.3f s   difference %.3f s\n",
                    e.name.c_str(), best.search, best.search / grep, best.open_quit, best.total,
                    best.total - best.open_quit);
                std::fflush(stdout);
            }
        }
    }
    // Stacked closures over long lines that never match.
    {
        std::string path = in_bench_dir("closures.txt");
        const int lines = 300, width = 30000;
        {
            std::ofstream out(path, std::ios::binary);
            std::string line(width, 'a');
            for (int i = 0; i < lines; i++) out << line << '\n';
        }
        Editor magic {"brindlepad", {BRINDLEPAD_BIN},
            "\030m"
            "magic\r"
            "\023",
            "\033", "\030\003"};
        double best = 1e9;
        for (int i = 0; i < runs; i++) best = std::min(best, run_editor(magic, path, "a*a*a*b").search);
        std::printf("== MAGIC \"a*a*a*b\" over %d lines of %d a's (%.1f MB) ==\n", lines, width,
            lines * (width + 1) / 1e6);
        std::printf("  %-10s search %.3f s\n", "brindlepad", best);
    }
    return 0;
}
