// Changing a text store: bytes and line ends put in and taken out, blocks
// split when they grow too big and joined when they shrink too small.
//
// A change inside one block moves the bytes and line starts after it in
// that block only; a change too big for its block is built into new blocks
// between the untouched parts, so no change costs more than the blocks it
// touches plus one pass over the block array.
#include "text/store.h"
#include "state/edef.h"
#include "state/lines.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// --- blocks ---

bool block_room(TextBlock* b, size_t bytes, uint32_t lines) {
    if (bytes > b->cap) {
        size_t cap = std::max(bytes, b->cap + b->cap / 8);
        if (cap < 64) cap = 64;
        auto* t = static_cast<char*>(std::realloc(b->text, cap));
        if (!t) return false;
        b->text = t;
        b->cap = cap;
    }
    if (lines > b->cap_lines) {
        uint32_t cap = std::max<uint32_t>(lines, b->cap_lines + b->cap_lines / 2);
        if (cap < 4) cap = 4;
        auto* s = static_cast<uint32_t*>(std::realloc(b->starts, cap * sizeof(uint32_t)));
        if (!s) return false;
        b->starts = s;
        b->cap_lines = cap;
    }
    return true;
}

// Gives back what a block holds beyond its use.
void block_fit(TextBlock* b) {
    if (b->cap > b->bytes && b->bytes > 0) {
        if (auto* t = static_cast<char*>(std::realloc(b->text, b->bytes))) {
            b->text = t;
            b->cap = b->bytes;
        }
    }
    if (b->cap_lines > b->nlines && b->nlines > 0) {
        if (auto* s = static_cast<uint32_t*>(std::realloc(b->starts, b->nlines * sizeof(uint32_t)))) {
            b->starts = s;
            b->cap_lines = b->nlines;
        }
    }
}

void block_free(TextBlock* b) {
    std::free(b->text);
    std::free(b->starts);
    *b = TextBlock{};
}

// The offset in b's text of the end of line i (its newline).
size_t line_end(const TextBlock* b, uint32_t i) {
    return (i + 1 < b->nlines ? b->starts[i + 1] : b->bytes) - 1;
}

// --- the block array ---

bool blocks_room(TextStore* ts, int n) {
    if (n <= ts->cap_blocks) return true;
    int cap = std::max(n, ts->cap_blocks * 2);
    auto* bl = static_cast<TextBlock*>(std::realloc(ts->blocks, cap * sizeof(TextBlock)));
    if (!bl) return false;
    ts->blocks = bl;
    auto* fl = static_cast<long*>(std::realloc(ts->first_line, cap * sizeof(long)));
    if (!fl) return false;
    ts->first_line = fl;
    auto* fb = static_cast<long long*>(std::realloc(ts->first_byte, cap * sizeof(long long)));
    if (!fb) return false;
    ts->first_byte = fb;
    ts->cap_blocks = cap;
    return true;
}

// Block b changed its counts: the blocks after it must be counted again.
void touched(TextStore* ts, int b) {
    if (ts->valid > b + 1) ts->valid = b + 1;
}

// Puts the n blocks at nb in at index at of the array (room checked).
void blocks_insert(TextStore* ts, int at, const TextBlock* nb, int n) {
    std::memmove(ts->blocks + at + n, ts->blocks + at, (ts->nblocks - at) * sizeof(TextBlock));
    std::memcpy(ts->blocks + at, nb, n * sizeof(TextBlock));
    ts->nblocks += n;
    touched(ts, at - 1 < 0 ? 0 : at - 1);
    if (at == 0) ts->valid = 0;
}

// Takes n blocks out at index at (their memory already given back).
void blocks_remove(TextStore* ts, int at, int n) {
    std::memmove(ts->blocks + at, ts->blocks + at + n, (ts->nblocks - at - n) * sizeof(TextBlock));
    ts->nblocks -= n;
    if (at == 0)
        ts->valid = 0;
    else
        touched(ts, at - 1);
    if (ts->nblocks == 0) {
        ts->blocks[0] = TextBlock{};
        ts->nblocks = 1;
        ts->valid = 0;
    }
}

// Builds whole lines into new blocks of about STORE_TARGET bytes each.
class Builder {
public:
    ~Builder() {
        for (TextBlock& b : out_) block_free(&b);
        block_free(&cur_);
    }

