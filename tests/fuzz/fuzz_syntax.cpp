// Fuzz target: syntax colour kept up to date through the edit history.
//
// Input: a C text, a NUL, then edits of 4 bytes each: what (insert a piece
// of C, delete 1 to 8 characters, a newline, undo, or a parse as between
// keys), on which line, at which offset, and an argument. After the edits the
// buffer's tree, parsed incrementally all along, must be the tree of a fresh
// parse of the text it holds, and every line must get the same faces.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "state/lines.h"
#include "support/buffers.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/syntax.h"
#include "text/undo.h"

namespace {

const char* const pieces[] = {"/*", "*/", "\"", "'", "\\", "x", "{", "}", "(", ")", ";", "#if 0\n",
    "#endif\n", "// c", "0x1F", " ", "int y = 3;", "R\"(", ")\""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start();
    fuzz_reset();
    term.colors = 8;
    syncolor = 1;
    syntax_start();
    const char* bytes = reinterpret_cast<const char*>(data);
    const char* nul = static_cast<const char*>(std::memchr(bytes, 0, size));
    size_t text_len = nul ? static_cast<size_t>(nul - bytes) : size;
    fuzz_load(std::string_view(bytes, text_len));
    if (!syntax_set(curbp, "c") || !syntax_parse_now(curbp)) fuzz_fail("no first parse");
    for (size_t i = text_len + 1; i + 4 <= size; i += 4) {
        const uint8_t* e = data + i;
        int n = 0;
        for (LineRef lp = lfirst(curbp); !lisheader(curbp, lp); lp = lnext(curbp, lp)) ++n;
        LineRef lp = lfirst(curbp);
        for (int k = n ? e[1] % n : 0; k > 0; --k) lp = lnext(curbp, lp);
        curwp->dot_line = lp;
        curwp->dot_offset = lisheader(curbp, lp) ? 0 : e[2] % (llength(curbp, lp) + 1);
        switch (e[0] % 5) {
        case 0: linstr(pieces[e[3] % (sizeof pieces / sizeof pieces[0])]); break;
        case 1: ldelete(e[3] % 8 + 1, false); break;
        case 2: lnewline(); break;
        case 3:
            undo_boundary();
            undo(false, 1 + e[3] % 3);
            break;
        default: syntax_parse_now(curbp); break;
        }
    }
    if (!syntax_parse_now(curbp)) fuzz_fail("no parse after the edits");
    std::vector<std::string> lines = fuzz_lines();
    Buffer* fresh = bfind("fresh", 1, 0);
    load_buffer(fresh, lines);
    syntax_set(fresh, "c");
    if (!syntax_parse_now(fresh)) fuzz_fail("no fresh parse");
    if (faces_and_tree(curbp) != faces_and_tree(fresh))
        fuzz_fail("incremental parse differs from a fresh one");
    return 0;
}
