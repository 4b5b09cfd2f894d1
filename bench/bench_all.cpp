// Every workload side by side: Brindlepad, vim and nano (when installed) are
// driven through an 80x24 pseudo-terminal, beside a floor that does the least
// work the task needs (wc -l, grep -c, cp + sync). Each measure is taken in
// several rounds, the order of the programs rotated each round, and the table
// gives the median with the minimum and maximum (the machine's noise) and the
// ratios of Brindlepad's median to the others'.
//
// Opening has a second floor: bench/floor_load, which reads the file into
// fresh memory with an index of its lines (the least an editor's open can
// do). It runs just before and just after each program opens the file and
// quits, and the row "open / floor_load" gives each program's open time over
// the faster of those two loads, so that the machine's swings (fresh memory
// costs several times more in some runs than in others, the 2 MB pages the
// loader asks for most of all) fall on the pair.
//
//   bench_all [rounds] [group...]     (default 7 rounds, every group)
//
// Groups: open (open, go to the end, quit; peak memory), search (a pattern
// that does not occur), page (bytes for 300 pages), type (bytes per key typed
// in the middle of a line; 20,000 keys into an empty buffer), save (100 MB,
// flushed to the disk).
// BRINDLEPAD_BASELINE may name another build of brindlepad to compare with.
//
// The files are made in a private temporary directory (bench/bench_dir.h),
// which is also every program's HOME and working directory (so no startup
// file of the user's is read), and removed at the end, also when interrupted.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_dir.h"
#include "tests/support/ptydrive.h"

namespace {

// --- files ---

// Ordinary text: lines of 20 to 100 bytes of words (about 60 on average),
// `needle` (when given) as one line at 99% of the file.
std::string make_text(const std::string& name, long bytes, const char* needle = nullptr) {
    std::string path = in_bench_dir(name);
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) throw std::runtime_error("cannot create " + path);
    const std::string words = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor "
                              "incididunt ut labore et dolore magna aliqua ";
    unsigned seed = 4711;
    long written = 0;
    bool marked = needle == nullptr;
    std::string buf;
    while (written < bytes) {
        seed = seed * 1103515245u + 12345u;
        size_t len = 20 + (seed >> 8) % 81;
        std::string line;
        if (!marked && written > bytes / 100 * 99) {
            line = std::string("the needle in the ") + needle;
            marked = true;
        } else {
            size_t at = (seed >> 4) % words.size();
            while (line.size() < len) line += words[at++ % words.size()];
        }
        if (written + static_cast<long>(line.size()) + 1 > bytes)
            line.resize(static_cast<size_t>(bytes - written - 1));
        buf += line;
        buf += '\n';
        written += static_cast<long>(line.size()) + 1;
        if (buf.size() > (1 << 20)) {
            std::fwrite(buf.data(), 1, buf.size(), out);
            buf.clear();
        }
    }
    std::fwrite(buf.data(), 1, buf.size(), out);
    std::fclose(out);
    return path;
}

// `count` lines each holding `line` (its newline included).
std::string make_repeated(const std::string& name, long count, const std::string& line) {
    std::string path = in_bench_dir(name);
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) throw std::runtime_error("cannot create " + path);
    std::string block;
    while (block.size() < (1 << 20)) block += line;
    long per_block = static_cast<long>(block.size() / line.size());
    for (long done = 0; done < count; done += per_block) {
        long n = std::min(per_block, count - done);
        std::fwrite(block.data(), 1, static_cast<size_t>(n) * line.size(), out);
    }
    std::fclose(out);
    return path;
}

long file_size(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

// Copies `from` to `to` and flushes the copy, so a save measured after it
// does not also pay for flushing the copy.
void copy_flushed(const std::string& from, const std::string& to) {
    int in = open(from.c_str(), O_RDONLY);
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) throw std::runtime_error("cannot copy " + from);
    std::vector<char> buf(1 << 20);
    ssize_t n;
    while ((n = read(in, buf.data(), buf.size())) > 0)
        if (write(out, buf.data(), static_cast<size_t>(n)) != n)
            throw std::runtime_error("short write " + to);
    fsync(out);
    close(in);
    close(out);
}

// --- programs ---

