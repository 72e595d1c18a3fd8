/*
 * Turns a Jet database into an SQLite file through libmdb and keeps the result in a cache folder.
 * EnsureJetBibleCopy derives the copy's name from the source file, returns a copy that is already
 * there, and otherwise has CopyJetDatabaseToSqlite build a temporary file that it renames into
 * place. One transaction covers the whole copy: CopyTable creates and fills one table per call and
 * adds those with all four verse columns to a shared list, which is indexed before the commit.
 */
#include "decks/JetBibleCopy.h"

#include "decks/BibleDatabase.h"
#include "decks/BibleDatabaseWriter.h"
#include "platform/Paths.h"

#include <wx/filename.h>

#include <glib.h>
#include <mdbtools.h>

#include <cstdio>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct MdbCloser {
    void operator()(MdbHandle* h) const { mdb_close(h); }
};
struct TableCloser {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};

bool IsIntegerType(int type)
{
    return type == MDB_BOOL || type == MDB_BYTE || type == MDB_INT || type == MDB_LONGINT;
}

bool IsRealType(int type)
{
    return type == MDB_FLOAT || type == MDB_DOUBLE || type == MDB_MONEY || type == MDB_NUMERIC;
}

const char* SqlType(int type)
{
    if (IsIntegerType(type))
        return "INTEGER";
    if (IsRealType(type))
        return "REAL";
    // Whatever is neither integer nor real, dates included, is stored as the text libmdb formats
    // for it.
    return "TEXT";
}

// The value text libmdb binds is UTF-8; integers and reals are stored as numbers.
CDbValue ToValue(int type, const char* text, int length)
{
    // Without bytes, a text or memo column gives an empty string and other types a null value, so
    // an empty number does not turn into 0.
    if (length <= 0)
        return type == MDB_TEXT || type == MDB_MEMO ? CDbValue(wxString()) : CDbValue(nullptr);
    const std::string s(text, static_cast<size_t>(length));
    if (IsIntegerType(type))
        return CDbValue(static_cast<long long>(std::strtoll(s.c_str(), nullptr, 10)));
    if (IsRealType(type))
        return CDbValue(std::strtod(s.c_str(), nullptr));
    return CDbValue(wxString::FromUTF8(s));
}

// One pass over the columns builds the CREATE and INSERT statements together, so the placeholders
// follow the column order; two columns end in "?,?". False means only that the table definition
// could not be read.
bool CopyTable(MdbCatalogEntry* entry, CDbSession& session, std::vector<wxString>& verseTables)
{
    std::unique_ptr<MdbTableDef, TableCloser> table(mdb_read_table(entry));
    if (!table)
        return false;
    mdb_read_columns(table.get());
    const wxString tableName = wxString::FromUTF8(entry->object_name);

    const unsigned count = table->num_cols;
    std::string create = "CREATE TABLE " + QuoteSqlName(tableName) + " (";
    std::string insert = "INSERT INTO " + QuoteSqlName(tableName) + " VALUES (";
    std::vector<int> types(count);
    bool hasBook = false, hasChapter = false, hasVerse = false, hasText = false;
    for (unsigned i = 0; i < count; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        types[i] = col->col_type;
        const wxString name = wxString::FromUTF8(col->name);
        create += (i ? ", " : "") + QuoteSqlName(name) + " " + SqlType(col->col_type);
        insert += i ? ",?" : "?";
        hasBook |= name.IsSameAs(wxT("Book Number"), false);
        hasChapter |= name.IsSameAs(wxT("Chapter"), false);
        hasVerse |= name.IsSameAs(wxT("Verse Number"), false);
        hasText |= name.IsSameAs(wxT("Verse Text"), false);
    }
    // SQLite has no tables without columns, so such a table is left out and still counts as
    // copied.
    if (count == 0)
        return true;
    ExecuteSql(session, create + ")");

    // libmdb writes each fetched row into these buffers and lengths, so both vectors must keep
    // their size and outlive the loop.
    std::vector<std::vector<char>> buffers(count, std::vector<char>(MDB_BIND_SIZE * 4));
    std::vector<int> lengths(count, 0);
    for (unsigned i = 0; i < count; ++i)
        mdb_bind_column(table.get(), static_cast<int>(i) + 1, buffers[i].data(), &lengths[i]);

    CDbStatement st(session, insert + ")");
    mdb_rewind_table(table.get());
    while (mdb_fetch_row(table.get())) {
        // SQLite takes new bindings only after a stepped statement has been reset.
        st.Reset();
        for (unsigned i = 0; i < count; ++i)
            st.Bind(static_cast<int>(i) + 1, ToValue(types[i], buffers[i].data(), lengths[i]));
        st.Step();
    }
    if (hasBook && hasChapter && hasVerse && hasText)
        verseTables.push_back(tableName);
    return true;
}

} // namespace

