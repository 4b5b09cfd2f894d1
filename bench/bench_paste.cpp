// Paste benchmark: one bracketed paste of about 1 MB (60-byte lines) into an
// empty buffer on an 80x24 terminal, timed from the first byte sent to the
// editor waiting for input again, then quitting without saving. Prints the
// paste's wall time and the whole run's CPU time and peak memory.
// BRINDLEPAD_BASELINE may name another build of brindlepad to compare with.
// The editor starts in a private directory (bench/bench_dir.h) that is also
// its HOME; it is removed at the end.
//
//   bench_paste [bytes]     (default 1048576)
#include "bench/bench_dir.h"
#include "tests/support/ptydrive.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    long size = argc > 1 ? std::atol(argv[1]) : 1L << 20;
    if (size <= 0) size = 1L << 20;
    std::string dir = make_bench_dir();

    std::string text;
    for (long i = 0; static_cast<long>(text.size()) < size; i++)
        text += (i % 60 == 59) ? '\r' : static_cast<char>('a' + i % 26);
    const std::string paste = "\x1b[200~" + text + "\x1b[201~";

    std::vector<std::pair<std::string, std::string>> editors = {{"brindlepad", BRINDLEPAD_BIN}};
    if (const char* base = std::getenv("BRINDLEPAD_BASELINE")) editors.push_back({"baseline", base});

    std::printf("one bracketed paste of %zu bytes into an empty buffer, 80x24\n\n", text.size());
    std::printf("%-11s %12s %9s %10s %7s\n", "editor", "paste (s)", "cpu (s)", "peak (KB)", "status");
    for (const auto& [name, program] : editors) {
        try {
            PtyDrive d({program}, 24, 80, "xterm", dir);
            auto t0 = std::chrono::steady_clock::now();
            d.send(paste, 120);
            d.wait_idle(120);
            double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            d.send("\x18\x03y");
            PtyDrive::Result r = d.finish();
            std::printf("%-11s %12.3f %9.3f %10ld %7d\n", name.c_str(), wall, r.cpu_seconds, r.peak_kb, r.status);
        } catch (const std::exception& ex) {
            std::printf("%-11s failed: %s\n", name.c_str(), ex.what());
        }
        std::fflush(stdout);
    }
    return 0;
}