struct Editor {
    std::string name;
    std::vector<std::string> argv;  // the file name is appended
    std::string to_end;             // go to the end of the file
    std::string quit;               // leave an unchanged buffer
    std::string search;             // keys before the pattern
    std::string search_go;          // the key that runs the search
    std::string exact;              // keys making the next search match case (after `search`)
    std::string fold;               // keys making the next search ignore case (before `search`)
    std::string page;               // one page down
    std::string right;              // one character right
    std::string insert;             // enter text from normal mode
    std::string quit_changed;       // leave a changed buffer without saving
    std::string save;               // save the changed buffer (the timed keys)
    std::string save_prep;          // keys before the timed save keys
};

bool on_path(const std::string& prog) {
    if (prog.find('/') != std::string::npos) return access(prog.c_str(), X_OK) == 0;
    std::string cmd = "command -v " + prog + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

std::vector<Editor> editors() {
    std::vector<Editor> v;
    Editor bp;
    bp.name = "brindlepad";
    bp.argv = {BRINDLEPAD_BIN};
    bp.to_end = "\033>";
    bp.quit = "\030\003";
    bp.search = "\023";
    bp.search_go = "\033";
    bp.page = "\026";
    bp.right = "\006";
    bp.quit_changed = "\030\003y";
    bp.save = "\030\023";
    v.push_back(bp);
    // Another build of the editor to compare with, or the same one started
    // another way (a wrapper that gives it a startup file, say).
    if (const char* base = std::getenv("BRINDLEPAD_BASELINE")) {
        Editor other = bp;
        other.name = "baseline";
        other.argv = {base};
        v.push_back(other);
    }

    Editor vim;
    vim.name = "vim";
    vim.argv = {"vim", "-u", "NONE", "-N", "-i", "NONE", "-n"};
    vim.to_end = "G";
    vim.quit = ":q!\r";
    vim.search = "/";
    vim.search_go = "\r";
    vim.fold = ":set ignorecase\r";
    vim.page = "\006";
    vim.right = "l";
    vim.insert = "i";
    vim.quit_changed = "\033:q!\r";
    vim.save_prep = "\033";
    vim.save = ":w\r";
    if (on_path("vim")) v.push_back(vim);

    Editor nano;
    nano.name = "nano";
    nano.argv = {"nano", "--ignorercfiles"};
    nano.to_end = "\033/";
    nano.quit = "\030";
    nano.search = "\027";
    nano.search_go = "\r";
    nano.exact = "\033c";
    nano.page = "\026";
    nano.right = "\033[C";
    nano.quit_changed = "\030n";
    nano.save = "\017\r";
    if (on_path("nano")) v.push_back(nano);
    return v;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Wall time of a program run with `argv`, its output discarded; -1 when it
// fails.
double time_exec(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid;
    int status = 0;
    bool ok = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ) == 0
        && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    double t = seconds_since(t0);
    posix_spawn_file_actions_destroy(&fa);
    return ok ? t : -1;
}

// Wall time of a shell command, its output discarded.
double time_shell(const std::string& cmd) {
    auto t0 = std::chrono::steady_clock::now();
    if (std::system(("(" + cmd + ") >/dev/null 2>&1").c_str()) != 0) return -1;
    return seconds_since(t0);
}

PtyDrive start(const Editor& e, const std::string& file) {
    std::vector<std::string> args = e.argv;
    args.push_back(file);
    return PtyDrive(args, 24, 80, "xterm", bench_dir_path);
}

// --- the table ---

struct Row {
    std::string work, unit;
    std::map<std::string, std::vector<double>> samples;  // by program
    bool failed_any = false;
};

std::vector<Row> rows;

Row& row(const std::string& work, const std::string& unit) {
    for (Row& r : rows)
        if (r.work == work) return r;
    rows.push_back(Row {work, unit, {}, false});
    return rows.back();
}

void record(const std::string& work, const std::string& unit, const std::string& who, double v) {
    Row& r = row(work, unit);
    if (v < 0)
        r.failed_any = true;
    else
        r.samples[who].push_back(v);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string figure(double v, const std::string& unit) {
    char b[32];
    if (unit == "s") {
        if (v < 1)
            std::snprintf(b, sizeof b, "%.0f ms", v * 1000);
        else
            std::snprintf(b, sizeof b, "%.2f s", v);
    } else if (unit == "x file" || unit == "x") {
        std::snprintf(b, sizeof b, "%.2fx", v);
    } else if (unit == "bytes" && v >= 10000) {
        std::snprintf(b, sizeof b, "%.0f KB", v / 1000);
    } else {
        std::snprintf(b, sizeof b, "%.0f", v);
    }
    return b;
}

std::string cell(const Row& r, const std::string& who) {
    auto it = r.samples.find(who);
    if (it == r.samples.end() || it->second.empty()) return "-";
    const std::vector<double>& v = it->second;
    std::string s = figure(median(v), r.unit);
    double lo = *std::min_element(v.begin(), v.end()), hi = *std::max_element(v.begin(), v.end());
    std::string low = figure(lo, r.unit), high = figure(hi, r.unit);
    if (low != high) s += " [" + low + "-" + high + "]";
    return s;
}

std::string ratio(const Row& r, const std::string& who) {
    if (r.unit == "x") return "-";  // a row of ratios already
    auto a = r.samples.find("brindlepad"), b = r.samples.find(who);
    if (a == r.samples.end() || b == r.samples.end() || a->second.empty() || b->second.empty()) return "-";
    double d = median(b->second);
    if (d <= 0) return "-";
    char s[16];
    std::snprintf(s, sizeof s, "%.2f", median(a->second) / d);
    return s;
}

void print_table(int rounds) {
    std::printf(
        "\nmedians of %d rounds [min-max]; ratios are Brindlepad's median over the other's\n\n", rounds);
    std::printf("| work | Brindlepad | vim | nano | floor | /vim | /nano | /floor |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (const Row& r : rows) {
        std::printf("| %s%s | %s | %s | %s | %s | %s | %s | %s |\n", r.work.c_str(),
            r.failed_any ? " (some runs failed)" : "", cell(r, "brindlepad").c_str(), cell(r, "vim").c_str(),
            cell(r, "nano").c_str(), cell(r, "floor").c_str(), ratio(r, "vim").c_str(),
            ratio(r, "nano").c_str(), ratio(r, "floor").c_str());
    }
    if (std::getenv("BRINDLEPAD_BASELINE")) {
        std::printf("\n| work | Brindlepad | baseline | /baseline |\n|---|---|---|---|\n");
        for (const Row& r : rows)
            std::printf("| %s | %s | %s | %s |\n", r.work.c_str(), cell(r, "brindlepad").c_str(),
                cell(r, "baseline").c_str(), ratio(r, "baseline").c_str());
    }
    std::fflush(stdout);
}

// --- the workloads: each measures one program once ---

struct OpenFile {
    std::string label, path;
    long bytes;
};

// Open, go to the end, quit: wall time and peak memory over the file size;
// the loader of bench/floor_load runs just before and just after, and the
// open time over the faster of the two is the pair's ratio.
void open_end_quit(const Editor& e, const OpenFile& f) {
    std::string work = "open+end+quit " + f.label;
    std::string mem = "peak memory " + f.label;
    std::string paired = "open / floor_load " + f.label + ", paired";
    try {
        double before = time_exec({FLOOR_LOAD_BIN, f.path});
        PtyDrive d = start(e, f.path);
        d.send(e.to_end);
        d.send(e.quit);
        PtyDrive::Result r = d.finish(120);
        bool ok = r.status == 0;
        double after = time_exec({FLOOR_LOAD_BIN, f.path});
        record("floor_load " + f.label, "s", "floor", before);
        record("floor_load " + f.label, "s", "floor", after);
        double floor = before < 0 ? after : after < 0 ? before : std::min(before, after);
        record(work, "s", e.name, ok ? r.wall_seconds : -1);
        record(mem, "x file", e.name, ok ? r.peak_kb * 1024.0 / static_cast<double>(f.bytes) : -1);
        record(paired, "x", e.name, ok && floor > 0 ? r.wall_seconds / floor : -1);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "%s, %s: %s\n", e.name.c_str(), work.c_str(), ex.what());
        record(work, "s", e.name, -1);
        record(mem, "x file", e.name, -1);
        record(paired, "x", e.name, -1);
    }
}

// True when `out` holds "not found" in any case (every program says so).
bool said_not_found(std::string out) {
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out.find("not found") != std::string::npos;
}

// The time from the key that runs a search for an absent pattern to the
// program being idle again.
void absent_search(const Editor& e, const std::string& file, const std::string& label, bool exact) {
    std::string work = std::string("absent search ") + label + (exact ? ", exact" : ", case folded");
    const char* pattern = "tempest";  // its first four bytes occur all the time
    try {
        PtyDrive d = start(e, file);
        if (!exact) d.send(e.fold);
        if (exact && e.name == "brindlepad") d.send("\030mexact\r");
        d.send(e.search);
        if (exact) d.send(e.exact);
        d.send(pattern);
        size_t before = d.output().size();
        auto t0 = std::chrono::steady_clock::now();
        d.send(e.search_go);
        double t = seconds_since(t0);
        bool said = said_not_found(d.output().substr(before));
        d.send(e.quit);
        PtyDrive::Result r = d.finish(60);
        record(work, "s", e.name, r.status == 0 && said ? t : -1);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "%s, %s: %s\n", e.name.c_str(), work.c_str(), ex.what());
        record(work, "s", e.name, -1);
    }
}

