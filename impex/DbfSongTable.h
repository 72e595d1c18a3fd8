// The song tables of the Servadex service-planning program: two dBase tables of the
// Visual FoxPro kind, "CH" (choruses) and "HY" (hymns), each with its ".FPT" memo file.
// Both files are read whole; every position, length and block number taken from them is
// checked against the buffers before it is used.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <string>

struct CDbfSongRecord {
    wxString title;
    // The writer of a chorus, the author of a hymn.
    wxString author;
    wxString ccliNumber;
    wxString copyright;
    wxString text;
    wxString hymnName;
    int recordNumber = 0;
    bool textAvailable = false;
    bool hasCcli = false;
};

class CDbfSongTable {
public:
    // Loads "<folder>/CH.DBF" (chorus) or "<folder>/HY.DBF" and, when the table has one,
    // its memo file; the names are found in any letter case. False without a message when
    // the table cannot be read; a memo file that cannot be read shows "File %s was not
    // opened due to error # %u" and gives false too.
    bool Open(const wxString& folder, bool chorus);
    // Loads tables already in memory; the fields are mapped when the table says it has a
    // memo file.
    void SetData(std::string table, std::string memo, bool chorus);

    // Fills the record from record index (from 0). True for a live record with its text;
    // a deleted record fills nothing, a record without text fills everything but the text.
    bool ReadRecord(CDbfSongRecord& record, int index) const;

    // The records the table file holds: never more than its header declares nor more
    // than its bytes can carry.
    int GetRecordCount() const { return m_recordCount; }
    // The number of records the header declares.
    uint32_t GetDeclaredRecordCount() const { return m_declaredCount; }
    // The header declares more records than the file holds.
    bool IsDamaged() const { return m_declaredCount > uint32_t(m_recordCount); }
    int GetFieldCount() const { return m_fieldCount; }
    bool IsChorusTable() const { return m_chorus; }

    // Slots of the known fields.
    enum : int { TITLE, AUTHOR, CCLI_NO, COPYRIGHT, POETIC_TEXT, RECORD, TEXT_AVAIL, CCLI, HYMN_NAME, SLOTS };
    int FieldPosition(int slot) const { return m_positions[slot]; }
    int FieldLength(int slot) const { return m_lengths[slot]; }

private:
    void ReadHeader();
    void MapFields();
    // Start and length of a field of the record at offset, or false when it lies outside.
    bool FieldBytes(size_t recordStart, int slot, size_t& start, size_t& length) const;
    wxString ReadCharField(size_t recordStart, int slot) const;
    int ReadNumberField(size_t recordStart, int slot) const;
    bool ReadLogicalField(size_t recordStart, int slot) const;
    wxString ReadMemo(size_t recordStart, int slot) const;

    std::string m_table;
    int m_recordCount = 0;
    uint32_t m_declaredCount = 0;
    int m_headerLength = 0;
    int m_recordLength = 0;
    int m_fieldCount = 0;
    std::string m_memo;
    int m_blockSize = 0;
    int m_positions[SLOTS];
    int m_lengths[SLOTS];
    bool m_chorus = false;
    bool m_mapped = false;
};

// The path of "<folder>/<name>" as it lies on the disk: the entry whose name equals
// it without regard to case, or the upper-case name when there is none.
wxString FindFileNoCase(const wxString& folder, const wxString& name);
