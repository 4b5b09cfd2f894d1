// Helpers for the macro language tests: buffers of macro lines and values
// of tokens.
#pragma once

#include <string>
#include <vector>

#include "editor/macro/exec.h"
#include "state/lines.h"
#include "support/buffers.h"
#include "support/recording_driver.h"
#include "text/buffer.h"

// A buffer named `name` (created invisible when absent) holding `lines`;
// any earlier text is dropped.
inline Buffer* make_buffer(
    const std::string& name, const std::vector<std::string>& lines, int flags = BUF_INVISIBLE) {
    Buffer* bp = bfind(name.c_str(), true, flags);
    load_buffer(bp, lines);
    return bp;
}

// The text of line r of bp.
inline std::string line_text(Buffer* bp, LineRef r) {
    return std::string(ltext(bp, r), static_cast<size_t>(llength(bp, r)));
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
