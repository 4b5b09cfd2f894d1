// Faces in the screen images: updateline sets a face only where it changes
// within the run of cells it sends and goes back to the default face at the
// run's end; the recording terminal keeps the face of every cell it shows.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fixture.h"
#include "screen/display.h"
#include "state/edef.h"

namespace {

using FaceTest = DisplayTest;

Face fc(int fg, int bg = COLOR_DEFAULT, int attrs = 0) {
    return Face {
        static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg), static_cast<std::uint8_t>(attrs)};
}

// The faces a test writes, one letter a cell: '.' the default face, 'b'
// bold, 'u' underline, 'B' bold and underline, '1' and '2' foreground
// colours 1 and 2, 'k' background colour 4.
Face faceof(char c) {
    switch (c) {
    case 'b': return fc(COLOR_DEFAULT, COLOR_DEFAULT, FACE_BOLD);
    case 'u': return fc(COLOR_DEFAULT, COLOR_DEFAULT, FACE_UNDERLINE);
    case 'B': return fc(COLOR_DEFAULT, COLOR_DEFAULT, FACE_BOLD | FACE_UNDERLINE);
    case '1': return fc(1);
    case '2': return fc(2);
    case 'k': return fc(COLOR_DEFAULT, 4);
    default: return Face {};
    }
}

// Writes text (blank-padded to the width) into row vp, the faces letter by
// letter (the default face past the end of `faces`).
void setrow(VideoRow* vp, const std::string& text, const std::string& faces) {
    for (int i = 0; i < 80; i++) {
        char c = i < static_cast<int>(text.size()) ? text[i] : ' ';
        vp->cells[i] = Cell {
            static_cast<unsigned char>(c), faceof(i < static_cast<int>(faces.size()) ? faces[i] : '.')};
    }
}

// The faces the recording terminal shows on row r, as letters of faceof
// ('?' for any other face).
std::string shownfaces(int r, int n) {
    std::string s;
    for (int i = 0; i < n; i++) {
        char letter = '?';
        for (char c : std::string(".buB12k"))
            if (rec().faces[r][i] == faceof(c)) letter = c;
        s += letter;
    }
    return s;
}

// The face operations logged, in their order.
std::vector<std::string> faceops() {
    std::vector<std::string> got;
    for (const auto& op : rec().ops)
        if (op.compare(0, 5, "face ") == 0) got.push_back(op.substr(5));
    return got;
}

struct FaceCase {
    const char* what;
    std::string ptext, pfaces;       // what the terminal shows
    std::string vtext, vfaces;       // what it should show
    bool reverse;                    // the row is and stays in reverse video
    std::vector<std::string> faces;  // face operations expected, in order
    int chars;                       // characters expected to be sent
    int eeols;                       // erase-to-end-of-line operations expected
};