// Bytes written to the terminal for 300 pages down, each key handled
// before the next.
void paging(const Editor& e, const std::string& file) {
    std::string work = "page down x300 in 10 MB: bytes";
    try {
        PtyDrive d = start(e, file);
        size_t before = d.output().size();
        for (int i = 0; i < 300; i++) d.send(e.page);
        size_t bytes = d.output().size() - before;
        d.send(e.quit);
        PtyDrive::Result r = d.finish(60);
        record(work, "bytes", e.name, r.status == 0 ? static_cast<double>(bytes) : -1);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "%s, %s: %s\n", e.name.c_str(), work.c_str(), ex.what());
        record(work, "bytes", e.name, -1);
    }
}

// Bytes written for each of 15 letters typed one at a time in the middle of
// a 58-column line; the median over the keys (the first key also marks the
// mode line changed).
void typing_mid_line(const Editor& e, const std::string& file) {
    std::string work = "a key typed mid-line: bytes";
    try {
        PtyDrive d = start(e, file);
        for (int i = 0; i < 29; i++) d.send(e.right);
        d.send(e.insert);
        std::vector<double> per_key;
        for (int i = 0; i < 15; i++) {
            size_t before = d.output().size();
            d.send(std::string(1, static_cast<char>('a' + i)));
            per_key.push_back(static_cast<double>(d.output().size() - before));
        }
        d.send(e.quit_changed);
        PtyDrive::Result r = d.finish(60);
        record(work, "bytes", e.name, r.status == 0 ? median(per_key) : -1);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "%s, %s: %s\n", e.name.c_str(), work.c_str(), ex.what());
        record(work, "bytes", e.name, -1);
    }
}

