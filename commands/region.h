#pragma once

#include "core/edef.h"

// Fills a region from dot and mark; STATUS_FALSE (with a message) when no mark.
int getregion(Region* rp);

// Commands
int lowerregion(int has_arg, int count);  // "case-region-lower"
int upperregion(int has_arg, int count);  // "case-region-upper"
int copyregion(int has_arg, int count);  // "copy-region"
int killregion(int has_arg, int count);  // "kill-region"
