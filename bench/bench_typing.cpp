// Typing benchmark: 20,000 keys (a line break every 60th) typed one at a time
// into an empty buffer on an 80x24 terminal, then quitting without saving.
// Compares brindlepad with vim and nano when they are installed and prints
// the child's CPU time, wall time, peak memory and bytes sent to the terminal.
// BRINDLEPAD_BASELINE may name another build of brindlepad to compare with.
// Every editor starts in a private directory (bench/bench_dir.h) that is also
// its HOME, so no startup file, history or swap file of the user's is
// involved; it is removed at the end.
//
//   bench_typing [keys]     (default 20000)
#include "bench/bench_dir.h"
#include "tests/support/ptydrive.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Editor {
    std::string name;
    std::vector<std::string> argv;
    std::string before;  // keys that enter text mode
    std::string quit;    // keys that leave without saving
};

bool on_path(const std::string& prog) {
    if (prog.find('/') != std::string::npos) return access(prog.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= p.size()) {
        size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        std::string dir = p.substr(start, end - start);
        if (!dir.empty() && access((dir + "/" + prog).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// The keys typed: letters, with a line break as every 60th key.
std::string typing(int count) {
    std::string s;
    for (int i = 0; i < count; i++) s.push_back((i + 1) % 60 == 0 ? '\r' : static_cast<char>('a' + i % 26));
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    int count = argc > 1 ? std::atoi(argv[1]) : 20000;
    if (count <= 0) count = 20000;

    std::string dir = make_bench_dir();

    std::vector<Editor> editors = {
        {"brindlepad", {BRINDLEPAD_BIN}, "", "\x18\x03y"},
        {"vim", {"vim", "-u", "NONE", "-N", "-i", "NONE", "-n"}, "i", "\x1b:q!\r"},
        {"nano", {"nano", "--ignorercfiles"}, "", "\x18n"},
    };
    // Another build of the editor to compare with (an older one, say).
    if (const char* base = std::getenv("BRINDLEPAD_BASELINE"))
        editors.insert(editors.begin() + 1, {"baseline", {base}, "", "\x18\x03y"});
    const std::string keys = typing(count);

    std::printf("typing %d keys (a line break every 60th) into an empty buffer, 80x24\n\n", count);
    std::printf(
        "%-11s %9s %9s %10s %12s %7s\n", "editor", "cpu (s)", "wall (s)", "peak (KB)", "bytes out", "status");
    for (const Editor& e : editors) {
        if (!on_path(e.argv[0])) {
            std::printf("%-11s (not installed, skipped)\n", e.name.c_str());
            continue;
        }
        try {
            PtyDrive d(e.argv, 24, 80, "xterm", dir);
            d.keys(e.before);
            d.keys(keys);
            d.send(e.quit);
            PtyDrive::Result r = d.finish();
            std::printf("%-11s %9.3f %9.3f %10ld %12zu %7d\n", e.name.c_str(), r.cpu_seconds, r.wall_seconds,
                r.peak_kb, r.bytes_out, r.status);
        } catch (const std::exception& ex) {
            std::printf("%-11s failed: %s\n", e.name.c_str(), ex.what());
        }
        std::fflush(stdout);
    }
    return 0;
}
