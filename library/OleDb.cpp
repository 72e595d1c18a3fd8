#include "library/OleDb.h"

#include "library/CueDocumentDictionary.h"
#include "library/LibraryMessages.h"
#include "library/TextCompare.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"

#include <sqlite3.h>
#include <wx/datetime.h>
#include <wx/filename.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <algorithm>
#include <climits>
#include <dirent.h>
#include <string_view>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Other programs (or other computers) may hold the library for a moment.
constexpr int kBusyTimeoutMs = 5000;

std::vector<CErrorRecord> MakeErrorRecords(sqlite3* db, int code, std::string_view sql)
{
    std::vector<CErrorRecord> records;
    CErrorRecord engine;
    engine.source = "SQLite";
    const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    engine.description = wxString::FromUTF8(msg ? msg : sqlite3_errstr(code));
    engine.helpContext = uint32_t(code);
    records.push_back(engine);
    if (!sql.empty()) {
        CErrorRecord statement;
        statement.source = "SQL";
        statement.description = wxString::FromUTF8(sql.data(), sql.size());
        statement.helpContext = uint32_t(code);
        records.push_back(statement);
    }
    return records;
}

// wxWidgets' own conversion makes two passes through a converter object; a song document
// of some ten thousand characters is converted on every save, so the common case is
// done here in one pass. Text that is not valid Unicode goes the old way.
std::string ToUtf8(const wxString& s)
{
#if !wxUSE_UNICODE_UTF8 && SIZEOF_WCHAR_T == 4
    const wchar_t* p = s.wc_str();
    const size_t n = s.length();
    std::string out;
    out.reserve(n + n / 4);
    bool valid = true;
    for (size_t i = 0; i < n && valid; ++i) {
        const auto c = static_cast<uint32_t>(p[i]);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000 && (c < 0xD800 || c > 0xDFFF)) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else if (c >= 0x10000 && c <= 0x10FFFF) {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            valid = false;
        }
    }
    if (valid) return out;
#endif
    const wxScopedCharBuffer buf = s.utf8_str();
    return std::string(buf.data(), buf.length());
}

