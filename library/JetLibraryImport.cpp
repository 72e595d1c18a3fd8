/*
 * Turns Jet databases into SQLite files with mdbtools, and reads a table's column names or a
 * library version from a Jet file without converting it. ConvertJet opens the source, builds the
 * copy in a temporary file inside one transaction and renames it into place. CopyTable does the
 * work for one table: it picks column types, creates the table and inserts the rows. A database
 * error in there travels up as COLEDBException and ends as a false result. The table of known
 * definitions is the only state shared between calls, and it never changes.
 */
#include "library/JetLibraryImport.h"

#include "library/OleDb.h"
#include "library/SongLibrarySchema.h"

#include <glib.h> // before mdbtools.h, which includes it inside extern "C"
#include <mdbtools.h>
#include <wx/filename.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

// Library tables and the definitions their known columns take in our files.
const std::map<wxString, std::map<wxString, wxString>>& KnownTables()
{
    // Built on the first call and kept. An entry applies only when the Jet table really has that
    // column; columns the source lacks are not added here. The definition replaces the declared
    // type alone, as the values are still bound by their Jet type.
    static const std::map<wxString, std::map<wxString, wxString>> tables = {
        {"Songs",
         {{"Record", "INTEGER PRIMARY KEY AUTOINCREMENT"}, {"SongID", "VARCHAR(50) COLLATE UNOCASE"},
          {"Title", "VARCHAR(255) COLLATE UNOCASE"}, {"Author", "VARCHAR(255) COLLATE UNOCASE"},
          {"Copyright", "VARCHAR(255) COLLATE UNOCASE"}, {"CCLI", "VARCHAR(50) COLLATE UNOCASE"},
          {"Notes", "VARCHAR(255) COLLATE UNOCASE"}, {"Hymnal", "VARCHAR(50) COLLATE UNOCASE"},
          {"CP", "BOOLEAN NOT NULL DEFAULT 0"}, {"Cue", "TEXT"},
          {"SynchoraSongGUID", "VARCHAR(36) COLLATE UNOCASE"}, {"SynchoraSongID", "INT"},
          {"ModificationTime", "VARCHAR(50) COLLATE UNOCASE"}, {"TLSongID", "INTEGER"}, {"TLSongViewID", "INTEGER"},
          {"SongSource", "VARCHAR(36) COLLATE UNOCASE"}, {"ImportDate", "VARCHAR(36) COLLATE UNOCASE"},
          {"PCOSongID", "VARCHAR(50) COLLATE UNOCASE"}}},
        {"Verses", {{"Record", "INTEGER"}, {"Type", "INTEGER"}, {"Number", "INTEGER"}, {"Text", "TEXT COLLATE UNOCASE"}}},
        {"PlayOrder", {{"Record", "INTEGER"}, {"Type", "INTEGER"}, {"Number", "INTEGER"}, {"POrder", "INTEGER"}}},
        {"Groups", {{"GroupID", "INTEGER PRIMARY KEY AUTOINCREMENT"}, {"Name", "TEXT(50) COLLATE UNOCASE"}}},
        {"SongGroups", {{"Record", "INT"}, {"GroupID", "INT"}}},
        {"Themes", {{"ThemeID", "INTEGER PRIMARY KEY AUTOINCREMENT"}, {"Name", "TEXT(50) COLLATE UNOCASE"}}},
        {"SongThemes", {{"Record", "INTEGER"}, {"ThemeID", "INTEGER"}}},
    };
    return tables;
}

enum class Kind { Integer, Real, Text, Skip };

// Decides both the fallback column type and how a value is bound. Types not listed, such as OLE
// objects, give Skip, and CopyTable then leaves the column out of the new table altogether.
Kind KindOf(int mdbType)
{
    switch (mdbType) {
    case MDB_BOOL: case MDB_BYTE: case MDB_INT: case MDB_LONGINT: return Kind::Integer;
    case MDB_MONEY: case MDB_FLOAT: case MDB_DOUBLE: case MDB_NUMERIC: return Kind::Real;
    case MDB_TEXT: case MDB_MEMO: case MDB_DATETIME: case MDB_REPID: return Kind::Text;
    default: return Kind::Skip;
    }
}

// With these deleters every early return and exception releases the mdbtools objects. Table
// pointers are declared after the handle they were read from, so they are freed before it closes.
struct MdbCloser { void operator()(MdbHandle* h) const { mdb_close(h); } };
struct TableCloser { void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); } };