    // Adds n bytes; a line may be given in several pieces.
    bool put(const char* s, size_t n) {
        while (n > 0) {
            if (at_line_start_) {
                if (cur_.bytes >= STORE_TARGET && !seal()) return false;
                if (!block_room(&cur_, cur_.bytes, cur_.nlines + 1)) return false;
                cur_.starts[cur_.nlines++] = static_cast<uint32_t>(cur_.bytes);
                at_line_start_ = false;
            }
            const char* nl = static_cast<const char*>(std::memchr(s, '\n', n));
            size_t take = nl ? static_cast<size_t>(nl - s) + 1 : n;
            size_t want = cur_.bytes + take;
            if (want > cur_.cap) {
                // A line grows in steps of a block, or of an eighth of itself.
                size_t cap = std::max(want, std::max(STORE_TARGET, cur_.cap + cur_.cap / 8));
                if (!block_room(&cur_, cap, 0)) return false;
            }
            std::memcpy(cur_.text + cur_.bytes, s, take);
            cur_.bytes += take;
            s += take;
            n -= take;
            if (nl) at_line_start_ = true;
        }
        return true;
    }

    // The blocks built (the last line must be complete); the caller owns them.
    std::vector<TextBlock>& finish() {
        if (cur_.nlines > 0) seal();
        return out_;
    }

    void release() {
        out_.clear();
        cur_ = TextBlock{};
    }

private:
    bool seal() {
        block_fit(&cur_);
        try {
            out_.push_back(cur_);
        } catch (const std::bad_alloc&) {
            return false;
        }
        cur_ = TextBlock{};
        return true;
    }

    std::vector<TextBlock> out_;
    TextBlock cur_{};
    bool at_line_start_ = true;
};

// Puts the built blocks in at index at, in place of nothing. False when out
// of memory (the blocks are then the builder's to free).
bool place(TextStore* ts, int at, Builder& bld) {
    std::vector<TextBlock>& nb = bld.finish();
    int n = static_cast<int>(nb.size());
    if (!blocks_room(ts, ts->nblocks + n)) return false;
    // The one empty block of an empty text gives way.
    if (ts->nblocks == 1 && ts->blocks[0].nlines == 0) {
        block_free(&ts->blocks[0]);
        ts->nblocks = 0;
        at = 0;
    }
    blocks_insert(ts, at, nb.data(), n);
    bld.release();
    return true;
}

// Splits block b in two at its line i (0 < i < nlines). False when out of
// memory (nothing changed).
bool split_at(TextStore* ts, int b, uint32_t i) {
    if (!blocks_room(ts, ts->nblocks + 1)) return false;
    TextBlock& blk = ts->blocks[b];
    TextBlock right{};
    size_t q = blk.starts[i];
    if (!block_room(&right, blk.bytes - q, blk.nlines - i)) {
        block_free(&right);
        return false;
    }
    std::memcpy(right.text, blk.text + q, blk.bytes - q);
    right.bytes = blk.bytes - q;
    right.nlines = blk.nlines - i;
    for (uint32_t j = 0; j < right.nlines; ++j) right.starts[j] = blk.starts[i + j] - static_cast<uint32_t>(q);
    blk.bytes = q;
    blk.nlines = i;
    block_fit(&blk);
    block_fit(&right);
    blocks_insert(ts, b + 1, &right, 1);
    touched(ts, b);
    return true;
}

// Block b grew: split while it is too big and can be.
void split_big(TextStore* ts, int b) {
    while (ts->blocks[b].bytes > STORE_MAX && ts->blocks[b].nlines > 1) {
        TextBlock& blk = ts->blocks[b];
        auto half = static_cast<uint32_t>(blk.bytes / 2);
        uint32_t i = static_cast<uint32_t>(std::upper_bound(blk.starts, blk.starts + blk.nlines, half) - blk.starts);
        if (i >= blk.nlines) i = blk.nlines - 1;
        if (i == 0) i = 1;
        if (!split_at(ts, b, i)) return;  // too big is still correct
        // Go on with the bigger half.
        if (ts->blocks[b + 1].bytes > ts->blocks[b].bytes) ++b;
    }
}

