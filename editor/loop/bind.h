#pragma once

#include "state/edef.h"

// Fills keytab with the default bindings, as before main runs (and again
// when the editor is reset).
void default_bindings();
// Reads a key for the binding commands.
int getckey(int single);
// Removes the binding of a key: STATUS_TRUE if one was removed.
int unbindchar(int code);
// Fills and shows the binding list.
int buildlist(int all, const char* text);
// True when `text` occurs in `source`.
int strinc(const char* source, const char* text);

// The command name table in its fixed order, ended by an entry without a
// function; install_seams makes `names` point at it.
extern const NameBinding command_names[];

// Commands
int apro(int has_arg, int count);       // "apropos"
int bindtokey(int has_arg, int count);  // "bind-to-key"
int desbind(int has_arg, int count);    // "describe-bindings"
int deskey(int has_arg, int count);     // "describe-key"
int unbindkey(int has_arg, int count);  // "unbind-key"
