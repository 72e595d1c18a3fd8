// The database layer shared by every library file of the program: sessions on SQLite
// files, prepared statements with bound parameters, local transactions, the exception
// of every failed database call, and the typed queries over the song library tables.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct CDbStatementCache;

// One error record of the database engine, as the "OLE DB Errors" dialog lists them.
struct CErrorRecord {
    wxString source;
    wxString description;
    uint32_t helpContext = 0;
    wxString guid;
    wxString helpFile;
};

// Raised by every failed database call. Carries the engine's result code and its
// error records; a default-made exception has none ("Unspecified error").
class COLEDBException : public std::runtime_error {
public:
    COLEDBException();
    COLEDBException(int code, std::vector<CErrorRecord> records);

    int GetCode() const { return m_code; }
    const std::vector<CErrorRecord>& GetErrorRecords() const { return m_records; }

private:
    int m_code = 0;
    std::vector<CErrorRecord> m_records;
};

// Bytes bound as a blob (not as text).
struct CDbBlob {
    std::string bytes;
};

// A value bound to a statement parameter.
class CDbValue {
public:
    CDbValue(std::nullptr_t) {}
    CDbValue(int v) : m_value(int64_t(v)) {}
    CDbValue(unsigned v) : m_value(int64_t(v)) {}
    CDbValue(long v) : m_value(int64_t(v)) {}
    CDbValue(long long v) : m_value(int64_t(v)) {}
    CDbValue(bool v) : m_value(int64_t(v ? 1 : 0)) {}
    CDbValue(double v) : m_value(v) {}
    CDbValue(const wxString& v) : m_value(v) {}
    CDbValue(const char* v) : m_value(wxString::FromUTF8(v)) {}
    CDbValue(const wchar_t* v) : m_value(wxString(v)) {}
    CDbValue(CDbBlob v) : m_value(std::move(v)) {}

    const std::variant<std::monostate, int64_t, double, wxString, CDbBlob>& Get() const { return m_value; }

private:
    std::variant<std::monostate, int64_t, double, wxString, CDbBlob> m_value;
};

using CDbParams = std::vector<CDbValue>;

// An open database file. Closing releases every statement's hold on it.
class CDbSession {
public:
    CDbSession() = default;
    ~CDbSession();
    CDbSession(const CDbSession&) = delete;
    CDbSession& operator=(const CDbSession&) = delete;

    bool IsOpen() const { return m_db != nullptr; }
    void Close();
    sqlite3* Handle() const { return m_db; }
    const wxString& GetPath() const { return m_path; }
    bool IsReadOnly() const { return m_readOnly; }

    // While set, the file refuses every write (the library's lock option).
    void SetWriteLocked(bool locked);
    bool IsWriteLocked() const { return m_writeLocked; }

    int TransactionDepth() const { return m_transactionDepth; }
    // True while a read scope's transaction is open (CReadScope).
    bool InReadScope() const;

    // From now on the file is read through a mapping of it: a search over most of the file
    // reads the pages the system has cached in place, where copying each into memory of
    // the process's own made the first search several times the later ones. Only searched
    // files are mapped: a mapped page holds its neighbours in the process's memory too.
    void MapForSearches();

private:
    friend class CDbStatement;
    friend class CReadScope;

    friend bool OpenJetDatabase(CDbSession&, const wxString&, bool);
    friend int OpenJetDataSource(CDbSession&, const wxString&, bool, COLEDBException*);
    friend bool CreateDatabaseFile(CDbSession&, const wxString&);
    bool Attach(sqlite3* db, const wxString& path, bool readOnly, int* rc);
    friend void BeginTransaction(CDbSession&);
    friend bool CommitTransactionFlags(CDbSession&, bool, int, int);
    friend void AbortTransaction(CDbSession&);

    sqlite3* m_db = nullptr;
    wxString m_path;
    bool m_readOnly = false;
    bool m_writeLocked = false;
    bool m_mapped = false;
    int m_transactionDepth = 0;
    // Prepared statements of this connection kept for reuse; shared with the statements so
    // one that outlives the connection (or the session object) finalizes itself instead.
    std::shared_ptr<CDbStatementCache> m_statements;
};

// A prepared statement. Text is bound and read as UTF-8.
class CDbStatement {
public:
    CDbStatement(CDbSession& session, std::string_view sql);
    ~CDbStatement();
    CDbStatement(const CDbStatement&) = delete;
    CDbStatement& operator=(const CDbStatement&) = delete;

    void Bind(int index, const CDbValue& value);
    void BindAll(const CDbParams& params);
    // A pointer that only a function of the program's, asking for the same type, can
    // read (sqlite3_bind_pointer); it stays the caller's.
    void BindPointer(int index, void* pointer, const char* type);
    // True when a row is ready, false at the end of the rows.
    bool Step();
    void Reset();