// Appends block b + 1 to block b and takes it out. False when out of memory.
bool join_next(TextStore* ts, int b) {
    TextBlock& a = ts->blocks[b];
    TextBlock& c = ts->blocks[b + 1];
    if (!block_room(&a, a.bytes + c.bytes, a.nlines + c.nlines)) return false;
    std::memcpy(a.text + a.bytes, c.text, c.bytes);
    for (uint32_t j = 0; j < c.nlines; ++j) a.starts[a.nlines + j] = c.starts[j] + static_cast<uint32_t>(a.bytes);
    a.bytes += c.bytes;
    a.nlines += c.nlines;
    block_free(&c);
    blocks_remove(ts, b + 1, 1);
    touched(ts, b);
    return true;
}

// Around block b after a change: an empty block goes, a small one joins a
// neighbour when the two stay under STORE_TARGET.
void tidy(TextStore* ts, int b) {
    if (b >= ts->nblocks) b = ts->nblocks - 1;
    if (b < 0) return;
    if (ts->blocks[b].nlines == 0 && ts->nblocks > 1) {
        block_free(&ts->blocks[b]);
        blocks_remove(ts, b, 1);
        if (b >= ts->nblocks) b = ts->nblocks - 1;
    }
    if (ts->blocks[b].bytes >= STORE_MIN) return;
    if (b + 1 < ts->nblocks && ts->blocks[b].bytes + ts->blocks[b + 1].bytes <= STORE_TARGET) {
        join_next(ts, b);
    } else if (b > 0 && ts->blocks[b].bytes + ts->blocks[b - 1].bytes <= STORE_TARGET) {
        join_next(ts, b - 1);
    }
}

size_t count_newlines(const char* s, size_t n) {
    size_t k = 0;
    for (const char* end = s + n; (s = static_cast<const char*>(std::memchr(s, '\n', static_cast<size_t>(end - s))));
         ++s)
        ++k;
    return k;
}

}  // namespace

bool store_init(TextStore* ts) {
    *ts = TextStore{};
    ts->hint = 0;
    if (!blocks_room(ts, 4)) {
        store_free(ts);
        return false;
    }
    ts->blocks[0] = TextBlock{};
    ts->nblocks = 1;
    return true;
}

void store_free(TextStore* ts) {
    for (int b = 0; b < ts->nblocks; ++b) block_free(&ts->blocks[b]);
    std::free(ts->blocks);
    std::free(ts->first_line);
    std::free(ts->first_byte);
    *ts = TextStore{};
}

namespace {

// Makes ts an empty text of one empty block (its blocks given back or
// given away already).
void make_empty(TextStore* ts) {
    ts->blocks[0] = TextBlock{};
    ts->nblocks = 1;
    ts->valid = 0;
    ts->hint = 0;
    ts->nlines = 0;
    ts->nbytes = 0;
}

}  // namespace

void store_clear(TextStore* ts) {
    ++ts->edits;
    for (int b = 0; b < ts->nblocks; ++b) block_free(&ts->blocks[b]);
    make_empty(ts);
}