// A Jet table's rows copied into the same-named table of the target.
void CopyTable(CDbSession& target, MdbCatalogEntry* entry, const wxString& name,
               const std::map<wxString, wxString>& definitions)
{
    std::unique_ptr<MdbTableDef, TableCloser> table(mdb_read_table(entry));
    if (!table) throw COLEDBException();
    mdb_read_columns(table.get());
    mdb_rewind_table(table.get());

    // The number is the 1-based position in the Jet table, while the place in the vector gives the
    // SQL parameter. They part once a column is skipped: with the second of three left out, the
    // third keeps number 3 but fills parameter 2.
    struct Column { int number; Kind kind; wxString name; std::vector<char> buffer; int length = 0; bool cue = false; };
    std::vector<Column> columns;
    // The three lists grow together, one item per kept column, so names, definitions and
    // placeholders stay in the same order. Three kept columns give the marks "?,?,?".
    std::string defs, names, marks;
    bool hasRecord = false, hasGroupId = false;
    for (unsigned c = 0; c < table->num_cols; ++c) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
        const Kind kind = KindOf(col->col_type);
        if (kind == Kind::Skip) continue;
        const wxString colName = wxString::FromUTF8(col->name);
        wxString def;
        for (const auto& [known, d] : definitions)
            if (known.CmpNoCase(colName) == 0) def = d;
        // Columns without a known definition get a type from their kind, so an unknown Jet money
        // column becomes REAL.
        if (def.empty()) def = kind == Kind::Integer ? "INTEGER" : kind == Kind::Real ? "REAL" : "TEXT COLLATE UNOCASE";
        hasRecord |= colName.CmpNoCase("Record") == 0;
        hasGroupId |= colName.CmpNoCase("GroupID") == 0;
        // The names come from the file: quoted, they can only ever be names.
        const std::string quoted = QuoteSqlName(colName);
        defs += (defs.empty() ? "" : ",") + quoted + " " + std::string(def.utf8_str());
        names += (names.empty() ? "" : ",") + quoted;
        marks += marks.empty() ? "?" : ",?";
        // The exact comparison with "Songs" is enough because ConvertJet passes the spelling from
        // KnownTables, not the one in the Jet file.
        const bool cue = name == "Songs" && colName.CmpNoCase("Cue") == 0 && kind == Kind::Text;
        columns.push_back({int(c) + 1, kind, colName, {}, 0, cue});
    }
    // A table whose columns were all skipped is not created, as SQLite has no table without
    // columns.
    if (columns.empty()) return;
    // The key is added only when both columns were kept, because naming an absent column would
    // make the CREATE TABLE fail.
    if (name == "SongGroups" && hasRecord && hasGroupId) defs += ",PRIMARY KEY(Record,GroupID)";
    ExecuteSql(target, "CREATE TABLE " + QuoteSqlName(name) + "(" + defs + ")");

    // Binding waits until the vector is complete: mdbtools keeps the addresses of the buffer and
    // the length, and a later push_back could move the length. The buffer size must match the bind
    // size set in ConvertJet.
    for (auto& col : columns) {
        col.buffer.assign(0x10000, 0);
        mdb_bind_column(table.get(), col.number, col.buffer.data(), &col.length);
    }
    CDbStatement insert(target, "INSERT INTO " + QuoteSqlName(name) + "(" + names + ") VALUES(" + marks + ")");
    // Each fetch overwrites the bound buffers and lengths, so a row must be inserted before the
    // next is read.
    while (mdb_fetch_row(table.get())) {
        insert.Reset();
        for (size_t i = 0; i < columns.size(); ++i) {
            const Column& col = columns[i];
            // The reader gives no length for an empty value; an empty text reads back the same.
            if (col.length <= 0) {
                insert.Bind(int(i) + 1, nullptr);
                continue;
            }
            // mdbtools delivers bound values as text whatever their Jet type, so numbers are
            // parsed back here: "12.50" from a money column is stored as 12.5.
            const std::string text(col.buffer.data(), size_t(col.length));
            if (col.kind == Kind::Integer)
                insert.Bind(int(i) + 1, (long long)std::strtoll(text.c_str(), nullptr, 10));
            else if (col.kind == Kind::Real)
                insert.Bind(int(i) + 1, std::strtod(text.c_str(), nullptr));
            else if (col.cue)
                // Stored the way the library keeps every song document.
                insert.Bind(int(i) + 1, CDbBlob{CompressCueDocument(wxString::FromUTF8(text.data(), text.size()))});
            else
                insert.Bind(int(i) + 1, wxString::FromUTF8(text.data(), text.size()));
        }
        insert.Step();
    }
    // The sync GUID column of a library always came with its unique index.
    if (name == "Songs") {
        // A Songs table without this column, or with the same GUID twice, cannot take the index.
        // The error is swallowed so that the copy goes on without it. Empty GUIDs were stored as
        // NULL, which SQLite does not count as duplicates.
        try {
            ExecuteSql(target, "CREATE UNIQUE INDEX SynchoraSongGUID1 ON Songs(SynchoraSongGUID)");
        } catch (const COLEDBException&) {
        }
    }
}

