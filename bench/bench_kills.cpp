// Kill trials of the recovery journal: an editor on a file is given a random
// run of commands (typing at the top, killing the whole text, undoing it,
// pasting, saving), with random pauses, and is killed with SIGKILL at a
// random moment. Then a new editor recovers the file's journal without
// asking (--recover FILE) and writes what it has to another file. Every
// text that comes back, and the file itself, must be exactly one of the
// texts the buffer held after a whole command: never part of a command,
// never a mix. Prints one line per trial that fails and a summary.
//
// Every trial works in the benchmark's private directory (bench/bench_dir.h),
// which is also the HOME of the editors, so their journals live there too.
//
//   bench_kills [trials] [seed] [first]   (default 100 trials, seed 1, from trial 0)
//   bench_kills promise [MB]              (default 100)
//
// The second form checks the journal's promise after a big change: the text
// of a file of MB megabytes is killed whole, three keys are typed at once,
// and the editor is killed 1.0, 1.2 and 1.5 s after the last key; what is
// recovered must hold the three keys.
//
// Each trial draws from its own generator (seed and trial number), so one
// trial can be run again alone: bench_kills 1 SEED N. BENCH_KILLS_SHOW=1
// prints the commands and the texts of a trial that fails.
#include "bench/bench_dir.h"
#include "tests/support/ptydrive.h"

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_all(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The text of a file of `lines` numbered lines.
std::string numbered(int lines) {
    std::string t;
    for (int i = 0; i < lines; ++i) t += "line " + std::to_string(i) + " of the text that is there\n";
    return t;
}

// One command sent to the editor, and the text it leaves.
struct Step {
    std::string keys;
    std::string text;
};

// The text of a file after `s` goes in at its start: an empty text has no
// line for it to join, so the last line of `s` becomes a line of its own.
std::string put(const std::string& s, const std::string& text) { return s + (text.empty() ? "\n" : text); }

// A random run of commands on `text` (a file's text: every line ends in a
// newline), with the text after each one. Typing goes in one key (one
// command) at a time; an undo only follows a kill or a paste, so that the
// text it brings back is known.
std::vector<Step> plan(std::mt19937& rng, std::string text, int n) {
    std::vector<Step> steps;
    std::string before_big;  // the text before the last kill or paste, for its undo
    bool can_undo = false;
    for (int i = 0; i < n; ++i) {
        int kind = static_cast<int>(rng() % 10);
        if (kind < 4) {  // type a word and a line break at the top
            steps.push_back({"\x1b<", text});
            std::string word = "typed" + std::to_string(rng() % 1000) + "\r";
            std::string typed;
            for (char c : word) {
                typed += c == '\r' ? '\n' : c;
                steps.push_back({std::string(1, c), put(typed, text)});
            }
            text = put(typed, text);
            can_undo = false;
        } else if (kind < 6) {  // kill the whole text
            before_big = text;
            steps.push_back({"\x1b<\x1b \x1b>\x17", ""});
            text = "";
            can_undo = true;
        } else if (kind < 7 && can_undo) {  // take the kill or paste back
            steps.push_back({"\x1f", before_big});
            text = before_big;
            can_undo = false;
        } else if (kind < 9) {  // a paste of 2000 lines at the top
            before_big = text;
            std::string pasted;
            for (int k = 0; k < 2000; ++k) pasted += "pasted " + std::to_string(k) + "\n";
            std::string wire = pasted;
            for (char& c : wire)
                if (c == '\n') c = '\r';
            steps.push_back({"\x1b<", text});
            steps.push_back({"\x1b[200~" + wire + "\x1b[201~", put(pasted, text)});
            text = put(pasted, text);
            can_undo = true;
        } else {  // save
            steps.push_back({"\x18\x13", text});
            can_undo = false;
        }
    }
    return steps;
}

// Runs the editor in `work` on f.txt with `keys`, kills it `ms` after they
// were sent, recovers with --recover and returns the text it gives back.
std::string kill_and_recover(const std::string& work, const std::string& keys, int ms) {
    {
        PtyDrive d({BRINDLEPAD_BIN, "f.txt"}, 24, 80, "xterm", work);
        d.send(keys);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        kill(d.pid(), SIGKILL);
        d.finish();
    }
    PtyDrive d({BRINDLEPAD_BIN, "--recover", "f.txt"}, 24, 80, "xterm", work);
    d.wait_idle(120);
    std::remove((work + "/out.txt").c_str());
    d.send("\x18\x17" "out.txt\r");
    d.wait_idle(120);
    d.send("\x18\x03");
    d.finish(120);
    return read_all(work + "/out.txt");
}

int promise(const std::string& dir, int mb) {
    std::printf("a kill of the whole text of %d MB, three keys typed, SIGKILL after them\n", mb);
    std::string text;
    while (text.size() < static_cast<size_t>(mb) << 20) text += numbered(1000);
    int failed = 0;
    for (int ms : {1000, 1200, 1500}) {
        std::string work = dir + "/p" + std::to_string(ms);
        mkdir(work.c_str(), 0700);
        setenv("HOME", work.c_str(), 1);
        write_all(work + "/f.txt", text);
        std::string back = kill_and_recover(work, "\x1b<\x1b \x1b>\x17xyz", ms);
        bool ok = back == "xyz\n";
        failed += !ok;
        std::printf("  killed %4d ms after the keys: %s (%zu bytes back)\n", ms, ok ? "recovered" : "NOT recovered",
            back.size());
        std::fflush(stdout);
    }
    std::printf("%d passed, %d failed\n", 3 - failed, failed);
    return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "promise") {
        std::string dir = make_bench_dir();
        return promise(dir, argc > 2 ? std::atoi(argv[2]) : 100);
    }
    int trials = argc > 1 ? std::atoi(argv[1]) : 100;
    unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1u;
    int first = argc > 3 ? std::atoi(argv[3]) : 0;
    if (trials <= 0) trials = 100;
    std::string dir = make_bench_dir();
    std::printf("%d kill trials (seed %u): random commands, SIGKILL at a random moment, recovery\n", trials, seed);
    int failed = 0, recovered_later = 0;
    for (int t = first; t < first + trials; ++t) {
        std::mt19937 rng(seed * 100003u + static_cast<unsigned>(t));
        std::string work = dir + "/t" + std::to_string(t);
        mkdir(work.c_str(), 0700);
        setenv("HOME", work.c_str(), 1);
        // Now and then a big text, so that a kill is a big change.
        std::string base = numbered(rng() % 4 == 0 ? 400000 : 2000);
        write_all(work + "/f.txt", base);
        std::vector<Step> steps = plan(rng, base, 3 + static_cast<int>(rng() % 8));
        std::set<std::string> states = {base};
        std::set<std::string> saved = {base};
        for (const Step& s : steps) states.insert(s.text);
        try {
            {
                PtyDrive d({BRINDLEPAD_BIN, "f.txt"}, 24, 80, "xterm", work);
                // Commands go out with pauses of 0 to 400 ms; the kill comes
                // after one of them, at once or some time later.
                size_t stop = rng() % (steps.size() + 1);
                for (size_t i = 0; i < stop; ++i) {
                    d.send(steps[i].keys);
                    if (steps[i].keys == "\x18\x13") saved.insert(steps[i].text);
                    if (rng() % 3 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 400));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 1500));
                kill(d.pid(), SIGKILL);
                d.finish();
            }
            std::string on_disk = read_all(work + "/f.txt");
            bool disk_ok = states.count(on_disk) > 0;
            {
                PtyDrive d({BRINDLEPAD_BIN, "--recover", "f.txt"}, 24, 80, "xterm", work);
                d.wait_idle(60);
                d.send("\x18\x17" "out.txt\r");  // write-file
                d.wait_idle(60);
                d.send("\x18\x03");
                d.finish(60);
            }
            std::string back = read_all(work + "/out.txt");
            bool back_ok = states.count(back) > 0;
            if (back != on_disk) ++recovered_later;
            if (!disk_ok || !back_ok) {
                ++failed;
                if (std::getenv("BENCH_KILLS_SHOW")) {
                    for (const Step& s : steps) {
                        std::string k = s.keys.size() > 12 ? s.keys.substr(0, 12) + "..." : s.keys;
                        for (char& c : k)
                            if (static_cast<unsigned char>(c) < 32) c = '^';
                        std::printf("  step %-16s -> %zu bytes: %.30s\n", k.c_str(), s.text.size(), s.text.c_str());
                    }
                    std::printf("  file: %.60s\n  back: %.60s\n", on_disk.c_str(), back.c_str());
                }
                std::printf("trial %d: %s%s (file %zu bytes, recovered %zu bytes)\n", t,
                    disk_ok ? "" : "the file is no earlier state; ", back_ok ? "" : "the recovered text is no earlier state",
                    on_disk.size(), back.size());
            }
        } catch (const std::exception& e) {
            ++failed;
            std::printf("trial %d: %s\n", t, e.what());
        }
        std::fflush(stdout);
    }
    std::printf("%d passed, %d failed; %d trials recovered changes beyond the file\n", trials - failed, failed,
        recovered_later);
    return failed == 0 ? 0 : 1;
}
