#pragma once

#include "core/edef.h"


// Commands
int execprg(int has_arg, int count);  // "execute-program"
int filter(int has_arg, int count);  // "filter-buffer"
int spawncli(int has_arg, int count);  // "i-shell"
int pipecmd(int has_arg, int count);  // "pipe-command"
int spawn(int has_arg, int count);  // "shell-command"
int bktoshell(int has_arg, int count);  // "suspend-tovik"