bool ConvertJet(const wxString& jetPath, const wxString& targetPath, bool allTables)
{
    std::unique_ptr<MdbHandle, MdbCloser> mdb(mdb_open(jetPath.utf8_str(), MDB_NOFLAGS));
    if (!mdb) return false;
    mdb_set_date_fmt(mdb.get(), "%Y-%m-%d %H:%M:%S");
    // Must equal the buffer size in CopyTable, since mdbtools writes up to this many bytes into
    // each bound buffer.
    mdb_set_bind_size(mdb.get(), 0x10000);
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE)) return false;

    const wxFileName fn(targetPath);
    // For "/data/Songs4.db" this gives "/data/.Songs4.db.new". Being in the same folder, it can be
    // renamed over the target without crossing file systems.
    const wxString temp = fn.GetPathWithSep() + "." + fn.GetFullName() + ".new";
    bool ok = false;
    {
        // The block ends the session before the file is renamed or removed.
        CDbSession target;
        if (!CreateDatabaseFile(target, temp)) return false;
        try {
            // Comes before the transaction and the first table, because SQLite settles the page
            // size of a database once content is written.
            SetSongLibraryPageSize(target);
            CLocalTransaction transaction(target);
            for (unsigned i = 0; i < mdb->num_catalog; ++i) {
                auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
                if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry)) continue;
                const wxString jetName = wxString::FromUTF8(entry->object_name);
                bool known = false;
                for (const auto& [name, definitions] : KnownTables())
                    if (name.CmpNoCase(jetName) == 0) {
                        // Passes the spelling of the known name, so a Jet table called "songs"
                        // arrives as "Songs".
                        CopyTable(target, entry, name, definitions);
                        known = true;
                    }
                if (!known && allTables) CopyTable(target, entry, jetName, {});
            }
            transaction.Commit();
            ok = true;
        } catch (const COLEDBException&) {
        }
    }
    // Reached with ok false after a database error; a failed rename takes the same way out, and
    // the temporary file is removed.
    if (ok && std::rename(temp.utf8_str(), targetPath.utf8_str()) == 0) return true;
    wxRemoveFile(temp);
    return false;
}

} // namespace

bool ConvertJetLibrary(const wxString& jetPath, const wxString& targetPath)
{
    return ConvertJet(jetPath, targetPath, false);
}

bool ConvertJetDatabase(const wxString& jetPath, const wxString& targetPath)
{
    return ConvertJet(jetPath, targetPath, true);
}

// Lists columns of all types, including those a conversion skips. A missing table is a success
// with an empty list, so callers tell it from an unreadable file by the return value.
bool ReadJetTableColumns(const wxString& jetPath, const wxString& tableName, wxArrayString& columns)
{
    columns.clear();
    std::unique_ptr<MdbHandle, MdbCloser> mdb(mdb_open(jetPath.utf8_str(), MDB_NOFLAGS));
    if (!mdb || !mdb_read_catalog(mdb.get(), MDB_TABLE)) return false;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type != MDB_TABLE || wxString::FromUTF8(entry->object_name).CmpNoCase(tableName) != 0)
            continue;
        std::unique_ptr<MdbTableDef, TableCloser> table(mdb_read_table(entry));
        if (!table) return false;
        mdb_read_columns(table.get());
        for (unsigned c = 0; c < table->num_cols; ++c)
            columns.Add(wxString::FromUTF8(static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c))->name));
        return true;
    }
    return true;
}

int GetJetSongLibraryVersion(const wxString& jetPath)
{
    std::unique_ptr<MdbHandle, MdbCloser> mdb(mdb_open(jetPath.utf8_str(), MDB_NOFLAGS));
    if (!mdb || !mdb_read_catalog(mdb.get(), MDB_TABLE)) return -1;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type != MDB_TABLE || wxString::FromUTF8(entry->object_name).CmpNoCase("Songs") != 0) continue;
        std::unique_ptr<MdbTableDef, TableCloser> table(mdb_read_table(entry));
        if (!table) return -1;
        mdb_read_columns(table.get());
        bool cue = false, modified = false;
        for (unsigned c = 0; c < table->num_cols; ++c) {
            const wxString name = wxString::FromUTF8(static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c))->name);
            cue = cue || name.CmpNoCase("Cue") == 0;
            modified = modified || name.CmpNoCase("ModificationTime") == 0;
        }
        // ModificationTime decides first, so a table with both columns gives 4. A Songs table with
        // neither gives 0, the same as a file with no Songs table.
        return modified ? 4 : cue ? 3 : 0;
    }
    return 0;
}
