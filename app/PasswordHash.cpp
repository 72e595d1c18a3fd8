/*
 * Turns a password into a salted PBKDF2 string and checks typed passwords against such a string.
 * MakePasswordHash writes the iteration count and the salt next to the hash, and CheckPassword
 * reads them back and runs the same Derive step, so both must agree on format and field order. The
 * hashing itself comes from a crypto component that may be absent; then no hash is made and no
 * hash matches.
 */
#include "app/PasswordHash.h"

#include "platform/CryptoModule.h"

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
    // Two digits make one byte, so an odd length cannot be valid; "0aff" gives 10 and 255.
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

std::vector<unsigned char> Derive(const cryptomodule::Functions& crypto, const wxString& password,
                                  const std::vector<unsigned char>& salt, int iterations)
{
    const wxScopedCharBuffer utf8 = password.utf8_str();
    std::vector<unsigned char> hash(kHashBytes);
    crypto.pbkdf2Sha256(utf8.data(), utf8.length(), salt.data(), salt.size(), iterations, hash.data(), hash.size());
    return hash;
}
} // namespace

wxString MakePasswordHash(const wxString& password)
{
    // The component is opened only for a password to hash.
    return password.empty() ? wxString() : MakePasswordHash(password, CryptoLibrary());
}

wxString MakePasswordHash(const wxString& password, const cryptomodule::Functions* crypto)
{
    if (password.empty())
        return wxString();
    // Without the component no hash can be made: the password is not kept as typed but
    // as a stored form that matches no password, so logins are refused until it is set
    // again (the user was told the component is missing).
    if (!crypto)
        return wxString(kPrefix);
    // Each call draws a new salt, so the same password gives a different string every time. Stored
    // forms cannot be compared with each other; use CheckPassword.
    std::vector<unsigned char> salt(kSaltBytes);
    crypto->randomBytes(salt.data(), salt.size());
    // The count is stored with the hash, so hashes made earlier still verify after kIterations is
    // changed.
    return wxString(kPrefix) + wxString::Format("%d$", kIterations) + ToHex(salt) + "$" +
           ToHex(Derive(*crypto, password, salt, kIterations));
}

// Looks at the prefix alone; the fields behind it are checked by CheckPassword.
bool IsPasswordHash(const wxString& stored) { return stored.StartsWith(kPrefix); }

bool CheckPassword(const wxString& stored, const wxString& password)
{
    if (!IsPasswordHash(stored))
        return stored == password;
    const wxArrayString parts = wxSplit(stored.Mid(wxStrlen(kPrefix)), '$', 0);
    long iterations = 0;
    std::vector<unsigned char> salt, expected;
    // The number of parts is tested first, which keeps the indexing in range. The upper limit
    // bounds the time one login can take and lets the count fit an int. The bare prefix stored
    // when the component is absent has too few parts and is refused here.
    if (parts.size() != 3 || !parts[0].ToLong(&iterations) || iterations < 1 || iterations > 10000000 ||
        !FromHex(parts[1], salt) || !FromHex(parts[2], expected) || expected.size() != kHashBytes)
        return false;
    const cryptomodule::Functions* crypto = CryptoLibrary();
    if (!crypto)
        return false;
    const std::vector<unsigned char> actual = Derive(*crypto, password, salt, static_cast<int>(iterations));
    // Both buffers hold kHashBytes bytes: Derive sizes one, and the check above ensures the other.
    return crypto->constantTimeCompare(actual.data(), expected.data(), kHashBytes) == 0;
}
