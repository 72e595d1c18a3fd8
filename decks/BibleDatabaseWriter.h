// Writes Bible databases of the current layout (Details, Books, Bible) as SQLite files,
// with the reference index and the text search index. The file appears only when it
// is complete: it is written beside the target and renamed over it.
#pragma once

#include "library/OleDb.h"

#include <wx/string.h>

#include <memory>

class CBibleDatabaseWriter {
public:
    // withStartVerse adds the [Start Verse Number] column; withPageNumbers [Page Number].
    CBibleDatabaseWriter(const wxString& path, const wxString& version, const wxString& abbreviation,
                         bool withStartVerse = false, bool withPageNumbers = false);
    ~CBibleDatabaseWriter();
    CBibleDatabaseWriter(const CBibleDatabaseWriter&) = delete;
    CBibleDatabaseWriter& operator=(const CBibleDatabaseWriter&) = delete;

    // False (with the reason in GetError) when the file could not be started.
    bool IsOk() const { return m_ok; }
    const wxString& GetError() const { return m_error; }

    void AddBook(int bookNumber, const wxString& name, int bookId);
    // startVerse 0 means a single verse (it is stored as the verse itself).
    void AddVerse(int bookNumber, int chapter, int verse, const wxString& text, int startVerse = 0,
                  const wxString& pageNumber = wxString());

    // Builds the indexes and puts the file in place. False on any failure; the target
    // is then untouched.
    bool Commit();

private:
    wxString m_path, m_tempPath, m_error;
    bool m_ok = false, m_withStart = false, m_withPages = false;
    std::unique_ptr<CDbSession> m_session;
    std::unique_ptr<CLocalTransaction> m_transaction;
    std::unique_ptr<CDbStatement> m_insertBook, m_insertVerse;
};

// Adds the reference index and the text search index over a verse table.
void AddBibleIndexes(CDbSession& session, const wxString& verseTable);

// Removes a file when it is there, without a message when it is not.
void RemoveFileQuietly(const wxString& path);

// The name of the text search table of a verse table.
wxString BibleSearchTableName(const wxString& verseTable);