bool store_insert(TextStore* ts, long line, int off, const char* s, size_t n) {
    ++ts->edits;
    if (n == 0) return true;
    int b = store_block_of(ts, line);
    TextBlock* blk = &ts->blocks[b];
    auto i = static_cast<uint32_t>(line - ts->first_line[b]);
    size_t q = blk->starts[i] + static_cast<size_t>(off);
    size_t k = count_newlines(s, n);
    if (blk->bytes + n <= STORE_MAX || (k == 0 && blk->nlines == 1)) {
        // In place: the bytes and starts after q move up.
        if (blk->bytes + n > UINT32_MAX) return false;
        if (!block_room(blk, blk->bytes + n, blk->nlines + static_cast<uint32_t>(k))) return false;
        std::memmove(blk->text + q + n, blk->text + q, blk->bytes - q);
        std::memcpy(blk->text + q, s, n);
        std::memmove(blk->starts + i + 1 + k, blk->starts + i + 1, (blk->nlines - i - 1) * sizeof(uint32_t));
        for (uint32_t j = i + 1 + static_cast<uint32_t>(k); j < blk->nlines + k; ++j)
            blk->starts[j] += static_cast<uint32_t>(n);
        uint32_t j = i + 1;
        for (size_t p = 0; p < n; ++p)
            if (s[p] == '\n') blk->starts[j++] = static_cast<uint32_t>(q + p + 1);
        blk->bytes += n;
        blk->nlines += static_cast<uint32_t>(k);
        ts->nlines += static_cast<long>(k);
        ts->nbytes += static_cast<long long>(n);
        touched(ts, b);
        split_big(ts, b);
        return true;
    }
    // Too big for the block: the line's head, the bytes and the line's tail
    // are built into new blocks, which go between the lines before the line
    // (left in block b) and those after it (a block of their own).
    size_t ls = blk->starts[i];
    size_t le = line_end(blk, i) + 1;
    Builder bld;
    if (!bld.put(blk->text + ls, q - ls) || !bld.put(s, n) || !bld.put(blk->text + q, le - q)) return false;
    std::vector<TextBlock>& built = bld.finish();
    int nb = static_cast<int>(built.size());
    if (!blocks_room(ts, ts->nblocks + nb + 1)) return false;
    blk = &ts->blocks[b];
    TextBlock right{};
    if (le < blk->bytes) {
        if (!block_room(&right, blk->bytes - le, blk->nlines - i - 1)) {
            block_free(&right);
            return false;
        }
        std::memcpy(right.text, blk->text + le, blk->bytes - le);
        right.bytes = blk->bytes - le;
        right.nlines = blk->nlines - i - 1;
        for (uint32_t j = 0; j < right.nlines; ++j)
            right.starts[j] = blk->starts[i + 1 + j] - static_cast<uint32_t>(le);
    }
    blk->bytes = ls;
    blk->nlines = i;
    block_fit(blk);
    int at = b + 1;
    if (right.nlines > 0) blocks_insert(ts, at, &right, 1);
    if (!place(ts, at, bld)) return false;  // not reached after the room was made
    ts->nlines += static_cast<long>(k);
    ts->nbytes += static_cast<long long>(n);
    touched(ts, b);
    if (ts->blocks[b].nlines == 0) {
        block_free(&ts->blocks[b]);
        blocks_remove(ts, b, 1);
    }
    ts->hint = 0;
    return true;
}

bool store_put_line(TextStore* ts, long at, const char* s, size_t n) {
    char* p = store_gap_line(ts, at, n);
    if (!p) return false;
    std::memcpy(p, s, n);
    return true;
}

char* store_gap(TextStore* ts, long line, int off, size_t n) {
    ++ts->edits;
    int b = store_block_of(ts, line);
    auto i = static_cast<uint32_t>(line - ts->first_line[b]);
    if (ts->blocks[b].bytes + n > STORE_MAX && ts->blocks[b].nlines > 1) {
        // The line grows alone in a block of its own.
        if (i + 1 < ts->blocks[b].nlines && !split_at(ts, b, i + 1)) return nullptr;
        if (i > 0) {
            if (!split_at(ts, b, i)) return nullptr;
            ++b;
            i = 0;
        }
    }
    TextBlock* blk = &ts->blocks[b];
    if (blk->bytes + n > UINT32_MAX) return nullptr;
    size_t q = blk->starts[i] + static_cast<size_t>(off);
    if (!block_room(blk, blk->bytes + n, 0)) return nullptr;
    std::memmove(blk->text + q + n, blk->text + q, blk->bytes - q);
    for (uint32_t j = i + 1; j < blk->nlines; ++j) blk->starts[j] += static_cast<uint32_t>(n);
    blk->bytes += n;
    ts->nbytes += static_cast<long long>(n);
    touched(ts, b);
    return blk->text + q;
}

bool store_adopt_line(TextStore* ts, long at, char* buf, size_t n, size_t size) {
    if (n + 1 > size || n + 1 > UINT32_MAX) return false;
    ++ts->edits;
    if (!blocks_room(ts, ts->nblocks + 2)) return false;
    TextBlock nbk{};
    if (!block_room(&nbk, 0, 1)) return false;
    int b;
    if (at >= ts->nlines) {
        b = ts->nblocks;
        if (ts->nlines == 0) {
            // The one empty block of an empty text gives way.
            block_free(&ts->blocks[0]);
            ts->nblocks = 0;
            ts->valid = 0;
            b = 0;
        }
    } else {
        b = store_block_of(ts, at);
        auto i = static_cast<uint32_t>(at - ts->first_line[b]);
        if (i > 0) {
            if (!split_at(ts, b, i)) {
                block_free(&nbk);
                return false;
            }
            ++b;
        }
    }
    buf[n] = '\n';
    nbk.text = buf;
    nbk.cap = size;
    nbk.bytes = n + 1;
    nbk.starts[0] = 0;
    nbk.nlines = 1;
    blocks_insert(ts, b, &nbk, 1);
    ts->nlines += 1;
    ts->nbytes += static_cast<long long>(n + 1);
    ts->hint = 0;
    return true;
}

