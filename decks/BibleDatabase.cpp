/*
 * Opens Bible database files for reading and finds out which of the two table layouts a file has.
 * OpenBibleDatabase takes an SQLite file as it is and swaps a Jet file for its cached copy, whose
 * place follows from the library folder. ReadBibleDesc combines it with the schema questions to
 * describe a version. The query records turn result rows into fields by column position. The
 * library folder and the error handler are shared state under one mutex.
 */
#include "decks/BibleDatabase.h"

#include "decks/BibleDatabaseWriter.h"
#include "decks/JetBibleCopy.h"
#include "platform/Paths.h"
#include "platform/SpecialFolders.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <mutex>

namespace {

std::mutex g_stateMutex;
BibleDatabaseErrorHandler g_errorHandler;
wxString g_libraryFolder;

} // namespace

// ---------------------------------------------------------------------------
// Query records

const char* CBibleDetailsQuery::DefaultSql() const
{
    // The column order has to match ReadRecord below, which reads by position.
    return "SELECT [version],[abbreviation] FROM [Details]";
}

void CBibleDetailsQuery::ClearRecord()
{
    version.clear();
    abbreviation.clear();
}

void CBibleDetailsQuery::ReadRecord(const CDbStatement& row)
{
    version = row.ColumnText(0, 100);
    abbreviation = row.ColumnText(1, 20);
}

void CBibleBooksQuery::ClearRecord()
{
    BookNumber = 0;
    BookName.clear();
}

void CBibleBooksQuery::ReadRecord(const CDbStatement& row)
{
    BookNumber = static_cast<int16_t>(row.ColumnInt(0));
    BookName = row.ColumnText(1, 255);
}

void CBibleVerseQuery::ClearRecord()
{
    Chapter = VerseNumber = StartVerseNumber = 0;
    VerseText.clear();
    PageNumber.clear();
}

void CBibleVerseQuery::ReadRecord(const CDbStatement& row)
{
    // A query for this record must select chapter, verse, text, page number and start verse in
    // this order. The numbers are narrowed to 16 bits.
    Chapter = static_cast<int16_t>(row.ColumnInt(0));
    VerseNumber = static_cast<int16_t>(row.ColumnInt(1));
    VerseText = row.ColumnText(2, 8191);
    PageNumber = row.ColumnText(3, 49);
    StartVerseNumber = static_cast<int16_t>(row.ColumnInt(4));
}

void CBibleSearchQuery::ClearRecord()
{
    Chapter = VerseNumber = StartVerseNumber = 0;
    VerseText.clear();
}

void CBibleSearchQuery::ReadRecord(const CDbStatement& row)
{
    Chapter = static_cast<int16_t>(row.ColumnInt(0));
    VerseNumber = static_cast<int16_t>(row.ColumnInt(1));
    VerseText = row.ColumnText(2, 8191);
    // The start verse is column 3 here, not 4 as in CBibleVerseQuery, because a search selects no
    // page number.
    StartVerseNumber = static_cast<int16_t>(row.ColumnInt(3));
}

// ---------------------------------------------------------------------------
// Schema questions

