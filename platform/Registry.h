// The registry of the program: a file-backed store in place of the Windows registry,
// keyed by the same paths ("Software\\Velmora\\Cantivo\\Options") under two roots. Each
// root is one INI file of our own (the current user's under the user's configuration
// folder, the machine's under the common application data folder); a key is a section
// named by its full path, a value one line tagged with its type. Names match without
// regard to case, and every change is saved atomically.
//
// On top of the store: CRegistry, a key with a cache of its values (CRegEntry), and
// CRegKeyHelper, a plain key holder for string lookups and subkey lists.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

// Value types: the registry's own type codes, which stored data and callers rely on.
enum : uint32_t { REG_NONE = 0, REG_SZ = 1, REG_BINARY = 3, REG_DWORD = 4, REG_MULTI_SZ = 7 };

// Access rights of an open key.
enum : uint32_t {
    KEY_QUERY_VALUE = 0x0001, KEY_SET_VALUE = 0x0002, KEY_CREATE_SUB_KEY = 0x0004,
    KEY_ENUMERATE_SUB_KEYS = 0x0008, KEY_NOTIFY = 0x0010,
    KEY_READ = 0x20019, KEY_WRITE = 0x20006, KEY_ALL_ACCESS = 0xF003F,
};

enum class RegStatus { Ok, NotFound, AccessDenied, InvalidHandle, InvalidName, MoreData, NoMoreItems, WriteFailed };

// A root or an open key. Keys opened or created here are released with RegistryCloseKey.
struct RegistryKey;
using HKEY = RegistryKey*;
extern HKEY const HKEY_CURRENT_USER;
extern HKEY const HKEY_LOCAL_MACHINE;

struct RegistryValue {
    uint32_t type = REG_NONE;
    wxString text;               // REG_SZ; REG_MULTI_SZ: the characters, zeros included
    std::vector<uint8_t> data;   // REG_BINARY and types this store does not know
    uint32_t number = 0;         // REG_DWORD

    static RegistryValue String(const wxString& text);
    static RegistryValue Dword(uint32_t number);
    static RegistryValue Binary(const void* bytes, size_t size);
    static RegistryValue MultiString(const wxString& characters);
    // The size the value has in the registry, in bytes.
    size_t DataSize() const;
    bool operator==(const RegistryValue&) const = default;
};

// The subkey is a path below parent (a root or an open key), its parts separated by
// backslashes. Create makes the missing keys of the path.
RegStatus RegistryOpenKey(HKEY parent, const wxString& subkey, uint32_t access, HKEY* result);
RegStatus RegistryCreateKey(HKEY parent, const wxString& subkey, uint32_t access, HKEY* result);
void RegistryCloseKey(HKEY key);   // roots and null are ignored

// An empty name is the key's default value.
RegStatus RegistrySetValue(HKEY key, const wxString& name, const RegistryValue& value);
RegStatus RegistryQueryValue(HKEY key, const wxString& name, RegistryValue* value);
RegStatus RegistryDeleteValue(HKEY key, const wxString& name);
RegStatus RegistryQueryInfo(HKEY key, uint32_t* subkeyCount, uint32_t* valueCount);
// Values in the order they were first set. A name or data larger than the limits gives
// MoreData (the value is then skipped by callers, as with the Windows call).
RegStatus RegistryEnumValue(HKEY key, uint32_t index, wxString* name, RegistryValue* value,
                            size_t maxNameChars = 16383, size_t maxDataBytes = SIZE_MAX);
// Subkeys in alphabetical order, without regard to case.
RegStatus RegistryEnumKey(HKEY key, uint32_t index, wxString* name);
// Deletes a key without subkeys (one that has them gives AccessDenied).
RegStatus RegistryDeleteKey(HKEY parent, const wxString& subkey);

// The file that holds a root; empty when its folder cannot be obtained.
wxString RegistryStorePath(HKEY root);

class CRegEntry;

// A registry key with a cache of its values.
class CRegistry {
public:
    // Flags of the object.
    enum : uint32_t {
        CreateKey = 1,      // create the key when opening it
        OpenOnDemand = 2,   // open the key for each access and close it after it
        NoCache = 4,        // every read first reloads all values
        Loading = 8,        // set while loading: stores change only the cache
    };