bool SyncFile(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

// Prepared statements kept for reuse by their text: a song save runs the same few dozen
// statements, and an import runs them thousands of times. Only reset statements are kept.
struct CDbStatementCache {
    // Enough for every statement the program runs repeatedly; texts built with values in
    // them are not kept beyond this.
    static constexpr size_t kMaxSize = 96;

    sqlite3* db = nullptr;   // null once the connection is closed
    std::unordered_multimap<std::string, sqlite3_stmt*> idle;
    // The read scope whose transaction is open (CReadScope), null when none is.
    const CReadScope* readScope = nullptr;

    sqlite3_stmt* Take(const std::string& sql)
    {
        const auto it = idle.find(sql);
        if (it == idle.end()) return nullptr;
        sqlite3_stmt* stmt = it->second;
        idle.erase(it);
        return stmt;
    }
    void Return(const std::string& sql, sqlite3_stmt* stmt)
    {
        if (!db || idle.size() >= kMaxSize) {
            sqlite3_finalize(stmt);
            return;
        }
        // A kept statement holds no read lock and no values of its last use.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        idle.emplace(sql, stmt);
    }
    void Clear()
    {
        for (auto& entry : idle) sqlite3_finalize(entry.second);
        idle.clear();
        db = nullptr;
        readScope = nullptr;
    }
    // Ends the read scope's transaction, before a write or when the scope ends.
    void EndReadScope()
    {
        if (!readScope) return;
        readScope = nullptr;
        // Every write inside it ended it first: the end only lets go of the lock.
        if (db && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK && !sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
};

COLEDBException::COLEDBException() : std::runtime_error("Unspecified error") {}

COLEDBException::COLEDBException(int code, std::vector<CErrorRecord> records)
    : std::runtime_error(records.empty() ? std::string("Unspecified error")
                                         : std::string(records.front().description.utf8_str())),
      m_code(code), m_records(std::move(records))
{
}

void ThrowOLEDBException(sqlite3* db, int code, std::string_view sql)
{
    throw COLEDBException(code, MakeErrorRecords(db, code, sql));
}

// --- session ---------------------------------------------------------------

CDbSession::~CDbSession() { Close(); }

void CDbSession::Close()
{
    bool readScope = false;
    if (m_statements) {
        readScope = m_statements->readScope != nullptr;
        m_statements->Clear();
        m_statements.reset();
    }
    if (m_db) {
        if (m_transactionDepth > 0 || readScope) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
    }
    m_db = nullptr;
    m_path.clear();
    m_transactionDepth = 0;
    m_writeLocked = false;
    m_mapped = false;
}

bool CDbSession::InReadScope() const { return m_statements && m_statements->readScope; }

void CDbSession::MapForSearches()
{
    if (!m_db || m_mapped) return;
    m_mapped = true;
    sqlite3_exec(m_db, "PRAGMA mmap_size=268435456", nullptr, nullptr, nullptr);
}

void CDbSession::SetWriteLocked(bool locked)
{
    m_writeLocked = locked;
    if (m_db) sqlite3_exec(m_db, locked ? "PRAGMA query_only=1" : "PRAGMA query_only=0", nullptr, nullptr, nullptr);
}

bool CDbSession::Attach(sqlite3* db, const wxString& path, bool readOnly, int* rc)
{
    if (*rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // A song library of some thousand songs stays in memory once read.
        sqlite3_exec(db, "PRAGMA cache_size=-32768", nullptr, nullptr, nullptr);
        if (!RegisterTextFunctions(db)) *rc = SQLITE_ERROR;
    }
    // Reading the schema tells a database from any other file.
    if (*rc == SQLITE_OK) *rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (*rc != SQLITE_OK) return false;
    m_db = db;
    m_path = path;
    m_readOnly = readOnly;
    m_statements = std::make_shared<CDbStatementCache>();
    m_statements->db = db;
    return true;
}

int OpenJetDataSource(CDbSession& session, const wxString& path, bool readOnly, COLEDBException* errors)
{
    session.Close();
    if (path.empty()) return SQLITE_CANTOPEN;
    sqlite3* db = nullptr;
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_FULLMUTEX;
    int rc = sqlite3_open_v2(ToUtf8(path).c_str(), &db, flags, nullptr);
    if (!session.Attach(db, path, readOnly, &rc)) {
        if (errors) *errors = COLEDBException(rc, MakeErrorRecords(db, rc, {}));
        sqlite3_close_v2(db);
    }
    return rc;
}

bool CreateDatabaseFile(CDbSession& session, const wxString& path)
{
    session.Close();
    if (path.empty() || (wxFileName::Exists(path) && !wxRemoveFile(path))) return false;
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    int rc = sqlite3_open_v2(ToUtf8(path).c_str(), &db, flags, nullptr);
    if (!session.Attach(db, path, false, &rc)) {
        sqlite3_close_v2(db);
        return false;
    }
    return true;
}

bool OpenJetDatabase(CDbSession& session, const wxString& path, bool readOnly)
{
    return OpenJetDataSource(session, path, readOnly, nullptr) == SQLITE_OK;
}

// --- statements -------------------------------------------------------------

CDbStatement::CDbStatement(CDbSession& session, std::string_view sql)
    : m_session(session), m_sql(sql), m_cache(session.m_statements)
{
    if (!session.IsOpen() || !m_cache) throw COLEDBException();
    m_stmt = m_cache->Take(m_sql);
    if (m_stmt) return;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(session.Handle(), m_sql.data(), int(m_sql.size()), &m_stmt, &tail);
    if (rc != SQLITE_OK) Fail(rc);
    if (!m_stmt) Fail(SQLITE_MISUSE); // an empty text
    // One statement per text: a second one could only come from a mistake.
    for (; tail && *tail; ++tail)
        if (*tail != ' ' && *tail != ';' && *tail != '\n' && *tail != '\t' && *tail != '\r') {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            throw COLEDBException(SQLITE_MISUSE,
                                  {CErrorRecord{"SQL", "Only one statement may be run at a time.", 0, {}, {}}});
        }
}

CDbStatement::~CDbStatement()
{
    if (m_stmt) m_cache->Return(m_sql, m_stmt);
}

void CDbStatement::Fail(int code) const { ThrowOLEDBException(m_session.Handle(), code, m_sql); }

void CDbStatement::Bind(int index, const CDbValue& value)
{
    int rc = SQLITE_OK;
    const auto& v = value.Get();
    if (std::holds_alternative<std::monostate>(v))
        rc = sqlite3_bind_null(m_stmt, index);
    else if (auto* i = std::get_if<int64_t>(&v))
        rc = sqlite3_bind_int64(m_stmt, index, *i);
    else if (auto* d = std::get_if<double>(&v))
        rc = sqlite3_bind_double(m_stmt, index, *d);
    else if (auto* b = std::get_if<CDbBlob>(&v))
        rc = sqlite3_bind_blob64(m_stmt, index, b->bytes.data(), b->bytes.size(), SQLITE_TRANSIENT);
    else {
        const std::string text = ToUtf8(std::get<wxString>(v));
        rc = sqlite3_bind_text(m_stmt, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) Fail(rc);
}

void CDbStatement::BindPointer(int index, void* pointer, const char* type)
{
    const int rc = sqlite3_bind_pointer(m_stmt, index, pointer, type, nullptr);
    if (rc != SQLITE_OK) Fail(rc);
}

void CDbStatement::BindAll(const CDbParams& params)
{
    if (int(params.size()) != sqlite3_bind_parameter_count(m_stmt)) Fail(SQLITE_RANGE);
    for (size_t i = 0; i < params.size(); ++i) Bind(int(i) + 1, params[i]);
}

bool CDbStatement::Step()
{
    // A write inside a read scope: the scope's transaction ends first, so the write commits
    // as it would outside it, and no end of the scope can take it back.
    if (m_cache->readScope && !sqlite3_stmt_busy(m_stmt) && !sqlite3_stmt_readonly(m_stmt)) m_cache->EndReadScope();
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    sqlite3_reset(m_stmt);
    Fail(rc);
}

void CDbStatement::Reset() { sqlite3_reset(m_stmt); }
int CDbStatement::ColumnCount() const { return sqlite3_column_count(m_stmt); }
bool CDbStatement::IsNull(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }
bool CDbStatement::IsBlob(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_BLOB; }

std::string_view CDbStatement::ColumnBytes(int col) const
{
    // Asking for the blob first keeps a text value's bytes as they are stored.
    const auto* p = static_cast<const char*>(sqlite3_column_blob(m_stmt, col));
    return p ? std::string_view(p, size_t(sqlite3_column_bytes(m_stmt, col))) : std::string_view();
}
int64_t CDbStatement::ColumnInt64(int col) const { return sqlite3_column_int64(m_stmt, col); }
double CDbStatement::ColumnDouble(int col) const { return sqlite3_column_double(m_stmt, col); }

std::string CDbStatement::ColumnUtf8(int col) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
    return p ? std::string(p, size_t(sqlite3_column_bytes(m_stmt, col))) : std::string();
}

wxString CDbStatement::ColumnText(int col, size_t maxChars) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
    if (!p) return {};
    wxString s = wxString::FromUTF8(p, size_t(sqlite3_column_bytes(m_stmt, col)));
    if (maxChars != wxString::npos && s.length() > maxChars) s.Truncate(maxChars);
    return s;
}

int64_t ExecuteSql(CDbSession& session, std::string_view sql, const CDbParams& params)
{
    CDbStatement stmt(session, sql);
    stmt.BindAll(params);
    while (stmt.Step()) {
    }
    return sqlite3_changes64(session.Handle());
}

int64_t LastInsertRowId(CDbSession& session)
{
    return session.IsOpen() ? sqlite3_last_insert_rowid(session.Handle()) : 0;
}

// --- transactions -------------------------------------------------------------

void BeginTransaction(CDbSession& session)
{
    if (!session.IsOpen()) throw COLEDBException();
    // Inside a read scope the write lock is taken as outside it: its read transaction
    // ends first (a transaction cannot begin within another).
    if (session.m_statements) session.m_statements->EndReadScope();
    std::string sql;
    if (session.m_transactionDepth > 0)
        sql = "SAVEPOINT t" + std::to_string(session.m_transactionDepth);
    else
        // Taking the write lock at once avoids a deadlock between two writers on a shared file.
        sql = session.IsReadOnly() ? "BEGIN" : "BEGIN IMMEDIATE";
    const int rc = sqlite3_exec(session.Handle(), sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) ThrowOLEDBException(session.Handle(), rc, sql);
    ++session.m_transactionDepth;
}

bool CommitTransactionFlags(CDbSession& session, bool /*retaining*/, int /*commitType*/, int /*flags*/)
{
    if (!session.IsOpen() || session.m_transactionDepth == 0) return false;
    const int depth = session.m_transactionDepth - 1;
    const std::string sql = depth > 0 ? "RELEASE t" + std::to_string(depth) : std::string("COMMIT");
    if (sqlite3_exec(session.Handle(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    session.m_transactionDepth = depth;
    return true;
}

void CommitTransactionOrThrow(CDbSession& session)
{
    if (!CommitTransactionFlags(session, false, 2, 0)) {
        if (!session.IsOpen()) throw COLEDBException();
        const int rc = sqlite3_extended_errcode(session.Handle());
        ThrowOLEDBException(session.Handle(), rc == SQLITE_OK ? SQLITE_ERROR : rc, "COMMIT");
    }
}

void AbortTransaction(CDbSession& session)
{
    if (!session.IsOpen() || session.m_transactionDepth == 0) return;
    const int depth = session.m_transactionDepth - 1;
    if (depth > 0) {
        const wxString sql = wxString::Format("ROLLBACK TO t%d; RELEASE t%d", depth, depth);
        sqlite3_exec(session.Handle(), sql.utf8_str(), nullptr, nullptr, nullptr);
    } else {
        sqlite3_exec(session.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    session.m_transactionDepth = depth;
}

CLocalTransaction::CLocalTransaction(CDbSession& session) : m_session(session) { BeginTransaction(session); }

CLocalTransaction::~CLocalTransaction()
{
    if (m_active) AbortTransaction(m_session);
}

void CLocalTransaction::Commit()
{
    CommitTransactionOrThrow(m_session);
    m_active = false;
}

CReadScope::CReadScope(CDbSession& session) : m_connection(session.m_statements)
{
    sqlite3* db = session.Handle();
    if (!db || !m_connection || m_connection->readScope || session.m_transactionDepth > 0 ||
        !sqlite3_get_autocommit(db) || sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
        m_connection.reset();
        return;
    }
    m_connection->readScope = this;
}

CReadScope::~CReadScope()
{
    if (m_connection && m_connection->readScope == this) m_connection->EndReadScope();
}

std::string QuoteSqlName(const wxString& name)
{
    wxString quoted = name;
    quoted.Replace("\"", "\"\"");
    return ToUtf8("\"" + quoted + "\"");
}

// --- compaction ---------------------------------------------------------------

bool CompactJetDatabase(const wxString& sourcePath, const wxString& destinationPath)
{
    if (wxFileName::Exists(destinationPath) && !wxRemoveFile(destinationPath)) return false;
    CDbSession source;
    const int rc = OpenJetDataSource(source, sourcePath, true);
    if (rc != SQLITE_OK) {
        ShowLibraryMessageBox(wxString::Format("Error code - %x", unsigned(rc)), MB_OK);
        ShowLibraryMessageBox(LibraryString(IDS_CANNOT_OPEN_DATABASE), MB_OK | MB_ICONSTOP);
        return false;
    }
    try {
        ExecuteSql(source, "VACUUM INTO ?", {destinationPath});
    } catch (const COLEDBException&) {
        wxRemoveFile(destinationPath);
        return false;
    }
    return SyncFile(ToUtf8(destinationPath), O_RDONLY);
}

namespace {

constexpr std::string_view kCompactionSuffix = ".tmp";
constexpr std::string_view kJournalSuffix = "-journal";

// "<seconds>.tmp": a time of this century and after has at least nine digits.
bool IsCompactionName(std::string_view name)
{
    if (!name.ends_with(kCompactionSuffix)) return false;
    const std::string_view digits = name.substr(0, name.size() - kCompactionSuffix.size());
    return digits.size() >= 9 && digits.size() <= 20 &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether another process holds a lock on the file, as the database engine does on the
// file it writes.
bool HeldByAnotherProcess(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return true;   // not ours to judge
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0;   // the whole file and past its end, where the engine's locks lie
    const bool held = ::fcntl(fd, F_GETLK, &probe) != 0 || probe.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

} // namespace

void RemoveCompactionLeftovers(const wxString& folder)
{
    const std::string dirPath = ToUtf8(folder.empty() ? wxString(".") : folder);
    DIR* dir = ::opendir(dirPath.c_str());
    if (!dir) return;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const std::string& name : names) {
        const bool journal = name.ends_with(kJournalSuffix);
        const std::string file = journal ? name.substr(0, name.size() - kJournalSuffix.size()) : name;
        if (!IsCompactionName(file)) continue;
        const std::string path = dirPath + "/" + name;
        const std::string filePath = dirPath + "/" + file;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (journal) {
            // A journal goes with its file, or alone when that is gone.
            if (::lstat(filePath.c_str(), &st) != 0) ::unlink(path.c_str());
            continue;
        }
        if (HeldByAnotherProcess(path)) continue;
        ::unlink((path + std::string(kJournalSuffix)).c_str());
        ::unlink(path.c_str());
    }
}

bool CompactDatabaseFile(const wxString& path)
{
    if (!wxFileName::FileExists(path)) return false;
    // A library reached through a link is compacted in place of the file the link names,
    // so the link stays; a library the user made read-only is left alone.
    if (!CanReplaceFile(path)) return false;
    char resolved[PATH_MAX];
    if (!::realpath(ToUtf8(path).c_str(), resolved)) return false;
    const wxString target = wxString::FromUTF8(resolved);
    struct stat before {};
    if (::stat(resolved, &before) != 0) return false;
    const wxFileName fn(target);
    RemoveCompactionLeftovers(fn.GetPath());
    const wxString temp = fn.GetPathWithSep() + wxString::Format("%lld.tmp", (long long)wxDateTime::Now().GetTicks());
    if (!CompactJetDatabase(target, temp)) return false;
    ::chmod(ToUtf8(temp).c_str(), before.st_mode & 07777);
    // The rename replaces the file in one step: a crash leaves either the old or the new file.
    if (std::rename(ToUtf8(temp).c_str(), resolved) != 0) {
        wxRemoveFile(temp);
        return false;
    }
    SyncFile(ToUtf8(fn.GetPath().empty() ? wxString(".") : fn.GetPath()), O_RDONLY | O_DIRECTORY);
    return true;
}

bool IsJetDatabaseFile(const wxString& path)
{
    FILE* f = std::fopen(ToUtf8(path).c_str(), "rb");
    if (!f) return false;
    char head[19] = {};
    const size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    if (n < sizeof head) return false;
    const std::string_view id(head + 4, 15);
    return id == "Standard Jet DB" || id == "Standard ACE DB";
}

// --- typed queries ----------------------------------------------------------------

CDbQuery::~CDbQuery() = default;

void CDbQuery::Open(CDbSession& session, std::string_view sql, const CDbParams& params)
{
    Close();
    std::string_view text = sql;
    if (text.empty()) {
        const char* def = DefaultSql();
        if (!def) throw COLEDBException();
        text = def;
    }
    m_stmt = std::make_unique<CDbStatement>(session, text);
    m_stmt->BindAll(params);
}

bool CDbQuery::MoveFirst()
{
    if (!m_stmt) throw COLEDBException();
    if (m_started) m_stmt->Reset();
    m_started = true;
    ClearRecord();
    if (!m_stmt->Step()) return false;
    ReadRecord(*m_stmt);
    return true;
}

bool CDbQuery::MoveNext()
{
    if (!m_started) return MoveFirst();
    ClearRecord();
    if (!m_stmt->Step()) return false;
    ReadRecord(*m_stmt);
    return true;
}

void CDbQuery::Close()
{
    m_stmt.reset();
    m_started = false;
}

// Fixed record buffers of the old layer kept one character for the terminator; the
// lengths below are the characters each field keeps.
const char* CSongTitleQuery::DefaultSql() const { return "SELECT [Title],[Record],[SongID],[ModificationTime] FROM Songs"; }
void CSongTitleQuery::ClearRecord()
{
    Title.clear(); SongID.clear(); ModificationTime.clear(); Record = 0;
}
void CSongTitleQuery::ReadRecord(const CDbStatement& r)
{
    Title = r.ColumnText(0, 255);
    Record = uint32_t(r.ColumnInt64(1));
    SongID = r.ColumnText(2, 50);
    ModificationTime = r.ColumnText(3, 49);
}

const char* CSongRecordQuery::DefaultSql() const
{
    return "SELECT Record,SongID,Title,Author,Copyright,CCLI,Notes,Hymnal,CP,ModificationTime,SynchoraSongID,"
           "TLSongID,TLSongViewID,SongSource FROM Songs";
}
void CSongRecordQuery::ClearRecord()
{
    Record = 0;
    SongID.clear(); Title.clear(); Author.clear(); Copyright.clear(); CCLI.clear(); Notes.clear(); Hymnal.clear();
    CP = false;
    ModificationTime.clear();
    SynchoraSongID = TLSongID = TLSongViewID = 0;
    SongSource.clear();
}
void CSongRecordQuery::ReadRecord(const CDbStatement& r)
{
    Record = uint32_t(r.ColumnInt64(0));
    SongID = r.ColumnText(1, 50);
    Title = r.ColumnText(2, 255);
    Author = r.ColumnText(3, 255);
    Copyright = r.ColumnText(4, 255);
    CCLI = r.ColumnText(5, 50);
    Notes = r.ColumnText(6, 255);
    Hymnal = r.ColumnText(7, 50);
    CP = r.ColumnInt64(8) != 0;
    ModificationTime = r.ColumnText(9, 50);
    SynchoraSongID = uint32_t(r.ColumnInt64(10));
    TLSongID = uint32_t(r.ColumnInt64(11));
    TLSongViewID = uint32_t(r.ColumnInt64(12));
    SongSource = r.ColumnText(13, 36);
}

const char* CPlayOrderQuery::DefaultSql() const { return "SELECT [Record],[Type],[Number],[POrder] FROM PlayOrder"; }
void CPlayOrderQuery::ClearRecord() { Record = 0; Type = Number = POrder = 0; }
void CPlayOrderQuery::ReadRecord(const CDbStatement& r)
{
    Record = uint32_t(r.ColumnInt64(0));
    Type = r.ColumnInt(1);
    Number = r.ColumnInt(2);
    POrder = r.ColumnInt(3);
}

const char* CThemeQuery::DefaultSql() const { return "SELECT ThemeID,Name FROM Themes ORDER BY Name"; }
void CThemeQuery::ClearRecord() { ThemeID = 0; Name.clear(); }
void CThemeQuery::ReadRecord(const CDbStatement& r)
{
    ThemeID = uint32_t(r.ColumnInt64(0));
    Name = r.ColumnText(1, 50);
}

void CSongGroupQuery::ClearRecord() { Name.clear(); Record = GroupID = 0; }
void CSongGroupQuery::ReadRecord(const CDbStatement& r)
{
    Name = r.ColumnText(0, 50);
    Record = uint32_t(r.ColumnInt64(1));
    GroupID = uint32_t(r.ColumnInt64(2));
}

const char* CVerseQuery::DefaultSql() const { return "SELECT [Record],[Type],[Number],[Text] FROM Verses"; }
void CVerseQuery::ClearRecord() { Record = 0; Type = Number = 0; Text.clear(); }
void CVerseQuery::ReadRecord(const CDbStatement& r)
{
    Record = r.ColumnInt(0);
    Type = uint8_t(r.ColumnInt(1));
    Number = uint8_t(r.ColumnInt(2));
    Text = r.ColumnText(3, 8191);
}

const char* CSongFieldsQuery::DefaultSql() const
{
    return "SELECT Record,SongID,Title,Author,Copyright,CCLI,Notes,Hymnal FROM Songs";
}
void CSongFieldsQuery::ClearRecord()
{
    Record = 0;
    SongID.clear(); Title.clear(); Author.clear(); Copyright.clear(); CCLI.clear(); Notes.clear(); Hymnal.clear();
}
void CSongFieldsQuery::ReadRecord(const CDbStatement& r)
{
    Record = r.ColumnInt(0);
    SongID = r.ColumnText(1, 50);
    Title = r.ColumnText(2, 255);
    Author = r.ColumnText(3, 255);
    Copyright = r.ColumnText(4, 255);
    CCLI = r.ColumnText(5, 50);
    Notes = r.ColumnText(6, 255);
    Hymnal = r.ColumnText(7, 50);
}

void CStanzaKeyQuery::ClearRecord() { Number = Type = 0; }
void CStanzaKeyQuery::ReadRecord(const CDbStatement& r)
{
    Number = uint8_t(r.ColumnInt(0));
    Type = uint8_t(r.ColumnInt(1));
}

// The whole value is read: a compressed document has no character positions in SQL.
const char* CCueHeadQuery::DefaultSql() const { return "SELECT Cue FROM Songs"; }
void CCueHeadQuery::ClearRecord() { CueHead.clear(); }
void CCueHeadQuery::ReadRecord(const CDbStatement& r) { CueHead = ReadCueColumn(r, 0, 300); }

const char* CCueQuery::DefaultSql() const { return "SELECT Record,Cue FROM Songs"; }
void CCueQuery::ClearRecord() { Record = 0; Cue.clear(); }
void CCueQuery::ReadRecord(const CDbStatement& r)
{
    Record = r.ColumnInt(0);
    Cue = ReadCueColumn(r, 1, wxString::npos, Record);
}

const char* CCueUtf8Query::DefaultSql() const { return "SELECT Record,Cue FROM Songs"; }
void CCueUtf8Query::ClearRecord() { Record = 0; Cue.clear(); }
void CCueUtf8Query::ReadRecord(const CDbStatement& r)
{
    Record = r.ColumnInt(0);
    Cue = ReadCueColumnUtf8(r, 1, Record);
}

namespace {

// The version byte names the preset dictionary the zlib stream was made with.
constexpr char kCueMagic[3] = {'\0', 'C', 'Z'};
constexpr char kCueVersion = '\2';
constexpr size_t kCueHeaderSize = 8;
// Far above any song's document; a larger length can only come from a damaged value.
constexpr uint32_t kCueMaxLength = 64u << 20;
// The highest level: a song's document is some kilobytes of markup that repeats itself,
// and level 9 keeps it an eighth smaller than level 3 for under a tenth of a millisecond
// more per document (level 6: a tenth smaller, two thirds of that time). The format is the
// same at every level.
constexpr int kCueLevel = 9;

const Bytef* DictionaryBytes() { return reinterpret_cast<const Bytef*>(kCueDocumentDictionary.data()); }
uInt DictionarySize() { return uInt(kCueDocumentDictionary.size()); }

// One compressor and one decompressor per thread, reset for each document: setting them
// up costs more than a document. The compressor is given the dictionary again after each
// reset, which costs about what copying a compressor kept with the dictionary set did,
// without allocating its window and tables for every document.
struct CueDeflater {
    z_stream z{};
    bool ready = deflateInit2(&z, kCueLevel, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    ~CueDeflater() { if (ready) deflateEnd(&z); }
    bool Reset()
    {
        return ready && deflateReset(&z) == Z_OK && deflateSetDictionary(&z, DictionaryBytes(), DictionarySize()) == Z_OK;
    }
};
struct CueInflater {
    z_stream z{};
    bool ready = inflateInit(&z) == Z_OK;
    ~CueInflater() { if (ready) inflateEnd(&z); }
};

[[noreturn]] void ThrowDamagedCue(int record, const char* reason)
{
    const wxString what = record >= 0 ? wxString::Format("The stored document of song record %d is damaged", record)
                                      : wxString("A stored song document is damaged");
    throw COLEDBException(SQLITE_CORRUPT, {CErrorRecord{"Song library", what + " (" + reason + ").", SQLITE_CORRUPT,
                                                        {}, {}}});
}

[[noreturn]] void ThrowCueWriteError(int code, const char* text)
{
    throw COLEDBException(code, {CErrorRecord{"Song library", text, uint32_t(code), {}, {}}});
}

// Cuts a UTF-8 text that was stopped at a byte count back to its last whole character.
void TrimPartialCharacter(std::string& text)
{
    size_t keep = text.size();
    size_t back = 0;
    while (keep > 0 && back < 4 && (static_cast<unsigned char>(text[keep - 1]) & 0xC0) == 0x80) {
        --keep;
        ++back;
    }
    if (keep == 0) return;
    const auto lead = static_cast<unsigned char>(text[keep - 1]);
    const size_t need = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (back < need) text.resize(keep - 1);
}

} // namespace

std::string CompressCueDocument(const wxString& document) { return CompressCueDocumentUtf8(ToUtf8(document)); }

std::string CompressCueDocumentUtf8(std::string_view text)
{
    if (text.size() > kCueMaxLength) ThrowCueWriteError(SQLITE_TOOBIG, "The song document is too large to store.");
    thread_local CueDeflater deflater;
    z_stream& z = deflater.z;
    if (!deflater.Reset())
        ThrowCueWriteError(SQLITE_NOMEM, "Out of memory.");
    std::string out(kCueHeaderSize + deflateBound(&z, uLong(text.size())), '\0');
    std::memcpy(out.data(), kCueMagic, 3);
    out[3] = kCueVersion;
    const auto length = uint32_t(text.size());
    for (int i = 0; i < 4; ++i) out[size_t(4 + i)] = char((length >> (8 * i)) & 0xFF);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data() + kCueHeaderSize);
    z.avail_out = uInt(out.size() - kCueHeaderSize);
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) ThrowCueWriteError(SQLITE_NOMEM, "Out of memory.");
    out.resize(kCueHeaderSize + z.total_out);
    return out;
}

namespace {

// The stored document of a packed Cue value, or at most its first maxChars characters.
std::string InflateCue(std::string_view bytes, size_t maxChars, int record)
{
    if (bytes[3] != kCueVersion) ThrowDamagedCue(record, "unknown format version");

    uint32_t length = 0;
    for (int i = 3; i >= 0; --i) length = (length << 8) | static_cast<unsigned char>(bytes[size_t(4 + i)]);
    if (length > kCueMaxLength) ThrowDamagedCue(record, "impossible length");
    // A head needs no more than four bytes per character.
    const bool head = maxChars != wxString::npos && maxChars < length / 4;
    const size_t want = head ? maxChars * 4 : length;

    thread_local CueInflater inflater;
    z_stream& z = inflater.z;
    if (!inflater.ready || inflateReset(&z) != Z_OK) ThrowDamagedCue(record, "out of memory");
    std::string text(want, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + kCueHeaderSize));
    z.avail_in = uInt(bytes.size() - kCueHeaderSize);
    z.next_out = reinterpret_cast<Bytef*>(text.data());
    z.avail_out = uInt(want);
    int rc = inflate(&z, Z_FINISH);
    if (rc == Z_NEED_DICT) {
        // The stream names its dictionary by checksum; ours is the only one there is.
        static const uLong dictionaryId = adler32(adler32(0, nullptr, 0), DictionaryBytes(), DictionarySize());
        if (z.adler != dictionaryId) ThrowDamagedCue(record, "unknown dictionary");
        if (inflateSetDictionary(&z, DictionaryBytes(), DictionarySize()) != Z_OK) ThrowDamagedCue(record, "bad dictionary");
        rc = inflate(&z, Z_FINISH);
    }
    const size_t produced = want - z.avail_out;
    const char* reason = z.msg ? z.msg : "bad data";
    if (head) {
        // A head stops early by design; only a broken stream is an error.
        if (rc != Z_STREAM_END && rc != Z_BUF_ERROR && rc != Z_OK) ThrowDamagedCue(record, reason);
        if (produced != want && rc != Z_STREAM_END) ThrowDamagedCue(record, "truncated");
        text.resize(produced);
        TrimPartialCharacter(text);
    } else if (rc != Z_STREAM_END || produced != length) {
        ThrowDamagedCue(record, rc == Z_DATA_ERROR ? reason : "truncated or wrong length");
    }
    return text;
}

bool IsPackedCue(std::string_view bytes)
{
    return bytes.size() >= kCueHeaderSize && bytes.substr(0, 3) == std::string_view(kCueMagic, 3);
}

} // namespace

wxString ReadCueColumn(const CDbStatement& row, int col, size_t maxChars, int record)
{
    // The storage class is asked first: reading a value may convert it.
    if (!row.IsBlob(col)) return row.ColumnText(col, maxChars);
    const std::string_view bytes = row.ColumnBytes(col);
    if (!IsPackedCue(bytes)) return row.ColumnText(col, maxChars);
    const std::string text = InflateCue(bytes, maxChars, record);
    wxString document = wxString::FromUTF8(text.data(), text.size());
    if (document.empty() && !text.empty()) ThrowDamagedCue(record, "not UTF-8 text");
    if (maxChars != wxString::npos && document.length() > maxChars) document.Truncate(maxChars);
    return document;
}

std::string ReadCueColumnUtf8(const CDbStatement& row, int col, int record)
{
    const bool packed = row.IsBlob(col) && IsPackedCue(row.ColumnBytes(col));
    std::string text = packed ? InflateCue(row.ColumnBytes(col), wxString::npos, record) : row.ColumnUtf8(col);
    if (IsStrictUtf8(text)) return text;
    // What the framework's looser decoder accepts reads as it always did.
    const wxString document = wxString::FromUTF8(text.data(), text.size());
    if (packed && document.empty() && !text.empty()) ThrowDamagedCue(record, "not UTF-8 text");
    const wxScopedCharBuffer utf8 = document.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

void CCueUpdateQuery::Update(CDbSession& session, int record, const wxString& cue)
{
    ExecuteSql(session, "UPDATE Songs SET Cue=? WHERE Record=?", {CDbBlob{CompressCueDocument(cue)}, record});
}

const char* CGroupsQuery::DefaultSql() const { return "SELECT GroupID,Name FROM Groups ORDER BY Name"; }
void CGroupsQuery::ClearRecord() { GroupID = 0; Name.clear(); }
void CGroupsQuery::ReadRecord(const CDbStatement& r)
{
    GroupID = r.ColumnInt(0);
    Name = r.ColumnText(1, 50);
}

const char* CSongTitleIdQuery::DefaultSql() const { return "SELECT [Title],[Record],[SongID] FROM Songs"; }
void CSongTitleIdQuery::ClearRecord() { Title.clear(); SongID.clear(); Record = 0; }
void CSongTitleIdQuery::ReadRecord(const CDbStatement& r)
{
    Title = r.ColumnText(0, 255);
    Record = r.ColumnInt(1);
    SongID = r.ColumnText(2, 50);
}

void CSingleIntCommand::ClearRecord() { Value = 0; }
void CSingleIntCommand::ReadRecord(const CDbStatement& r) { Value = r.ColumnInt(0); }
