// The file cipher and the command that sets a buffer's key.
#include "editor/files/crypt.h"
#include "screen/display.h"
#include "screen/input.h"
#include "state/edef.h"

#include <cstdint>
#include <cstring>

// The cipher state (crypt_key_reg, crypt_salt) is shared by every buffer and
// meaningful only within one file transfer.

int mod95(int n) {
    int r = n % 95;
    return r < 0 ? r + 95 : r;
}

void myencrypt(char* bptr, unsigned len) {
    if (bptr == nullptr) {
        crypt_key_reg = static_cast<int32_t>(len);
        crypt_salt = static_cast<int32_t>(len);
        return;
    }
    uint32_t key = static_cast<uint32_t>(crypt_key_reg);
    int32_t salt = crypt_salt;
    for (unsigned i = 0; i < len; ++i) {
        int c = static_cast<signed char>(bptr[i]);
        if (c < 32 || c > 126) continue;
        key &= 0x1FFFFFFFu;
        if (key & 0x10000000u) key ^= static_cast<uint32_t>(CRYPT_MASK);
        int e = mod95(static_cast<int>(key % 95u) + 32 - c) + 32;
        if (++salt > CRYPT_SALT_LIMIT) salt = 0;
        // Wrapping 32-bit arithmetic: done unsigned, so overflow is defined.
        key = static_cast<uint32_t>(c) + 2u * key + static_cast<uint32_t>(e) + static_cast<uint32_t>(salt);
        bptr[i] = static_cast<char>(e);
    }
    crypt_key_reg = static_cast<int32_t>(key);
    crypt_salt = salt;
}

std::size_t cryptcopy(char* dst, std::size_t room, const char* src, std::size_t n, bool crypt) {
    std::size_t take = n < room ? n : room;
    std::memcpy(dst, src, take);
    // The cipher runs on from byte to byte, so enciphering the copied piece
    // at once equals enciphering it one byte at a time.
    if (crypt) myencrypt(dst, static_cast<unsigned>(take));
    return take;
}

int setkey(int, int) {
    char key[NPAT - 1];
    int odisinp = disinp;
    disinp = 0;
    int s = mlreply("Encryption String: ", key, NPAT - 1);
    disinp = odisinp;
    if (s != STATUS_TRUE) return s;
    myencrypt(nullptr, CRYPT_START);
    myencrypt(key, static_cast<unsigned>(strlen(key)));
    // crypt_key holds 128 bytes; the reply holds at most 126 characters.
    memset(curbp->crypt_key, 0, sizeof curbp->crypt_key);
    memcpy(curbp->crypt_key, key, strlen(key));
    mlwrite(" ");
    return s;
}
