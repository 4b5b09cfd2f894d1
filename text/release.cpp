#include "text/release.h"

#include <cstdlib>

#include "text/line.h"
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
        for (Line* lp = bp->header->next; lp != bp->header;) {
            Line* np = lp->next;
            lrelease(lp);
            lp = np;
        }
        lrelease(bp->header);
        undo_free(bp);
        syntax_free(bp);
        std::free(bp);
        bp = next;
    }
    bheadp = curbp = blistp = bstore = nullptr;

    kdelete();

    // The newest slab is kept for reuse when its lines go; with no line
    // left in it, it goes back to the heap like the others.
    for (auto it = slabs.begin(); it != slabs.end();) {
        if (it->second.live != 0) {
            ++it;
            continue;
        }
        std::free(it->first);
        it = slabs.erase(it);
    }
}
