/*
 * Frees the windows, the buffers and the kill chunks, leaving the list heads null.
 */
#include "text/release.h"

#include <cstdlib>

#include "text/line.h"
#include "text/store.h"
#include "text/syntax.h"
#include "text/undo.h"

void text_release() {
    for (Window* wp = wheadp; wp;) {
        Window* next = wp->next;
        std::free(wp);
        wp = next;
    }
    wheadp = curwp = swindow = nullptr;

    for (Buffer* bp = bheadp; bp;) {
        Buffer* next = bp->next;
        // These calls still need bp, so the struct itself is freed last.
        store_free(&bp->text);
        undo_free(bp);
        syntax_free(bp);
        std::free(bp);
        bp = next;
    }
    bheadp = curbp = blistp = bstore = nullptr;

    kdelete();
}
