#include "fuzz_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <unordered_set>

#include "editor/files/fileio.h"
#include "editor/loop/main.h"
#include "editor/loop/reset.h"
#include "editor/macro/eval.h"
#include "screen/display.h"
#include "state/lines.h"
#include "support/buffers.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/window.h"

namespace {

bool started = false;
std::deque<unsigned char> keys;                       // keys still to hand out
const char nowhere[] = "/proc/brindle-fuzz-nowhere";  // HOME and PATH

// The 24-line screen gives 23 rows here, which is why fuzz_reset compares with 23 but asks newsize
// for 24.
void n_open() {
    term.max_rows = term.rows = 23;
    term.max_cols = term.cols = 80;
}
// The throw unwinds out of the middle of a command, so globals keep whatever values they had;
// fuzz_reset must run before the editor is used again.
void n_close() { throw EditorLeft {}; }
void n_nop() { }
// Bytes come out as unsigned values, so a key of 0xFF is 255 and not a negative number.
int n_read_char() {
    if (keys.empty()) return 0x07;
    int c = keys.front();
    keys.pop_front();
    return c;
}
void n_put_char(int) { }
void n_move(int, int) { }
void n_reverse(int) { }
int n_set_resolution(int) { return STATUS_TRUE; }
void n_colour(int) { }

// Every save fails before anything is put in place, and the editor removes
// what it made: a fuzz input never leaves a file behind.
int refuse_fsync(int) {
    errno = EIO;
    return -1;
}
int refuse_rename(const char*, const char*) {
    errno = EACCES;
    return -1;
}

// True when r is a line of bp or its header.
bool in_buffer(const Buffer* bp, LineRef r) {
    if (lisheader(bp, r)) return true;
    for (LineRef lp = lfirst(bp); !lisheader(bp, lp); lp = lnext(bp, lp))
        if (lp == r) return true;
    return false;
}

// Empties a buffer without asking.
void empty_buffer(Buffer* bp) {
    // The changed flag goes before bclear is called, so that there is no unsaved text to ask
    // about.
    bp->flags &= ~(BUF_CHANGED | BUF_TRUNCATED | BUF_UNREAD);
    bp->modes &= ~MODE_VIEW;
    bclear(bp);
}

}  // namespace

// The abort is what makes libFuzzer report the input and keep it.
void fuzz_fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

void fuzz_start() {
    if (started) return;
    started = true;

    // A directory nobody can create: file look-ups through HOME and PATH
    // find nothing, and nothing is made on disk.
    setenv("HOME", nowhere, 1);
    setenv("PATH", nowhere, 1);
    setenv("TERM", "dumb", 1);
}

// Replaces the queue instead of adding to it, so keys left from an earlier search or replace are
// dropped.
void fuzz_keys(std::string_view k) { keys.assign(k.begin(), k.end()); }

void fuzz_reset() {
    keys.clear();
    // Whatever the last input did, the editor goes back to its state before
    // start-up, and then starts as the editor does, on the null terminal.
    editor_reset();
    term.open = n_open;
    term.close = n_close;
    term.key_open = n_nop;
    term.key_close = n_nop;
    term.read_char = n_read_char;
    term.put_char = n_put_char;
    term.flush = n_nop;
    term.move = n_move;
    term.erase_eol = n_nop;
    term.erase_page = n_nop;
    term.beep = n_nop;
    term.reverse = n_reverse;
    term.set_resolution = n_set_resolution;
    term.set_fg = n_colour;
    term.set_bg = n_colour;
    install_seams();
    vtinit();
    if (!edinit("main")) fuzz_fail("edinit failed");
    varinit();
    fio_fsync = refuse_fsync;
    fio_rename = refuse_rename;
    restflag = 1;
}

void fuzz_load(std::string_view text) {
    empty_buffer(curbp);
    load_buffer(curbp, split_lines(text));
    for (Window* wp = wheadp; wp; wp = wp->next)
        if (wp->buffer == curbp) wp->flags |= WIN_HARD;
}

std::vector<std::string> fuzz_lines() {
    std::vector<std::string> out;
    const Buffer* bp = curbp;
    size_t n = 0;
    for (LineRef lp = lfirst(bp); !lisheader(bp, lp); lp = lnext(bp, lp)) {
        int used = llength(bp, lp);
        if (used < 0) fuzz_fail("line length out of range");
        if (lprev(bp, lnext(bp, lp)) != lp) fuzz_fail("line ring broken");
        out.emplace_back(ltext(bp, lp), static_cast<size_t>(used));
        n++;
    }
    size_t back = 0;
    for (LineRef lp = llast(bp); !lisheader(bp, lp); lp = lprev(bp, lp)) back++;
    if (back != n) fuzz_fail("line ring walks differ");
    return out;
}

// The editor keeps its buffers until the process ends and never frees them
// at exit. Leaks are checked after each input (libFuzzer's own check), not at
// exit.
extern "C" const char* __asan_default_options() { return "leak_check_at_exit=0"; }

void fuzz_check_windows() {
    std::unordered_set<Buffer*> listed;
    for (Buffer* bp = bheadp; bp; bp = bp->next) listed.insert(bp);
    listed.insert(blistp);
    for (Buffer* bp : listed) {
        if (bp->windows != 0) continue;
        // A buffer shown nowhere keeps its own dot and mark.
        if (!in_buffer(bp, bp->dot_line)) fuzz_fail("buffer dot not in its buffer");
        if (bp->mark_line != NOLINE && !in_buffer(bp, bp->mark_line))
            fuzz_fail("buffer mark not in its buffer");
    }
    for (Window* wp = wheadp; wp; wp = wp->next) {
        Buffer* bp = wp->buffer;
        if (!listed.count(bp)) fuzz_fail("window on a buffer not in the list");
        for (LineRef lp = lfirst(bp); !lisheader(bp, lp); lp = lnext(bp, lp)) {
            if (lprev(bp, lnext(bp, lp)) != lp) fuzz_fail("line ring broken");
        }
        if (!in_buffer(bp, wp->top_line)) fuzz_fail("window top line not in its buffer");
        if (!in_buffer(bp, wp->dot_line)) fuzz_fail("window dot not in its buffer");
        if (wp->dot_offset < 0 || wp->dot_offset > llength(bp, wp->dot_line))
            fuzz_fail("window dot offset outside its line");
        if (wp->mark_line != NOLINE) {
            if (!in_buffer(bp, wp->mark_line)) fuzz_fail("window mark not in its buffer");
            if (wp->mark_offset < 0 || wp->mark_offset > llength(bp, wp->mark_line))
                fuzz_fail("window mark offset outside its line");
        }
    }
}