// 20,000 keys (a line break every 60th) into an empty buffer: bytes written
// and CPU time.
void typing_empty(const Editor& e) {
    std::string bytes_work = "typing 20,000 keys: bytes", cpu_work = "typing 20,000 keys: cpu";
    std::string keys;
    for (int i = 0; i < 20000; i++)
        keys.push_back((i + 1) % 60 == 0 ? '\r' : static_cast<char>('a' + i % 26));
    try {
        PtyDrive d(e.argv, 24, 80, "xterm", bench_dir_path);
        d.send(e.insert);
        for (char c : keys) d.send(std::string(1, c));
        d.send(e.quit_changed);
        PtyDrive::Result r = d.finish(60);
        bool ok = r.status == 0;
        record(bytes_work, "bytes", e.name, ok ? static_cast<double>(r.bytes_out) : -1);
        record(cpu_work, "s", e.name, ok ? r.cpu_seconds : -1);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "%s, %s: %s\n", e.name.c_str(), bytes_work.c_str(), ex.what());
        record(bytes_work, "bytes", e.name, -1);
        record(cpu_work, "s", e.name, -1);
    }
}

// Saves a 100 MB file after one letter typed at its start: the time from the
// save keys to idle. Every peer flushes its file to the disk except nano.
void save(const Editor& e, const std::string& source) {
    std::string work = "save 100 MB";
    std::string file = in_bench_dir("save.txt");
    try {
        copy_flushed(source, file);
        PtyDrive d = start(e, file);
        d.send(e.insert + "x" + e.save_prep);
        auto t0 = std::chrono::steady_clock::now();
        d.send(e.save);
        double t = seconds_since(t0);
        d.send(e.quit);
        PtyDrive::Result r = d.finish(60);
        bool ok = r.status == 0 && file_size(file) == file_size(source) + 1;
        record(work, "s", e.name, ok ? t : -1);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "%s, %s: %s\n", e.name.c_str(), work.c_str(), ex.what());
        record(work, "s", e.name, -1);
    }
    unlink(file.c_str());
}

