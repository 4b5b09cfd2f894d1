#pragma once

#include "core/edef.h"

// The unread rest of the command line being executed; null outside one.
extern const char* execstr;

// Copies the next token of `src` into `dst` (at most size - 1 characters
// and a terminator); returns where scanning stopped.
const char* token(const char* src, char* dst, int size);
// Reads the next reply: from the command line when clexec, else getstring.
int nextarg(const char* prompt, char* buffer, int size, int terminator);
// Reads the next command-line token into buf (128 bytes), whatever clexec.
int macarg(char* buf);
// Runs a command file; the status of its last command.
int dofile(const char* fname);

// Commands
int execbuf(int has_arg, int count);  // "execute-buffer"
int execcmd(int has_arg, int count);  // "execute-command-line"
int execfile(int has_arg, int count);  // "execute-file"
int cbuf1(int has_arg, int count);  // "execute-macro-1"
int cbuf2(int has_arg, int count);  // "execute-macro-2"
int cbuf3(int has_arg, int count);  // "execute-macro-3"
int cbuf4(int has_arg, int count);  // "execute-macro-4"
int cbuf5(int has_arg, int count);  // "execute-macro-5"
int cbuf6(int has_arg, int count);  // "execute-macro-6"
int cbuf7(int has_arg, int count);  // "execute-macro-7"
int cbuf8(int has_arg, int count);  // "execute-macro-8"
int cbuf9(int has_arg, int count);  // "execute-macro-9"
int cbuf10(int has_arg, int count);  // "execute-macro-10"
int cbuf11(int has_arg, int count);  // "execute-macro-11"
int cbuf12(int has_arg, int count);  // "execute-macro-12"
int cbuf13(int has_arg, int count);  // "execute-macro-13"
int cbuf14(int has_arg, int count);  // "execute-macro-14"
int cbuf15(int has_arg, int count);  // "execute-macro-15"
int cbuf16(int has_arg, int count);  // "execute-macro-16"
int cbuf17(int has_arg, int count);  // "execute-macro-17"
int cbuf18(int has_arg, int count);  // "execute-macro-18"
int cbuf19(int has_arg, int count);  // "execute-macro-19"
int cbuf20(int has_arg, int count);  // "execute-macro-20"
int cbuf21(int has_arg, int count);  // "execute-macro-21"
int cbuf22(int has_arg, int count);  // "execute-macro-22"
int cbuf23(int has_arg, int count);  // "execute-macro-23"
int cbuf24(int has_arg, int count);  // "execute-macro-24"
int cbuf25(int has_arg, int count);  // "execute-macro-25"
int cbuf26(int has_arg, int count);  // "execute-macro-26"
int cbuf27(int has_arg, int count);  // "execute-macro-27"
int cbuf28(int has_arg, int count);  // "execute-macro-28"
int cbuf29(int has_arg, int count);  // "execute-macro-29"
int cbuf30(int has_arg, int count);  // "execute-macro-30"
int cbuf31(int has_arg, int count);  // "execute-macro-31"
int cbuf32(int has_arg, int count);  // "execute-macro-32"
int cbuf33(int has_arg, int count);  // "execute-macro-33"
int cbuf34(int has_arg, int count);  // "execute-macro-34"
int cbuf35(int has_arg, int count);  // "execute-macro-35"
int cbuf36(int has_arg, int count);  // "execute-macro-36"
int cbuf37(int has_arg, int count);  // "execute-macro-37"
int cbuf38(int has_arg, int count);  // "execute-macro-38"
int cbuf39(int has_arg, int count);  // "execute-macro-39"
int cbuf40(int has_arg, int count);  // "execute-macro-40"
int namedcmd(int has_arg, int count);  // "execute-named-command"
int execproc(int has_arg, int count);  // "execute-procedure"
int storemac(int has_arg, int count);  // "store-macro"
int storeproc(int has_arg, int count);  // "store-procedure"
