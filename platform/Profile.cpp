/*
 * Reads and writes settings files made of [section] headers and key=value lines, kept in memory as
 * a list of lines so that comments and order survive a rewrite. Lookups and edits first call
 * Refresh, which parses again when the file's stamp has changed, unless unsaved changes are held.
 * An edit alters the lines and calls Save, which writes at once through Flush or, inside a batch
 * on the object or its path, only marks the object dirty until the batch commits or ends. Path
 * batches and waiting objects sit in lists shared by all objects under one mutex.
 */
#include "platform/Profile.h"

#include "platform/AtomicFile.h"
#include "platform/CodePage.h"

#include <wx/strconv.h>

#include <algorithm>
#include <mutex>
#include <sys/stat.h>

namespace {
const size_t npos = static_cast<size_t>(-1);

wxString Trimmed(const wxString& text)
{
    wxString t = text;
    t.Trim(true).Trim(false);
    return t;
}

bool IsQuote(wxUniChar c) { return c == '"' || c == '\''; }

// A value in matching quotes reads without them.
wxString Unquoted(const wxString& value)
{
    // A lone quote character is too short to be a pair and stays. Only the outer pair goes, so
    // ""x"" reads as "x".
    if (value.length() >= 2 && IsQuote(value[0]) && value.Last() == value[0])
        return value.Mid(1, value.length() - 2);
    return value;
}

// Values that reading would change (blanks at an end, matching quotes) are written
// inside quotes, which reading removes again, here and on Windows alike.
wxString QuotedForWrite(const wxString& value)
{
    if (value.empty())
        return value;
    // A value of 'x' with its own quotes would lose them on reading, so it is written as "'x'";
    // reading removes the outer pair and gives 'x' back. A plain value such as 12 is written bare.
    if (Trimmed(value) != value || Unquoted(value) != value)
        return "\"" + value + "\"";
    return value;
}

bool HasLineBreak(const wxString& text) { return text.find_first_of("\r\n") != wxString::npos; }

// All of the text: a zero character must not end the file early.
std::string Utf8Bytes(const wxString& text)
{
    const wxScopedCharBuffer buffer = text.utf8_str();
    return std::string(buffer.data(), buffer.length());
}

// Nothing when the bytes are not UTF-8.
std::optional<wxString> DecodeUtf8(const char* bytes, size_t size)
{
    if (size == 0)
        return wxString();
    // FromUTF8 answers invalid bytes with an empty string. The zero size was handled above, so
    // empty here can only mean a failure.
    wxString text = wxString::FromUTF8(bytes, size);
    if (text.empty())
        return std::nullopt;
    return text;
}

// Paths whose profile files save only when the last batch on them ends, and the files
// holding changes meanwhile.
struct PathHold {
    wxString path;
    int depth = 0;
    bool failed = false;
};
// Guards the two lists below and is not recursive. Flush takes it through StopWaiting, so no
// caller may hold it while flushing.
std::mutex g_holdMutex;
std::vector<PathHold> g_pathHolds;
// Plain pointers, not owned. An object leaves the list when it is flushed, when its changes are
// dropped and when it is destroyed, so no entry outlives its object.
std::vector<CProfileFile*> g_waiting;

// The caller must hold g_holdMutex, and may use the pointer only until the lock is released or
// g_pathHolds changes, since adding or erasing moves the elements. Paths are compared as text, so
// two spellings of one file are two holds.
PathHold* FindHold(const wxString& path)
{
    for (PathHold& hold : g_pathHolds)
        if (hold.path == path)
            return &hold;
    return nullptr;
}

void StopWaiting(CProfileFile* file)
{
    std::lock_guard lock(g_holdMutex);
    g_waiting.erase(std::remove(g_waiting.begin(), g_waiting.end(), file), g_waiting.end());
}

// Lets Commit of a path batch report a failed write by an object it has no link to. Without a
// batch on the path there is nobody to tell and nothing is recorded.
void NotePathFailure(const wxString& path)
{
    std::lock_guard lock(g_holdMutex);
    if (PathHold* hold = FindHold(path))
        hold->failed = true;
}

bool IsPathHeld(const wxString& path)
{
    std::lock_guard lock(g_holdMutex);
    return FindHold(path) != nullptr;
}

// Returns a copy made under the lock: the callers flush these files one by one, and each flush
// locks the mutex again and erases from g_waiting.
std::vector<CProfileFile*> WaitingFor(const wxString& path)
{
    std::lock_guard lock(g_holdMutex);
    std::vector<CProfileFile*> files;
    for (CProfileFile* file : g_waiting)
        if (file->GetPath() == path)
            files.push_back(file);
    return files;
}
} // namespace

