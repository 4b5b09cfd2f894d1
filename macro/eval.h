#pragma once

#include "core/edef.h"


// Commands
int setvar(int has_arg, int count);  // "set"
