/*
 * Declares the hunting, replacing and plain searching commands, which all take an argument flag
 * and a count.
 */
#pragma once

#include "core/edef.h"


// Commands
int forwhunt(int has_arg, int count);  // "hunt-forward"
int backhunt(int has_arg, int count);  // "hunt-backward"
int qreplace(int has_arg, int count);  // "query-replace-string"
int sreplace(int has_arg, int count);  // "replace-string"
int forwsearch(int has_arg, int count);  // "search-forward"
int backsearch(int has_arg, int count);  // "search-reverse"