CProfileFile::CProfileFile(const wxString& path) : m_path(path) {}

// Changes still held are written now, even when a batch on the path is open, because the lines go
// with the object. A failure can still reach that batch through NotePathFailure.
CProfileFile::~CProfileFile()
{
    if (m_dirty)
        Flush();
    StopWaiting(this);
}

bool CProfileFile::Exists() const { return Stamp().exists; }

// A missing file, or a path that is not a regular file, gives the default stamp. The inode and
// change time are taken as well because a file swapped in by a rename can have the same size and
// modification time as the old one.
CProfileFile::FileStamp CProfileFile::Stamp() const
{
    FileStamp stamp;
    struct stat st {};
    if (::stat(m_path.utf8_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return stamp;
    stamp.exists = true;
    stamp.size = st.st_size;
    stamp.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.ctimeNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    stamp.inode = st.st_ino;
    return stamp;
}

void CProfileFile::Refresh() const
{
    if (m_dirty)   // changes held back by a batch are newer than the disk
        return;
    // Taken before the read: if the file is changed while it is being read, the recorded stamp is
    // the older one and the next call parses again.
    const FileStamp stamp = Stamp();
    if (m_loaded && stamp == m_stamp)
        return;
    std::string bytes;
    // A file that is not there is parsed as empty text, so lookups find nothing and a first write
    // starts from no lines.
    if (!stamp.exists || !ReadWholeFile(m_path, bytes))
        bytes.clear();
    Parse(bytes);
    m_stamp = stamp;
    m_loaded = true;
}

void CProfileFile::Parse(const std::string& bytes) const
{
    wxString text;
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        m_encoding = Encoding::Utf8Bom;
        text = DecodeUtf8(bytes.data() + 3, bytes.size() - 3).value_or(wxString());
    } else if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFF\xFE") == 0) {
        m_encoding = Encoding::Utf16LE;
        text = wxString(bytes.data() + 2, wxMBConvUTF16LE(), bytes.size() - 2);
    } else {
        // Windows-1252 text can also be valid UTF-8, so the bytes alone do not always
        // tell. A file first read as Windows-1252 (the Windows program's ANSI code page)
        // stays so; otherwise it is UTF-8 as long as its bytes can be.
        const bool keepWindows1252 = m_encodingDecided && m_encoding == Encoding::Windows1252;
        const std::optional<wxString> utf8 =
            keepWindows1252 ? std::nullopt : DecodeUtf8(bytes.data(), bytes.size());
        if (utf8) {
            m_encoding = Encoding::Utf8;
            text = *utf8;
        } else {
            m_encoding = Encoding::Windows1252;
            text = DecodeWindows1252(bytes);
        }
    }
    // Empty input says nothing about the encoding, so the decision waits for the first read that
    // has bytes.
    if (!bytes.empty())
        m_encodingDecided = true;

    // Each line keeps its raw text beside the parsed name and value. Serialize writes the raw
    // text, so whatever changes an entry must update text too.
    m_lines.clear();
    m_crlf = false;
    size_t start = 0;
    while (start < text.length()) {
        size_t end = text.find('\n', start);
        const bool lastLine = end == wxString::npos;
        if (lastLine)
            end = text.length();
        Line line;
        line.text = text.Mid(start, end - start);
        // One line ending in CR LF is enough for the whole file to be saved with CR LF; line ends
        // are not remembered line by line.
        if (!line.text.empty() && line.text.Last() == '\r') {
            line.text.RemoveLast();
            m_crlf = true;
        }
        const wxString trimmed = Trimmed(line.text);
        if (trimmed.StartsWith("[")) {
            // The last bracket closes the header, so text behind it is ignored in the name:
            // "[Main] x" is the section Main.
            const size_t close = trimmed.rfind(']');
            if (close != wxString::npos && close > 0) {
                line.kind = LineKind::Section;
                line.name = Trimmed(trimmed.Mid(1, close - 1));
            }
        } else if (!trimmed.StartsWith(";")) {
            // The first '=' splits the line: "a = b=c" gives the name "a" and the value "b=c".
            // Quotes stay in the stored value and are removed only when it is handed out.
            const size_t eq = trimmed.find('=');
            if (eq != wxString::npos && eq > 0) {
                line.kind = LineKind::Entry;
                line.name = Trimmed(trimmed.Left(eq));
                line.value = Trimmed(trimmed.Mid(eq + 1));
                if (line.name.empty())
                    line.kind = LineKind::Other;
            }
        }
        m_lines.push_back(std::move(line));
        start = end + 1;
    }
}