bool DbColumnExists(CDbSession& session, const wxString& table, const wxString& column)
{
    try {
        CDbStatement st(session, "SELECT 1 FROM pragma_table_info(?) WHERE name=? COLLATE NOCASE");
        st.Bind(1, table);
        st.Bind(2, column);
        return st.Step();
    } catch (const COLEDBException&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

bool BibleTableHasPageNumbers(CDbSession& session, const wxString& table)
{
    return DbColumnExists(session, table, wxT("Page Number"));
}

wxString GetBibleTableName(CDbSession& session)
{
    // The underscore is escaped because in LIKE it matches any character. The BibleSearch tables
    // are left out because AddBibleIndexes creates them, along with the helper tables of FTS5, and
    // they could take one of the two places.
    try {
        // The engine lists tables by name without regard to case.
        CDbStatement st(session,
                        "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"
                        " AND name NOT LIKE 'BibleSearch%' ORDER BY name COLLATE NOCASE LIMIT 2");
        wxString first, second;
        if (st.Step())
            first = st.ColumnText(0);
        if (st.Step())
            second = st.ColumnText(0);
        // Tables "Books" and "KJV" give "KJV", and "ASV" and "Books" give "ASV". A lone "Books"
        // table leaves the other name empty, which callers read as no fit.
        if (first == wxT("Books"))
            return second;
        if (second == wxT("Books"))
            return first;
        return wxString();
    } catch (const std::exception&) {
        return wxString();
    }
}

// ---------------------------------------------------------------------------
// Opening

wxString GetBibleCacheFolder()
{
    const wxString library = GetBibleLibraryFolder();
    if (!library.empty()) {
        // A library in /data/Bibles/ gives /data/Bible Cache. The trailing separator is removed
        // first so that FolderOf yields the parent.
        const wxString parent = Paths::FolderOf(Paths::WithoutTrailingSeparator(library));
        if (!parent.empty())
            return Paths::Join(parent, wxT("Bible Cache"));
    }
    return Paths::Join(GetLocalAppDataFolder(), wxT("Cantivo/Bible Cache"));
}

void SetBibleLibraryFolder(const wxString& folder)
{
    std::lock_guard lock(g_stateMutex);
    g_libraryFolder = folder;
}

wxString GetBibleLibraryFolder()
{
    std::lock_guard lock(g_stateMutex);
    return g_libraryFolder;
}

bool OpenBibleDatabase(CDbSession& session, const wxString& path)
{
    if (!wxFileName::FileExists(path))
        return false;
    if (IsJetDatabaseFile(path)) {
        const wxString copy = EnsureJetBibleCopy(path, GetBibleCacheFolder());
        if (copy.empty())
            return false;
        return OpenJetDatabase(session, copy, true);
    }
    return OpenJetDatabase(session, path, true);
}

BibleDatabaseErrorHandler SetBibleDatabaseErrorHandler(BibleDatabaseErrorHandler handler)
{
    std::lock_guard lock(g_stateMutex);
    // After the swap the parameter holds the previous handler, which the caller can put back
    // later. Setting an empty handler brings back logging.
    std::swap(handler, g_errorHandler);
    return handler;
}

void ReportBibleDatabaseError(const COLEDBException& error)
{
    // The handler is copied under the lock and called after its release. The mutex is not
    // recursive, so a handler that called SetBibleDatabaseErrorHandler would otherwise deadlock.
    BibleDatabaseErrorHandler handler;
    {
        std::lock_guard lock(g_stateMutex);
        handler = g_errorHandler;
    }
    if (handler) {
        handler(error);
        return;
    }
    wxString text = wxString::FromUTF8(error.what());
    for (const CErrorRecord& record : error.GetErrorRecords())
        text << wxT("\n") << record.source << wxT(": ") << record.description;
    // The text is passed as an argument, not as the format, so a percent sign in a database
    // message does no harm.
    wxLogError("%s", text);
}

bool ReadBibleDesc(const wxString& path, CBibleDesc& desc)
{
    if (path.empty() || !wxFileName::FileExists(path))
        return false;
    CDbSession session;
    if (!OpenBibleDatabase(session, path))
        return false;

    wxString name, abbreviation;
    int hasDetails = 0;
    // The version column of Details decides the layout. An error while reading that table is
    // reported and ends the attempt; it does not fall back to the legacy layout.
    if (DbColumnExists(session, wxT("Details"), wxT("version"))) {
        try {
            CBibleDetailsQuery details;
            details.Open(session);
            if (details.MoveFirst()) {
                name = details.version;
                abbreviation = details.abbreviation;
                hasDetails = 1;
            }
        } catch (const COLEDBException& e) {
            ReportBibleDatabaseError(e);
            return false;
        }
    } else {
        name = GetBibleTableName(session);
        // The legacy layout stores no abbreviation, so the file name serves: KJV.mdb gives "KJV".
        abbreviation = Paths::StripExtension(Paths::FileNameOf(path));
        hasDetails = 0;
    }
    // Reached with no name when Details has no row or the legacy tables do not fit. desc is
    // written only below, so it is unchanged whenever false is returned.
    if (name.empty())
        return false;
    desc.name = name;
    desc.abbreviation = abbreviation;
    desc.hasDetails = hasDetails;
    desc.path = path;
    desc.available = 1;
    return true;
}
