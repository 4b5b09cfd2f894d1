// Values of the macro language: token kinds, user and environment
// variables, the expression functions and the string/number conversions.
#pragma once

#include "state/edef.h"

// Token kinds, decided by the first character of a token.
enum {
    TOKEN_EMPTY = 0,      // no character
    TOKEN_PROMPT = 1,     // "@": ask the user
    TOKEN_BUFFER = 2,     // "#": next line of a buffer
    TOKEN_USERVAR = 3,    // "%": user variable
    TOKEN_ENVVAR = 4,     // "$": environment variable
    TOKEN_FUNCTION = 5,   // "&": expression function
    TOKEN_DIRECTIVE = 6,  // "!"
    TOKEN_LABEL = 7,      // "*"
    TOKEN_NUMBER = 8,     // a decimal digit
    TOKEN_STRING = 9,     // a double quote
    TOKEN_WORD = 10,      // anything else
};

// The environment variable names, without "$"; an index into it names one.
constexpr int NEVARS = 43;
extern const char* const envars[NEVARS];

// A resolved variable reference (findvar).
struct VariableRef {
    int kind;   // TOKEN_USERVAR, TOKEN_ENVVAR, or -1 for no variable
    int index;  // entry of uv or envars
};

// One expression function: three-letter name and number of arguments.
struct ExprFunction {
    const char* name;
    int arity;
};
constexpr int NFUNCS = 39;
extern const ExprFunction funcs[NFUNCS];

// Fixed strings of truth and failure.
extern const char truem[];   // "TRUE"
extern const char falsem[];  // "FALSE"
extern const char errorm[];  // "ERROR"

// Marks every user variable free; run once at start-up.
void varinit();
// Integer to ascii: decimal form of n (valid until the next call).
const char* itoa(int n);
// String to logical: F... false, T... true, else a non-zero number.
int stol(const char* s);
// Logical to string: "TRUE" or "FALSE".
const char* ltos(int b);
// Make upper / make lower: change ASCII letters in place; return s.
char* mkupper(char* s);
char* mklower(char* s);
// Macro absolute value, wrapping like the language's arithmetic.
int mabs(int n);
// Editor random: the next number of the generator seeded by `seed`.
int ernd();
// String index: 1-based position of pattern in source (eq), 0 when absent.
int sindex(const char* source, const char* pattern);
// Translate: each character of source found in lookup becomes the character
// of trans at the same place (valid until the next call).
const char* xlat(const char* source, const char* lookup, const char* trans);

// Get type: the kind of a token.
int gettyp(const char* token);
// Get value: the value of a token (the token may be overwritten). The
// result is valid until the next evaluation.
const char* getval(char* token);
// Get function: runs the expression function named (after "&"), reading its
// arguments from the command line.
const char* gtfun(const char* name);
// Get user variable / get environment variable: values by name (no prefix).
const char* gtusr(const char* name);
const char* gtenv(const char* name);
// The first (at most 127) bytes of the kill buffer.
const char* getkill();
// Resolves a variable written with its prefix; may create a user variable.
// `name` (size bytes) may be replaced by an indirect name.
void findvar(char* name, VariableRef* ref, int size);
// Set variable: assigns a value to the variable ref denotes.
int svar(VariableRef* ref, const char* value);

// Commands
// getctext: get current text. The dot line's first 127 bytes, NUL-terminated,
// in storage that stays valid until the next call.
char* getctext();
// putctext: put current text. Replaces the dot line with `s` (the old text
// goes to the kill buffer); dot ends on the new line.
int putctext(const char* s);

int setvar(int has_arg, int count);  // "set"
