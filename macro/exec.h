// Command lines, macro buffers and the directive interpreter.
#pragma once

#include "core/edef.h"

// The unread rest of the command line being executed; null outside one.

// One !while or !break line of the buffer being run, with the !endwhile that
// closes its loop; built by the while scan of dobuf.
enum { BLOCK_WHILE = 1, BLOCK_BREAK = 2 };
struct WhileBlock {
    Line* begin_line;  // the !while or !break line
    Line* end_line;    // the matching !endwhile
    int kind;          // BLOCK_WHILE or BLOCK_BREAK
    WhileBlock* next;  // next record
};

// Copies the next token of `src` into `dst` (at most size - 1 characters
// and a terminator); returns where scanning stopped.
const char* token(const char* src, char* dst, int size);
// Do command: executes one command line; its status.
int docmd(const char* line);
// Reads the next reply: from the command line (evaluated) when clexec, else
// getstring.
int nextarg(const char* prompt, char* buffer, int size, int terminator);
// Macro argument: the value of the next command-line token into buf
// (128 bytes), whatever clexec.
int macarg(char* buf);
// Do buffer: runs the lines of a buffer once.
int dobuf(Buffer* bp);
// Do file: reads a command file into a new buffer and runs it.
int dofile(const char* fname);
// Command buffer: the body of execute-macro-n (runs macro n count times).
int cbuf(int has_arg, int count, int number);
// Releases a list of WhileBlock records.
void freewhile(WhileBlock* wp);
// Shows a debug trace (every "%" shown literally), redraws the screen and
// returns the key then typed.
int macbug_show(const char* text);

// Commands
int execbuf(int has_arg, int count);    // "execute-buffer"
int execcmd(int has_arg, int count);    // "execute-command-line"
int execfile(int has_arg, int count);   // "execute-file"
int cbuf1(int has_arg, int count);      // "execute-macro-1"
int cbuf2(int has_arg, int count);      // "execute-macro-2"
int cbuf3(int has_arg, int count);      // "execute-macro-3"
int cbuf4(int has_arg, int count);      // "execute-macro-4"
int cbuf5(int has_arg, int count);      // "execute-macro-5"
int cbuf6(int has_arg, int count);      // "execute-macro-6"
int cbuf7(int has_arg, int count);      // "execute-macro-7"
int cbuf8(int has_arg, int count);      // "execute-macro-8"
int cbuf9(int has_arg, int count);      // "execute-macro-9"
int cbuf10(int has_arg, int count);     // "execute-macro-10"
int cbuf11(int has_arg, int count);     // "execute-macro-11"
int cbuf12(int has_arg, int count);     // "execute-macro-12"
int cbuf13(int has_arg, int count);     // "execute-macro-13"
int cbuf14(int has_arg, int count);     // "execute-macro-14"
int cbuf15(int has_arg, int count);     // "execute-macro-15"
int cbuf16(int has_arg, int count);     // "execute-macro-16"
int cbuf17(int has_arg, int count);     // "execute-macro-17"
int cbuf18(int has_arg, int count);     // "execute-macro-18"
int cbuf19(int has_arg, int count);     // "execute-macro-19"
int cbuf20(int has_arg, int count);     // "execute-macro-20"
int cbuf21(int has_arg, int count);     // "execute-macro-21"
int cbuf22(int has_arg, int count);     // "execute-macro-22"
int cbuf23(int has_arg, int count);     // "execute-macro-23"
int cbuf24(int has_arg, int count);     // "execute-macro-24"
int cbuf25(int has_arg, int count);     // "execute-macro-25"
int cbuf26(int has_arg, int count);     // "execute-macro-26"
int cbuf27(int has_arg, int count);     // "execute-macro-27"
int cbuf28(int has_arg, int count);     // "execute-macro-28"
int cbuf29(int has_arg, int count);     // "execute-macro-29"
int cbuf30(int has_arg, int count);     // "execute-macro-30"
int cbuf31(int has_arg, int count);     // "execute-macro-31"
int cbuf32(int has_arg, int count);     // "execute-macro-32"
int cbuf33(int has_arg, int count);     // "execute-macro-33"
int cbuf34(int has_arg, int count);     // "execute-macro-34"
int cbuf35(int has_arg, int count);     // "execute-macro-35"
int cbuf36(int has_arg, int count);     // "execute-macro-36"
int cbuf37(int has_arg, int count);     // "execute-macro-37"
int cbuf38(int has_arg, int count);     // "execute-macro-38"
int cbuf39(int has_arg, int count);     // "execute-macro-39"
int cbuf40(int has_arg, int count);     // "execute-macro-40"
int namedcmd(int has_arg, int count);   // "execute-named-command"
int execproc(int has_arg, int count);   // "execute-procedure"
int storemac(int has_arg, int count);   // "store-macro"
int storeproc(int has_arg, int count);  // "store-procedure"