bool wanted(const std::vector<std::string>& groups, const char* g) {
    return groups.empty() || std::find(groups.begin(), groups.end(), g) != groups.end();
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
    if (rounds <= 0) rounds = 7;
    std::vector<std::string> groups(argv + std::min(argc, 2), argv + argc);

    std::string work_dir = make_bench_dir();
    // A key sent as a lone Escape (Brindlepad's search terminator) is taken
    // at once rather than after the wait for a following control sequence,
    // which would otherwise be counted as search time, or end the wait for
    // the result too early.
    setenv("ESCDELAY", "0", 1);

    std::vector<Editor> eds = editors();
    std::printf("programs:");
    for (const Editor& e : eds) std::printf(" %s", e.name.c_str());
    std::printf("\nfiles in %s\n", work_dir.c_str());
    std::fflush(stdout);

    int status = 0;
    try {
        const long MB = 1000 * 1000;
        std::vector<OpenFile> opens;
        std::string text10, text100;
        if (wanted(groups, "open")) {
            for (long mb : {1L, 10L, 100L, 400L}) {
                std::string label = std::to_string(mb) + " MB";
                opens.push_back({label, make_text("text-" + std::to_string(mb) + ".txt", mb * MB), mb * MB});
            }
            opens.push_back({"5M 20-byte lines",
                make_repeated("medium.txt", 5 * MB, "nineteen bytes long\n"), 100 * MB});
            opens.push_back({"20M 4-byte lines", make_repeated("short.txt", 20 * MB, "abc\n"), 80 * MB});
            opens.push_back({"one 100 MB line",
                make_repeated("long.txt", 1, std::string(100 * MB - 1, 'x') + "\n"), 100 * MB});
        }
        if (wanted(groups, "search") || wanted(groups, "page") || wanted(groups, "save")) {
            text10 = make_text("search-10.txt", 10 * MB, "haystack");
            text100 = make_text("search-100.txt", 100 * MB, "haystack");
        }
        std::string mid;
        if (wanted(groups, "type")) {
            mid = make_repeated(
                "mid.txt", 20, "lorem ipsum dolor sit amet consectetur adipiscing elit sed\n");
        }

        // Each measure runs the programs and the floor in an order rotated by the round.
        auto rotated = [&](int round, const std::vector<std::function<void()>>& runs) {
            for (size_t i = 0; i < runs.size(); i++) runs[(i + static_cast<size_t>(round)) % runs.size()]();
        };
        auto each_editor
            = [&](const std::function<void(const Editor&)>& f, const std::function<void()>& floor) {
                  std::vector<std::function<void()>> runs;
                  for (const Editor& e : eds) runs.push_back([&f, &e] { f(e); });
                  if (floor) runs.push_back(floor);
                  return runs;
              };
        for (int round = 0; round < rounds; round++) {
            std::fprintf(stderr, "round %d of %d\n", round + 1, rounds);
            for (const OpenFile& f : opens) {
                rotated(round,
                    each_editor([&f](const Editor& e) { open_end_quit(e, f); },
                        [&f] {
                            record("open+end+quit " + f.label, "s", "floor", time_shell("wc -l " + f.path));
                            record("peak memory " + f.label, "x file", "floor", 1.0);
                        }));
            }
            if (wanted(groups, "search")) {
                for (auto [file, label] : {std::pair {text10, "10 MB"}, std::pair {text100, "100 MB"}}) {
                    for (bool exact : {false, true}) {
                        rotated(round,
                            each_editor([&](const Editor& e) { absent_search(e, file, label, exact); },
                                [&] {
                                    record(std::string("absent search ") + label
                                            + (exact ? ", exact" : ", case folded"),
                                        "s", "floor", time_shell("grep -c tempest " + file + "; true"));
                                }));
                    }
                }
            }
            if (wanted(groups, "page"))
                rotated(round, each_editor([&](const Editor& e) { paging(e, text10); }, nullptr));
            if (wanted(groups, "type")) {
                rotated(round, each_editor([&](const Editor& e) { typing_mid_line(e, mid); }, nullptr));
                rotated(round, each_editor([&](const Editor& e) { typing_empty(e); }, nullptr));
            }
            if (wanted(groups, "save")) {
                std::string copy = in_bench_dir("copy.txt");
                rotated(round,
                    each_editor([&](const Editor& e) { save(e, text100); },
                        [&] {
                            record("save 100 MB", "s", "floor",
                                time_shell("cp " + text100 + " " + copy + " && sync " + copy));
                            unlink(copy.c_str());
                        }));
            }
        }
        print_table(rounds);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "bench_all: %s\n", ex.what());
        status = 1;
    }
    return status;
}