bool CopyJetDatabaseToSqlite(const wxString& jetPath, const wxString& target, wxString* error)
{
    // Failure exits go through here, so target is removed even when the Jet file could not be
    // opened.
    auto fail = [&](const wxString& why) {
        if (error)
            *error = why;
        RemoveFileQuietly(target);
        return false;
    };
    std::unique_ptr<MdbHandle, MdbCloser> mdb(mdb_open(jetPath.utf8_str(), MDB_NOFLAGS));
    if (!mdb)
        return fail(jetPath + wxT(" is not a readable Jet database."));
    // Must equal the buffer size in CopyTable: libmdb fills a bound buffer up to this limit, and a
    // larger value would overrun it.
    mdb_set_bind_size(mdb.get(), MDB_BIND_SIZE * 4);
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE))
        return fail(jetPath + wxT(": the table list cannot be read."));

    try {
        std::vector<wxString> verseTables;
        {
            CDbSession session;
            if (!CreateDatabaseFile(session, target))
                return fail(wxT("Cannot create ") + target);
            // Declared after the session so that it is destroyed first. Without it, SQLite would
            // commit each inserted row on its own.
            CLocalTransaction transaction(session);
            for (unsigned i = 0; i < mdb->num_catalog; ++i) {
                auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
                if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry))
                    continue;
                if (!CopyTable(entry, session, verseTables))
                    return fail(jetPath + wxT(": a table cannot be read."));
            }
            // Indexing waits until the rows are in, which spares updating the indexes on each
            // insert.
            for (const wxString& table : verseTables)
                AddBibleIndexes(session, table);
            transaction.Commit();
        }
    } catch (const COLEDBException& e) {
        return fail(wxString::FromUTF8(e.what()));
    }
    return true;
}

wxString EnsureJetBibleCopy(const wxString& jetPath, const wxString& cacheFolder)
{
    struct stat info {};
    if (stat(jetPath.utf8_str(), &info) != 0)
        return wxString();
    // The copy's name carries the Jet file's path, size and time, so a replaced or
    // edited file gets a fresh copy.
    const wxString key = wxString::Format(wxT("%s|%lld|%lld"), wxFileName(jetPath).GetAbsolutePath(),
                                          static_cast<long long>(info.st_size),
                                          static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL
                                              + info.st_mtim.tv_nsec);
    // The standard does not fix the result of std::hash, so another library may give another
    // value; that costs a new copy, not a wrong one. Copies under earlier names are not deleted
    // here.
    const size_t hash = std::hash<std::string>{}(key.utf8_string());
    const wxString name = Paths::StripExtension(Paths::FileNameOf(jetPath))
        + wxString::Format(wxT("-%016zx.sqlite"), hash);
    const wxString copy = Paths::Join(cacheFolder, name);
    // Existence is enough of a test, because a file gets this name only by the rename below, after
    // a complete copy.
    if (wxFileName::FileExists(copy))
        return copy;
    if (!wxFileName::Mkdir(cacheFolder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
        return wxString();
    // The process id keeps two processes from writing the same temporary file, and staying in the
    // same folder lets the rename work within one file system.
    const wxString temp = copy + wxString::Format(wxT(".%ld.tmp"), static_cast<long>(getpid()));
    RemoveFileQuietly(temp);
    if (!CopyJetDatabaseToSqlite(jetPath, temp))
        return wxString();
    if (std::rename(temp.utf8_str(), copy.utf8_str()) != 0) {
        RemoveFileQuietly(temp);
        return wxString();
    }
    return copy;
}
