// Finding lines and bytes in a text store (TextStore): the blocks' first
// lines and bytes are counted lazily from the last block known to be right,
// and the block found last is tried first, so stepping through the lines,
// or looking near the last place looked at, costs no search.
#include "state/lines.h"

#include <algorithm>

namespace {

// Makes first_line and first_byte right for every block up to b.
void count_to(const TextStore* ts, int b) {
    int v = ts->valid;
    if (v == 0) {
        ts->first_line[0] = 0;
        ts->first_byte[0] = 0;
        v = 1;
    }
    for (; v <= b; ++v) {
        const TextBlock& prev = ts->blocks[v - 1];
        ts->first_line[v] = ts->first_line[v - 1] + prev.nlines;
        ts->first_byte[v] = ts->first_byte[v - 1] + static_cast<long long>(prev.bytes);
    }
    if (v > ts->valid) ts->valid = v;
}

bool holds(const TextStore* ts, int b, long line) {
    return b < ts->valid && ts->first_line[b] <= line && line < ts->first_line[b] + ts->blocks[b].nlines;
}

}  // namespace

int store_block_of(const TextStore* ts, long line) {
    int h = ts->hint;
    if (h >= 0 && h < ts->nblocks) {
        if (holds(ts, h, line)) return h;
        // Stepping on to the next block.
        if (h + 1 < ts->nblocks) {
            count_to(ts, h + 1);
            if (holds(ts, h + 1, line)) return ts->hint = h + 1;
        }
    }
    // Within the blocks counted: a binary search; else count on until found.
    int last = ts->nblocks - 1;
    int v = ts->valid;
    if (v == 0 || line >= ts->first_line[v - 1] + ts->blocks[v - 1].nlines) {
        int b = v == 0 ? 0 : v - 1;
        while (b < last) {
            count_to(ts, b + 1);
            if (line < ts->first_line[b + 1]) break;
            ++b;
        }
        count_to(ts, b);
        return ts->hint = b;
    }
    long* end = ts->first_line + v;
    int b = static_cast<int>(std::upper_bound(ts->first_line, end, line) - ts->first_line) - 1;
    // Blocks of no lines (only an empty text has one) hold nothing.
    return ts->hint = std::max(b, 0);
}

long long store_byte(const TextStore* ts, long line, int off) {
    if (line >= ts->nlines) return ts->nbytes;
    int b = store_block_of(ts, line);
    const TextBlock& blk = ts->blocks[b];
    return ts->first_byte[b] + blk.starts[line - ts->first_line[b]] + off;
}

void store_at_byte(const TextStore* ts, long long pos, long* line, int* off) {
    if (pos >= ts->nbytes || ts->nlines == 0) {
        *line = ts->nlines;
        *off = 0;
        return;
    }
    if (pos < 0) pos = 0;
    int b;
    int h = ts->hint;
    if (h >= 0 && h < ts->valid && ts->first_byte[h] <= pos &&
        pos < ts->first_byte[h] + static_cast<long long>(ts->blocks[h].bytes)) {
        b = h;
    } else {
        count_to(ts, ts->nblocks - 1);
        long long* end = ts->first_byte + ts->nblocks;
        b = static_cast<int>(std::upper_bound(ts->first_byte, end, pos) - ts->first_byte) - 1;
        ts->hint = b;
    }
    const TextBlock& blk = ts->blocks[b];
    auto q = static_cast<uint32_t>(pos - ts->first_byte[b]);
    uint32_t* s = std::upper_bound(blk.starts, blk.starts + blk.nlines, q) - 1;
    auto i = static_cast<long>(s - blk.starts);
    *line = ts->first_line[b] + i;
    *off = static_cast<int>(q - *s);
}

const char* store_run(const TextStore* ts, long long pos, size_t* n) {
    long line;
    int off;
    if (pos < 0 || pos >= ts->nbytes) {
        *n = 0;
        return "";
    }
    store_at_byte(ts, pos, &line, &off);
    int b = store_block_of(ts, line);
    const TextBlock& blk = ts->blocks[b];
    auto q = static_cast<size_t>(pos - ts->first_byte[b]);
    *n = blk.bytes - q;
    return blk.text + q;
}

const char* lview(const Buffer* bp, LineRef r, int* len) {
    const TextStore* ts = &bp->text;
    if (r.n >= ts->nlines || r.n < 0) {
        *len = 0;
        return "";
    }
    int b = store_block_of(ts, r.n);
    const TextBlock& blk = ts->blocks[b];
    auto i = static_cast<uint32_t>(r.n - ts->first_line[b]);
    uint32_t end = i + 1 < blk.nlines ? blk.starts[i + 1] : static_cast<uint32_t>(blk.bytes);
    *len = static_cast<int>(end - blk.starts[i] - 1);
    return blk.text + blk.starts[i];
}

int llength(const Buffer* bp, LineRef r) {
    int len;
    lview(bp, r, &len);
    return len;
}

const char* ltext(const Buffer* bp, LineRef r) {
    int len;
    return lview(bp, r, &len);
}
