/*
 * Draws tokens from OpenSSL's random generator and computes SHA-256 digests, both returned as
 * lowercase hex.
 */
#include "secrets.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace server {

namespace {
std::string HexOf(const unsigned char* bytes, size_t size) {
    static const char Digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        // The high half goes first, so the byte 0x3f becomes "3f".
        text += Digits[bytes[i] >> 4];
        text += Digits[bytes[i] & 15];
    }
    return text;
}
}  // namespace

std::string NewToken() {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("no random bytes for a token");
    return HexOf(bytes, sizeof bytes);
}

std::string Sha256Hex(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    // `size` is the length EVP_Digest wrote, 32 for SHA-256, not the buffer's larger capacity.
    return HexOf(digest, size);
}

}  // namespace server
