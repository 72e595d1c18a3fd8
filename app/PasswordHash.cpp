#include "app/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <vector>

namespace {
constexpr const char* kPrefix = "pbkdf2-sha256$";
constexpr int kIterations = 100000;
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;

wxString ToHex(const std::vector<unsigned char>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    wxString out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

bool FromHex(const wxString& text, std::vector<unsigned char>& out)
{
    if (text.length() % 2)
        return false;
    out.clear();
    for (size_t i = 0; i < text.length(); i += 2) {
        unsigned long v = 0;
        if (!text.Mid(i, 2).ToULong(&v, 16))
            return false;
        out.push_back(static_cast<unsigned char>(v));
    }
    return true;
}

std::vector<unsigned char> Derive(const wxString& password, const std::vector<unsigned char>& salt, int iterations)
{
    const wxScopedCharBuffer utf8 = password.utf8_str();
    std::vector<unsigned char> hash(kHashBytes);
    PKCS5_PBKDF2_HMAC(utf8.data(), static_cast<int>(utf8.length()), salt.data(), static_cast<int>(salt.size()),
                      iterations, EVP_sha256(), static_cast<int>(hash.size()), hash.data());
    return hash;
}
} // namespace

wxString MakePasswordHash(const wxString& password)
{
    if (password.empty())
        return wxString();
    std::vector<unsigned char> salt(kSaltBytes);
    RAND_bytes(salt.data(), static_cast<int>(salt.size()));
    return wxString(kPrefix) + wxString::Format("%d$", kIterations) + ToHex(salt) + "$" +
           ToHex(Derive(password, salt, kIterations));
}

bool IsPasswordHash(const wxString& stored) { return stored.StartsWith(kPrefix); }

bool CheckPassword(const wxString& stored, const wxString& password)
{
    if (!IsPasswordHash(stored))
        return stored == password;
    const wxArrayString parts = wxSplit(stored.Mid(wxStrlen(kPrefix)), '$', 0);
    long iterations = 0;
    std::vector<unsigned char> salt, expected;
    if (parts.size() != 3 || !parts[0].ToLong(&iterations) || iterations < 1 || iterations > 10000000 ||
        !FromHex(parts[1], salt) || !FromHex(parts[2], expected) || expected.size() != kHashBytes)
        return false;
    const std::vector<unsigned char> actual = Derive(password, salt, static_cast<int>(iterations));
    return CRYPTO_memcmp(actual.data(), expected.data(), kHashBytes) == 0;
}