char* store_line_bytes(TextStore* ts, long line) {
    ++ts->edits;
    int b = store_block_of(ts, line);
    TextBlock& blk = ts->blocks[b];
    return blk.text + blk.starts[line - ts->first_line[b]];
}

namespace {

// Puts a new line of n bytes at the end of block b, growing it; null when
// out of memory.
char* append_line(TextStore* ts, int b, size_t n) {
    TextBlock* blk = &ts->blocks[b];
    size_t want = blk->bytes + n + 1;
    if (want > blk->cap) want = std::max(want, std::min(STORE_TARGET, blk->cap * 2));
    if (!block_room(blk, want, blk->nlines + 1)) return nullptr;
    char* p = blk->text + blk->bytes;
    p[n] = '\n';
    blk->starts[blk->nlines++] = static_cast<uint32_t>(blk->bytes);
    blk->bytes += n + 1;
    ts->nlines += 1;
    ts->nbytes += static_cast<long long>(n + 1);
    touched(ts, b);
    return p;
}

// A text this big is read into memory asked for huge pages.
constexpr size_t HUGE_TEXT = 32u << 20;

// A big text is read in full blocks carved from the heap: the heap is asked
// for huge pages as it grows, and to grow in big steps, so that filling it
// takes one page fault per 2 MB rather than one per 4 KB. (Pages not touched
// cost no memory; a huge page costs what a 2 MB span of them would.)
void heap_huge_pages(const void* block) {
#ifdef MADV_HUGEPAGE
    constexpr size_t PAD = 32u << 20;
    if (!heap_advised) mallopt(M_TOP_PAD, static_cast<int>(PAD));
    auto* end = static_cast<char*>(sbrk(0));
    auto* from = std::max(heap_advised, static_cast<char*>(const_cast<void*>(block)));
    if (end == reinterpret_cast<char*>(-1) || end <= from) return;
    auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    auto a = (reinterpret_cast<uintptr_t>(from) + page - 1) & ~(page - 1);
    if (reinterpret_cast<uintptr_t>(end) > a) madvise(reinterpret_cast<void*>(a), reinterpret_cast<uintptr_t>(end) - a, MADV_HUGEPAGE);
    heap_advised = end;
#else
    (void)block;
#endif
}

// A new block at index at holding room for a line of n bytes and more.
// After a full block (`like`), lines like its are coming: the new one gets
// its whole room at once, text and starts, so that filling it moves nothing.
bool new_block(TextStore* ts, int at, size_t n, const TextBlock* like) {
    size_t room = like ? STORE_TARGET : std::min(STORE_TARGET, 4 * (n + 1));
    uint32_t lines = like ? like->nlines + like->nlines / 16 + 1 : 16;
    if (!blocks_room(ts, ts->nblocks + 1)) return false;  // `like` may move
    TextBlock nbk{};
    if (!block_room(&nbk, std::max(n + 1, room), lines)) {
        block_free(&nbk);
        return false;
    }
    if (like && ts->nbytes >= static_cast<long long>(HUGE_TEXT)) heap_huge_pages(nbk.text);
    blocks_insert(ts, at, &nbk, 1);
    return true;
}

}  // namespace

