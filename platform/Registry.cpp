/*
 * Keeps a registry in the manner of Windows in one INI file per root: a key is a section named by
 * its full path, a value is an entry whose text starts with its type. The free functions check the
 * handle, pick the root's file and work on it under one mutex. CRegistry builds on them and holds
 * the values of one key in memory as entries. Setting a named entry under an open key also writes
 * it to the store, except while LoadValues fills the entries from there.
 */
#include "platform/Registry.h"

#include "platform/Profile.h"
#include "platform/SpecialFolders.h"

#include <filesystem>
#include <mutex>
#include <system_error>

// What a handle points to. The two roots are the static objects below; the others come from
// OpenOrCreate and belong to the caller until RegistryCloseKey. No file pointer is kept, because
// StoreOf may replace the file object between two calls.
struct RegistryKey {
    int root;          // 0 current user, 1 local machine
    bool isRoot;
    wxString path;     // section name: encoded parts joined by backslashes
    uint32_t access;
};

namespace {
RegistryKey g_currentUser{0, true, wxString(), KEY_ALL_ACCESS};
RegistryKey g_localMachine{1, true, wxString(), KEY_ALL_ACCESS};

// Guards g_stores and the files in it. A pointer from StoreOf is good only while this is held,
// since a later StoreOf may replace the object.
std::recursive_mutex g_mutex;

struct RootStore {
    wxString path;
    std::unique_ptr<CProfileFile> file;
};
RootStore g_stores[2];

wxString StorePathOf(int root)
{
    const wxString folder = root == 0 ? GetUserAppDataFolder() : GetCommonAppDataFolder();
    // StoreOf turns the empty path into null, and calls on keys of that root then report NotFound.
    if (folder.empty())
        return wxString();
    return folder + (root == 0 ? "/Velmora/registry-user.ini" : "/Velmora/registry-machine.ini");
}

// The store of a root; the folders come from the environment, so the file is chosen
// again when they changed.
CProfileFile* StoreOf(const RegistryKey* key)
{
    RootStore& store = g_stores[key->root];
    const wxString path = StorePathOf(key->root);
    if (path.empty())
        return nullptr;
    if (!store.file || store.path != path) {
        store.path = path;
        store.file = std::make_unique<CProfileFile>(path);
    }
    return store.file.get();
}

bool PrepareFolder(const CProfileFile& file)
{
    std::error_code ec;
    // The return value is false also when the folder already exists, so only the error code tells
    // a failure.
    std::filesystem::create_directories(std::filesystem::path(file.GetPath().utf8_string()).parent_path(), ec);
    return !ec;
}

// Names are kept readable; only what the INI lines would misread is escaped as %XX.
wxString EncodeName(const wxString& name, bool isValueName)
{
    if (isValueName && name.empty())
        return "@";   // the default value
    wxString out;
    for (size_t i = 0; i < name.length(); ++i) {
        const wxUniChar c = name[i];
        // Blanks matter only at the ends, where the profile file would trim them. A value really
        // named "@" becomes "%40", apart from the plain "@" of the default value; "a=b" becomes
        // "a%3Db".
        const bool edge = i == 0 || i + 1 == name.length();
        const bool escape = c == '%' || c == '=' || c == '[' || c == ']' || c == ';' || c == '"' ||
                            c == '\'' || c.GetValue() < 0x20 || (edge && (c == ' ')) ||
                            (i == 0 && c == '@');
        if (escape)
            out << wxString::Format("%%%02X", static_cast<unsigned>(c.GetValue()));
        else
            out << c;
    }
    return out;
}

int HexDigit(wxUniChar c)
{
    const auto v = c.GetValue();
    if (v >= '0' && v <= '9')
        return int(v - '0');
    if (v >= 'A' && v <= 'F')
        return int(v - 'A' + 10);
    if (v >= 'a' && v <= 'f')
        return int(v - 'a' + 10);
    return -1;
}

// Turns %XX back into its character: "%3D" gives 3 * 16 + 13 = 61, the '='. A '%' without two hex
// digits after it stays as it stands.
wxString Unescape(const wxString& text)
{
    wxString out;
    for (size_t i = 0; i < text.length(); ++i) {
        if (text[i] == '%' && i + 2 < text.length() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            out << wxUniChar(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out << text[i];
        }
    }
    return out;
}

// The test for "@" comes before the unescaping: a stored "%40" is a value really named "@", not
// the default one.
wxString DecodeName(const wxString& stored) { return stored == "@" ? wxString() : Unescape(stored); }

// Text values: '%' and control characters (zeros of multi-strings among them) escaped.
wxString EscapeText(const wxString& text)
{
    wxString out;
    for (const wxUniChar c : text) {
        // Escaping keeps the value on one INI line: "a", zero, "b" is stored as "a%00b", while a
        // plain line feed would split the entry.
        if (c == '%' || c.GetValue() < 0x20)
            out << wxString::Format("%%%02X", static_cast<unsigned>(c.GetValue()));
        else
            out << c;
    }
    return out;
}

wxString HexBytes(const std::vector<uint8_t>& data)
{
    wxString out;
    for (uint8_t b : data)
        out << wxString::Format("%02x", b);
    return out;
}

// High digit first: "0aff" gives 0x0a and 0xff. Empty text is a value of no bytes, not an error as
// in the profile's GetBinary.
std::optional<std::vector<uint8_t>> ParseHexBytes(const wxString& text)
{
    if (text.length() % 2 != 0)
        return std::nullopt;
    std::vector<uint8_t> data(text.length() / 2);
    for (size_t i = 0; i < data.size(); ++i) {
        const int high = HexDigit(text[2 * i]), low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        data[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return data;
}

// The prefix lets ParseValue restore the type: the REG_DWORD 255 becomes "dword:000000ff". Other
// types carry their number, so type 11 with the byte 0a is "hex(11):0a". A new form needs a branch
// in both functions.
wxString FormatValue(const RegistryValue& value)
{
    switch (value.type) {
    case REG_SZ:
        return "sz:" + EscapeText(value.text);
    case REG_MULTI_SZ:
        return "multi:" + EscapeText(value.text);
    case REG_DWORD:
        return wxString::Format("dword:%08x", value.number);
    case REG_BINARY:
        return "hex:" + HexBytes(value.data);
    default:
        return wxString::Format("hex(%u):", value.type) + HexBytes(value.data);
    }
}

std::optional<RegistryValue> ParseValue(const wxString& stored)
{
    RegistryValue value;
    wxString rest;
    if (stored.StartsWith("sz:", &rest)) {
        value.type = REG_SZ;
        value.text = Unescape(rest);
    } else if (stored.StartsWith("multi:", &rest)) {
        value.type = REG_MULTI_SZ;
        value.text = Unescape(rest);
    } else if (stored.StartsWith("dword:", &rest)) {
        unsigned long number = 0;
        // A 32-bit number has at most eight hex digits; longer text is refused rather than cut by
        // the cast below.
        if (rest.empty() || rest.length() > 8 || !rest.ToULong(&number, 16))
            return std::nullopt;
        value.type = REG_DWORD;
        value.number = static_cast<uint32_t>(number);
    } else if (stored.StartsWith("hex:", &rest)) {
        const auto data = ParseHexBytes(rest);
        if (!data)
            return std::nullopt;
        value.type = REG_BINARY;
        value.data = *data;
    } else if (stored.StartsWith("hex(", &rest)) {
        unsigned long type = 0;
        // For "hex(11):0a" rest is "11):0a": the type is the decimal number before ')', and the
        // bytes follow the ':'.
        const wxString number = rest.BeforeFirst(')');
        const auto data = ParseHexBytes(rest.AfterFirst(':'));
        if (!number.ToULong(&type) || !data)
            return std::nullopt;
        value.type = static_cast<uint32_t>(type);
        value.data = *data;
    } else {
        return std::nullopt;
    }
    return value;
}

// The encoded section name of subkey below parent.
wxString JoinPath(const RegistryKey* parent, const wxString& subkey)
{
    // Only the parts of subkey are encoded, as the parent's path already is: "Software" with
    // "\A\\B=" gives "Software\A\B%3D". An empty subkey gives the parent's own path.
    wxString path = parent->path;
    // The zero switches off wxSplit's escape character, which by default is the backslash, here
    // the separator itself.
    for (const wxString& part : wxSplit(subkey, '\\', '\0')) {
        if (part.empty())
            continue;   // leading, trailing and doubled separators
        if (!path.empty())
            path << '\\';
        path << EncodeName(part, false);
    }
    return path;
}

// True only for a direct child: below "A", the section "A\B" gives "B", while "A\B\C" and "AB" do
// not count. An empty parent is the root, whose children have no backslash.
bool IsChildOf(const wxString& section, const wxString& parent, wxString* childName)
{
    wxString rest;
    if (parent.empty()) {
        rest = section;
    } else {
        if (section.length() <= parent.length() + 1 || section[parent.length()] != '\\' ||
            section.Left(parent.length()).CmpNoCase(parent) != 0)
            return false;
        rest = section.Mid(parent.length() + 1);
    }
    if (rest.empty() || rest.Contains("\\"))
        return false;
    *childName = rest;
    return true;
}

// Sorted and without duplicates in other letter case, so an index means the same key while the
// file is unchanged. A section "A\B" alone does not make "A" appear below the root; "A" needs a
// section of its own.
std::vector<wxString> ChildNames(const CProfileFile& file, const wxString& parent)
{
    std::vector<wxString> names;
    for (const wxString& section : file.GetSectionNames()) {
        wxString child;
        if (IsChildOf(section, parent, &child) &&
            std::none_of(names.begin(), names.end(), [&](const wxString& n) { return n.CmpNoCase(child) == 0; }))
            names.push_back(child);
    }
    std::sort(names.begin(), names.end(), [](const wxString& a, const wxString& b) { return a.CmpNoCase(b) < 0; });
    return names;
}

bool KeyExists(const CProfileFile& file, const RegistryKey* key)
{
    return key->isRoot || file.HasSection(key->path);
}

// Call with g_mutex held. Each bit of needed must be granted, so 0 passes with whatever rights the
// handle has. Use *file only after Ok.
RegStatus CheckKey(HKEY key, uint32_t needed, CProfileFile** file)
{
    if (!key)
        return RegStatus::InvalidHandle;
    if ((key->access & needed) != needed)
        return RegStatus::AccessDenied;
    *file = StoreOf(key);
    if (!*file)
        return RegStatus::NotFound;
    // A key deleted while open answers no more.
    return KeyExists(**file, key) ? RegStatus::Ok : RegStatus::NotFound;
}

// Runs action on the store of key under the lock, when key is usable with those rights.
template <typename Action>
RegStatus WithKey(HKEY key, uint32_t needed, Action&& action)
{
    // The lock spans check and action, so no registry call on another thread can delete the key or
    // replace the file object between them.
    std::lock_guard lock(g_mutex);
    CProfileFile* file = nullptr;
    const RegStatus status = CheckKey(key, needed, &file);
    return status == RegStatus::Ok ? action(*file) : status;
}

// Shared body of open and create. On Ok *result is a new handle for the caller to close, also when
// an empty subkey opens the parent again; on failure it is null. The rights asked for are stored
// as given and checked when the handle is used.
RegStatus OpenOrCreate(HKEY parent, const wxString& subkey, uint32_t access, HKEY* result, bool create)
{
    std::lock_guard lock(g_mutex);
    *result = nullptr;
    if (!parent)
        return RegStatus::InvalidHandle;
    CProfileFile* file = StoreOf(parent);
    if (!file)
        return RegStatus::NotFound;
    if (!KeyExists(*file, parent))
        return RegStatus::NotFound;
    const wxString path = JoinPath(parent, subkey);
    if (!path.empty() && !file->HasSection(path)) {
        if (!create)
            return RegStatus::NotFound;
        if (!parent->isRoot && !(parent->access & KEY_CREATE_SUB_KEY))
            return RegStatus::AccessDenied;
        if (!PrepareFolder(*file))
            return RegStatus::WriteFailed;
        // Every missing key along the path comes into being, as in the registry.
        CProfileFile::Batch batch(*file);
        wxString prefix;
        // The path is already encoded, so it is only split; encoding a part again would turn its
        // '%' into "%25". For "A\B\C" the sections "A", "A\B" and "A\B\C" are ensured in turn.
        for (const wxString& part : wxSplit(path, '\\', '\0')) {
            prefix << (prefix.empty() ? "" : "\\") << part;
            file->EnsureSection(prefix);
        }
        // Commit also reports earlier failures of the batch, so the results of EnsureSection need
        // no test above.
        if (!batch.Commit())
            return RegStatus::WriteFailed;
    }
    *result = new RegistryKey{parent->root, path.empty() && parent->isRoot, path, access};
    return RegStatus::Ok;
}
} // namespace

HKEY const HKEY_CURRENT_USER = &g_currentUser;
HKEY const HKEY_LOCAL_MACHINE = &g_localMachine;

RegistryValue RegistryValue::String(const wxString& text)
{
    RegistryValue v;
    v.type = REG_SZ;
    v.text = text;
    return v;
}

RegistryValue RegistryValue::Dword(uint32_t number)
{
    RegistryValue v;
    v.type = REG_DWORD;
    v.number = number;
    return v;
}

RegistryValue RegistryValue::Binary(const void* bytes, size_t size)
{
    RegistryValue v;
    v.type = REG_BINARY;
    const auto* p = static_cast<const uint8_t*>(bytes);
    v.data.assign(p, p + size);
    return v;
}

RegistryValue RegistryValue::MultiString(const wxString& characters)
{
    RegistryValue v;
    v.type = REG_MULTI_SZ;
    v.text = characters;
    return v;
}

// Text counts two bytes a character: "abc" as REG_SZ takes (3 + 1) * 2 = 8 with its closing zero.
// A multi-string already has its zeros in text, so none is added.
size_t RegistryValue::DataSize() const
{
    switch (type) {
    case REG_SZ:
        return (text.length() + 1) * 2;
    case REG_MULTI_SZ:
        return text.length() * 2;
    case REG_DWORD:
        return 4;
    default:
        return data.size();
    }
}

RegStatus RegistryOpenKey(HKEY parent, const wxString& subkey, uint32_t access, HKEY* result)
{
    return OpenOrCreate(parent, subkey, access, result, false);
}

RegStatus RegistryCreateKey(HKEY parent, const wxString& subkey, uint32_t access, HKEY* result)
{
    return OpenOrCreate(parent, subkey, access, result, true);
}

void RegistryCloseKey(HKEY key)
{
    // The roots are static objects and must not be deleted. Null is accepted, so the result of a
    // failed open can be closed too.
    if (key && key != HKEY_CURRENT_USER && key != HKEY_LOCAL_MACHINE)
        delete key;
}

RegStatus RegistrySetValue(HKEY key, const wxString& name, const RegistryValue& value)
{
    return WithKey(key, KEY_SET_VALUE, [&](CProfileFile& file) {
        if (key->path.empty())
            return RegStatus::AccessDenied;   // the roots hold keys only
        if (!PrepareFolder(file) || !file.WriteString(key->path, EncodeName(name, true), FormatValue(value)))
            return RegStatus::WriteFailed;
        return RegStatus::Ok;
    });
}

// A null value only asks whether the value is there. An entry that ParseValue refuses is reported
// as absent.
RegStatus RegistryQueryValue(HKEY key, const wxString& name, RegistryValue* value)
{
    return WithKey(key, KEY_QUERY_VALUE, [&](CProfileFile& file) {
        const std::optional<wxString> stored = file.Find(key->path, EncodeName(name, true));
        if (!stored)
            return RegStatus::NotFound;
        const std::optional<RegistryValue> parsed = ParseValue(*stored);
        if (!parsed)
            return RegStatus::NotFound;
        if (value)
            *value = *parsed;
        return RegStatus::Ok;
    });
}

RegStatus RegistryDeleteValue(HKEY key, const wxString& name)
{
    return WithKey(key, KEY_SET_VALUE, [&](CProfileFile& file) {
        const wxString stored = EncodeName(name, true);
        // DeleteKey is true also when there was nothing to delete, so absence has to be found out
        // first.
        if (!file.Find(key->path, stored))
            return RegStatus::NotFound;
        return file.DeleteKey(key->path, stored) ? RegStatus::Ok : RegStatus::WriteFailed;
    });
}

RegStatus RegistryQueryInfo(HKEY key, uint32_t* subkeyCount, uint32_t* valueCount)
{
    return WithKey(key, KEY_QUERY_VALUE, [&](CProfileFile& file) {
        if (subkeyCount)
            *subkeyCount = static_cast<uint32_t>(ChildNames(file, key->path).size());
        // Entries that ParseValue refuses are counted too, so a loop up to this count must expect
        // RegistryEnumValue to fail for single indexes.
        if (valueCount)
            *valueCount = key->path.empty() ? 0 : static_cast<uint32_t>(file.GetEntries(key->path).size());
        return RegStatus::Ok;
    });
}

RegStatus RegistryEnumValue(HKEY key, uint32_t index, wxString* name, RegistryValue* value,
                            size_t maxNameChars, size_t maxDataBytes)
{
    return WithKey(key, KEY_QUERY_VALUE, [&](CProfileFile& file) {
        if (key->path.empty())
            return RegStatus::NoMoreItems;
        const auto entries = file.GetEntries(key->path);
        if (index >= entries.size())
            return RegStatus::NoMoreItems;
        const wxString valueName = DecodeName(entries[index].first);
        const std::optional<RegistryValue> parsed = ParseValue(entries[index].second);
        // Not NoMoreItems, so that a caller can pass over this entry and go on with the next
        // index.
        if (!parsed)
            return RegStatus::InvalidName;
        if (valueName.length() > maxNameChars || parsed->DataSize() > maxDataBytes)
            return RegStatus::MoreData;
        if (name)
            *name = valueName;
        if (value)
            *value = *parsed;
        return RegStatus::Ok;
    });
}

RegStatus RegistryEnumKey(HKEY key, uint32_t index, wxString* name)
{
    return WithKey(key, KEY_ENUMERATE_SUB_KEYS, [&](CProfileFile& file) {
        // The list is built anew on each call, so deleting a child moves the later ones down.
        // DeleteKeyTree relies on this and asks for index 0 each time.
        const std::vector<wxString> children = ChildNames(file, key->path);
        if (index >= children.size())
            return RegStatus::NoMoreItems;
        if (name)
            *name = DecodeName(children[index]);
        return RegStatus::Ok;
    });
}

RegStatus RegistryDeleteKey(HKEY parent, const wxString& subkey)
{
    return WithKey(parent, 0, [&](CProfileFile& file) {
        const wxString path = JoinPath(parent, subkey);
        // An empty subkey, or one of separators only, leads to the parent itself, which is not
        // deleted through its own handle.
        if (path.empty() || path == parent->path)
            return RegStatus::InvalidName;
        if (!file.HasSection(path))
            return RegStatus::NotFound;
        if (!ChildNames(file, path).empty())
            return RegStatus::AccessDenied;
        return file.DeleteSection(path) ? RegStatus::Ok : RegStatus::WriteFailed;
    });
}

wxString RegistryStorePath(HKEY root) { return root ? StorePathOf(root->root) : wxString(); }

// ---------------------------------------------------------------------------

CRegistry::CRegistry(uint32_t flags) : m_flags(flags) {}

CRegistry::~CRegistry() { CloseKey(); }

// Without refresh this moves to a key and loads its values. With refresh it reopens the current
// key with other rights, ignores subkey and root and leaves the entries alone.
bool CRegistry::OpenKey(const wxString& subkey, HKEY root, uint32_t access, bool refresh)
{
    if (!refresh) {
        // The same key in other letter case keeps what was read of it.
        if (m_subkey.empty() || m_subkey.CmpNoCase(subkey) != 0) {
            m_entries.clear();
            m_subkey.clear();
        }
        m_subkey = subkey;
        m_root = root;
    }
    CloseKey();

    // With OpenOnDemand the first open does not use access, because each later read or write opens
    // the key again with rights of its own.
    uint32_t rights;
    if (!refresh && (m_flags & OpenOnDemand))
        rights = KEY_QUERY_VALUE | KEY_CREATE_SUB_KEY;
    else
        rights = access | ((m_flags & CreateKey) ? uint32_t(KEY_CREATE_SUB_KEY) : 0u);

    const RegStatus status = (m_flags & CreateKey) ? RegistryCreateKey(m_root, m_subkey, rights, &m_key)
                                                   : RegistryOpenKey(m_root, m_subkey, rights, &m_key);
    if (status != RegStatus::Ok)
        return false;
    return refresh ? true : LoadValues();
}

// Without OpenOnDemand the result is true even when no key is open, so Store and LoadValues test
// m_key themselves.
bool CRegistry::EnsureOpen(uint32_t access)
{
    if (m_key || !(m_flags & OpenOnDemand))
        return true;
    return OpenKey(m_subkey, m_root, access, true);
}

bool CRegistry::LoadValues()
{
    if ((m_flags & OpenOnDemand) && !OpenKey(m_subkey, m_root, KEY_QUERY_VALUE, true))
        return false;
    uint32_t count = 0;
    if (!m_key || RegistryQueryInfo(m_key, nullptr, &count) != RegStatus::Ok)
        return false;

    const uint32_t savedFlags = m_flags;
    // Loading stops Store from writing each value straight back. The saved flags return before the
    // last test below, which needs the real state of OpenOnDemand.
    m_flags = (m_flags | Loading) & ~uint32_t(OpenOnDemand);
    m_entries.reserve(m_entries.size() + count);
    for (uint32_t i = 0; i < count; ++i) {
        wxString name;
        RegistryValue value;
        // Names over 520 characters, data over 2048 bytes and unreadable entries are passed over
        // while the rest still loads. A string of 1023 characters takes (1023 + 1) * 2 = 2048
        // bytes and just fits.
        if (RegistryEnumValue(m_key, i, &name, &value, 520, 2048) != RegStatus::Ok)
            continue;
        switch (value.type) {
        case REG_SZ:
            GetEntry(name).SetString(value.text);
            break;
        case REG_BINARY:
            GetEntry(name).SetBinary(value.data.data(), value.data.size());
            break;
        case REG_DWORD:
            GetEntry(name).SetDWORD(value.number);
            break;
        case REG_MULTI_SZ:
            GetEntry(name).SetMultiString(value.text.wc_str(), value.text.length());
            break;
        default:
            break;
        }
    }
    m_flags = savedFlags;
    if (m_flags & OpenOnDemand)
        CloseKey();
    return true;
}

// An unknown name adds an entry in memory and writes nothing to the store. Entries are held by
// pointer, so a reference survives the adding of others, but not an OpenKey that moves to another
// key.
CRegEntry& CRegistry::GetEntry(const wxString& name)
{
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        if ((*it)->GetName().CmpNoCase(name) == 0)
            return **it;
    m_entries.push_back(std::make_unique<CRegEntry>(this, name));
    return *m_entries.back();
}

void CRegistry::CloseKey()
{
    RegistryCloseKey(m_key);
    m_key = nullptr;
}

void CRegistry::DeleteKey()
{
    DeleteKeyTree(m_root, m_subkey);
    CloseKey();
}

// Works from the bottom up, since RegistryDeleteKey refuses a key with subkeys. For "A" with "B"
// and "C", "B" goes first, "C" is then at index 0, and after it "A" itself goes. An empty subkey
// is refused, as it would empty a whole root.
void CRegistry::DeleteKeyTree(HKEY root, const wxString& subkey)
{
    if (subkey.empty() || !root)
        return;
    HKEY key = nullptr;
    if (RegistryOpenKey(root, subkey, KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_ENUMERATE_SUB_KEYS, &key) !=
        RegStatus::Ok)
        return;
    for (;;) {
        wxString child;
        const RegStatus status = RegistryEnumKey(key, 0, &child);
        if (status == RegStatus::NoMoreItems) {
            RegistryDeleteKey(root, subkey);
            break;
        }
        if (status != RegStatus::Ok)
            break;
        DeleteKeyTree(key, child);
        // A subkey that would not go would be taken again and again.
        HKEY stuck = nullptr;
        if (RegistryOpenKey(key, child, KEY_QUERY_VALUE, &stuck) == RegStatus::Ok) {
            RegistryCloseKey(stuck);
            break;
        }
    }
    RegistryCloseKey(key);
}

// ---------------------------------------------------------------------------

CRegEntry::CRegEntry(CRegistry* owner, const wxString& name) : m_name(name.Left(MaxChars)), m_owner(owner) {}

// While the owner loads, or when the entry has no name, only the mark at the end is set and the
// store is not touched.
void CRegEntry::Store(const RegistryValue& value)
{
    CRegistry& owner = *m_owner;
    if (!(owner.m_flags & CRegistry::Loading) && !m_name.empty()) {
        if (owner.m_flags & CRegistry::OpenOnDemand) {
            // In this mode the key is closed between uses, so it is opened with KEY_SET_VALUE for
            // this one write.
            if (owner.EnsureOpen(KEY_SET_VALUE))
                RegistrySetValue(owner.m_key, m_name, value);
        } else if (owner.m_key) {
            RegistrySetValue(owner.m_key, m_name, value);
        }
        if (owner.m_flags & CRegistry::OpenOnDemand)
            owner.CloseKey();
    }
    m_hasValue = true;
}

CRegEntry& CRegEntry::SetString(const wxString& text)
{
    m_type = REG_SZ;
    // Has to come before m_text is set: the first call clears m_text, so a first call from
    // GetString would wipe the new text.
    EnsureValueBuffer();
    m_text = text.Left(MaxChars);
    m_stored = true;
    Store(RegistryValue::String(m_text));
    return *this;
}

CRegEntry& CRegEntry::SetIntValue(int value) { return SetString(wxString::Format("%d", value)); }

CRegEntry& CRegEntry::SetDWORD(uint32_t value)
{
    m_type = REG_DWORD;
    m_number = value;
    m_stored = true;
    Store(RegistryValue::Dword(value));
    return *this;
}

void CRegEntry::SetBinary(const void* data, size_t length)
{
    if (length == 0)
        return;
    m_type = REG_BINARY;
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_binary.assign(bytes, bytes + length);
    Store(RegistryValue::Binary(data, length));
}

void CRegEntry::SetMultiString(const wxChar* characters, size_t count, bool keepList)
{
    m_type = REG_MULTI_SZ;
    const wxString raw(characters, count);
    if (!keepList) {
        m_multi.clear();
        size_t end = count;
        // A closing zero is left out, or it would add an empty string. For "a", 0, "b", 0, 0 count
        // is 5 and end becomes 4, which gives "a" and "b"; an end of 5 would add a third, empty
        // one.
        if (end > 2 && characters[end - 1] == 0)
            --end;
        for (size_t start = 0; start < end;) {
            size_t stop = start;
            while (stop < end && characters[stop] != 0)
                ++stop;
            m_multi.emplace_back(characters + start, stop - start);
            start = stop + 1;
        }
    }
    Store(RegistryValue::MultiString(raw));
}

void CRegEntry::EnsureValueBuffer()
{
    if (!m_hasBuffer) {
        m_hasBuffer = true;
        m_text.clear();
    }
}

// With NoCache the key's values are read again first, so a change made through another object
// shows. Other types are then turned into text in m_text, while m_type stays.
wxString CRegEntry::GetString()
{
    CRegistry& owner = *m_owner;
    if ((owner.m_flags & CRegistry::NoCache) && !(owner.m_flags & CRegistry::Loading) && !m_name.empty() &&
        owner.EnsureOpen(KEY_QUERY_VALUE))
        owner.LoadValues();
    EnsureValueBuffer();
    switch (m_type) {
    case REG_BINARY: {
        // Binary data read as text: UTF-16LE characters up to the first zero.
        m_text.clear();
        // Low byte first: 41 00 gives 0x0041, 'A'. The i + 1 in the test leaves out an odd last
        // byte.
        for (size_t i = 0; i + 1 < m_binary.size(); i += 2) {
            const wxChar c = static_cast<wxChar>(m_binary[i] | (m_binary[i + 1] << 8));
            if (c == 0)
                break;
            m_text << c;
        }
        break;
    }
    case REG_DWORD:
        m_text = wxString::Format("%u", m_number);
        break;
    case REG_MULTI_SZ:
        m_text.clear();
        for (const wxString& s : m_multi)
            m_text << s << wxUniChar(0);
        m_text << wxUniChar(0);
        m_text.Truncate(std::min(m_text.length(), MaxChars));
        break;
    default:
        break;
    }
    return m_text;
}

// Writes each string with its zero, then one more, and returns the characters written, never more
// than capacity. "a" and "b" give 5 when there is room; an empty list gives one zero.
size_t CRegEntry::GetMultiString(wxChar* buffer, size_t capacity) const
{
    size_t n = 0;
    for (const wxString& s : m_multi) {
        for (const wxUniChar c : s) {
            if (n >= capacity)
                return n;
            buffer[n++] = static_cast<wxChar>(c.GetValue());
        }
        if (n >= capacity)
            return n;
        buffer[n++] = 0;
    }
    if (n < capacity)
        buffer[n++] = 0;
    return n;
}

// ---------------------------------------------------------------------------

bool CRegKeyHelper::Open(HKEY root, const wxString& subkey)
{
    Close();
    // A failed open leaves m_key null, and QueryString and EnumSubkeys then give false and no
    // names.
    return RegistryOpenKey(root, subkey, KEY_READ, &m_key) == RegStatus::Ok;
}

bool CRegKeyHelper::QueryString(wxString& value, const wxString& name) const
{
    value.clear();
    RegistryValue stored;
    if (!m_key || RegistryQueryValue(m_key, name, &stored) != RegStatus::Ok || stored.type != REG_SZ)
        return false;
    value = stored.text;
    return true;
}

void CRegKeyHelper::EnumSubkeys(wxArrayString& names) const
{
    names.clear();
    if (!m_key)
        return;
    wxString name;
    for (uint32_t i = 0; RegistryEnumKey(m_key, i, &name) == RegStatus::Ok; ++i)
        names.push_back(name);
}

void CRegKeyHelper::Close()
{
    RegistryCloseKey(m_key);
    // Without this a second Close, such as the one in Open, would delete the handle again.
    m_key = nullptr;
}
