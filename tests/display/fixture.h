// Small builders for display tests: lines, buffers and windows made directly
// on the heap, so the redisplay can be tested on its own.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/editor.h"
#include "support/recording_driver.h"

inline Line* mkline(const std::string& s) {
    int size = std::max(16, static_cast<int>((s.size() + 15) / 16 * 16));
    Line* lp = static_cast<Line*>(calloc(1, sizeof(Line) + size));
    lp->size = size;
    lp->used = static_cast<int>(s.size());
    memcpy(lp->text, s.data(), s.size());
    lp->next = lp->prev = lp;
    return lp;
}

// Appends a line before the header, i.e. at the end of the buffer.
inline Line* appendline(Buffer* bp, const std::string& s) {
    Line* lp = mkline(s);
    Line* hp = bp->header;
    lp->prev = hp->prev;
    lp->next = hp;
    hp->prev->next = lp;
    hp->prev = lp;
    return lp;
}

inline Buffer* mkbuf(const char* name, const std::vector<std::string>& lines) {
    Buffer* bp = static_cast<Buffer*>(calloc(1, sizeof(Buffer)));
    bp->header = mkline("");
    bp->active = 1;
    strncpy(bp->buf_name, name, NBUFN - 1);
    for (const auto& s : lines) appendline(bp, s);
    return bp;
}

// The n-th line of a buffer, counting from 0.
inline Line* nth(Buffer* bp, int n) {
    Line* lp = bp->header->next;
    while (n-- > 0) lp = lp->next;
    return lp;
}

// A window on rows top .. top+rows-1 with its mode line below, appended to
// the window list; the first window made becomes current.
inline Window* mkwin(Buffer* bp, int top, int rows) {
    Window* wp = static_cast<Window*>(calloc(1, sizeof(Window)));
    wp->buffer = bp;
    wp->top_line = wp->dot_line = bp->header->next;
    wp->top_row = top;
    wp->rows = rows;
    wp->fg_color = 7;
    wp->bg_color = 0;
    wp->flags = WIN_HARD | WIN_MODE;
    bp->windows++;
    Window** pp = &wheadp;
    while (*pp) pp = &(*pp)->next;
    *pp = wp;
    if (curwp == nullptr) {
        curwp = wp;
        curbp = bp;
    }
    return wp;
}

// A recording terminal of rows x cols with the screen images built.
struct DisplayTest : ::testing::Test {
    void SetUp() override { open(24, 80); }
    static void open(int rows, int cols) {
        install_recording_driver(rows, cols);
        vtinit();
    }
};