std::string CProfileFile::Serialize() const
{
    wxString text;
    const char* eol = m_crlf ? "\r\n" : "\n";
    for (const Line& line : m_lines)
        text << line.text << eol;
    switch (m_encoding) {
    case Encoding::Windows1252: {
        std::string bytes = EncodeWindows1252(text);
        // Text the old code page cannot hold, or bytes that the next start would take
        // for UTF-8 and so read as other text: the file becomes UTF-8 rather than lose
        // or change text.
        const bool readsAsUtf8 = std::any_of(bytes.begin(), bytes.end(), [](char c) { return c & 0x80; }) &&
                                 DecodeUtf8(bytes.data(), bytes.size());
        // Pure ASCII reads the same either way and stays in the old encoding. Text whose only
        // non-ASCII characters are "Ã©" encodes to the bytes C3 A9, which are valid UTF-8 for "é",
        // so it is not returned here.
        if (DecodeWindows1252(bytes) == text && !readsAsUtf8)
            return bytes;
        // Remembered in the object, so the following saves use UTF-8 as well.
        m_encoding = Encoding::Utf8;
        break;
    }
    case Encoding::Utf16LE: {
        const wxCharBuffer buffer = text.mb_str(wxMBConvUTF16LE());
        return std::string("\xFF\xFE", 2) + std::string(buffer.data(), buffer.length());
    }
    case Encoding::Utf8Bom:
        return "\xEF\xBB\xBF" + Utf8Bytes(text);
    case Encoding::Utf8:
        break;
    }
    return Utf8Bytes(text);
}

bool CProfileFile::IsHeld() const
{
    return m_batchDepth > 0 || IsPathHeld(m_path);
}

// Expects the lines to be edited already. Outside a batch the result tells whether the file was
// written; inside one, true only means the change is held, and the outcome comes from Commit.
bool CProfileFile::Save()
{
    if (!IsHeld())
        return Flush();
    // A file that will refuse the changes says so with the first of them, while the
    // caller can still tell the user, not only when the batch ends.
    if (!m_dirty && !CanReplaceFile(m_path, &m_lastError)) {
        // The edit is already in the lines, so they are marked unloaded and the next Refresh takes
        // the file's content again.
        DropHeldChanges();
        m_batchFailed = true;
        NotePathFailure(m_path);
        return false;
    }
    // Only the first held change enters the object in the waiting list, so it stands there once
    // however many edits follow.
    if (!m_dirty) {
        m_dirty = true;
        std::lock_guard lock(g_holdMutex);
        g_waiting.push_back(this);
    }
    return true;
}

// Writes regardless of any batch; deciding whether to wait is left to the callers. The failure
// flags are set for both kinds of batch, since either may be the one that asks.
bool CProfileFile::Flush()
{
    m_dirty = false;
    StopWaiting(this);
    m_lastError.clear();
    if (!WriteFileAtomically(m_path, Serialize(), &m_lastError)) {
        m_loaded = false;   // forget the changes that never reached the disk
        m_batchFailed = true;
        NotePathFailure(m_path);
        return false;
    }
    // Records the object's own write, so the next Refresh does not take it for a change from
    // outside and parse again.
    m_stamp = Stamp();
    return true;
}