char* store_gap_line(TextStore* ts, long at, size_t n) {
    ++ts->edits;
    if (at >= ts->nlines) {
        // After the last line: into the last block while it has room, else
        // a new block (filled to STORE_TARGET, or holding just this line).
        int b = ts->nblocks - 1;
        TextBlock* blk = &ts->blocks[b];
        if (blk->nlines > 0 && blk->bytes + n + 1 > STORE_TARGET) {
            block_fit(blk);
            if (!new_block(ts, b + 1, n, blk)) return nullptr;
            ++b;
        }
        return append_line(ts, b, n);
    }
    int b = store_block_of(ts, at);
    TextBlock* blk = &ts->blocks[b];
    auto i = static_cast<uint32_t>(at - ts->first_line[b]);
    size_t q = blk->starts[i];
    if (blk->bytes - q <= 16 * 1024 && blk->bytes + n + 1 <= STORE_MAX) {
        // Few bytes after it: in place.
        if (!block_room(blk, blk->bytes + n + 1, blk->nlines + 1)) return nullptr;
        std::memmove(blk->text + q + n + 1, blk->text + q, blk->bytes - q);
        blk->text[q + n] = '\n';
        std::memmove(blk->starts + i + 1, blk->starts + i, (blk->nlines - i) * sizeof(uint32_t));
        for (uint32_t j = i + 1; j <= blk->nlines; ++j) blk->starts[j] += static_cast<uint32_t>(n + 1);
        blk->bytes += n + 1;
        blk->nlines += 1;
        ts->nlines += 1;
        ts->nbytes += static_cast<long long>(n + 1);
        touched(ts, b);
        split_big(ts, b);
        return store_line_bytes(ts, at);
    }
    // Line `at` is made the first of its block, and the new line goes at the
    // end of the block before it: the next line put before `at` goes there
    // too, after this one.
    if (i > 0) {
        if (!split_at(ts, b, i)) return nullptr;
        ++b;
    }
    if (b == 0 || ts->blocks[b - 1].bytes + n + 1 > STORE_TARGET) {
        if (b > 0) block_fit(&ts->blocks[b - 1]);
        if (!new_block(ts, b, n, nullptr)) return nullptr;
        ++b;
    }
    return append_line(ts, b - 1, n);
}

bool store_erase(TextStore* ts, long line, int off, long line2, int off2) {
    ++ts->edits;
    if (line2 >= ts->nlines) {
        // The lines from `line` to the end go.
        if (line >= ts->nlines) return true;
        int b = store_block_of(ts, line);
        TextBlock* blk = &ts->blocks[b];
        auto i = static_cast<uint32_t>(line - ts->first_line[b]);
        long long gone = ts->nbytes - (ts->first_byte[b] + blk->starts[i]);
        blk->bytes = blk->starts[i];
        blk->nlines = i;
        for (int c = b + 1; c < ts->nblocks; ++c) block_free(&ts->blocks[c]);
        ts->nblocks = b + 1;
        ts->nlines = line;
        ts->nbytes -= gone;
        touched(ts, b);
        if (blk->nlines == 0 && ts->nblocks > 1) {
            block_free(blk);
            --ts->nblocks;
            b = ts->nblocks - 1;
        }
        ts->hint = 0;
        tidy(ts, b);
        return true;
    }
    int b1 = store_block_of(ts, line);
    auto i1 = static_cast<uint32_t>(line - ts->first_line[b1]);
    int b2 = store_block_of(ts, line2);
    auto i2 = static_cast<uint32_t>(line2 - ts->first_line[b2]);
    TextBlock* a = &ts->blocks[b1];
    TextBlock* c = &ts->blocks[b2];
    size_t q1 = a->starts[i1] + static_cast<size_t>(off);
    size_t q2 = c->starts[i2] + static_cast<size_t>(off2);
    long long gone = (ts->first_byte[b2] + static_cast<long long>(q2)) - (ts->first_byte[b1] + static_cast<long long>(q1));
    if (gone == 0) return true;
    if (b1 == b2) {
        auto n = static_cast<uint32_t>(q2 - q1);
        std::memmove(a->text + q1, a->text + q2, a->bytes - q2);
        uint32_t k = i2 - i1;
        std::memmove(a->starts + i1 + 1, a->starts + i2 + 1, (a->nlines - i2 - 1) * sizeof(uint32_t));
        a->nlines -= k;
        for (uint32_t j = i1 + 1; j < a->nlines; ++j) a->starts[j] -= n;
        a->bytes -= n;
        ts->nlines -= static_cast<long>(k);
        ts->nbytes -= gone;
        touched(ts, b1);
        tidy(ts, b1);
        return true;
    }
    // Across blocks: line2's tail (from off2, with its newline) joins the
    // head of `line` at the end of block b1; the lines after `line` in b1,
    // the blocks between and the lines up to line2 in b2 go.
    size_t te = line_end(c, i2) + 1;
    size_t tail = te - q2;
    if (!block_room(a, q1 + tail, i1 + 1)) return false;
    std::memcpy(a->text + q1, c->text + q2, tail);
    a->bytes = q1 + tail;
    a->nlines = i1 + 1;
    // In b2 the lines after line2 stay.
    std::memmove(c->text, c->text + te, c->bytes - te);
    uint32_t keep = c->nlines - i2 - 1;
    for (uint32_t j = 0; j < keep; ++j) c->starts[j] = c->starts[i2 + 1 + j] - static_cast<uint32_t>(te);
    c->bytes -= te;
    c->nlines = keep;
    ts->nlines -= line2 - line;
    ts->nbytes -= gone;
    for (int m = b1 + 1; m < b2; ++m) block_free(&ts->blocks[m]);
    if (b2 - b1 - 1 > 0) blocks_remove(ts, b1 + 1, b2 - b1 - 1);
    touched(ts, b1);
    // Block b1 + 1 is what was b2.
    if (ts->blocks[b1 + 1].nlines == 0) {
        block_free(&ts->blocks[b1 + 1]);
        blocks_remove(ts, b1 + 1, 1);
    } else {
        tidy(ts, b1 + 1);
    }
    ts->hint = 0;
    split_big(ts, b1);
    tidy(ts, b1 < ts->nblocks ? b1 : ts->nblocks - 1);
    return true;
}

