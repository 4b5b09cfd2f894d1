// The character rules: what one character of text is, how many bytes it
// takes and how many screen columns it shows in.
//
// Outside UTF-8 mode (utf8mode == 0) every byte is a character. In UTF-8
// mode a character is one well-formed UTF-8 sequence (shortest form, no
// surrogate, at most U+10FFFF); any other byte is a character of its own.
// These are pure functions of the bytes and the mode, used by the display
// (widths), the line and cursor commands (boundaries, columns) and the word
// and case commands (code points), so they live in the lowest layer.
#pragma once

// How a character shows on the screen.
enum CharForm {
    FORM_TEXT,   // itself, in `width` columns (0 for a combining mark)
    FORM_TAB,    // blanks up to the next tab stop
    FORM_CARET,  // a control byte or DEL as ^X, two columns
    FORM_HEX,    // each byte as \xHH, four columns a byte
    FORM_SUBST,  // 0x80-0x9F outside UTF-8 mode: one column, a stand-in glyph
};

// One decoded character.
struct CharInfo {
    int len;    // bytes, 1 to 4
    int code;   // code point; the byte itself for a byte that is a character alone
    int form;   // CharForm
    int width;  // columns for FORM_TEXT, FORM_CARET, FORM_HEX and FORM_SUBST
};

// Fills widthblocks from the locale's wcwidth, so the widths of whole
// blocks of characters (CJK, Hangul, most alphabets) need no call each.
// Run when UTF-8 mode starts; without it every width is asked of wcwidth.
void chwidths();

// Length of the well-formed UTF-8 sequence at s (n bytes readable, n >= 1),
// its code point in *code; 0 when s does not start one.
int utf8_seq(const char* s, int n, int* code);

// Writes the UTF-8 form of code point cp (valid, not a surrogate) to out
// (room for 4 bytes) and returns its length.
int utf8_put(int cp, char* out);

// True in UTF-8 mode while the n bytes at s (n >= 1) are the start of a
// UTF-8 sequence still missing bytes: a typed character not complete yet.
bool utf8_unfinished(const char* s, int n);

// Bytes of the character starting at s, n bytes readable (n >= 1).
int chlen(const char* s, int n);

// Offset of the start of the character that ends at offset off of s
// (0 < off); never before the start of s.
int chback(const char* s, int off);

// Offset off of s (n bytes) moved back to the start of the character it is
// inside; off itself when it is already a boundary (or 0 or n).
int chsnap(const char* s, int n, int off);

// The character at s (n bytes readable, n >= 1) and its display form.
CharInfo chinfo(const char* s, int n);

// The column after the character at s (n >= 1 bytes readable), which starts
// at column col; *len gets its bytes.
int chcol(int col, const char* s, int n, int* len);

// Display columns of the first n bytes of s, starting at column 0.
int strcols(const char* s, int n);

// True when the character at s (n bytes) is a letter or digit: ASCII ones
// always, others in UTF-8 mode by the locale's iswalnum.
bool chword(const char* s, int n);

// Changes the case of the character at s (len bytes, as chlen gives) in
// place: upper when up, else lower. ASCII letters always; others in UTF-8
// mode when the changed character has the same encoded length. True when
// the bytes changed.
bool chcase(char* s, int len, bool up);
