/*
 * Keeps named secret values behind one interface, either in the session's Secret Service or in an
 * escaped text file. The first request for the store picks the backend, and the choice then stays
 * in a single static slot until another store is installed. The file backend holds nothing in
 * memory: a lookup parses the file again, and a change reads it, edits the map and writes it
 * whole. The functions at the end use a store to take over values still held in the profile.
 */
#include "online/SecretStore.h"

#include "platform/Profile.h"
#include "platform/SpecialFolders.h"

#include <libsecret/secret.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// Encodes the bytes that would break the line format: the escape sign, the separator and control
// characters such as a newline. "a=b" becomes "a%3Db", as '=' is 0x3D. The loop variable is
// unsigned so that UTF-8 bytes from 0x80 up pass through instead of counting as below 0x20.
std::string Escape(const std::string& text)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (c == '%' || c == '=' || c < 0x20 || c == 0x7F) {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Needs two characters after the sign; a '%' without two hex digits behind it is kept as
        // it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            const std::string hex = text.substr(i + 1, 2);
            char* end = nullptr;
            const long value = std::strtol(hex.c_str(), &end, 16);
            if (end == hex.c_str() + 2) {
                out += static_cast<char>(value);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// A file that cannot be opened gives an empty map, so the first Store starts from nothing. Lines
// without '=' are skipped, and of repeated keys the last one wins.
std::map<std::string, std::string> ReadSecretFile(const std::string& path)
{
    std::map<std::string, std::string> values;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // The first '=' is the separator, because Escape leaves none inside a key.
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            values[Unescape(line.substr(0, equals))] = Unescape(line.substr(equals + 1));
    }
    return values;
}

// Writes a neighbouring file and renames it over the old one, so readers see either the old
// contents or the new. On failure the old file stays in place.
bool WriteSecretFile(const std::string& path, const std::map<std::string, std::string>& values)
{
    // Missing folders are made for the user alone.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0700);
    // In the same folder as the target, since a rename cannot cross file systems.
    const std::string temporary = path + ".new";
    // Made private before a byte is written.
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // The mode given to open counts only when the file is created; a leftover temporary would keep
    // its own.
    fchmod(fd, 0600);
    std::string text;
    for (const auto& [key, value] : values)
        text += Escape(key) + "=" + Escape(value) + "\n";
    // A short write counts as failure, so a truncated file never replaces the full one.
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const bool closed = close(fd) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

const SecretSchema* CantivoSchema()
{
    static const SecretSchema* schema = [] {
        // Static storage outlives the calls that use the pointer, and its zeroed remaining
        // attributes end the list.
        static SecretSchema s{};
        s.name = "org.cantivo.OnlineServices";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0].name = "name";
        s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return &s;
    }();
    return schema;
}

class CSessionSecretStore : public ISecretStore {
public:
    std::optional<wxString> Lookup(const wxString& key) override
    {
        GError* error = nullptr;
        // The null after the name and value ends the variable arguments. A failed lookup and an
        // absent key both come back as no value.
        gchar* value = secret_password_lookup_sync(CantivoSchema(), nullptr, &error, "name",
                                                   static_cast<const char*>(key.utf8_str()), nullptr);
        if (error)
            g_error_free(error);
        if (!value)
            return std::nullopt;
        wxString text = wxString::FromUTF8(value);
        secret_password_free(value);
        return text;
    }
    bool Store(const wxString& key, const wxString& value) override
    {
        GError* error = nullptr;
        bool ok = false;
        const std::string name = key.utf8_string();
        if (value.empty()) {
            secret_password_clear_sync(CantivoSchema(), nullptr, &error, "name", name.c_str(), nullptr);
            // Judged by the error, not the return value, which is also false when there was
            // nothing to remove.
            ok = error == nullptr;
        } else {
            const std::string label = "Cantivo " + name;
            ok = secret_password_store_sync(CantivoSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                            value.utf8_string().c_str(), nullptr, &error, "name", name.c_str(),
                                            nullptr);
        }
        if (error)
            g_error_free(error);
        return ok;
    }
};

std::unique_ptr<ISecretStore>& InstalledStore()
{
    static std::unique_ptr<ISecretStore> store;
    return store;
}

} // namespace

