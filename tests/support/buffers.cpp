/*
 * Text goes into a buffer line by line through append_line and comes back through lines_of, which
 * buffer_text joins into one string. load_buffer clears, appends, then moves dots and window
 * positions, in that order. A line that cannot be appended aborts the program, while a damaged
 * ring is returned as a marker string for the test to compare.
 */
#include "support/buffers.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "state/lines.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/syntax.h"

LineRef append_line(Buffer* bp, const std::string& s) {
    LineRef lp = lappend(bp, s.data(), static_cast<int>(s.size()));
    if (lp == NOLINE) std::abort();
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
    LineRef first = lfirst(bp);
    bp->dot_line = first;
    bp->dot_offset = 0;
    for (Window* wp = wheadp; wp; wp = wp->next) {
        if (wp->buffer != bp) continue;
        // bclear has freed the lines this window pointed at, so its positions must move to the new
        // text.
        wp->dot_line = wp->top_line = first;
        wp->dot_offset = 0;
        wp->mark_line = NOLINE;
        wp->mark_offset = 0;
    }
}

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> out;
    for (;;) {
        size_t nl = text.find('\n');
        out.emplace_back(text.substr(0, nl));
        // Tested after the piece is stored, so the rest of the text is kept: "a\n\nb" gives "a",
        // "" and "b".
        if (nl == std::string_view::npos) return out;
        text.remove_prefix(nl + 1);
    }
}

LineRef nth_line(Buffer* bp, int k) {
    LineRef lp = lfirst(bp);
    while (k-- > 0) lp = lnext(bp, lp);
    return lp;
}

std::vector<std::string> lines_of(Buffer* bp) {
    if (!bp) bp = curbp;
    std::vector<std::string> fwd, back;
    for (LineRef lp = lfirst(bp); !lisheader(bp, lp); lp = lnext(bp, lp))
        fwd.emplace_back(ltext(bp, lp), llength(bp, lp));
    for (LineRef lp = llast(bp); !lisheader(bp, lp); lp = lprev(bp, lp))
        back.emplace_back(ltext(bp, lp), llength(bp, lp));
    std::reverse(back.begin(), back.end());
    // A wrong backward link would go unseen in a forward walk alone.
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
    for (LineRef lp = lfirst(bp); !lisheader(bp, lp); lp = lnext(bp, lp)) {
        std::vector<Face> faces(static_cast<size_t>(llength(bp, lp)));
        syntax_line_faces(bp, lp, faces.data());
        // Default colour counts as 9, and each attrs step adds 10: colour 2 with attrs 1 gives 'a'
        // + 12, 'm'; a default face gives 'j'.
        for (const Face& f : faces)
            s += static_cast<char>('a' + (f.fg == COLOR_DEFAULT ? 9 : f.fg) + f.attrs * 10);
        s += '\n';
    }
    return s;
}
