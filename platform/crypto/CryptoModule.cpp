// The crypto module: the only thing that links the crypto library. The program opens it the
// first time a password, a signed request or the remote server's certificate needs it.
#include "platform/CryptoModule.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509v3.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The free function is a template argument, so the pointers carry no deleter state. It must return
// void, which is why BioPtr uses BIO_free_all and not BIO_free, which returns an int.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

// The library takes these lengths as int. The callers test this before the cast, as a larger size
// would not survive it.
bool Fits(size_t count) { return count <= size_t(INT_MAX); }

bool RandomBytes(unsigned char* out, size_t count)
{
    // RAND_bytes reports failure as 0 or -1, so only 1 counts; after false the buffer must not be
    // used as random data.
    return Fits(count) && RAND_bytes(out, int(count)) == 1;
}

bool Pbkdf2Sha256(const char* password, size_t passwordLength, const unsigned char* salt, size_t saltLength,
                  int iterations, unsigned char* out, size_t outLength)
{
    return Fits(passwordLength) && Fits(saltLength) && Fits(outLength) &&
           PKCS5_PBKDF2_HMAC(password, int(passwordLength), salt, int(saltLength), iterations, EVP_sha256(),
                             int(outLength), out) == 1;
}

// Zero means equal. Another result does not tell which side is greater, so it cannot be used for
// sorting; both buffers must hold count bytes.
int ConstantTimeCompare(const void* a, const void* b, size_t count) { return CRYPTO_memcmp(a, b, count); }

bool Sha1(const void* bytes, size_t count, unsigned char* out)
{
    // Fetched once: looking the algorithm up costs more than hashing a request.
    static EVP_MD* const sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    unsigned int length = 0;
    // The caller's buffer must have room for the 20 bytes of the digest. If the fetch failed, the
    // pointer stays null and every later call returns false as well.
    return sha1 && EVP_Digest(bytes, count, out, &length, sha1, nullptr) == 1;
}

int Base64(const unsigned char* bytes, size_t count, char* out)
{
    // The output needs 4 characters for each started group of 3 bytes, plus a final zero: 5 bytes
    // give 8 characters and take 9. The returned length leaves out the zero.
    return Fits(count) ? EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out), bytes, int(count)) : -1;
}

bool AddExtension(X509* cert, int nid, const char* value)
{
    // The certificate is both issuer and subject, as it signs itself. There is no configuration
    // database behind the context, so the value must be complete in itself.
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        return false;
    // The certificate takes a copy of the extension, so ours is freed whether or not the call
    // succeeded.
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// Generates a 2048-bit RSA key and a certificate signed with it, and returns both as one PEM text,
// the key first. The caller hands the text back to ReleaseText; *length is set on success only and
// excludes the final zero.
char* MakeCertificatePem(const char* commonName, const char* alternativeNames, const unsigned char* serial,
                         size_t serialLength, size_t* length)
{
    KeyPtr key(EVP_RSA_gen(2048));
    CertPtr cert(X509_new());
    if (!key || !cert || !Fits(serialLength))
        return nullptr;
    // Versions count from zero: 2 is X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    // The serial is read with the highest byte first, so 01 00 is 256.
    BIGNUM* number = BN_bin2bn(serial, int(serialLength), nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get()));
    BN_free(number);
    // Valid from an hour ago, so a peer whose clock is somewhat behind still accepts it, until
    // 3650 days from now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * 3650);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // The name is copied, so the CN entry must be in it before this call.
    X509_set_issuer_name(cert.get(), name);
    // Signing comes last because the signature covers the names, dates, key and extensions set
    // above.
    if (!AddExtension(cert.get(), NID_subject_alt_name, alternativeNames) ||
        !AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !X509_sign(cert.get(), key.get(), EVP_sha256()))
        return nullptr;
    BioPtr out(BIO_new(BIO_s_mem()));
    if (!PEM_write_bio_PrivateKey(out.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) ||
        !PEM_write_bio_X509(out.get(), cert.get()))
        return nullptr;
    char* data = nullptr;
    // The data belongs to the BIO, goes away with it and has no final zero, hence the copy with
    // one byte more.
    const long size = BIO_get_mem_data(out.get(), &data);
    char* text = static_cast<char*>(std::malloc(size_t(size) + 1));
    if (!text)
        return nullptr;
    std::memcpy(text, data, size_t(size));
    text[size] = '\0';
    *length = size_t(size);
    return text;
}

void ReleaseText(char* text) { std::free(text); }

} // namespace

extern "C" __attribute__((visibility("default"))) const cryptomodule::Functions* CantivoCryptoFunctions()
{
    // The initialisers are matched by position, so their order must follow the fields of
    // Functions. The table is static and stays valid while the module is loaded.
    static const cryptomodule::Functions table{
        cryptomodule::kInterfaceVersion,
        &RandomBytes,
        &Pbkdf2Sha256,
        &ConstantTimeCompare,
        &Sha1,
        &Base64,
        &MakeCertificatePem,
        &ReleaseText,
    };
    return &table;
}
