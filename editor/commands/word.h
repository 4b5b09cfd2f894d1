/*
 * Declares the editor's word and paragraph commands, which share the signature of commands such as
 * setkey and filesave: two ints in, one int out, with the quoted command name noted beside each
 * declaration.
 */
#pragma once

#include "state/edef.h"

// Commands
int capword(int has_arg, int count);    // "case-word-capitalize"
int lowerword(int has_arg, int count);  // "case-word-lower"
int upperword(int has_arg, int count);  // "case-word-upper"
int wordcount(int has_arg, int count);  // "count-words"
int delfword(int has_arg, int count);   // "delete-next-word"
int delbword(int has_arg, int count);   // "delete-previous-word"
int fillpara(int has_arg, int count);   // "fill-paragraph"
int killpara(int has_arg, int count);   // "kill-paragraph"
int forwword(int has_arg, int count);   // "next-word"
int backword(int has_arg, int count);   // "previous-word"
int wrapword(int has_arg, int count);   // "wrap-word"