void CProfileFile::DropHeldChanges()
{
    m_dirty = false;
    m_loaded = false;
    StopWaiting(this);
}

// Ignores case and expects a trimmed name. Of several sections with one name the first is used by
// every lookup and edit.
size_t CProfileFile::FindSection(const wxString& section) const
{
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == LineKind::Section && m_lines[i].name.CmpNoCase(section) == 0)
            return i;
    return npos;
}

// Index of the next section header, or the number of lines for the last section, so it serves as
// an exclusive end for loops and erasing.
size_t CProfileFile::SectionEnd(size_t header) const
{
    size_t i = header + 1;
    while (i < m_lines.size() && m_lines[i].kind != LineKind::Section)
        ++i;
    return i;
}

size_t CProfileFile::FindEntry(size_t header, const wxString& key) const
{
    const size_t end = SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i)
        if (m_lines[i].kind == LineKind::Entry && m_lines[i].name.CmpNoCase(key) == 0)
            return i;
    return npos;
}

// Nothing means the section or key is absent. A key with an empty value is found and gives an
// empty string, so GetString returns its default only for the absent key.
std::optional<wxString> CProfileFile::Find(const wxString& section, const wxString& key) const
{
    Refresh();
    const size_t header = FindSection(Trimmed(section));
    if (header == npos)
        return std::nullopt;
    const size_t entry = FindEntry(header, Trimmed(key));
    if (entry == npos)
        return std::nullopt;
    return Unquoted(m_lines[entry].value);
}

wxString CProfileFile::GetString(const wxString& section, const wxString& key, const wxString& defaultValue) const
{
    return Find(section, key).value_or(defaultValue);
}

// Reads as many digits as there are and ignores the rest: "12px" gives 12, while "px" and a lone
// "-" give the default.
int CProfileFile::ParseInt(const wxString& text, int defaultValue)
{
    size_t i = 0;
    while (i < text.length() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.length() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    uint32_t value = 0;
    bool digits = false;
    for (; i < text.length() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Unsigned, so a number that is too long wraps instead of overflowing a signed type:
        // 4294967295 comes out as -1.
        value = value * 10 + static_cast<uint32_t>(text[i].GetValue() - '0');
        digits = true;
    }
    if (!digits)
        return defaultValue;
    return static_cast<int>(negative ? 0u - value : value);
}

int CProfileFile::GetInt(const wxString& section, const wxString& key, int defaultValue) const
{
    const std::optional<wxString> text = Find(section, key);
    return text ? ParseInt(*text, defaultValue) : defaultValue;
}

// Two letters from A to P for each byte, low half first: 0x4F becomes "PE", P for 15 and E for 4.
// DecodeBinary reverses exactly this order.
wxString CProfileFile::EncodeBinary(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    wxString text;
    text.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        text += wxUniChar('A' + (bytes[i] & 0x0F));
        text += wxUniChar('A' + (bytes[i] >> 4));
    }
    return text;
}

std::optional<std::vector<uint8_t>> CProfileFile::DecodeBinary(const wxString& text)
{
    if (text.empty() || text.length() % 2 != 0)
        return std::nullopt;
    std::vector<uint8_t> bytes(text.length() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto low = text[2 * i].GetValue(), high = text[2 * i + 1].GetValue();
        // One letter outside A to P, lower case included, rejects the whole text; a partly decoded
        // block is never returned.
        if (low < 'A' || low > 'P' || high < 'A' || high > 'P')
            return std::nullopt;
        bytes[i] = static_cast<uint8_t>(((high - 'A') << 4) | (low - 'A'));
    }
    return bytes;
}

std::optional<std::vector<uint8_t>> CProfileFile::GetBinary(const wxString& section, const wxString& key) const
{
    const std::optional<wxString> text = Find(section, key);
    return text ? DecodeBinary(*text) : std::nullopt;
}

