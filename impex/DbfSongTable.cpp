/*
 * Reads dBase song tables and their memo files into memory and turns single records into song
 * records. Open finds the files, reads them whole and hands the bytes to SetData, which decodes
 * the header and then maps the known fields to slots. ReadRecord works from that state: it finds
 * the record by its index, and the field readers get their bytes through FieldBytes. The song text
 * takes one more step, from a block number in the table to a place in the memo file.
 */
#include "impex/DbfSongTable.h"

#include "library/LibraryMessages.h"
#include "platform/CodePage.h"

#include <wx/dir.h>
#include <wx/filename.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The framework's cause codes of a file that could not be opened.
enum : unsigned { FILE_GENERIC = 1, FILE_NOT_FOUND = 2, FILE_ACCESS_DENIED = 5 };

// The whole file; false (with the cause) when it cannot be read.
bool ReadWholeFile(const wxString& path, std::string& out, unsigned& cause)
{
    out.clear();
    FILE* f = std::fopen(path.utf8_str(), "rb");
    if (!f) {
        cause = errno == ENOENT ? FILE_NOT_FOUND : errno == EACCES ? FILE_ACCESS_DENIED : FILE_GENERIC;
        return false;
    }
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    // fread gives 0 both at the end of the file and on an error; ferror tells them apart and must
    // be asked before the file is closed.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    cause = FILE_GENERIC;
    return ok;
}

uint32_t Le32(const std::string& b, size_t at)
{
    // A plain char may be signed, so without uint8_t a byte such as 0x80 would widen with its
    // upper bits set and spoil the higher bytes. The caller makes sure four bytes are there.
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

// The result is signed: 0x8000 and above come out negative, which ReadHeader and ReadRecord test
// for before they use a length.
int16_t Le16(const std::string& b, size_t at) { return int16_t(uint16_t(uint8_t(b[at])) | uint16_t(uint8_t(b[at + 1])) << 8); }

uint32_t Be32(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint32_t(uint8_t(b[at + 3]));
}

wxString RightTrimmed(std::string_view bytes)
{
    // A field is padded with blanks (and, in some writers, with zero bytes); a memo may
    // end in line breaks or tabs, which the trim takes too.
    while (!bytes.empty() && (bytes.back() == ' ' || bytes.back() == '\0' || bytes.back() == '\r' ||
                              bytes.back() == '\n' || bytes.back() == '\t'))
        bytes.remove_suffix(1);
    return DecodeWindows1252(bytes);
}

// The place in each list is the slot number of the enum, so lists and enum must change together. A
// null marks a field this kind of table lacks; its slot stays unmapped.
const char* const kChorusNames[CDbfSongTable::SLOTS] = {"TITLE", "WRITER", "CCLI_NO", "COPYRIGHT", "POETICTEXT",
                                                        "RECORD", "TEXTAVAIL", "CCLI", nullptr};
const char* const kHymnNames[CDbfSongTable::SLOTS] = {"TITLE", "AUTHOR", nullptr, nullptr, "POETICTEXT",
                                                      "RECORD", "TEXTAVAIL", "CCLI", "HYMNNAME"};

} // namespace

wxString FindFileNoCase(const wxString& folder, const wxString& name)
{
    wxDir dir(folder);
    if (dir.IsOpened()) {
        wxString found;
        for (bool more = dir.GetFirst(&found, wxString(), wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN); more; more = dir.GetNext(&found))
            if (found.CmpNoCase(name) == 0) return wxFileName(folder, found).GetFullPath();
    }
    return wxFileName(folder, name.Upper()).GetFullPath();
}

