/*
 * Simulates a terminal behind the editor's `term` table of operations. Installing the driver
 * resets one shared record and points `term` at the r_ functions, and r_open then sizes the grids
 * and publishes the screen size. From there, drawing calls change the cells at the cursor and
 * append to the log, while reads take keys that feed() queued. Tests look at the result through
 * screen_row, message_line, count_ops or the record itself.
 */
#include "support/recording_driver.h"

#include <stdexcept>

#include "screen/display.h"
#include "state/edef.h"
#include "text/window.h"

#pragma GCC diagnostic error "-Wmissing-field-initializers"

namespace {

RecordingTerminal recording;

void log(const std::string& op) { recording.ops.push_back(op); }

// The last row is held back from term.rows: with 24 rows it becomes 23, which is also the
// zero-based index where message_line_full finds the message line.
void r_open() {
    RecordingTerminal& t = recording;
    t.grid.assign(t.rows, std::string(t.cols, ' '));
    t.rev.assign(t.rows, std::vector<bool>(t.cols, false));
    t.faces.assign(t.rows, std::vector<Face>(t.cols));
    term.max_rows = term.rows = t.rows - 1;
    term.max_cols = term.cols = t.cols;
    t.opens++;
    log("open");
}
void r_close() {
    recording.closes++;
    log("close");
}
void r_key_open() { log("key_open"); }
void r_key_close() { log("key_close"); }
int r_read_char() {
    // An empty queue throws instead of blocking, so a test that feeds too few keys ends rather
    // than hangs.
    if (recording.input.empty()) throw NoMoreInput {};
    int c = recording.input.front();
    recording.input.pop_front();
    // Only seven bits reach the editor: a fed byte 0xE1 comes back as 0x61, 'a'.
    return c & 0x7F;
}
// Backspace and bell (7) are counted and logged like other characters but change no cell.
// Off-screen positions, such as the -1 left by r_scroll, store nothing.
void r_put_char(int c) {
    RecordingTerminal& t = recording;
    t.chars_sent++;
    log(std::string("put ") + static_cast<char>(c));
    if (c == '\b') {
        if (t.cur_col > 0) t.cur_col--;
        return;
    }
    if (c == 7) {
        t.beeps++;
        return;
    }
    if (t.cur_row >= 0 && t.cur_row < t.rows && t.cur_col >= 0 && t.cur_col < t.cols) {
        t.grid[t.cur_row][t.cur_col] = static_cast<char>(c);
        t.rev[t.cur_row][t.cur_col] = t.reverse_on;
        t.faces[t.cur_row][t.cur_col] = t.face_on;
    }
    // The cursor stops at the last column instead of wrapping, so a further character overwrites
    // that cell.
    if (t.cur_col < t.cols - 1) t.cur_col++;
}
void r_flush() { log("flush"); }
void r_move(int row, int col) {
    recording.cur_row = row;
    recording.cur_col = col;
    log("move " + std::to_string(row) + " " + std::to_string(col));
}
void r_erase_eol() {
    RecordingTerminal& t = recording;
    if (t.cur_row >= 0 && t.cur_row < t.rows)
        for (int c = t.cur_col; c < t.cols; c++) {
            t.grid[t.cur_row][c] = ' ';
            t.rev[t.cur_row][c] = false;
            t.faces[t.cur_row][c] = Face {};
        }
    log("eeol");
}
void r_erase_page() {
    RecordingTerminal& t = recording;
    t.grid.assign(t.rows, std::string(t.cols, ' '));
    t.rev.assign(t.rows, std::vector<bool>(t.cols, false));
    t.faces.assign(t.rows, std::vector<Face>(t.cols));
    t.cur_row = t.cur_col = 0;
    log("eeop");
}
void r_beep() {
    recording.beeps++;
    log("beep");
}
void r_reverse(int on) {
    recording.reverse_on = on != 0;
    log("rev " + std::to_string(on ? 1 : 0));
}
// Inserts at the cursor and drops the last cell each time, keeping the row at its width: "abcde"
// with the cursor on column 1 and "X" inserted becomes "aXbcd", cursor on 2. Characters, reverse
// flags and faces must shift together.
void r_insert_text(const char* s, int n) {
    RecordingTerminal& t = recording;
    log("insert " + std::string(s, n));
    if (t.cur_row < 0 || t.cur_row >= t.rows) return;
    std::string& g = t.grid[t.cur_row];
    std::vector<bool>& r = t.rev[t.cur_row];
    std::vector<Face>& f = t.faces[t.cur_row];
    for (int i = 0; i < n && t.cur_col < t.cols; i++) {
        g.insert(g.begin() + t.cur_col, s[i]);
        g.pop_back();
        r.insert(r.begin() + t.cur_col, t.reverse_on);
        r.pop_back();
        f.insert(f.begin() + t.cur_col, t.face_on);
        f.pop_back();
        t.chars_sent++;
        if (t.cur_col < t.cols - 1) t.cur_col++;
    }
}
// The cursor stays put while blanks in the default face enter at the right: deleting 2 at column 1
// of "abcde" leaves "ade" and two blanks.
void r_delete_chars(int n) {
    RecordingTerminal& t = recording;
    log("delete " + std::to_string(n));
    if (t.cur_row < 0 || t.cur_row >= t.rows) return;
    std::string& g = t.grid[t.cur_row];
    std::vector<bool>& r = t.rev[t.cur_row];
    std::vector<Face>& f = t.faces[t.cur_row];
    for (int i = 0; i < n && t.cur_col < t.cols; i++) {
        g.erase(g.begin() + t.cur_col);
        g.push_back(' ');
        r.erase(r.begin() + t.cur_col);
        r.push_back(false);
        f.erase(f.begin() + t.cur_col);
        f.push_back(Face {});
    }
}
void r_next_row() {
    RecordingTerminal& t = recording;
    log("next_row");
    t.cur_row++;
    t.cur_col = 0;
}
// Row r of the region takes old row r + n, so positive n moves text up and negative n down. With
// top 2, bottom 5 and n 1, rows 2 to 4 receive old rows 3 to 5 and row 5 is blanked. Both bounds
// are inclusive and must lie within the grid, as nothing here checks them.
void r_scroll(int top, int bottom, int n) {
    RecordingTerminal& t = recording;
    log("scroll " + std::to_string(top) + " " + std::to_string(bottom) + " " + std::to_string(n));
    // Copies are taken first because source and destination rows overlap.
    std::vector<std::string> g(t.grid.begin() + top, t.grid.begin() + bottom + 1);
    std::vector<std::vector<bool>> rv(t.rev.begin() + top, t.rev.begin() + bottom + 1);
    std::vector<std::vector<Face>> fv(t.faces.begin() + top, t.faces.begin() + bottom + 1);
    int h = bottom - top + 1;
    for (int r = 0; r < h; r++) {
        int from = r + n;
        bool kept = from >= 0 && from < h;
        t.grid[top + r] = kept ? g[from] : std::string(t.cols, ' ');
        t.rev[top + r] = kept ? rv[from] : std::vector<bool>(t.cols, false);
        t.faces[top + r] = kept ? fv[from] : std::vector<Face>(t.cols);
    }
    // The cursor is anywhere afterwards.
    t.cur_row = t.cur_col = -1;
}
void r_set_face(Face f) {
    recording.face_on = f;
    log("face " + facename(f));
}
void r_mouse(int on) { log("mouse " + std::to_string(on != 0)); }
void r_clipboard(const char* text, size_t n) { log("clipboard " + std::string(text, n)); }
int r_set_resolution(int) { return STATUS_TRUE; }
void r_set_fg(int) { }
void r_set_bg(int) { }

}  // namespace