    explicit CRegistry(uint32_t flags = 0);
    virtual ~CRegistry();
    CRegistry(const CRegistry&) = delete;
    CRegistry& operator=(const CRegistry&) = delete;

    bool OpenKey(const wxString& subkey, HKEY root = HKEY_CURRENT_USER, uint32_t access = KEY_ALL_ACCESS,
                 bool refresh = false);
    bool EnsureOpen(uint32_t access);
    bool LoadValues();
    CRegEntry& GetEntry(const wxString& name);
    CRegEntry& operator[](const wxString& name) { return GetEntry(name); }
    void CloseKey();
    void DeleteKey();
    static void DeleteKeyTree(HKEY root, const wxString& subkey);

    HKEY GetKeyHandle() const { return m_key; }
    HKEY GetRootKey() const { return m_root; }
    uint32_t GetFlags() const { return m_flags; }
    const wxString& GetSubkey() const { return m_subkey; }
    size_t GetEntryCount() const { return m_entries.size(); }

private:
    friend class CRegEntry;

    HKEY m_key = nullptr;
    uint32_t m_flags;
    HKEY m_root = nullptr;
    wxString m_subkey;
    std::vector<std::unique_ptr<CRegEntry>> m_entries;
};

// One value of a CRegistry key, kept in its cache.
class CRegEntry {
public:
    static constexpr size_t MaxChars = 2048;   // of the name and of the text form

    CRegEntry(CRegistry* owner, const wxString& name);
    virtual ~CRegEntry() = default;
    CRegEntry(const CRegEntry&) = delete;
    CRegEntry& operator=(const CRegEntry&) = delete;

    CRegEntry& SetString(const wxString& text);
    CRegEntry& SetIntValue(int value);   // as a string value holding the decimal text
    CRegEntry& SetDWORD(uint32_t value);
    void SetBinary(const void* data, size_t length);
    // count characters including the zero after each string and the final one; keepList
    // leaves the cached list of strings as it is.
    void SetMultiString(const wxChar* characters, size_t count, bool keepList = false);

    // The value as text: strings as they are, numbers in unsigned decimal, multi-strings
    // as their strings each followed by a zero character plus a final zero, binary data
    // as UTF-16LE characters up to the first zero.
    wxString GetString();
    void EnsureValueBuffer();
    // Copies the strings of a multi-string value, each followed by a zero, then a final
    // zero, as far as capacity allows; returns the characters copied.
    size_t GetMultiString(wxChar* buffer, size_t capacity) const;

    const wxString& GetName() const { return m_name; }
    uint32_t GetType() const { return m_type; }
    bool IsStored() const { return m_stored; }
    bool HasValue() const { return m_hasValue; }
    bool HasValueBuffer() const { return m_hasBuffer; }
    uint32_t GetDWORD() const { return m_number; }
    const std::vector<uint8_t>& GetBinary() const { return m_binary; }
    const std::vector<wxString>& GetMultiStringList() const { return m_multi; }

private:
    void Store(const RegistryValue& value);

    wxString m_name;
    uint32_t m_type = REG_NONE;
    CRegistry* m_owner;
    bool m_stored = true;
    bool m_hasValue = false;
    uint32_t m_number = 0;
    bool m_hasBuffer = false;
    wxString m_text;
    std::vector<uint8_t> m_binary;
    std::vector<wxString> m_multi;
};

// A key held open for lookups; closed with the object.
class CRegKeyHelper {
public:
    CRegKeyHelper() = default;
    ~CRegKeyHelper() { Close(); }
    CRegKeyHelper(const CRegKeyHelper&) = delete;
    CRegKeyHelper& operator=(const CRegKeyHelper&) = delete;

    bool Open(HKEY root, const wxString& subkey);
    // An empty name is the key's default value. False and an empty string when absent.
    bool QueryString(wxString& value, const wxString& name) const;
    void EnumSubkeys(wxArrayString& names) const;
    void Close();
    bool IsOpen() const { return m_key != nullptr; }

private:
    HKEY m_key = nullptr;
};
