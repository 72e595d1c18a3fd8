// Bible databases: one database file per Bible version, in two layouts.
// Current layout: tables Details (version, abbreviation), Books ([Book Number],
// [Book Name], [Book ID]) and the verse table "Bible". Legacy layout: Books and one verse
// table named after the version. Verse tables hold [Book Number], Chapter,
// [Verse Number], [Verse Text] and optionally [Page Number] and [Start Verse Number]
// (a row that merges several verses starts at [Start Verse Number]).
// Old Jet files are copied once into an SQLite file in the Bible cache folder and read
// from there; every query runs on SQLite.
#pragma once

#include "library/OleDb.h"

#include <wx/string.h>

#include <functional>

// Details row: version (100 characters), abbreviation (20).
class CBibleDetailsQuery : public CDbQuery {
public:
    wxString version, abbreviation;
protected:
    const char* DefaultSql() const override;
    void ClearRecord() override;
    void ReadRecord(const CDbStatement& row) override;
};

// Book Number, Book Name (255 characters).
class CBibleBooksQuery : public CDbQuery {
public:
    int16_t BookNumber = 0;
    wxString BookName;
protected:
    void ClearRecord() override;
    void ReadRecord(const CDbStatement& row) override;
};

// Chapter, Verse Number, Verse Text (8191 characters), Page Number (49), Start Verse Number.
class CBibleVerseQuery : public CDbQuery {
public:
    int16_t Chapter = 0, VerseNumber = 0, StartVerseNumber = 0;
    wxString VerseText, PageNumber;
protected:
    void ClearRecord() override;
    void ReadRecord(const CDbStatement& row) override;
};

// Chapter, Verse Number, Verse Text, Start Verse Number.
class CBibleSearchQuery : public CDbQuery {
public:
    int16_t Chapter = 0, VerseNumber = 0, StartVerseNumber = 0;
    wxString VerseText;
protected:
    void ClearRecord() override;
    void ReadRecord(const CDbStatement& row) override;
};

// One installed version.
struct CBibleDesc {
    wxString abbreviation;
    wxString name;
    wxString path;
    int32_t available = 1;
    int32_t hasDetails = 0;
};

// Opens a Bible database read-only. A Jet file is read through its SQLite copy in the
// Bible cache folder (made on first use and again when the Jet file changes).
bool OpenBibleDatabase(CDbSession& session, const wxString& path);

// True when the table has the column (names compared ignoring case); false on any error.
bool DbColumnExists(CDbSession& session, const wxString& table, const wxString& column);
bool BibleTableHasPageNumbers(CDbSession& session, const wxString& table);
// The verse table of a legacy database: of the first two tables by name, the one that
// is not "Books"; empty when the layout does not fit.
wxString GetBibleTableName(CDbSession& session);
// The verse table of an open version: "Bible", or the version's name for the legacy layout.
inline wxString BibleVerseTable(const wxString& versionName, bool hasDetails)
{
    return hasDetails ? wxString(wxT("Bible")) : versionName;
}

// Fills desc from the file; false when the file is not a readable Bible database with
// a version name.
bool ReadBibleDesc(const wxString& path, CBibleDesc& desc);

// Where database errors of the Bible readers go (the "OLE DB Errors" dialog in the
// program). Returns the previous handler. Without one the error is logged.
using BibleDatabaseErrorHandler = std::function<void(const COLEDBException&)>;
BibleDatabaseErrorHandler SetBibleDatabaseErrorHandler(BibleDatabaseErrorHandler handler);
void ReportBibleDatabaseError(const COLEDBException& error);

// The folder of the SQLite copies of Jet Bible files. Default: "Bible Cache" beside the
// Bible library folder set with SetBibleLibraryFolder, else in the user's cache folder.
wxString GetBibleCacheFolder();
void SetBibleLibraryFolder(const wxString& folder);
wxString GetBibleLibraryFolder();