bool CDbfSongTable::Open(const wxString& folder, bool chorus)
{
    const wxString base = chorus ? "CH" : "HY";
    const wxString tablePath = FindFileNoCase(folder, base + ".DBF");
    std::string table;
    unsigned cause = 0;
    if (!ReadWholeFile(tablePath, table, cause)) {
        // Loading empty buffers drops an earlier table, so a failed Open leaves no old records to
        // be read.
        SetData(std::string(), std::string(), chorus);
        return false;
    }
    std::string memo;
    // Flag value 2 of byte 28: the table has a memo file.
    if (table.size() > 28 && (uint8_t(table[28]) & 2)) {
        const wxFileName tableName(tablePath);
        // The memo is looked up under the name the table was found with: "ch.dbf" asks for
        // "ch.FPT", again in any letter case.
        const wxString memoPath = FindFileNoCase(tableName.GetPath(), tableName.GetName() + ".FPT");
        if (!ReadWholeFile(memoPath, memo, cause)) {
            SetData(std::string(), std::string(), chorus);
            ShowLibraryMessageBox(wxString::Format("File %s was not opened due to error # %u", memoPath, cause),
                                  MB_OK | MB_ICONERROR);
            return false;
        }
        SetData(std::move(table), std::move(memo), chorus);
        return true;
    }
    // A table without a memo file is not mapped: none of its fields can be read.
    SetData(std::move(table), std::string(), chorus);
    // Still a success: the records are counted, but ReadRecord gives false for each, as the text
    // flag cannot be read.
    return true;
}

void CDbfSongTable::SetData(std::string table, std::string memo, bool chorus)
{
    m_table = std::move(table);
    m_memo = std::move(memo);
    m_chorus = chorus;
    m_mapped = false;
    for (int slot = 0; slot < SLOTS; ++slot) {
        m_positions[slot] = -1;
        m_lengths[slot] = 0;
    }
    ReadHeader();
    // High byte first: 0x00 0x40 means blocks of 64 bytes. With fewer than 8 bytes of memo the
    // size is 0, and ReadMemo then gives empty text.
    m_blockSize = m_memo.size() >= 8 ? (uint8_t(m_memo[6]) << 8 | uint8_t(m_memo[7])) : 0;
    // A table without a memo file is not mapped: none of its fields can be read.
    if (m_table.size() > 28 && (uint8_t(m_table[28]) & 2)) MapFields();
}

void CDbfSongTable::ReadHeader()
{
    m_recordCount = m_headerLength = m_recordLength = m_fieldCount = 0;
    m_declaredCount = 0;
    if (m_table.size() < 12) return;
    m_declaredCount = Le32(m_table, 4);
    m_headerLength = Le16(m_table, 8);
    m_recordLength = Le16(m_table, 10);
    // A damaged header may declare millions of records in a file of a few bytes: only
    // the records whose bytes are there are read.
    uint64_t held = 0;
    if (m_headerLength >= 0 && m_recordLength > 0 && m_table.size() > size_t(m_headerLength))
        held = (m_table.size() - size_t(m_headerLength)) / size_t(m_recordLength);
    // With a header of 648 bytes and records of 100, a file of 2648 bytes holds 20; if 1000 are
    // declared, the count is 20 and IsDamaged is true.
    m_recordCount = int(std::min<uint64_t>({m_declaredCount, held, uint64_t(INT32_MAX)}));
    // The header holds the 32-byte file header, the descriptors, and 264 bytes of
    // terminator and back-link area; a shorter header has no fields.
    m_fieldCount = m_headerLength > 296 ? (m_headerLength - 296) / 32 : 0;
}

void CDbfSongTable::MapFields()
{
    for (int slot = 0; slot < SLOTS; ++slot) {
        m_positions[slot] = -1;
        m_lengths[slot] = 0;
    }
    const char* const* names = m_chorus ? kChorusNames : kHymnNames;
    for (int field = 0; field < m_fieldCount; ++field) {
        const size_t at = 32 + size_t(field) * 32;
        if (at + 32 > m_table.size()) break;
        std::string_view raw(m_table.data() + at, 10);
        raw = raw.substr(0, std::min(raw.find('\0'), raw.size()));
        const wxString name = RightTrimmed(raw);
        for (int slot = 0; slot < SLOTS; ++slot) {
            if (!names[slot] || name.CmpNoCase(names[slot]) != 0) continue;
            const uint32_t position = Le32(m_table, at + 12);
            // The position counts from the start of the record, deletion flag included, because
            // FieldBytes adds it to the record start. One too large for an int becomes -1, which
            // counts as unmapped. If a name occurs twice, the later descriptor wins.
            m_positions[slot] = position > uint32_t(INT32_MAX) ? -1 : int(position);
            m_lengths[slot] = uint8_t(m_table[at + 16]);
        }
    }
    m_mapped = true;
}