    int ColumnCount() const;
    bool IsNull(int col) const;
    bool IsBlob(int col) const;
    // The column's bytes as stored (a text column's UTF-8).
    std::string_view ColumnBytes(int col) const;
    int64_t ColumnInt64(int col) const;
    int ColumnInt(int col) const { return int(ColumnInt64(col)); }
    double ColumnDouble(int col) const;
    // Text cut to at most maxChars characters, as a fixed record buffer would keep it.
    wxString ColumnText(int col, size_t maxChars = wxString::npos) const;
    std::string ColumnUtf8(int col) const;

private:
    [[noreturn]] void Fail(int code) const;

    CDbSession& m_session;
    sqlite3_stmt* m_stmt = nullptr;
    std::string m_sql;
    std::shared_ptr<CDbStatementCache> m_cache;
};

// Opens a library file into the session: read-only, or read-write shared with other
// programs. The file must exist and be a database of ours. False on any failure;
// it never throws and shows nothing.
bool OpenJetDatabase(CDbSession& session, const wxString& path, bool readOnly);

// Creates a new empty database file (an existing file is replaced) and opens it read-write.
bool CreateDatabaseFile(CDbSession& session, const wxString& path);

// Opens like OpenJetDatabase and returns the engine's result code (0 on success);
// on failure the exception, when given, receives the error records to show.
int OpenJetDataSource(CDbSession& session, const wxString& path, bool readOnly,
                      COLEDBException* errors = nullptr);

// Runs one statement with bound parameters; returns the number of rows changed.
int64_t ExecuteSql(CDbSession& session, std::string_view sql, const CDbParams& params = {});

// The key of the row that the last INSERT on the session added.
int64_t LastInsertRowId(CDbSession& session);

// Local transactions. They nest: an inner one is a savepoint of the outer one.
void BeginTransaction(CDbSession& session);
// Every caller passes not retaining, synchronous (2), no flags. False when the commit failed.
bool CommitTransactionFlags(CDbSession& session, bool retaining = false, int commitType = 2,
                            int flags = 0);
// Commits or throws COLEDBException.
void CommitTransactionOrThrow(CDbSession& session);
void AbortTransaction(CDbSession& session);

// Begins a local transaction and aborts it unless Commit ran, so an exception inside
// it leaves the file as it was.
class CLocalTransaction {
public:
    explicit CLocalTransaction(CDbSession& session);
    ~CLocalTransaction();
    CLocalTransaction(const CLocalTransaction&) = delete;
    CLocalTransaction& operator=(const CLocalTransaction&) = delete;
    void Commit();

private:
    CDbSession& m_session;
    bool m_active = true;
};

// One read transaction over statements that read together, where each statement alone took
// and gave back the file's lock, a handful of system calls each time. It takes no write
// lock. Inside a transaction of the caller, or inside another read scope, it does nothing.
// A write inside it ends its transaction first and then runs as it does outside one:
// BeginTransaction takes the write lock and the transaction commits when its caller
// commits, a lone statement commits at once; the reads after it take the lock each on
// their own again.
class CReadScope {
public:
    explicit CReadScope(CDbSession& session);
    ~CReadScope();
    CReadScope(const CReadScope&) = delete;
    CReadScope& operator=(const CReadScope&) = delete;

private:
    // Shared with the session, so a scope that outlives the connection or the session
    // object ends nothing.
    std::shared_ptr<CDbStatementCache> m_connection;
};

[[noreturn]] void ThrowOLEDBException(sqlite3* db, int code, std::string_view sql = {});

// A table or column name as an SQL identifier, for names that come from a file and
// cannot be bound: quoted, with its own quotes doubled, so it can never end the name.
std::string QuoteSqlName(const wxString& name);

// Compacts a library file into a new file (the destination is replaced).
bool CompactJetDatabase(const wxString& sourcePath, const wxString& destinationPath);
// Compacts a file in place: into a temporary file beside it, then renamed over it.
bool CompactDatabaseFile(const wxString& path);
// What compactions killed midway (kill -9, power loss) left in a folder: the temporary
// files named after the second they began ("<seconds>.tmp") and their journals. One that
// another process holds (a compaction under way) is left alone.
void RemoveCompactionLeftovers(const wxString& folder);

// True when the file starts with the header of an old Jet database (.mdb).
bool IsJetDatabaseFile(const wxString& path);

// Base of the typed queries: Open runs the given or default text; MoveFirst and
// MoveNext fill the record and say whether there was a row.
class CDbQuery {
public:
    virtual ~CDbQuery();
    void Open(CDbSession& session, std::string_view sql = {}, const CDbParams& params = {});
    bool MoveFirst();
    bool MoveNext();
    void Close();
    bool IsOpen() const { return m_stmt != nullptr; }

protected:
    virtual const char* DefaultSql() const { return nullptr; }
    virtual void ClearRecord() = 0;
    virtual void ReadRecord(const CDbStatement& row) = 0;

private:
    std::unique_ptr<CDbStatement> m_stmt;
    bool m_started = false;
};

// Title, Record, SongID, ModificationTime.
class CSongTitleQuery : public CDbQuery {
public:
    wxString Title, SongID, ModificationTime;
    uint32_t Record = 0;
protected:
    const char* DefaultSql() const override;
    void ClearRecord() override;
    void ReadRecord(const CDbStatement& row) override;
};

