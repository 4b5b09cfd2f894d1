#pragma once

#include "state/edef.h"

// One raw character, from a playing keyboard macro or the terminal.
int tgetc();
// Re-eat: pushes `character` back so the next raw terminal read returns it
// (incremental search hands the key that ended it to the command loop).
void reeat(int character);
// Un-eat: the terminal read operation installed by reeat.
int uneat();
// Called often by long work (a counted command, a macro loop, a search, a
// fill): true when the abort key was typed since the work began; it then
// says "[Aborted]" once, and the work returns STATUS_ABORT. Other keys typed
// meanwhile are kept for tgetc. A pending hang-up or terminate signal, or a
// terminal that has hung up, ends the editor here as it does when idle.
int work_stopped();
// The rest of a typed character: in UTF-8 mode, after the first byte of a
// UTF-8 sequence, reads its continuation bytes with tgetc. Writes the bytes
// (first included, at most 4) to seq and returns how many; a byte read that
// cannot continue the sequence ends it and is given in *left (-1: none).
// Outside UTF-8 mode reads nothing: seq holds first alone.
int tgetseq(int first, char* seq, int* left);
// One key code without prefix folding.
int get1key();
// One command key with the meta and ^X prefixes folded in.
int getcmd();
// Yes/no question: STATUS_TRUE, STATUS_FALSE or STATUS_ABORT.
int mlyesno(const char* prompt);
// Reads a reply ended by return (from the command line when clexec). The
// kind (PromptKind) chooses the history Up and Down walk ($history) and
// whether Tab completes a file or buffer name ($complete).
int mlreply(const char* prompt, char* buf, int size, int kind = PROMPT_PLAIN);
// The same with a chosen terminator key code.
int mlreplyt(const char* prompt, char* buf, int size, int terminator, int kind = PROMPT_PLAIN);
// The interactive reader behind mlreply and mlreplyt. A reply it returns
// that is not empty joins the kind's history.
int getstring(const char* prompt, char* buf, int size, int terminator, int kind = PROMPT_PLAIN);
// Adds the len bytes of a reply to the front of the history of its kind,
// unless it is the newest there already; the oldest past NHISTORY go.
void remember(int kind, const char* reply, int len);
// Writes the prompt being answered (prompt_shown) again with its reply so
// far, after the whole screen was redrawn.
void redrawprompt();
// Echo of a reply past the prompt: one byte (counted in ttcol even where the
// last column hides it), and the erasing of the `width` columns before ttcol.
void echobyte(int c);
void unechocols(int width);
// Key code to plain character and back.
int ectoc(int code);
int ctoec(int c);
// Write a string on the message line at the cursor, as mlputs does (caret
// forms, never the last column, ttcol counted), when disinp (outstring) or
// discmd (ostring) is on.
void outstring(const char* s);
void ostring(const char* s);

// Commands
int ctrlg(int has_arg, int count);   // "abort-command"
int ctlxlp(int has_arg, int count);  // "begin-macro"
int ctlxrp(int has_arg, int count);  // "end-macro"
int ctlxe(int has_arg, int count);   // "execute-macro"
