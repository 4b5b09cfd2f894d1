#include "support/buffers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "text/buffer.h"
#include "text/syntax.h"

Line* new_line(const std::string& s) {
    int size = static_cast<int>((s.size() + 15) / 16 * 16);
    if (size == 0) size = 16;
    auto* lp = static_cast<Line*>(std::calloc(1, sizeof(Line) + static_cast<size_t>(size)));
    if (!lp) std::abort();
    lp->size = size;
    lp->used = static_cast<int>(s.size());
    std::memcpy(lp->text, s.data(), s.size());
    lp->next = lp->prev = lp;
    return lp;
}

void append_line(Buffer* bp, Line* lp) {
    Line* hp = bp->header;
    lp->prev = hp->prev;
    lp->next = hp;
    hp->prev->next = lp;
    hp->prev = lp;
}

Line* append_line(Buffer* bp, const std::string& s) {
    Line* lp = new_line(s);
    append_line(bp, lp);
    return lp;
}

void append_lines(Buffer* bp, const std::vector<std::string>& lines) {
    for (const std::string& s : lines) append_line(bp, s);
}

void load_buffer(Buffer* bp, const std::vector<std::string>& lines) {
    // Unchanged first, so that bclear drops the text without asking; it
    // frees the lines the editor's way and empties the undo history.
    bp->flags &= ~BUF_CHANGED;
    bclear(bp);
    append_lines(bp, lines);
    Line* first = bp->header->next;
    bp->dot_line = first;
    bp->dot_offset = 0;
    for (Window* wp = wheadp; wp; wp = wp->next) {
        if (wp->buffer != bp) continue;
        wp->dot_line = wp->top_line = first;
        wp->dot_offset = 0;
        wp->mark_line = nullptr;
        wp->mark_offset = 0;
    }
}

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> out;
    for (;;) {
        size_t nl = text.find('\n');
        out.emplace_back(text.substr(0, nl));
        if (nl == std::string_view::npos) return out;
        text.remove_prefix(nl + 1);
    }
}

Line* nth_line(Buffer* bp, int k) {
    Line* lp = bp->header->next;
    while (k-- > 0) lp = lp->next;
    return lp;
}

std::vector<std::string> lines_of(Buffer* bp) {
    if (!bp) bp = curbp;
    std::vector<std::string> fwd, back;
    for (Line* lp = bp->header->next; lp != bp->header; lp = lp->next) fwd.emplace_back(lp->text, lp->used);
    for (Line* lp = bp->header->prev; lp != bp->header; lp = lp->prev) back.emplace_back(lp->text, lp->used);
    std::reverse(back.begin(), back.end());
    if (back != fwd) return {"<ring broken>"};
    return fwd;
}

std::string buffer_text(Buffer* bp) {
    std::vector<std::string> lines = lines_of(bp);
    if (lines.size() == 1 && lines[0] == "<ring broken>") return lines[0];
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

std::string faces_and_tree(Buffer* bp) {
    std::string s = syntax_tree_text(bp) + "\n";
    for (Line* lp = bp->header->next; lp != bp->header; lp = lp->next) {
        std::vector<Face> faces(static_cast<size_t>(lp->used));
        syntax_line_faces(bp, lp, faces.data());
        for (const Face& f : faces)
            s += static_cast<char>('a' + (f.fg == COLOR_DEFAULT ? 9 : f.fg) + f.attrs * 10);
        s += '\n';
    }
    return s;
}
