// What the program and the crypto module (libcantivo_crypto.so, loaded the first time a
// password is hashed or checked, a service request is signed or the remote server's
// certificate is made) know of each other: a table of plain functions of standard types.
// The module links the crypto library; the program does not.
#pragma once

#include <cstddef>

class wxString;

namespace cryptomodule {

inline constexpr char kTableFunction[] = "CantivoCryptoFunctions";
inline constexpr char kModuleFileName[] = "libcantivo_crypto.so";
// Raised whenever the table below changes, so a module from another build is refused.
inline constexpr int kInterfaceVersion = 1;
inline constexpr size_t kSha1Bytes = 20;

struct Functions {
    int version;
    // Cryptographically strong random bytes; false when the generator failed.
    bool (*randomBytes)(unsigned char* out, size_t count);
    // PBKDF2 with HMAC-SHA-256.
    bool (*pbkdf2Sha256)(const char* password, size_t passwordLength, const unsigned char* salt, size_t saltLength,
                         int iterations, unsigned char* out, size_t outLength);
    // Compares in a time that does not depend on where the bytes differ; 0 when equal.
    int (*constantTimeCompare)(const void* a, const void* b, size_t count);
    // SHA-1 of the bytes into kSha1Bytes bytes.
    bool (*sha1)(const void* bytes, size_t count, unsigned char* out);
    // Base64 of the bytes with no line breaks into out (4 * ((count + 2) / 3) + 1 bytes);
    // returns the length written before the terminating zero.
    int (*base64)(const unsigned char* bytes, size_t count, char* out);
    // A self-signed certificate (10 years, a new 2048-bit RSA key, SHA-256) for the common
    // name, with the subject alternative names ("DNS:...,IP:...") and the serial number,
    // as PEM: the private key, then the certificate. Null when it could not be made; the
    // text is released with releaseText.
    char* (*makeCertificatePem)(const char* commonName, const char* alternativeNames, const unsigned char* serial,
                                size_t serialLength, size_t* length);
    void (*releaseText)(char* text);
};

} // namespace cryptomodule

// The crypto functions, from the module opened on the first call; null when the module is
// missing, and then *error says which component is not available (without error, the user
// is warned of it).
const cryptomodule::Functions* CryptoLibrary(wxString* error = nullptr);
// Whether the module has been opened in this run.
bool IsCryptoModuleLoaded();
