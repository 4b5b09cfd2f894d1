// Small builders for display tests: buffers and windows made directly, so
// the redisplay can be tested on its own (a buffer is the text layer's
// unlisted scratch buffer, its lines put in by the test support). They are
// linked into the buffer and window lists, so that the reset before the next
// test frees them.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen/display.h"
#include "state/edef.h"
#include "state/lines.h"
#include "support/buffers.h"
#include "support/recording_driver.h"
#include "text/buffer.h"

inline Buffer* mkbuf(const char* name, const std::vector<std::string>& lines) {
    Buffer* bp = bscratch();
    if (bp == nullptr) abort();
    strncpy(bp->buf_name, name, NBUFN - 1);
    append_lines(bp, lines);
    bp->next = bheadp;
    bheadp = bp;
    return bp;
}

// A window on rows top .. top+rows-1 with its mode line below, appended to
// the window list; the first window made becomes current.
inline Window* mkwin(Buffer* bp, int top, int rows) {
    Window* wp = static_cast<Window*>(calloc(1, sizeof(Window)));
    wp->buffer = bp;
    wp->top_line = wp->dot_line = lfirst(bp);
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