// The grids stay empty until r_open runs. The optional operations become null again, so the
// enable_ functions must be called after this one, and after start_editor too, since it installs
// afresh.
void install_recording_driver(int rows, int cols) {
    recording = RecordingTerminal {};
    recording.rows = rows;
    recording.cols = cols;
    // Every field is written in order, so a field added to the record and
    // forgotten here stops the build (the warning is an error in this file)
    // instead of leaving a null operation for the editor to call.
    term = TerminalDriver {term.max_rows, term.rows, term.max_cols, term.cols, term.margin, term.scroll_size,
        term.pause, r_open, r_close, r_key_open, r_key_close, r_read_char, r_put_char, r_flush, r_move,
        r_erase_eol, r_erase_page, r_beep, r_reverse, r_set_resolution, r_set_fg, r_set_bg, nullptr, nullptr,
        nullptr, nullptr, r_set_face, nullptr, nullptr, 0};
}

void enable_mouse_clipboard() {
    term.mouse = r_mouse;
    term.clipboard = r_clipboard;
}

void enable_insert_delete() {
    term.insert_text = r_insert_text;
    term.delete_chars = r_delete_chars;
}

void enable_row_moves() {
    term.next_row = r_next_row;
    term.scroll = r_scroll;
}

// Installing assigns into the same object, so a reference kept from here stays valid but sees the
// reset contents.
RecordingTerminal& rec() { return recording; }

void feed(const std::string& bytes) {
    for (unsigned char c : bytes) recording.input.push_back(c);
}

// The at() call throws std::out_of_range for a bad row, including any row before the driver is
// opened.
std::string screen_row(int r) { return recording.grid.at(r); }

// Foreground 1 on the default background in bold gives "1 - b"; both attributes together give
// "bu".
std::string facename(Face f) {
    auto color = [](int c) { return c == COLOR_DEFAULT ? std::string("-") : std::to_string(c); };
    std::string attrs;
    if (f.attrs & FACE_BOLD) attrs += 'b';
    if (f.attrs & FACE_UNDERLINE) attrs += 'u';
    return color(f.fg) + " " + color(f.bg) + " " + (attrs.empty() ? "-" : attrs);
}

std::string message_line() {
    std::string s = message_line_full();
    // On an all-blank row the search returns npos, and npos + 1 wraps to 0, so the whole string is
    // erased.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

std::string message_line_full() { return screen_row(term.rows); }

// Screen contents, queued input and the beep, open and close counts are kept.
void clear_ops() {
    recording.ops.clear();
    recording.chars_sent = 0;
}

// Matching is purely textual: "move 1" also counts "move 10 0", and an empty prefix counts every
// entry.
int count_ops(const std::string& prefix) {
    int n = 0;
    for (const auto& op : recording.ops)
        if (op.compare(0, prefix.size(), prefix) == 0) n++;
    return n;
}

void start_editor(int rows, int cols) {
    install_recording_driver(rows, cols);
    vtinit();
    if (!edinit("main")) throw std::runtime_error("edinit failed");
}