// An existing section counts as success without a write. A new header goes to the end of the file,
// behind the last section's lines.
bool CProfileFile::EnsureSection(const wxString& rawSection)
{
    const wxString section = Trimmed(rawSection);
    if (section.empty() || HasLineBreak(section) || section.Contains("]"))
        return false;
    Refresh();
    if (FindSection(section) != npos)
        return true;
    Line header;
    header.kind = LineKind::Section;
    header.name = section;
    header.text = "[" + section + "]";
    m_lines.push_back(std::move(header));
    return Save();
}

bool CProfileFile::WriteString(const wxString& rawSection, const wxString& rawKey, const wxString& rawValue)
{
    const wxString section = Trimmed(rawSection), key = Trimmed(rawKey);
    // These names would not read back as written: the key "a=b" would return as the key "a" with a
    // value starting "b=". They are refused before anything is changed.
    if (section.empty() || HasLineBreak(section) || section.Contains("]") || key.empty() ||
        HasLineBreak(key) || key.Contains("=") || key.StartsWith(";") || key.StartsWith("["))
        return false;
    // A line break would split the value into lines of their own (even keys): the value
    // ends where its first line does, which is what reading it back would give anyway.
    const wxString value = rawValue.Left(rawValue.find_first_of("\r\n"));

    // Comes before the edit so that changes others made on disk are kept, and before the searches
    // because a new parse replaces the lines and makes indexes invalid.
    Refresh();
    size_t header = FindSection(section);
    if (header == npos) {
        Line line;
        line.kind = LineKind::Section;
        line.name = section;
        line.text = "[" + section + "]";
        m_lines.push_back(std::move(line));
        header = m_lines.size() - 1;
    }
    const wxString written = QuotedForWrite(value);
    const size_t entry = FindEntry(header, key);
    if (entry != npos) {
        Line& line = m_lines[entry];
        line.value = written;
        // The name keeps the spelling found in the file: writing "width" over "Width = 3" gives
        // "Width=5" for the value 5, without the blanks around '='.
        line.text = line.name + "=" + written;
    } else {
        // After the section's last non-blank line, so blank separators stay in place.
        size_t insertAt = header + 1;
        // With the header at 0, a=1 at 1, a blank line at 2 and the next header at 3, end is 3 and
        // insertAt becomes 2: the new key follows a=1 and the blank line moves to 3.
        const size_t end = SectionEnd(header);
        for (size_t i = header + 1; i < end; ++i)
            if (!Trimmed(m_lines[i].text).empty())
                insertAt = i + 1;
        Line line;
        line.kind = LineKind::Entry;
        line.name = key;
        line.value = written;
        line.text = key + "=" + written;
        m_lines.insert(m_lines.begin() + static_cast<ptrdiff_t>(insertAt), std::move(line));
    }
    return Save();
}

bool CProfileFile::WriteInt(const wxString& section, const wxString& key, int value)
{
    return WriteString(section, key, wxString::Format("%d", value));
}

bool CProfileFile::WriteBinary(const wxString& section, const wxString& key, const void* data, size_t size)
{
    return WriteString(section, key, EncodeBinary(data, size));
}

// A key or section that is not there counts as deleted: the answer is true and the file is not
// written.
bool CProfileFile::DeleteKey(const wxString& section, const wxString& key)
{
    Refresh();
    const size_t header = FindSection(Trimmed(section));
    if (header == npos)
        return true;
    const size_t entry = FindEntry(header, Trimmed(key));
    if (entry == npos)
        return true;
    m_lines.erase(m_lines.begin() + static_cast<ptrdiff_t>(entry));
    return Save();
}

// Everything up to the next header goes with the section, its comments and blank lines included.
bool CProfileFile::DeleteSection(const wxString& section)
{
    Refresh();
    const size_t header = FindSection(Trimmed(section));
    if (header == npos)
        return true;
    m_lines.erase(m_lines.begin() + static_cast<ptrdiff_t>(header),
                  m_lines.begin() + static_cast<ptrdiff_t>(SectionEnd(header)));
    return Save();
}

