// Helpers for the macro language tests: buffers of macro lines, the text of
// a buffer read back line by line, and values of tokens.
#pragma once

#include <string>
#include <vector>

#include "core/editor.h"
#include "support/recording_driver.h"

// The message line of the recording screen, trailing blanks removed.
inline std::string message_line() {
    std::string s = screen_row(rec().rows - 1);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// A buffer named `name` (created invisible when absent) holding `lines`;
// any earlier text is dropped.
inline Buffer* make_buffer(
    const std::string& name, const std::vector<std::string>& lines, int flags = BUF_INVISIBLE) {
    Buffer* bp = bfind(name.c_str(), true, flags);
    bp->flags &= ~BUF_CHANGED;
    bclear(bp);
    for (const std::string& s : lines) {
        Line* lp = lalloc(static_cast<int>(s.size()));
        s.copy(lp->text, s.size());
        lp->next = bp->header;
        lp->prev = bp->header->prev;
        bp->header->prev->next = lp;
        bp->header->prev = lp;
    }
    bp->dot_line = bp->header->next;
    bp->dot_offset = 0;
    return bp;
}

// The lines of a buffer, walked forward; the backward walk must agree.
inline std::vector<std::string> lines_of(Buffer* bp) {
    std::vector<std::string> out, back;
    for (Line* lp = bp->header->next; lp != bp->header; lp = lp->next) out.emplace_back(lp->text, lp->used);
    for (Line* lp = bp->header->prev; lp != bp->header; lp = lp->prev)
        back.insert(back.begin(), std::string(lp->text, lp->used));
    if (back != out) return {"<ring broken>"};
    return out;
}

// The text of the current buffer, every line followed by a newline.
inline std::string buffer_text() {
    std::string s;
    for (const std::string& l : lines_of(curbp)) s += l + "\n";
    return s;
}

// Runs `lines` as a macro buffer once.
inline int run_macro(const std::vector<std::string>& lines, const std::string& name = "[test]") {
    return dobuf(make_buffer(name, lines));
}

// The value of the first token of `line`, read as a macro argument, and the
// rest of the line left unread.
struct Evaluated {
    std::string value;
    std::string rest;
};
inline Evaluated evaluate(const std::string& line) {
    const char* saved = execstr;
    execstr = line.c_str();
    char buf[NSTRING];
    macarg(buf);
    Evaluated e {buf, execstr};
    execstr = saved;
    return e;
}
inline std::string value_of(const std::string& line) { return evaluate(line).value; }
