#pragma once

#include "state/edef.h"

// The file cipher: a self-inverse stream cipher over the printable bytes
// 32..126. Every other byte passes through unchanged and leaves the state
// alone, so enciphered text keeps its length and its line structure.

// Its three fixed values (CRYPT_START, CRYPT_MASK, CRYPT_SALT_LIMIT) are in
// state/estruct.h, where the shared state takes its start value.

// Enciphers or deciphers `len` bytes in place, advancing the cipher state.
// A null `bptr` resets the state: key and salt both become `len` (callers
// pass CRYPT_START).
void myencrypt(char* bptr, unsigned len);
// Copies as many of the n bytes at src as fit into the room bytes at dst,
// enciphering the copy when crypt; returns how many were copied.
std::size_t cryptcopy(char* dst, std::size_t room, const char* src, std::size_t n, bool crypt);
// n reduced modulo 95 into 0..94, negative n included.
int mod95(int n);

// Commands
int setkey(int has_arg, int count);  // "set-encryption-key"
