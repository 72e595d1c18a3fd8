/*
 * Builds an SQLite Bible database in a temporary file and moves it to its real name when it is
 * finished. The constructor creates the tables, starts one transaction and prepares two insert
 * statements, which AddBook and AddVerse use again for each row. Commit then adds the indexes,
 * closes the session, flushes the file and renames it. m_ok is true only from a successful
 * constructor until Commit, and outside that span these calls do nothing.
 */
#include "decks/BibleDatabaseWriter.h"

#include "decks/BibleDatabase.h"
#include "platform/Paths.h"

#include <wx/filename.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Puts the file's contents on disk, so that the name never points at a partial file.
bool FlushFile(const wxString& path)
{
    // fsync acts on the file, not just on what this descriptor wrote, so a new read-only
    // descriptor also flushes what SQLite wrote through its own.
    const int fd = ::open(path.utf8_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

void RemoveFileQuietly(const wxString& path)
{
    if (wxFileName::FileExists(path))
        wxRemoveFile(path);
}

wxString BibleSearchTableName(const wxString& verseTable)
{
    // GetBibleTableName skips tables by the start of this prefix, so the two must change together.
    return wxT("BibleSearch_") + verseTable;
}

void AddBibleIndexes(CDbSession& session, const wxString& verseTable)
{
    const std::string table = QuoteSqlName(verseTable);
    const std::string index = QuoteSqlName(wxT("BibleRef_") + verseTable);
    ExecuteSql(session, "CREATE INDEX IF NOT EXISTS " + index + " ON " + table
                            + " ([Book Number], Chapter, [Verse Number])");
    // Trigram rows over the verse text: substring searches find their candidate rows
    // without reading every verse.
    const std::string search = QuoteSqlName(BibleSearchTableName(verseTable));
    // With external content the index keeps no second copy of the text: it reads the verse table
    // by rowid. It does not follow later changes to that table by itself.
    const std::string content = QuoteSqlName(verseTable);
    ExecuteSql(session, "CREATE VIRTUAL TABLE IF NOT EXISTS " + search
                            + " USING fts5([Verse Text], content=" + content
                            + ", content_rowid='rowid', tokenize='trigram')");
    // The FTS5 rebuild command is written as an insert into the column named after the table. It
    // fills the index from the verses present now, so it has to run after they are inserted, and
    // again if they change.
    ExecuteSql(session, "INSERT INTO " + search + "(" + search + ") VALUES('rebuild')");
}

CBibleDatabaseWriter::CBibleDatabaseWriter(const wxString& path, const wxString& version,
                                           const wxString& abbreviation, bool withStartVerse,
                                           bool withPageNumbers)
    : m_path(path), m_withStart(withStartVerse), m_withPages(withPageNumbers)
{
    // For KJV.db and process 4321 this is KJV.db.4321.tmp. It lies in the target's folder because
    // a rename cannot cross file systems. The removal that follows clears a leftover of the same
    // name.
    m_tempPath = path + wxString::Format(wxT(".%ld.tmp"), static_cast<long>(getpid()));
    RemoveFileQuietly(m_tempPath);
    std::string bible =
        "CREATE TABLE Bible ([Book Number] INTEGER, Chapter INTEGER, [Verse Number] INTEGER, [Verse Text] TEXT";
    if (withPageNumbers)
        bible += ", [Page Number] TEXT";
    if (withStartVerse)
        bible += ", [Start Verse Number] INTEGER";
    bible += ")";
    try {
        m_session = std::make_unique<CDbSession>();
        if (!CreateDatabaseFile(*m_session, m_tempPath)) {
            m_error = wxT("Cannot create ") + m_tempPath;
            m_session.reset();
            RemoveFileQuietly(m_tempPath);
            return;
        }
        // Only this temporary file is written this way: a failed or interrupted build is
        // thrown away, and Commit flushes the finished file before it takes the real name.
        ExecuteSql(*m_session, "PRAGMA journal_mode=OFF");
        ExecuteSql(*m_session, "PRAGMA synchronous=OFF");
        // A negative size counts KiB, so this allows 64 MiB of page cache.
        ExecuteSql(*m_session, "PRAGMA cache_size=-65536");
        ExecuteSql(*m_session, "CREATE TABLE Details (version TEXT, abbreviation TEXT)");
        ExecuteSql(*m_session, "CREATE TABLE Books ([Book Number] INTEGER, [Book Name] TEXT, [Book ID] INTEGER)");
        ExecuteSql(*m_session, bible);
        ExecuteSql(*m_session, "INSERT INTO Details (version, abbreviation) VALUES (?, ?)",
                   {version, abbreviation});
        m_transaction = std::make_unique<CLocalTransaction>(*m_session);
        m_insertBook = std::make_unique<CDbStatement>(
            *m_session, "INSERT INTO Books ([Book Number],[Book Name],[Book ID]) VALUES (?,?,?)");
        std::string verseSql = "INSERT INTO Bible ([Book Number],Chapter,[Verse Number],[Verse Text]";
        std::string values = "?,?,?,?";
        // The page number comes before the start verse, and AddVerse must bind in the same order.
        // With both columns the statement has six parameters.
        if (withPageNumbers) {
            verseSql += ",[Page Number]";
            values += ",?";
        }
        if (withStartVerse) {
            verseSql += ",[Start Verse Number]";
            values += ",?";
        }
        m_insertVerse = std::make_unique<CDbStatement>(*m_session, verseSql + ") VALUES (" + values + ")");
        m_ok = true;
    } catch (const COLEDBException& e) {
        // The exception stops here, so the caller gets an object with m_ok false and the reason in
        // GetError.
        m_error = wxString::FromUTF8(e.what());
        m_insertBook.reset();
        m_insertVerse.reset();
        m_transaction.reset();
        m_session.reset();
        RemoveFileQuietly(m_tempPath);
    }
}

CBibleDatabaseWriter::~CBibleDatabaseWriter()
{
    // The statements and the transaction belong to the session, so they go before it, and the file
    // is removed once it is closed. After a successful Commit m_tempPath is empty and nothing is
    // removed.
    m_insertBook.reset();
    m_insertVerse.reset();
    m_transaction.reset();
    m_session.reset();
    if (!m_tempPath.empty())
        RemoveFileQuietly(m_tempPath);
}

void CBibleDatabaseWriter::AddBook(int bookNumber, const wxString& name, int bookId)
{
    if (!m_ok)
        return;
    // SQLite refuses new values on a statement that has been stepped until it is reset.
    m_insertBook->Reset();
    m_insertBook->Bind(1, bookNumber);
    m_insertBook->Bind(2, name);
    m_insertBook->Bind(3, bookId);
    m_insertBook->Step();
}

void CBibleDatabaseWriter::AddVerse(int bookNumber, int chapter, int verse, const wxString& text,
                                    int startVerse, const wxString& pageNumber)
{
    if (!m_ok)
        return;
    m_insertVerse->Reset();
    int index = 1;
    m_insertVerse->Bind(index++, bookNumber);
    m_insertVerse->Bind(index++, chapter);
    m_insertVerse->Bind(index++, verse);
    m_insertVerse->Bind(index++, text);
    if (m_withPages)
        m_insertVerse->Bind(index++, pageNumber);
    // A row merging verses 3 to 5 has verse 5 and startVerse 3. With startVerse 0, verse 5 is
    // stored as starting at 5.
    if (m_withStart)
        m_insertVerse->Bind(index++, startVerse > 0 ? startVerse : verse);
    m_insertVerse->Step();
}

bool CBibleDatabaseWriter::Commit()
{
    if (!m_ok)
        return false;
    // Cleared before the work starts: the insert statements are about to go, so later AddBook and
    // AddVerse calls must do nothing, and a second Commit returns false.
    m_ok = false;
    try {
        m_insertBook.reset();
        m_insertVerse.reset();
        // Built after the last verse and inside the same transaction, so the indexes cover every
        // row.
        AddBibleIndexes(*m_session, wxT("Bible"));
        m_transaction->Commit();
        m_transaction.reset();
        // The session is closed before the flush, so that SQLite has finished with the file. On
        // this and the later failures m_tempPath stays set and the destructor removes the file.
        m_session.reset();
    } catch (const COLEDBException& e) {
        m_error = wxString::FromUTF8(e.what());
        return false;
    }
    if (!FlushFile(m_tempPath)) {
        m_error = wxT("Cannot write ") + m_tempPath;
        return false;
    }
    // The rename replaces an existing target in one step, so another program opening that name
    // finds either the old file or the finished new one.
    if (std::rename(m_tempPath.utf8_str(), m_path.utf8_str()) != 0) {
        m_error = wxT("Cannot rename the new file to ") + m_path;
        return false;
    }
    m_tempPath.clear();
    return true;
}
