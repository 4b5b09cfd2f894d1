// A buffer built line by line for the search tests, with positions written
// as (line number, offset); the header line is number `lines`.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "core/editor.h"
#include "support/recording_driver.h"

struct Pos {
    int line;
    int off;
    bool operator==(const Pos&) const = default;
};

inline std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
}

// Replaces curbp's text by `lines` (an empty vector gives an empty buffer)
// and puts dot on the first byte.
inline void load_lines(const std::vector<std::string>& lines) {
    if (!curwp) start_editor();
    Line* hdr = curbp->header;
    while (hdr->next != hdr) {
        Line* lp = hdr->next;
        hdr->next = lp->next;
        free(lp);
    }
    hdr->prev = hdr;
    for (const std::string& s : lines) {
        Line* lp = lalloc((int)s.size());
        memcpy(lp->text, s.data(), s.size());
        lp->prev = hdr->prev;
        lp->next = hdr;
        hdr->prev->next = lp;
        hdr->prev = lp;
    }
    for (Window* wp = wheadp; wp; wp = wp->next) {
        if (wp->buffer != curbp) continue;
        wp->dot_line = wp->top_line = hdr->next;
        wp->dot_offset = 0;
        wp->mark_line = nullptr;
    }
}

inline void load_text(const std::string& text) { load_lines(split_lines(text)); }

inline Line* line_no(int n) {
    Line* lp = curbp->header->next;
    while (n-- > 0) lp = lp->next;
    return lp;
}

inline int number_of(Line* target) {
    int n = 0;
    for (Line* lp = curbp->header->next; lp != target && lp != curbp->header; lp = lp->next) n++;
    return n;
}

inline void set_dot(Pos p) {
    curwp->dot_line = line_no(p.line);
    curwp->dot_offset = p.off;
}

inline Pos dot() { return {number_of(curwp->dot_line), curwp->dot_offset}; }
inline Pos match_pos() { return {number_of(matchline), matchoff}; }

// The buffer read back forward, lines joined with '\n'; checks that the
// backward walk of the ring agrees.
inline std::string buffer_text() {
    std::string fwd, back;
    Line* hdr = curbp->header;
    for (Line* lp = hdr->next; lp != hdr; lp = lp->next) {
        if (lp != hdr->next) fwd += '\n';
        fwd.append(lp->text, lp->used);
    }
    for (Line* lp = hdr->prev; lp != hdr; lp = lp->prev) {
        if (lp != hdr->prev) back.insert(back.begin(), '\n');
        back.insert(0, std::string(lp->text, lp->used));
    }
    return fwd == back ? fwd : "<ring broken: " + fwd + " | " + back + ">";
}

inline void set_pattern(const std::string& p) {
    strcpy(pat, p.c_str());
    rvstrcpy(tap, pat);
    mcclear();
}
