#pragma once

#include "core/edef.h"

// Enciphers or deciphers `len` bytes in place; a null buffer resets the key.
void myencrypt(char* bptr, unsigned len);

// Commands
int setkey(int has_arg, int count);  // "set-encryption-key"
