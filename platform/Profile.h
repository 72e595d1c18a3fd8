// An INI profile file read and written as the Windows profile functions do, so that a
// settings file edited by hand or copied from a Windows installation reads the same:
// - sections and keys match without regard to case; the first of duplicates wins;
// - blanks around keys and values are trimmed; a value in matching double or single
//   quotes reads without them; nothing is escaped;
// - CRLF and LF line ends both read, and a rewrite keeps the file's own style;
// - comments and lines that are not key=value survive every rewrite untouched.
// Every change is saved at once through a temporary file renamed over the old one,
// unless a Batch holds the saving back: then the held changes go to the disk together,
// in one replacement of the file. The file is read again whenever it changed on the
// disk since the last read. Its encoding (UTF-8, Windows-1252, UTF-16) is decided when
// it is first read and kept from then on.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The string and integer calls that the settings file and the application's profile
// (settings file or registry) share, so format helpers serve both.
class IProfileValues {
public:
    virtual ~IProfileValues() = default;
    virtual wxString GetProfileString(const wxString& section, const wxString& key,
                                      const wxString& defaultValue = wxString()) = 0;
    virtual int GetProfileInt(const wxString& section, const wxString& key, int defaultValue) = 0;
    virtual bool WriteProfileString(const wxString& section, const wxString& key, const wxString& value) = 0;
    virtual bool WriteProfileInt(const wxString& section, const wxString& key, int value) = 0;
};

class CProfileFile : public IProfileValues {
public:
    explicit CProfileFile(const wxString& path);
    ~CProfileFile() override;   // saves changes a batch still holds
    CProfileFile(const CProfileFile&) = delete;
    CProfileFile& operator=(const CProfileFile&) = delete;

    const wxString& GetPath() const { return m_path; }
    bool Exists() const;

    // The value as written, or nothing when the key is absent.
    std::optional<wxString> Find(const wxString& section, const wxString& key) const;
    wxString GetString(const wxString& section, const wxString& key, const wxString& defaultValue = wxString()) const;
    // Optional sign and leading decimal digits; anything after them is ignored; no
    // digits (or no key) gives the default. Values beyond 32 bits wrap.
    int GetInt(const wxString& section, const wxString& key, int defaultValue) const;
    // Binary values as two letters per byte, low nibble first ('A' + nibble). An empty,
    // odd-length or malformed text is no value.
    std::optional<std::vector<uint8_t>> GetBinary(const wxString& section, const wxString& key) const;

    // Writes replace the key in place or append it to its section (a new section goes to
    // the end of the file). False when the file cannot be saved; the text then stays as
    // it was on the disk.
    bool WriteString(const wxString& section, const wxString& key, const wxString& value);
    bool WriteInt(const wxString& section, const wxString& key, int value);
    bool WriteBinary(const wxString& section, const wxString& key, const void* data, size_t size);
    // Adds an empty section when there is none of that name.
    bool EnsureSection(const wxString& section);

    wxString GetProfileString(const wxString& section, const wxString& key,
                              const wxString& defaultValue = wxString()) override
    {
        return GetString(section, key, defaultValue);
    }
    int GetProfileInt(const wxString& section, const wxString& key, int defaultValue) override
    {
        return GetInt(section, key, defaultValue);
    }
    bool WriteProfileString(const wxString& section, const wxString& key, const wxString& value) override
    {
        return WriteString(section, key, value);
    }
    bool WriteProfileInt(const wxString& section, const wxString& key, int value) override
    {
        return WriteInt(section, key, value);
    }
    // True also when there was nothing to delete.
    bool DeleteKey(const wxString& section, const wxString& key);
    bool DeleteSection(const wxString& section);

    bool HasSection(const wxString& section) const;
    std::vector<wxString> GetSectionNames() const;
    std::vector<wxString> GetKeyNames(const wxString& section) const;
    // Keys and their values in file order.
    std::vector<std::pair<wxString, wxString>> GetEntries(const wxString& section) const;

    // Holds the saving back while several changes are made; the last holder to go saves
    // once, so a crash leaves either all old or all new values. Reads inside see the
    // pending changes. A change the file cannot take (a read-only file) still fails at
    // once, and the changes held so far are dropped with it.
    class Batch {
    public:
        explicit Batch(CProfileFile& file);
        // Holds every profile file object of that path (the settings file, whichever
        // object reaches it), for callers that do not own the object.
        explicit Batch(const wxString& path);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // The outermost holder saves now; false when that or an earlier held change
        // failed. Inside another batch it only reports earlier failures: the outer
        // one saves.
        bool Commit();

    private:
        CProfileFile* m_file = nullptr;
        wxString m_path;
    };

    // Why the last save failed (empty after a successful one).
    const wxString& GetLastError() const { return m_lastError; }

    // The text forms, for callers that store values elsewhere.
    static wxString EncodeBinary(const void* data, size_t size);
    static std::optional<std::vector<uint8_t>> DecodeBinary(const wxString& text);
    static int ParseInt(const wxString& text, int defaultValue);

private:
    enum class LineKind { Other, Section, Entry };
    struct Line {
        LineKind kind = LineKind::Other;
        wxString text;    // the line as read, without its line end
        wxString name;    // section or key name, trimmed
        wxString value;   // entry value, trimmed, quotes kept
    };
    enum class Encoding { Utf8, Utf8Bom, Windows1252, Utf16LE };
    struct FileStamp {
        bool exists = false;
        int64_t size = 0, mtimeNs = 0, ctimeNs = 0;
        uint64_t inode = 0;
        bool operator==(const FileStamp&) const = default;
    };

    void Refresh() const;
    void Parse(const std::string& bytes) const;
    std::string Serialize() const;
    FileStamp Stamp() const;
    // Saves now, or holds the change while a batch is open.
    bool Save();
    bool IsHeld() const;
    bool Flush();
    void DropHeldChanges();
    // Index of the section's header line (npos when absent), then of the key's line.
    size_t FindSection(const wxString& section) const;
    size_t SectionEnd(size_t header) const;
    size_t FindEntry(size_t header, const wxString& key) const;

    wxString m_path;
    mutable std::vector<Line> m_lines;
    mutable Encoding m_encoding = Encoding::Utf8;
    mutable bool m_crlf = false;
    mutable FileStamp m_stamp;
    mutable bool m_loaded = false;
    mutable bool m_encodingDecided = false;
    int m_batchDepth = 0;
    bool m_batchFailed = false;
    bool m_dirty = false;
    wxString m_lastError;
};