CFileSecretStore::CFileSecretStore(const wxString& path) : m_path(path) {}

std::optional<wxString> CFileSecretStore::Lookup(const wxString& key)
{
    const auto values = ReadSecretFile(m_path.utf8_string());
    const auto found = values.find(key.utf8_string());
    if (found == values.end())
        return std::nullopt;
    return wxString::FromUTF8(found->second);
}

bool CFileSecretStore::Store(const wxString& key, const wxString& value)
{
    auto values = ReadSecretFile(m_path.utf8_string());
    if (value.empty())
        values.erase(key.utf8_string());
    else
        values[key.utf8_string()] = value.utf8_string();
    return WriteSecretFile(m_path.utf8_string(), values);
}

// Asks the bus whether the service name has an owner, which does not start the service. No bus, a
// failed call or no reply within 2000 ms all give null.
std::unique_ptr<ISecretStore> OpenSessionSecretStore()
{
    // Asking a session without a running Secret Service would wait for it to start.
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        if (error)
            g_error_free(error);
        return nullptr;
    }
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner",
                                                  g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"),
                                                  G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error);
    // Stays false when the call brings no reply.
    gboolean owned = FALSE;
    if (reply) {
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
    }
    if (error)
        g_error_free(error);
    g_object_unref(bus);
    if (!owned)
        return nullptr;
    return std::make_unique<CSessionSecretStore>();
}

// The reference is valid until SetSecretStore replaces the store. The slot is filled without a
// lock.
ISecretStore& GetSecretStore()
{
    auto& store = InstalledStore();
    if (!store) {
        store = OpenSessionSecretStore();
        if (!store)
            store = std::make_unique<CFileSecretStore>(GetUserAppDataFolder() + "/Cantivo/secrets");
    }
    return *store;
}

// Destroys the store installed before; passing null makes the next GetSecretStore choose afresh.
void SetSecretStore(std::unique_ptr<ISecretStore> store)
{
    InstalledStore() = std::move(store);
}

void RemovePlainValue(IProfileValues* profile, const wxString& section, const wxString& key,
                      void (*removeFromProfile)(const wxString& section, const wxString& key))
{
    // The callback takes precedence over the profile; with neither given, nothing happens.
    if (removeFromProfile)
        removeFromProfile(section, key);
    else if (profile)
        profile->WriteProfileString(section, key, wxString());
}

wxString ReadSecretMovingPlainValue(ISecretStore& store, const wxString& key, IProfileValues* profile,
                                    const wxString& section,
                                    void (*removeFromProfile)(const wxString& section, const wxString& key))
{
    // Picks the six-argument overload, with one name serving both sides.
    return ReadSecretMovingPlainValue(store, key, profile, section, key, removeFromProfile);
}

wxString ReadSecretMovingPlainValue(ISecretStore& store, const wxString& storeKey, IProfileValues* profile,
                                    const wxString& section, const wxString& profileKey,
                                    void (*removeFromProfile)(const wxString& section, const wxString& key))
{
    // An empty stored value counts as missing, so the profile is still consulted.
    if (std::optional<wxString> value = store.Lookup(storeKey); value && !value->empty())
        return *value;
    if (!profile)
        return wxString();
    const wxString plain = profile->GetProfileString(section, profileKey);
    if (plain.empty())
        return wxString();
    // A value an older version left in the settings file: into the store, out of the file.
    if (store.Store(storeKey, plain))
        RemovePlainValue(profile, section, profileKey, removeFromProfile);
    // Returned even if the store refused it; the profile then keeps its copy and the next call
    // tries the move again.
    return plain;
}
