/*
 * Frees the heap memory behind the screen images, column cache and pastes, row contents before the
 * arrays that point to them.
 */
#include "screen/release.h"
#include "screen/colcache.h"

#include <cstdlib>

void screen_release() {
    for (VideoRow** img : {vscreen, pscreen}) {
        if (!img) continue;
        for (int i = 0; i < vscreen_rows; i++) std::free(img[i]);
        std::free(img);
    }
    vscreen = pscreen = nullptr;
    // Both images are freed by this count, so it is zeroed only after the loop.
    vscreen_rows = 0;
    colcache_release();

    std::free(paste.text);
    paste.text = nullptr;
    for (int i = 0; i < kbdpastes.count; i++) std::free(kbdpastes.texts[i].text);
    // The freed pointers stay in the array; the zero count keeps a repeated call from freeing them
    // twice.
    kbdpastes.count = 0;
    for (int i = 0; i < heldpastes.count; i++) std::free(heldpastes.texts[i].text);
    heldpastes.count = 0;
}
