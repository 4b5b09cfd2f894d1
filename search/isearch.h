/*
 * Declares the forward and reverse incremental search commands, sharing one signature.
 */
#pragma once

#include "core/edef.h"


// Commands
int fisearch(int has_arg, int count);  // "incremental-search"
int risearch(int has_arg, int count);  // "reverse-incremental-search"