bool CDbfSongTable::FieldBytes(size_t recordStart, int slot, size_t& start, size_t& length) const
{
    if (!m_mapped || m_positions[slot] < 0 || m_lengths[slot] <= 0) return false;
    // The field must lie inside its record and inside the table buffer.
    const size_t position = size_t(m_positions[slot]);
    const size_t size = size_t(m_lengths[slot]);
    if (position + size > size_t(m_recordLength)) return false;
    if (recordStart + position + size > m_table.size()) return false;
    start = recordStart + position;
    length = size;
    return true;
}

wxString CDbfSongTable::ReadCharField(size_t recordStart, int slot) const
{
    size_t start = 0, length = 0;
    if (!FieldBytes(recordStart, slot, start, length)) return wxString();
    return RightTrimmed(std::string_view(m_table).substr(start, length));
}

int CDbfSongTable::ReadNumberField(size_t recordStart, int slot) const
{
    size_t start = 0, length = 0;
    if (!FieldBytes(recordStart, slot, start, length)) return 0;
    // At most 8 characters count, which keeps the value within an int. Reading stops at the first
    // character that is no digit: "   42.50" gives 42, a blank field 0.
    std::string digits(m_table.substr(start, std::min<size_t>(length, 8)));
    size_t i = 0;
    while (i < digits.size() && digits[i] == ' ') ++i;
    bool negative = false;
    if (i < digits.size() && (digits[i] == '-' || digits[i] == '+')) negative = digits[i++] == '-';
    long value = 0;
    for (; i < digits.size() && digits[i] >= '0' && digits[i] <= '9'; ++i) value = value * 10 + (digits[i] - '0');
    return int(negative ? -value : value);
}

bool CDbfSongTable::ReadLogicalField(size_t recordStart, int slot) const
{
    size_t start = 0, length = 0;
    return FieldBytes(recordStart, slot, start, length) && m_table[start] == 'T';
}

wxString CDbfSongTable::ReadMemo(size_t recordStart, int slot) const
{
    size_t start = 0, length = 0;
    if (!FieldBytes(recordStart, slot, start, length) || length < 4 || m_blockSize <= 0) return wxString();
    const uint64_t block = Le32(m_table, start);
    const uint64_t at = block * uint64_t(m_blockSize);
    if (at + 8 > m_memo.size()) return wxString();
    // A block has four bytes that are passed over, then the text length, then the text. With
    // 64-byte blocks, block 10 starts at 640, its length lies at 644 and its text at 648. The
    // 64-bit sums keep a large block number from wrapping round past the checks.
    const uint64_t size = Be32(m_memo, size_t(at) + 4);
    // The length decides, not the block size; a memo running past the file reads as empty.
    if (at + 8 + size > m_memo.size()) return wxString();
    return RightTrimmed(std::string_view(m_memo).substr(size_t(at) + 8, size_t(size)));
}

bool CDbfSongTable::ReadRecord(CDbfSongRecord& record, int index) const
{
    if (index < 0 || index >= m_recordCount || m_headerLength < 0 || m_recordLength <= 0) return false;
    const uint64_t start = uint64_t(m_headerLength) + uint64_t(index) * uint64_t(m_recordLength);
    if (start + uint64_t(m_recordLength) > m_table.size()) return false;
    const size_t at = size_t(start);
    // The first byte of a record is its deletion flag; a blank marks a live record.
    if (m_table[at] != ' ') return false;
    record.title = ReadCharField(at, TITLE);
    record.author = ReadCharField(at, AUTHOR);
    record.hymnName = ReadCharField(at, HYMN_NAME);
    record.textAvailable = ReadLogicalField(at, TEXT_AVAIL);
    record.hasCcli = ReadLogicalField(at, CCLI);
    record.recordNumber = ReadNumberField(at, RECORD);
    if (m_chorus) {
        if (record.hasCcli) record.ccliNumber = ReadCharField(at, CCLI_NO);
        record.copyright = ReadCharField(at, COPYRIGHT);
    }
    // Tested after the other fields, so the caller still has the title and number of a song
    // without text.
    if (!record.textAvailable) return false;
    record.text = ReadMemo(at, POETIC_TEXT);
    return true;
}