bool CProfileFile::HasSection(const wxString& section) const
{
    Refresh();
    return FindSection(Trimmed(section)) != npos;
}

std::vector<wxString> CProfileFile::GetSectionNames() const
{
    Refresh();
    std::vector<wxString> names;
    for (const Line& line : m_lines)
        if (line.kind == LineKind::Section)
            names.push_back(line.name);
    return names;
}

std::vector<wxString> CProfileFile::GetKeyNames(const wxString& section) const
{
    std::vector<wxString> names;
    for (auto& [key, value] : GetEntries(section))
        names.push_back(key);
    return names;
}

// Entries come in file order with quotes removed. GetKeyNames is built on this, so both list the
// same keys.
std::vector<std::pair<wxString, wxString>> CProfileFile::GetEntries(const wxString& section) const
{
    Refresh();
    std::vector<std::pair<wxString, wxString>> entries;
    const size_t header = FindSection(Trimmed(section));
    if (header == npos)
        return entries;
    const size_t end = SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i) {
        const Line& line = m_lines[i];
        if (line.kind != LineKind::Entry)
            continue;
        // Duplicates of a key are not separate keys: the first one is the value.
        const bool seen = std::any_of(entries.begin(), entries.end(),
                                      [&](const auto& e) { return e.first.CmpNoCase(line.name) == 0; });
        if (!seen)
            entries.emplace_back(line.name, Unquoted(line.value));
    }
    return entries;
}

// Batches on one object nest by counting. Only the outermost one clears the failure flag, so a
// failure in an inner batch stays visible to the outer one.
CProfileFile::Batch::Batch(CProfileFile& file) : m_file(&file)
{
    if (m_file->m_batchDepth++ == 0)
        m_file->m_batchFailed = false;
}

// Holds by path and not by object, so it also covers objects for this path that are created while
// the batch is open.
CProfileFile::Batch::Batch(const wxString& path) : m_path(path)
{
    std::lock_guard lock(g_holdMutex);
    if (PathHold* hold = FindHold(path))
        ++hold->depth;
    else
        g_pathHolds.push_back(PathHold{path, 1, false});
}

CProfileFile::Batch::~Batch()
{
    if (m_file) {
        // The depth is lowered first, so IsHeld can now be true only through a batch on the path;
        // in that case the end of the path batch does the writing.
        if (--m_file->m_batchDepth == 0 && m_file->m_dirty && !m_file->IsHeld())
            m_file->Flush();
        return;
    }
    {
        std::lock_guard lock(g_holdMutex);
        PathHold* hold = FindHold(m_path);
        if (!hold || --hold->depth > 0)
            return;
        // Removed before the files are written and inside the locked block, because the flushes
        // below need the mutex themselves.
        g_pathHolds.erase(g_pathHolds.begin() + (hold - g_pathHolds.data()));
    }
    for (CProfileFile* file : WaitingFor(m_path))
        if (file->m_batchDepth == 0)
            file->Flush();
}

// Writes the held changes while the batch stays open, so later edits are held again until the next
// Commit or the end. An inner batch writes nothing and only reports whether something has failed
// so far.
bool CProfileFile::Batch::Commit()
{
    if (m_file) {
        if (m_file->m_batchDepth > 1 || IsPathHeld(m_file->m_path))
            return !m_file->m_batchFailed;
        if (m_file->m_dirty && !m_file->Flush())
            return false;
        // Nothing may be left to write because an earlier change was refused and dropped; the flag
        // still reports that.
        return !m_file->m_batchFailed;
    }
    {
        std::lock_guard lock(g_holdMutex);
        const PathHold* hold = FindHold(m_path);
        if (!hold)
            return true;
        if (hold->depth > 1)
            return !hold->failed;
    }
    for (CProfileFile* file : WaitingFor(m_path))
        if (file->m_batchDepth == 0)
            file->Flush();
    // Locked and looked up anew: the mutex was free during the flushes, when other batches could
    // move the list's elements and NotePathFailure could set the flag.
    std::lock_guard lock(g_holdMutex);
    const PathHold* hold = FindHold(m_path);
    return !hold || !hold->failed;
}