// The full song row.
class CSongRecordQuery : public CDbQuery {
public:
    uint32_t Record = 0;
    wxString SongID, Title, Author, Copyright, CCLI, Notes, Hymnal;
    bool CP = false;
    wxString ModificationTime;
    uint32_t SynchoraSongID = 0, TLSongID = 0, TLSongViewID = 0;
    wxString SongSource;
protected:
    const char* DefaultSql() const override;
    void ClearRecord() override;
    void ReadRecord(const CDbStatement& row) override;
};

class CPlayOrderQuery : public CDbQuery {
public:
    uint32_t Record = 0;
    int32_t Type = 0, Number = 0, POrder = 0;
protected:
    const char* DefaultSql() const override;
    void ClearRecord() override;
    void ReadRecord(const CDbStatement& row) override;
};

class CThemeQuery : public CDbQuery {
public:
    uint32_t ThemeID = 0;
    wxString Name;
protected:
    const char* DefaultSql() const override;
    void ClearRecord() override;
    void ReadRecord(const CDbStatement& row) override;
};

// Group name, Record, GroupID; the caller gives the text.
class CSongGroupQuery : public CDbQuery {
public:
    wxString Name;
    uint32_t Record = 0, GroupID = 0;
protected:
    void ClearRecord() override;
    void ReadRecord(const CDbStatement& row) override;
};

class CVerseQuery : public CDbQuery {
public:
    int32_t Record = 0;
    uint8_t Type = 0, Number = 0;
    wxString Text;
protected:
    const char* DefaultSql() const override;
    void ClearRecord() override;
    void ReadRecord(const CDbStatement& row) override;
};

class CSongFieldsQuery : public CDbQuery {
public:
    int32_t Record = 0;
    wxString SongID, Title, Author, Copyright, CCLI, Notes, Hymnal;
protected:
    const char* DefaultSql() const override;
    void ClearRecord() override;
    void ReadRecord(const CDbStatement& row) override;
};

// Number, Type; the caller gives the text.
class CStanzaKeyQuery : public CDbQuery {
public:
    uint8_t Number = 0, Type = 0;
protected:
    void ClearRecord() override;
    void ReadRecord(const CDbStatement& row) override;
};

// The first 300 characters of the stored cue.
class CCueHeadQuery : public CDbQuery {
public:
    wxString CueHead;
protected:
    const char* DefaultSql() const override;
    void ClearRecord() override;
    void ReadRecord(const CDbStatement& row) override;
};

class CCueQuery : public CDbQuery {
public:
    int32_t Record = 0;
    wxString Cue;
protected:
    const char* DefaultSql() const override;
    void ClearRecord() override;
    void ReadRecord(const CDbStatement& row) override;
};

// The same row with the document kept as UTF-8 (ReadCueColumnUtf8).
class CCueUtf8Query : public CDbQuery {
public:
    int32_t Record = 0;
    std::string Cue;
protected:
    const char* DefaultSql() const override;
    void ClearRecord() override;
    void ReadRecord(const CDbStatement& row) override;
};

// The Cue column keeps each song's document compressed: a blob of the four bytes
// 00 'C' 'Z' 02, the document's UTF-8 length (32-bit little-endian) and its zlib stream
// made with the preset dictionary of CueDocumentDictionary.h.
// A document stored as plain text (by older versions, or converted from them) reads
// back unchanged.
std::string CompressCueDocument(const wxString& document);
// The same for a document that is UTF-8 already.
std::string CompressCueDocumentUtf8(std::string_view document);
// The document of a Cue value, at most maxChars characters of it. A compressed value that
// cannot be read throws COLEDBException (SQLITE_CORRUPT) naming the record when given.
wxString ReadCueColumn(const CDbStatement& row, int col, size_t maxChars = wxString::npos, int record = -1);
// The whole document as UTF-8, read as ReadCueColumn reads it but without making text of it:
// a song's document goes straight to the XML reader.
std::string ReadCueColumnUtf8(const CDbStatement& row, int col, int record = -1);

// Writes the stored cue of one song.
class CCueUpdateQuery {
public:
    static void Update(CDbSession& session, int record, const wxString& cue);
};

// GroupID, Name.
class CGroupsQuery : public CDbQuery {
public:
    int32_t GroupID = 0;
    wxString Name;
protected:
    const char* DefaultSql() const override;
    void ClearRecord() override;
    void ReadRecord(const CDbStatement& row) override;
};

// Title, Record, SongID.
class CSongTitleIdQuery : public CDbQuery {
public:
    wxString Title, SongID;
    int32_t Record = 0;
protected:
    const char* DefaultSql() const override;
    void ClearRecord() override;
    void ReadRecord(const CDbStatement& row) override;
};

// A query whose rows have one integer column.
class CSingleIntCommand : public CDbQuery {
public:
    int32_t Value = 0;
protected:
    void ClearRecord() override;
    void ReadRecord(const CDbStatement& row) override;
};
