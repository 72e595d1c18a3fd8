// The Access database library is opened on the first legacy song library or Bible read,
// not with the program: those imports run once on a machine, and every start would
// otherwise map and relocate it. These definitions stand in for the library's own
// functions; the importers call them as they would call the library. Without the library
// no database opens, which the importers report as a file they cannot read.
#include "platform/LibraryFunctions.h"

#include <glib.h> // before mdbtools.h, which includes it inside extern "C"
#include <mdbtools.h>

namespace {

struct MdbFunctions {
    decltype(&mdb_open) open = nullptr;
    decltype(&mdb_close) close = nullptr;
    decltype(&mdb_set_bind_size) setBindSize = nullptr;
    decltype(&mdb_set_date_fmt) setDateFmt = nullptr;
    decltype(&mdb_read_catalog) readCatalog = nullptr;
    decltype(&mdb_is_system_table) isSystemTable = nullptr;
    decltype(&mdb_read_table) readTable = nullptr;
    decltype(&mdb_free_tabledef) freeTabledef = nullptr;
    decltype(&mdb_read_columns) readColumns = nullptr;
    decltype(&mdb_bind_column) bindColumn = nullptr;
    decltype(&mdb_rewind_table) rewindTable = nullptr;
    decltype(&mdb_fetch_row) fetchRow = nullptr;
    bool loaded = false;
};

const MdbFunctions& Mdb()
{
    return LibraryFunctionsOnce<MdbFunctions>("libmdb.so.3", [](void* library, MdbFunctions& t) {
        return ResolveLibraryFunction(library, "mdb_open", t.open) &&
               ResolveLibraryFunction(library, "mdb_close", t.close) &&
               ResolveLibraryFunction(library, "mdb_set_bind_size", t.setBindSize) &&
               ResolveLibraryFunction(library, "mdb_set_date_fmt", t.setDateFmt) &&
               ResolveLibraryFunction(library, "mdb_read_catalog", t.readCatalog) &&
               ResolveLibraryFunction(library, "mdb_is_system_table", t.isSystemTable) &&
               ResolveLibraryFunction(library, "mdb_read_table", t.readTable) &&
               ResolveLibraryFunction(library, "mdb_free_tabledef", t.freeTabledef) &&
               ResolveLibraryFunction(library, "mdb_read_columns", t.readColumns) &&
               ResolveLibraryFunction(library, "mdb_bind_column", t.bindColumn) &&
               ResolveLibraryFunction(library, "mdb_rewind_table", t.rewindTable) &&
               ResolveLibraryFunction(library, "mdb_fetch_row", t.fetchRow);
    });
}

} // namespace

extern "C" {

MdbHandle* mdb_open(const char* filename, MdbFileFlags flags)
{
    return Mdb().loaded ? Mdb().open(filename, flags) : nullptr;
}

// The functions below are only reached with a database the library opened.
void mdb_close(MdbHandle* mdb)
{
    Mdb().close(mdb);
}

void mdb_set_bind_size(MdbHandle* mdb, size_t bind_size)
{
    Mdb().setBindSize(mdb, bind_size);
}

void mdb_set_date_fmt(MdbHandle* mdb, const char* format)
{
    Mdb().setDateFmt(mdb, format);
}

GPtrArray* mdb_read_catalog(MdbHandle* mdb, int obj_type)
{
    return Mdb().readCatalog(mdb, obj_type);
}

int mdb_is_system_table(MdbCatalogEntry* entry)
{
    return Mdb().isSystemTable(entry);
}

MdbTableDef* mdb_read_table(MdbCatalogEntry* entry)
{
    return Mdb().readTable(entry);
}

void mdb_free_tabledef(MdbTableDef* table)
{
    Mdb().freeTabledef(table);
}

GPtrArray* mdb_read_columns(MdbTableDef* table)
{
    return Mdb().readColumns(table);
}

int mdb_bind_column(MdbTableDef* table, int col_num, void* bind_ptr, int* len_ptr)
{
    return Mdb().bindColumn(table, col_num, bind_ptr, len_ptr);
}

int mdb_rewind_table(MdbTableDef* table)
{
    return Mdb().rewindTable(table);
}

int mdb_fetch_row(MdbTableDef* table)
{
    return Mdb().fetchRow(table);
}

} // extern "C"