bool store_move_all(TextStore* to, TextStore* from) {
    ++to->edits;
    ++from->edits;
    if (from->nlines == 0) return true;
    int n = from->nblocks;
    if (!blocks_room(to, to->nblocks + n)) return false;
    int at = to->nblocks;
    if (to->nlines == 0) {
        block_free(&to->blocks[0]);
        at = 0;
        to->nblocks = 0;
        to->valid = 0;
    }
    std::memcpy(to->blocks + at, from->blocks, n * sizeof(TextBlock));
    to->nblocks = at + n;
    to->nlines += from->nlines;
    to->nbytes += from->nbytes;
    touched(to, at > 0 ? at - 1 : 0);
    if (at == 0) to->valid = 0;
    make_empty(from);
    tidy(to, at);
    return true;
}

void store_copy(const TextStore* ts, long long from, long long to, char* out) {
    if (from >= to) return;
    long line;
    int off;
    store_at_byte(ts, from, &line, &off);
    int b = store_block_of(ts, line);
    size_t q = static_cast<size_t>(from - ts->first_byte[b]);
    while (from < to) {
        const TextBlock& blk = ts->blocks[b];
        size_t take = std::min<size_t>(blk.bytes - q, static_cast<size_t>(to - from));
        std::memcpy(out, blk.text + q, take);
        out += take;
        from += static_cast<long long>(take);
        q = 0;
        ++b;
    }
}

const char* store_check(const TextStore* ts) {
    if (ts->nblocks < 1) return "no block";
    long lines = 0;
    long long bytes = 0;
    for (int b = 0; b < ts->nblocks; ++b) {
        const TextBlock& blk = ts->blocks[b];
        if (blk.nlines == 0 && ts->nblocks > 1) return "an empty block among others";
        if (b < ts->valid && (ts->first_line[b] != lines || ts->first_byte[b] != bytes)) return "a stale count";
        if (blk.bytes > blk.cap) return "a block past its room";
        if (blk.nlines > blk.cap_lines) return "a block's starts past their room";
        if (blk.nlines > 0 && blk.starts[0] != 0) return "a block that does not start with a line";
        for (uint32_t i = 0; i < blk.nlines; ++i) {
            size_t e = line_end(&blk, i);
            if (e >= blk.bytes || blk.text[e] != '\n') return "a line without its newline";
            if (i + 1 < blk.nlines && blk.starts[i + 1] <= blk.starts[i]) return "starts out of order";
            if (std::memchr(blk.text + blk.starts[i], '\n', e - blk.starts[i])) return "a newline inside a line";
        }
        if (blk.nlines > 1 && blk.bytes > STORE_MAX + STORE_TARGET) return "a block too big";
        lines += blk.nlines;
        bytes += static_cast<long long>(blk.bytes);
    }
    if (lines != ts->nlines) return "line count wrong";
    if (bytes != ts->nbytes) return "byte count wrong";
    return "";
}