TEST_F(FaceTest, UpdatelineSetsFacesOnlyWhereTheyChange) {
    const std::string row = "hello world";
    const FaceCase cases[] = {
        {"default faces send no face", row, "", "hellO world", "", false, {}, 1, 0},
        {"a face alone changes a cell", row, "", row, "..bb", false, {"- - b", "- - -"}, 2, 0},
        {"one face over a run is set once", "", "", row, "bbbbbbbbbbb", false, {"- - b", "- - -"}, 11, 0},
        {"each change within the run", "", "", "abcdefgh", "11122.uB", false,
            {"1 - -", "2 - -", "- - -", "- - u", "- - bu", "- - -"}, 8, 0},
        {"a run that ends in the default face sends none at its end", "", "", "abcdef", "bb....", false,
            {"- - b", "- - -"}, 6, 0},
        {"cells that lose their face go out in the default face", row, "bbbbb", row, "", false, {}, 5, 0},
        {"coloured blanks are sent, not erased", "abcdefghij", "", "", "kkkkkkkkkk", false,
            {"- 4 -", "- - -"}, 10, 0},
        {"blanks in the default face are erased", "abcdefghij", "", "", "", false, {}, 0, 1},
        {"a reversed row sets its faces inside the stand-out", row, "", row, "..11", true, {"1 - -", "- - -"},
            2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        install_recording_driver();
        term.open();
        eolexist = true;
        VideoRow* v = vscreen[0];
        VideoRow* p = pscreen[0];
        setrow(p, c.ptext, c.pfaces);
        setrow(v, c.vtext, c.vfaces);
        // The recording terminal shows what p says it shows.
        for (int i = 0; i < 80; i++) {
            rec().grid[0][i] = static_cast<char>(p->cells[i].code);
            rec().faces[0][i] = p->cells[i].face;
        }
        v->flags = ROW_CHANGED | (c.reverse ? ROW_REVERSE | ROW_REQ_REVERSE : 0);
        v->fg_color = v->req_fg_color = 7;
        v->bg_color = v->req_bg_color = 0;
        ttrow = ttcol = 1000;
        clear_ops();
        updateline(0, v, p);
        EXPECT_EQ(faceops(), c.faces);
        EXPECT_EQ(rec().chars_sent, c.chars);
        EXPECT_EQ(count_ops("eeol"), c.eeols);
        // The terminal shows the row in its faces and is left in the default face.
        std::string want = c.vfaces + std::string(80 - c.vfaces.size(), '.');
        EXPECT_EQ(shownfaces(0, 80), want);
        EXPECT_EQ(screen_row(0).substr(0, c.vtext.size()), c.vtext);
        EXPECT_EQ(rec().face_on, Face {});
        for (int i = 0; i < 80; i++) EXPECT_EQ(p->cells[i], v->cells[i]) << "column " << i;
        if (c.reverse) {
            // The faces are set and set back while the stand-out is on.
            auto at = [](const std::string& op) {
                return std::find(rec().ops.begin(), rec().ops.end(), op) - rec().ops.begin();
            };
            EXPECT_LT(at("rev 1"), at("face 1 - -"));
            EXPECT_LT(at("face - - -"), at("rev 0"));
        }
    }
}

// The right half of a wide character sends nothing, so its face changes
// nothing either.
TEST_F(FaceTest, TheRightHalfOfAWideCharacterSetsNoFace) {
    utf8mode = 1;
    VideoRow* v = vscreen[0];
    v->cells[0] = Cell {0x4E2D, faceof('b')};
    v->cells[1] = Cell {CELL_WIDE};
    v->cells[2] = Cell {'x', faceof('b')};
    v->flags = ROW_CHANGED;
    v->fg_color = v->req_fg_color = 7;
    v->bg_color = v->req_bg_color = 0;
    clear_ops();
    updateline(0, v, pscreen[0]);
    EXPECT_EQ(faceops(), (std::vector<std::string> {"- - b", "- - -"}));
}

// A character typed into a row of faces is inserted by the terminal in its
// face, the cells after it moving with theirs: the face is set once for a
// run of characters typed in it, stays on while the cursor stands after
// them, and goes back to the default when the cursor moves on. The terminal
// shows what the images say after every step, and a few bytes go out for
// each character ("face" operations and inserted characters).
TEST_F(FaceTest, CharactersInAFaceAreInsertedInIt) {
    const std::string tail = "rest of the line";
    struct Step {
        const char* text;        // the row wanted
        const char* faces;       // its faces
        std::vector<std::string> ops;  // the face and insert operations expected
    } steps[] = {
        {"ab\"X\" rest of the line", "..111.bbbb", {"face 1 - -", "insert X"}},
        {"ab\"XY\" rest of the line", "..1111.bbbb", {"insert Y"}},
        {"ab\"XYz\" rest of the line", "..11111.bbbb", {"insert z"}},
        {"ab\"XYz\" rest of the Line", "..11111.bbbb", {"face - - -"}},
    };
    install_recording_driver();
    enable_insert_delete();
    term.open();
    eolexist = true;
    VideoRow* v = vscreen[0];
    VideoRow* p = pscreen[0];
    setrow(p, "ab\"\" " + tail, "..11.bbbb");
    for (int i = 0; i < 80; i++) {
        rec().grid[0][i] = static_cast<char>(p->cells[i].code);
        rec().faces[0][i] = p->cells[i].face;
    }
    ttrow = ttcol = 1000;
    for (const Step& st : steps) {
        SCOPED_TRACE(st.text);
        setrow(v, st.text, st.faces);
        v->flags = ROW_CHANGED;
        v->fg_color = v->req_fg_color = 7;
        v->bg_color = v->req_bg_color = 0;
        clear_ops();
        updateline(0, v, p);
        std::vector<std::string> got;
        for (const auto& op : rec().ops)
            if (op.compare(0, 5, "face ") == 0 || op.compare(0, 7, "insert ") == 0) got.push_back(op);
        EXPECT_EQ(got, st.ops);
        EXPECT_EQ(screen_row(0).substr(0, std::strlen(st.text)), st.text);
        std::string want = st.faces + std::string(80 - std::string(st.faces).size(), '.');
        EXPECT_EQ(shownfaces(0, 80), want);
        for (int i = 0; i < 80; i++) EXPECT_EQ(p->cells[i], v->cells[i]) << "column " << i;
        if (st.ops.back() != "face - - -") movecursor(0, ttcol);  // the cursor after the insert: no motion
    }
    // The face is back to the default once the cursor moves.
    EXPECT_EQ(rec().face_on, Face {});
    movecursor(5, 5);
    EXPECT_EQ(rec().face_on, Face {});
}

// Nothing gives text a face yet: the rows of windows, their mode lines and
// the message line are built and sent in the default face, with no face
// operation at all.
TEST_F(FaceTest, TextRowsAreBuiltInTheDefaultFace) {
    Buffer* bp = mkbuf("faces", {"plain text", "tab\there", std::string(120, 'w'), "last"});
    Window* wp = mkwin(bp, 0, 22);
    wp->dot_line = nth_line(bp, 2);  // the long line, scrolled sideways
    wp->dot_offset = 100;
    update(1);
    mlwrite("a message");
    for (int r = 0; r < 23; r++)
        for (int c = 0; c < 80; c++) ASSERT_EQ(vscreen[r]->cells[c].face, Face {}) << r << " " << c;
    EXPECT_EQ(count_ops("face"), 0);
    EXPECT_EQ(screen_row(2)[0], '$');
    EXPECT_EQ(shownfaces(2, 80), std::string(80, '.'));
}

}  // namespace
