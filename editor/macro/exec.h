// Command lines, macro buffers and the directive interpreter.
#pragma once

#include "state/edef.h"

// The unread rest of the command line being executed; null outside one.

// One !while or !break line of the buffer being run, with the !endwhile that
// closes its loop; built by the while scan of dobuf. The lines are named by
// their numbers (1 for the first), which the run keeps true while the text
// changes under it.
enum { BLOCK_WHILE = 1, BLOCK_BREAK = 2 };
struct WhileBlock {
    long begin_line;   // number of the !while or !break line
    long end_line;     // number of the matching !endwhile
    int kind;          // BLOCK_WHILE or BLOCK_BREAK
    WhileBlock* next;  // next record
};

// Copies the next token of `src` into `dst` (at most size - 1 characters
// and a terminator); returns where scanning stopped.
const char* token(const char* src, char* dst, int size);
// Reads a command name with completion, or takes it from the command line
// when clexec; null when none or aborted.
CommandFn getname();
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
// Do file: reads a command file into a new buffer and runs it
// (readcmdfile, then runcmdfile).
int dofile(const char* fname);
// Reads a command file into a new VIEW buffer of its own, into *out (null
// when the read failed); the read's status.
int readcmdfile(const char* fname, Buffer** out);
// Runs a buffer made by readcmdfile, then drops it (dropcmdfile) when the
// run succeeded.
int runcmdfile(Buffer* bp);
// Deletes a buffer made by readcmdfile unless the run deleted it already or
// a window shows it.
void dropcmdfile(Buffer* bp);
// Command buffer: the body of execute-macro-n (runs macro n count times).
int cbuf(int has_arg, int count, int number);
// Releases a list of WhileBlock records.
void freewhile(WhileBlock* wp);
// Shows a debug trace (every "%" shown literally), redraws the screen and
// returns the key then typed.
int macbug_show(const char* text);

// The numbered macros: X(n) for n = 1 ... 40. Each n has a command cbufn,
// "execute-macro-n", that runs macro n (see cbuf).
// clang-format off
#define CBUF_NUMBERS(X) \
    X(1)  X(2)  X(3)  X(4)  X(5)  X(6)  X(7)  X(8)  X(9)  X(10) \
    X(11) X(12) X(13) X(14) X(15) X(16) X(17) X(18) X(19) X(20) \
    X(21) X(22) X(23) X(24) X(25) X(26) X(27) X(28) X(29) X(30) \
    X(31) X(32) X(33) X(34) X(35) X(36) X(37) X(38) X(39) X(40)
// clang-format on
#define CBUF_DECLARE(n) int cbuf##n(int has_arg, int count);

// Commands
int execbuf(int has_arg, int count);    // "execute-buffer"
int execcmd(int has_arg, int count);    // "execute-command-line"
int execfile(int has_arg, int count);   // "execute-file"
CBUF_NUMBERS(CBUF_DECLARE)              // "execute-macro-1" ... "execute-macro-40"
int namedcmd(int has_arg, int count);   // "execute-named-command"
int execproc(int has_arg, int count);   // "execute-procedure"
int storemac(int has_arg, int count);   // "store-macro"
int storeproc(int has_arg, int count);  // "store-procedure"
