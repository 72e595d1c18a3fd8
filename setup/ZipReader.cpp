/*
 * Reads zip archives through the zip library and extracts entries to files or memory. The public
 * functions check the handle, pass the call to its ZipReader and record the result code in one
 * process-wide variable. The reader keeps at most one entry open and decodes names, folded names
 * and the layout check only when first needed. CheckZipEntryLayout parses the archive's directory
 * itself, apart from the library, and extraction to files depends on its verdict and on size
 * limits. Helpers at the end decode and clean stored names.
 */
#include "setup/ZipReader.h"

#include "platform/CodePage.h"
#include "platform/ZipModule.h"
#include "setup/ZipTargetFolder.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Shared by all handles and threads, so it holds the code of whichever call recorded last.
std::atomic<uint32_t> g_lastResult{0};

// Used only on an archive opened through it, so the zip module is already loaded.
const zipmodule::Functions& Zip() { return *ZipLibrary(); }

// Records and returns the code in one step, which lets the public functions end in a single
// return.
uint32_t Result(uint32_t code)
{
    g_lastResult = code;
    return code;
}

constexpr size_t kReadBufferSize = 16384;
// No pack's directory comes near this; a larger one is not read.
constexpr uint64_t kMaxCentralDirectory = 64ull << 20;

// The values are put together byte by byte, so neither alignment nor the machine's byte order
// matters: the bytes 50 4B 03 04 give 0x04034B50 in Le32.
uint32_t Le16(const unsigned char* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }
uint32_t Le32(const unsigned char* p) { return Le16(p) | Le16(p + 2) << 16; }
uint64_t Le64(const unsigned char* p) { return Le32(p) | static_cast<uint64_t>(Le32(p + 4)) << 32; }

// Reads size bytes at offset of the file; false when they are not all there.
bool ReadAt(int fd, uint64_t offset, void* to, size_t size)
{
    auto* bytes = static_cast<unsigned char*>(to);
    while (size > 0) {
        // pread may deliver less than asked, so the loop moves on by what came. Zero means the end
        // of the file and counts as failure; an interrupted call is simply repeated.
        const ssize_t n = ::pread(fd, bytes, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        offset += static_cast<uint64_t>(n);
        size -= static_cast<size_t>(n);
    }
    return true;
}
// Seconds from 1601 to 1970.
constexpr uint64_t kSecondsTo1970 = 11644473600ULL;

} // namespace

class ZipReader {
public:
    ~ZipReader()
    {
        // The entry is closed before the archive it was opened from. Discarding drops the archive
        // without writing anything back. After a failed Open there is no archive and the library
        // is not touched, as it may not be loaded.
        CloseEntry();
        if (m_archive) Zip().discard(m_archive);
        if (!m_password.empty()) std::memset(m_password.data(), 0, m_password.size());
    }

    uint32_t Open(const wxString& path, const char* password)
    {
        if (m_archive) return ZR_ALREADY;
        m_password = password ? password : "";
        char cwd[4096];
        // The working folder is noted when the archive is opened, so a later change of folder does
        // not move the targets of the ZipUnzipItemToFile form without a base folder.
        m_folder = ::getcwd(cwd, sizeof cwd) ? wxString::FromUTF8(cwd) : wxString(".");
        if (!m_folder.EndsWith("/")) m_folder += "/";
        // This must come before the first use of Zip(), which dereferences the library pointer
        // unchecked.
        if (!ZipLibrary()) return ZR_OPEN;
        m_path = path;
        int error = 0;
        m_archive = Zip().open(path.utf8_string().c_str(), ZIP_RDONLY, &error);
        return m_archive ? ZR_OK : ZR_OPEN;
    }

    // Without an archive the count is 0, which also makes InRange refuse every index.
    int64_t Count() const { return m_archive ? Zip().get_num_entries(m_archive, 0) : 0; }

    // The stored names of all entries, decoded once.
    const std::vector<ZipStoredName>& Names()
    {
        if (m_names.empty() && Count() > 0) {
            m_names.reserve(static_cast<size_t>(Count()));
            for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(Count()); ++i) {
                const char* raw = Zip().get_name(m_archive, i, ZIP_FL_ENC_RAW);
                const char* cp437 = Zip().get_name(m_archive, i, ZIP_FL_ENC_STRICT);
                // A name that cannot be read is stored as empty rather than skipped, because a
                // position in this list is also the entry's index in the archive.
                m_names.push_back(DecodeZipStoredName(raw ? raw : "", cp437 ? cp437 : ""));
            }
        }
        return m_names;
    }

    // The first entry whose decoded stored name is name; -1 when none.
    int Locate(const wxString& name, bool ignoreCase)
    {
        const std::vector<ZipStoredName>& names = Names();
        if (!ignoreCase) {
            for (size_t i = 0; i < names.size(); ++i)
                if (names[i].name == name) return static_cast<int>(i);
            return -1;
        }
        // An installer looks up every listed name in every pack: the folded names are
        // kept in a map rather than compared one by one.
        if (m_folded.empty()) {
            // emplace keeps the entry already there, so the first of several equal names wins, as
            // in the exact search: with "Readme.txt" at 2 and "README.TXT" at 5, both spellings
            // find 2.
            for (size_t i = 0; i < names.size(); ++i)
                m_folded.emplace(names[i].name.Lower().utf8_string(), static_cast<int>(i));
        }
        const auto found = m_folded.find(name.Lower().utf8_string());
        return found == m_folded.end() ? -1 : found->second;
    }

    // The first entry without a UTF-8 mark whose stored bytes read as name in the zip
    // code page or the ANSI code page.
    int LocateLegacy(const wxString& name, bool ignoreCase)
    {
        const std::vector<ZipStoredName>& names = Names();
        for (size_t i = 0; i < names.size(); ++i) {
            // Both forms are empty for names that are plain ASCII or marked as UTF-8, so such
            // entries can never match here.
            for (const wxString* form : {&names[i].cp437, &names[i].ansi})
                if (!form->empty() && form->IsSameAs(name, !ignoreCase)) return static_cast<int>(i);
        }
        return -1;
    }
    bool InRange(int index) const { return index >= 0 && index < Count(); }

    void CloseEntry()
    {
        if (m_file) Zip().fclose(m_file);
        m_file = nullptr;
        m_openIndex = -1;
    }

    uint32_t GetItem(int index, ZipEntry& entry)
    {
        // Index -1 asks for the archive itself: the record's index field then carries the number
        // of entries. An entry being read stays open in this case.
        if (index == -1) {
            entry = ZipEntry{};
            entry.index = static_cast<int32_t>(Count());
            return ZR_OK;
        }
        if (!InRange(index)) return ZR_ARGS;
        // Asking for an entry's record ends any reading in progress, even when the record comes
        // from the cache. A following UnzipToMemory starts again at the first byte.
        CloseEntry();
        // One record is kept, that of the last entry asked for. The starting value -1 never
        // matches, since InRange has already refused negative indexes.
        if (index == m_cachedIndex) {
            entry = m_cached;
            return ZR_OK;
        }
        zip_stat_t st;
        Zip().stat_init(&st);
        if (Zip().stat_index(m_archive, static_cast<zip_uint64_t>(index), 0, &st) != 0) return ZR_CORRUPT;
        ZipEntry read;
        read.index = index;
        // The cleaned name goes into the record only. Locate compares with the stored name, so the
        // two can differ for the same entry.
        read.name = CleanZipEntryName(Names()[static_cast<size_t>(index)].name);
        zip_uint8_t host = 0;
        zip_uint32_t external = 0;
        Zip().file_get_external_attributes(m_archive, static_cast<zip_uint64_t>(index), 0, &host, &external);
        if (host == 0 || host == 7 || host == 11 || host == 14) {
            read.attributes = external & (ZIP_ATTR_READONLY | ZIP_ATTR_HIDDEN | ZIP_ATTR_SYSTEM | ZIP_ATTR_FOLDER |
                                          ZIP_ATTR_ARCHIVE);
        } else {
            read.attributes = ZIP_ATTR_ARCHIVE;
            // Here the upper 16 bits are read as a Unix mode: bit 30 is its folder bit (octal
            // 040000) and bit 23 the owner's write permission (0200), whose absence means
            // read-only.
            if (external & (1u << 30)) read.attributes |= ZIP_ATTR_FOLDER;
            if (!(external & (1u << 23))) read.attributes |= ZIP_ATTR_READONLY;
        }
        // The DOS time of the entry, taken as local time.
        uint64_t time = 0;
        if (st.valid & ZIP_STAT_MTIME)
            time = static_cast<uint64_t>(static_cast<int64_t>(st.mtime) * 10000000 +
                                         static_cast<int64_t>(kUnixEpochFileTime));
        // All three times start from the one the directory gives; the extra field below replaces
        // those it holds.
        read.accessTime = read.creationTime = read.writeTime = time;
        zip_uint16_t length = 0;
        const zip_uint8_t* ut = Zip().file_extra_field_get_by_id(m_archive, static_cast<zip_uint64_t>(index), 0x5455, 0,
                                                               &length, ZIP_FL_LOCAL);
        if (ut && length >= 1) {
            const uint8_t flags = ut[0];
            size_t at = 1;
            uint64_t* targets[3] = {&read.writeTime, &read.accessTime, &read.creationTime};
            // The times present follow each other without gaps, in the order write, access,
            // creation. With flags 5 and 9 bytes, bytes 1 to 4 are the write time and 5 to 8 the
            // creation time, while the access time keeps its earlier value.
            for (int bit = 0; bit < 3; ++bit) {
                if (!(flags & (1u << bit))) continue;
                // A field that is cut short ends the reading; the times not reached keep their
                // values.
                if (at + 4 > length) break;
                const uint32_t seconds = static_cast<uint32_t>(ut[at]) | (static_cast<uint32_t>(ut[at + 1]) << 8) |
                                         (static_cast<uint32_t>(ut[at + 2]) << 16) |
                                         (static_cast<uint32_t>(ut[at + 3]) << 24);
                *targets[bit] = (seconds + kSecondsTo1970) * 10000000ULL;
                at += 4;
            }
        }
        // The record's size fields hold 32 bits; the size checks take the full values from
        // DeclaredSizes instead.
        read.packedSize = static_cast<uint32_t>(st.comp_size);
        read.unpackedSize = static_cast<uint32_t>(st.size);
        // Stored only once the record is complete, so a failed stat leaves the earlier cached
        // entry valid.
        m_cached = read;
        m_cachedIndex = index;
        entry = read;
        return ZR_OK;
    }

    uint32_t OpenEntry(int index)
    {
        // Only one entry is open at a time. The index is set after the library has opened the new
        // one, so a failure leaves -1 and no entry counts as open.
        CloseEntry();
        m_file = Zip().fopen_index_encrypted(m_archive, static_cast<zip_uint64_t>(index), 0,
                                           m_password.empty() ? nullptr : m_password.c_str());
        if (!m_file) return ErrorCode(Zip().get_error(m_archive));
        m_openIndex = index;
        m_readSoFar = 0;
        return ZR_OK;
    }

    static uint32_t ErrorCode(zip_error_t* error)
    {
        // Only a wrong or a missing password is told apart; any other library error, or none
        // given, is reported as a read error.
        const int code = error ? Zip().error_code_zip(error) : ZIP_ER_READ;
        if (code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD) return ZR_PASSWORD;
        return ZR_READ;
    }

    // The packed and unpacked sizes the archive declares for an entry.
    bool DeclaredSizes(int index, uint64_t& packed, uint64_t& unpacked)
    {
        zip_stat_t st;
        Zip().stat_init(&st);
        if (Zip().stat_index(m_archive, static_cast<zip_uint64_t>(index), 0, &st) != 0) return false;
        // A size the library does not know counts as 0. In UnzipToFile an entry with an unknown
        // unpacked size therefore writes nothing, and any data found in it ends in ZR_TOOLARGE.
        packed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        unpacked = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        return true;
    }

    // Where the entries' bytes lie, checked once for the archive: ZR_OK, or ZR_TOOLARGE
    // when an entry's data lies outside the file or shares bytes with another's.
    uint32_t Layout()
    {
        // The result is kept, failures included, so a refused archive stays refused for the life
        // of the reader. The file size needed for the write budget is filled in by the same call.
        if (!m_layoutChecked) {
            m_layout = CheckZipEntryLayout(m_path, &m_fileSize);
            m_layoutChecked = true;
        }
        return m_layout;
    }

    uint32_t CheckSizes()
    {
        if (const uint32_t code = Layout()) return code;
        uint64_t packedTotal = 0, unpackedTotal = 0;
        for (int i = 0; i < Count(); ++i) {
            uint64_t packed = 0, unpacked = 0;
            if (!DeclaredSizes(i, packed, unpacked)) return ZR_CORRUPT;
            if (!IsPlausibleZipSize(packed, unpacked)) return ZR_TOOLARGE;
            packedTotal += packed;
            unpackedTotal += unpacked;
            // Tested after each addition: every single size is already within the limit, so the
            // sum never goes beyond twice the limit.
            if (unpackedTotal > kMaxZipUnpackedTotal) return ZR_TOOLARGE;
        }
        // Entries small enough to pass one by one are measured once more together, against all the
        // packed bytes.
        return IsPlausibleZipSize(packedTotal, unpackedTotal) ? ZR_OK : ZR_TOOLARGE;
    }

    // Extracts one entry below base. The sizes and the layout are checked before a folder or file
    // is created. The data then goes through a writer, which is completed or committed only when
    // the whole entry was read without an error.
    uint32_t UnzipToFile(int index, const wxString& base, const wxString& relative, PendingTargetFile* pending)
    {
        CloseEntry();
        if (!InRange(index)) return ZR_ARGS;
        ZipEntry entry;
        if (const uint32_t code = GetItem(index, entry)) return code;
        if (const uint32_t code = Layout()) return code;
        uint64_t packed = 0, declared = 0;
        if (!DeclaredSizes(index, packed, declared)) return ZR_CORRUPT;
        if (!IsPlausibleZipSize(packed, declared)) return ZR_TOOLARGE;
        // All an archive writes, an entry taken twice included, stays within what its
        // bytes can hold.
        if (declared > ZipWriteBudget(m_fileSize) - std::min(m_written, ZipWriteBudget(m_fileSize))) return ZR_TOOLARGE;
        std::vector<std::string> parts;
        if (!SplitRelativeTargetPath(relative, parts)) return ZR_OPEN;
        // An entry for a folder has no data to write: its folder is opened below base and closed
        // again, and pending stays without a name.
        if (entry.attributes & ZIP_ATTR_FOLDER) {
            const int folder = OpenFolderBelow(base, parts, true);
            if (folder < 0) return ZR_OPEN;
            ::close(folder);
            return ZR_OK;
        }
        const std::string fileName = parts.back();
        // The last part is the file's own name; what remains are the folders above it.
        parts.pop_back();
        CTargetFileWriter writer;
        if (!writer.Begin(OpenFolderBelow(base, parts, true), fileName)) return ZR_OPEN;
        if (const uint32_t code = OpenEntry(index)) return code;
        if (!m_buffer) m_buffer = std::make_unique<char[]>(kReadBufferSize);
        uint64_t total = 0;
        uint32_t code = ZR_OK;
        for (;;) {
            // An empty entry gets here at once, so it too has its checksum tested.
            if (total >= declared) {
                // A last read makes the library check the entry's checksum; data beyond
                // the declared size is never written.
                const zip_int64_t tail = Zip().fread(m_file, m_buffer.get(), 1);
                if (tail != 0) code = tail < 0 ? ErrorCode(Zip().file_get_error(m_file)) : ZR_TOOLARGE;
                break;
            }
            // Never asks for more than is still declared. An entry of 20000 bytes takes reads of
            // 16384 and 3616 when each comes back full, then the one-byte probe above.
            const zip_int64_t n =
                Zip().fread(m_file, m_buffer.get(), std::min<uint64_t>(kReadBufferSize, declared - total));
            if (n < 0) {
                code = ErrorCode(Zip().file_get_error(m_file));
                break;
            }
            // The data ended before the declared size was reached.
            if (n == 0) {
                code = ZR_READ;
                break;
            }
            if (!writer.Write(m_buffer.get(), static_cast<size_t>(n))) {
                code = ZR_WRITE;
                break;
            }
            total += static_cast<uint64_t>(n);
            // Counted for the whole archive and never reset, so bytes of an extraction that failed
            // halfway use up the budget too.
            m_written += static_cast<uint64_t>(n);
        }
        CloseEntry();
        // Every failed read or write leaves here, before the writer is told to finish the file.
        if (code != ZR_OK) return code;
        const bool readOnly = (entry.attributes & ZIP_ATTR_READONLY) != 0;
        // The caller wants to finish the file itself: it receives the folder parts, the final name
        // and the temporary name, and Commit is not called.
        if (pending) {
            pending->folder = parts;
            pending->name = fileName;
            return writer.Complete(entry.accessTime, entry.writeTime, readOnly, pending->tempName) ? ZR_OK : ZR_WRITE;
        }
        return writer.Commit(entry.accessTime, entry.writeTime, readOnly) ? ZR_OK : ZR_WRITE;
    }

    // Reads an entry piece by piece: repeated calls with the same index go on where the last one
    // stopped. An entry of 10 bytes read with a 4-byte buffer gives 4 bytes and ZR_MORE twice,
    // then 2 bytes and ZR_OK. The entry is closed at the end or on an error, so the next call
    // begins anew.
    uint32_t UnzipToMemory(int index, void* buffer, uint32_t length, uint32_t* bytesRead)
    {
        if (bytesRead) *bytesRead = 0;
        // No entry open (-1) is out of range too, not the entry being read.
        if (index != m_openIndex || !m_file) {
            CloseEntry();
            if (!InRange(index)) return ZR_ARGS;
            if (const uint32_t code = OpenEntry(index)) return code;
        }
        zip_stat_t st;
        Zip().stat_init(&st);
        Zip().stat_index(m_archive, static_cast<zip_uint64_t>(index), 0, &st);
        const zip_int64_t n = length ? Zip().fread(m_file, buffer, length) : 0;
        if (n < 0) {
            const uint32_t code = ErrorCode(Zip().file_get_error(m_file));
            CloseEntry();
            return code;
        }
        m_readSoFar += static_cast<uint64_t>(n);
        // Set before the closing checksum test, so the last call can report bytes and still return
        // an error.
        if (bytesRead) *bytesRead = static_cast<uint32_t>(n);
        if (m_readSoFar >= st.size) {
            // At the end: one more read lets the library check the checksum.
            char probe;
            const zip_int64_t tail = Zip().fread(m_file, &probe, 1);
            const uint32_t code = tail == 0 ? ZR_OK : tail < 0 ? ErrorCode(Zip().file_get_error(m_file)) : ZR_READ;
            CloseEntry();
            return code;
        }
        // Nothing came although the declared size has not been reached, so going on would never
        // end.
        if (n == 0) {
            CloseEntry();
            return ZR_READ;
        }
        return ZR_MORE;
    }

    zip_t* m_archive = nullptr;
    const wxString& Folder() const { return m_folder; }

private:
    std::string m_password;
    wxString m_folder;
    wxString m_path;
    bool m_layoutChecked = false;
    uint32_t m_layout = ZR_OK;
    uint64_t m_fileSize = 0;
    uint64_t m_written = 0;   // by every extraction to a file so far
    zip_file_t* m_file = nullptr;
    // Is -1 whenever no entry is open; CloseEntry resets it together with the file pointer.
    int m_openIndex = -1;
    // Counts only what UnzipToMemory has delivered from the entry now open.
    uint64_t m_readSoFar = 0;
    ZipEntry m_cached;
    int m_cachedIndex = -1;
    std::unique_ptr<char[]> m_buffer;
    std::vector<ZipStoredName> m_names;
    std::unordered_map<std::string, int> m_folded;
};

namespace {

uint32_t CheckHandle(ZipHandle* handle)
{
    // A null handle is told apart from one of another kind; ZipOpen gives its handles kind 1.
    if (!handle || !handle->reader) return ZR_ARGS;
    if (handle->kind != 1) return ZR_NOTREADER;
    return ZR_OK;
}

} // namespace

ZipHandle* ZipOpen(const wxString& path, const char* password)
{
    auto reader = std::make_unique<ZipReader>();
    if (const uint32_t code = reader->Open(path, password)) {
        Result(code);
        return nullptr;
    }
    Result(ZR_OK);
    // The handle now owns the reader, and the caller must give the handle back through ZipClose.
    // When opening fails the caller gets null and finds the reason through ZipGetLastResult.
    return new ZipHandle{1, reader.release()};
}

namespace {

// Common end of both searches. Not found gives index -1 and an emptied record whose index is -1 as
// well. When the entry is found but its record cannot be read, the index is still set and the
// record is left at its defaults.
uint32_t FoundItem(ZipHandle* handle, int found, int* index, ZipEntry* entry)
{
    if (found < 0) {
        if (index) *index = -1;
        if (entry) {
            *entry = ZipEntry{};
            entry->index = -1;
        }
        return Result(ZR_NOTFOUND);
    }
    handle->reader->CloseEntry();
    if (index) *index = found;
    ZipEntry record;
    const uint32_t code = handle->reader->GetItem(found, record);
    if (entry) *entry = record;
    return Result(code);
}

// The wanted name as the lookup takes it: at most 260 bytes of UTF-8.
wxString WantedName(const wxString& name)
{
    std::string wanted = name.utf8_string();
    if (wanted.size() <= 260) return name;
    // The cut may fall inside a character of several bytes, so the rest is decoded by the lossy
    // reader, not by the strict one.
    wanted.resize(260);
    return DecodeUtf8Lossy(wanted);
}

} // namespace

uint32_t ZipFindItem(ZipHandle* handle, const wxString& name, bool ignoreCase, int* index, ZipEntry* entry)
{
    if (const uint32_t code = CheckHandle(handle)) return Result(code);
    return FoundItem(handle, handle->reader->Locate(WantedName(name), ignoreCase), index, entry);
}

uint32_t ZipFindItemByCodePageName(ZipHandle* handle, const wxString& name, bool ignoreCase, int* index,
                                   ZipEntry* entry)
{
    if (const uint32_t code = CheckHandle(handle)) return Result(code);
    return FoundItem(handle, handle->reader->LocateLegacy(WantedName(name), ignoreCase), index, entry);
}

// Walks from the end record to the directory and from there to every local header, collecting the
// byte range each entry takes. Damaged structures give ZR_CORRUPT; ranges that leave the file or
// overlap give ZR_TOOLARGE. The code is only returned, not recorded for ZipGetLastResult.
uint32_t CheckZipEntryLayout(const wxString& path, uint64_t* fileSize)
{
    const int fd = ::open(path.utf8_string().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ZR_OPEN;
    struct FdCloser {
        // Closes the file on each of the many returns below.
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Only a regular file is accepted, since its size is the bound for all the checks that follow.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return ZR_OPEN;
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    // Filled in before the structure is examined, so the caller has the size even when the archive
    // is refused.
    if (fileSize) *fileSize = size;

    // The end record: the last one within the room a comment may take.
    const uint64_t tailSize = std::min<uint64_t>(size, 22 + 65535);
    std::vector<unsigned char> tail(static_cast<size_t>(tailSize));
    // A file shorter than the 22 bytes of an end record is refused here, which also keeps the
    // subtraction in the next step from wrapping.
    if (tailSize < 22 || !ReadAt(fd, size - tailSize, tail.data(), tail.size())) return ZR_CORRUPT;
    // The search runs backwards from the last place where a whole record fits. With a tail of
    // exactly 22 bytes, end starts at 1 and the first step tests position 0.
    size_t end = tail.size() - 22 + 1;
    do {
        --end;
    } while (end > 0 && Le32(&tail[end]) != 0x06054b50);
    // The loop also stops at position 0 without a match, so the signature has to be tested again.
    if (Le32(&tail[end]) != 0x06054b50) return ZR_CORRUPT;
    const uint64_t endAt = size - tailSize + end;
    uint64_t count = Le16(&tail[end + 10]);
    uint64_t directorySize = Le32(&tail[end + 12]);
    uint64_t directoryAt = Le32(&tail[end + 16]);
    // A field filled with ones says that the real value did not fit and stands in the large
    // archive's record.
    if (count == 0xFFFF || directorySize == 0xFFFFFFFF || directoryAt == 0xFFFFFFFF) {
        // The large archive's end record, named by the locator before the end record.
        unsigned char locator[20], record[56];
        if (endAt < 20 || !ReadAt(fd, endAt - 20, locator, sizeof locator) || Le32(locator) != 0x07064b50)
            return ZR_CORRUPT;
        const uint64_t recordAt = Le64(locator + 8);
        if (recordAt > size || !ReadAt(fd, recordAt, record, sizeof record) || Le32(record) != 0x06064b50)
            return ZR_CORRUPT;
        count = Le64(record + 32);
        directorySize = Le64(record + 40);
        directoryAt = Le64(record + 48);
    }
    // Written with subtractions because the 64-bit values come from the file and their sum could
    // wrap. A directory record takes at least 46 bytes, so the last test bounds the count before
    // memory is reserved for it.
    if (directoryAt > size || directorySize > size - directoryAt || directorySize > kMaxCentralDirectory ||
        count > directorySize / 46)
        return ZR_CORRUPT;
    std::vector<unsigned char> directory(static_cast<size_t>(directorySize));
    if (!ReadAt(fd, directoryAt, directory.data(), directory.size())) return ZR_CORRUPT;

    // Each entry's bytes, from its local header to the end of its packed data; the
    // directory takes its own place.
    std::vector<std::pair<uint64_t, uint64_t>> spans;
    spans.reserve(static_cast<size_t>(count) + 1);
    spans.emplace_back(directoryAt, directoryAt + directorySize);
    size_t at = 0;
    for (uint64_t i = 0; i < count; ++i) {
        // The position never passes the end of the directory, as each record's full length is
        // checked before moving on, so this unsigned difference cannot wrap.
        if (directory.size() - at < 46 || Le32(&directory[at]) != 0x02014b50) return ZR_CORRUPT;
        const unsigned char* record = &directory[at];
        uint64_t packed = Le32(record + 20);
        const uint64_t unpacked = Le32(record + 24);
        uint64_t local = Le32(record + 42);
        const size_t nameLength = Le16(record + 28), extraLength = Le16(record + 30), commentLength = Le16(record + 32);
        if (directory.size() - at - 46 < nameLength + extraLength + commentLength) return ZR_CORRUPT;
        // Sizes and offsets too large for the record stand in its large-archive field,
        // in this order, each only when its place in the record is full.
        const unsigned char* extra = record + 46 + nameLength;
        for (size_t e = 0; e + 4 <= extraLength;) {
            const uint32_t id = Le16(extra + e), length = Le16(extra + e + 2);
            // A field that claims more than is left ends the walk; values already taken stay.
            if (e + 4 + length > extraLength) break;
            if (id == 0x0001) {
                const unsigned char* field = extra + e + 4;
                size_t used = 0;
                // Takes the next 8 bytes for a value whose place in the record is full and leaves
                // the others alone. With unpacked and local full but packed at 500, the first 8
                // bytes belong to unpacked, the next 8 to local, and packed stays 500.
                const auto take = [&](uint64_t& value, bool full) {
                    if (!full) return true;
                    if (used + 8 > length) return false;
                    value = Le64(field + used);
                    used += 8;
                    return true;
                };
                // The unpacked size is not needed for the layout, but it must be stepped over to
                // reach the values behind it.
                uint64_t ignored = unpacked;
                if (!take(ignored, unpacked == 0xFFFFFFFF) || !take(packed, packed == 0xFFFFFFFF) ||
                    !take(local, local == 0xFFFFFFFF))
                    return ZR_CORRUPT;
            }
            e += 4 + length;
        }
        at += 46 + nameLength + extraLength + commentLength;
        unsigned char header[30];
        // Tested before adding to local, which may be any 64-bit value here.
        if (local > size || size - local < sizeof header) return ZR_TOOLARGE;
        if (!ReadAt(fd, local, header, sizeof header) || Le32(header) != 0x04034b50) return ZR_CORRUPT;
        // The name and extra lengths are taken from the local header, as they may differ from
        // those in the directory. A header at 100 with a name of 5 and an extra field of 28 bytes
        // puts the data at 163.
        const uint64_t dataAt = local + 30 + Le16(header + 26) + Le16(header + 28);
        if (dataAt > size || packed > size - dataAt) return ZR_TOOLARGE;
        spans.emplace_back(local, dataAt + packed);
    }
    // No byte of the file belongs to two entries: bytes read twice would be written twice.
    std::sort(spans.begin(), spans.end());
    // After sorting by start, comparing neighbours is enough. Ranges 0 to 100 and 100 to 150 only
    // touch and pass; 0 to 100 and 99 to 150 overlap.
    for (size_t i = 1; i < spans.size(); ++i)
        if (spans[i].first < spans[i - 1].second) return ZR_TOOLARGE;
    return ZR_OK;
}

uint64_t ZipWriteBudget(uint64_t fileSize)
{
    // Larger files are answered before the multiplication, which therefore cannot overflow. Small
    // files get at least the ratio floor.
    if (fileSize > kMaxZipUnpackedTotal / kMaxZipUnpackRatio) return kMaxZipUnpackedTotal;
    return std::min(kMaxZipUnpackedTotal, std::max(kZipRatioFloor, fileSize * kMaxZipUnpackRatio));
}

bool IsPlausibleZipSize(uint64_t packed, uint64_t unpacked)
{
    if (unpacked > kMaxZipUnpackedTotal) return false;
    // The ratio counts only above the floor, so tiny, highly packed entries pass. Dividing the
    // unpacked size avoids an overflow that multiplying the packed size could bring.
    return unpacked <= kZipRatioFloor || unpacked / kMaxZipUnpackRatio <= packed;
}

uint32_t ZipCheckSizes(ZipHandle* handle)
{
    if (const uint32_t code = CheckHandle(handle)) return Result(code);
    return Result(handle->reader->CheckSizes());
}

uint32_t ZipGetItem(ZipHandle* handle, int index, ZipEntry* entry)
{
    if (const uint32_t code = CheckHandle(handle)) return Result(code);
    ZipEntry record;
    const uint32_t code = handle->reader->GetItem(index, record);
    // The caller's record is overwritten on failure too, with default values.
    if (entry) *entry = record;
    return Result(code);
}

uint32_t ZipUnzipItemToFile(ZipHandle* handle, int index, const wxString& baseFolder, const wxString& relativeTarget,
                            PendingTargetFile* pending)
{
    if (const uint32_t code = CheckHandle(handle)) return Result(code);
    // Cleared before the work starts, so a call that fails early leaves nothing from an earlier
    // extraction in it.
    if (pending) *pending = PendingTargetFile{};
    return Result(handle->reader->UnzipToFile(index, baseFolder, relativeTarget, pending));
}

uint32_t ZipUnzipItemToFile(ZipHandle* handle, int index, const wxString& relativeTarget)
{
    if (const uint32_t code = CheckHandle(handle)) return Result(code);
    return Result(handle->reader->UnzipToFile(index, handle->reader->Folder(), relativeTarget, nullptr));
}

uint32_t ZipUnzipItemToMemory(ZipHandle* handle, int index, void* buffer, uint32_t length, uint32_t* bytesRead)
{
    if (const uint32_t code = CheckHandle(handle)) return Result(code);
    return Result(handle->reader->UnzipToMemory(index, buffer, length, bytesRead));
}

uint32_t ZipClose(ZipHandle* handle)
{
    if (const uint32_t code = CheckHandle(handle)) return Result(code);
    // The reader's destructor closes the open entry and the archive. A handle refused above is not
    // freed; an accepted one must not be used again.
    delete handle->reader;
    delete handle;
    return Result(ZR_OK);
}

uint32_t ZipGetLastResult()
{
    return g_lastResult;
}

ZipStoredName DecodeZipStoredName(std::string_view raw, std::string_view cp437)
{
    ZipStoredName decoded;
    bool ascii = true;
    // An empty name also counts as ASCII and decodes to an empty name.
    for (const char c : raw) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        decoded.name = wxString::FromUTF8(raw.data(), raw.size());
        return decoded;
    }
    // The zip code page's reading of bytes outside ASCII always differs from the bytes
    // themselves, unless the entry is marked as UTF-8.
    if (raw == cp437) {
        decoded.name = DecodeUtf8Lossy(raw);
        return decoded;
    }
    // Both readings are kept for LocateLegacy. The single byte 82, for example, is an accented e
    // in the zip code page but a low quotation mark in Windows-1252; as it is not valid UTF-8, the
    // name takes the first.
    decoded.cp437 = wxString::FromUTF8(cp437.data(), cp437.size());
    decoded.ansi = DecodeWindows1252(raw);
    // Unmarked names that are well-formed UTF-8 are UTF-8 (what Info-ZIP writes on this
    // system); the rest are in the zip code page.
    decoded.name = IsStrictUtf8(raw) ? wxString::FromUTF8(raw.data(), raw.size()) : decoded.cp437;
    return decoded;
}

wxString CleanZipEntryName(const wxString& stored)
{
    wxString name = stored;
    // Repeated until a pass changes nothing, because one removal can uncover another: "/D:x" loses
    // its slash first and its drive only in the next pass.
    for (bool changed = true; changed;) {
        changed = false;
        if (name.length() >= 2 && name[1] == ':') {
            name.erase(0, 2);
            changed = true;
        }
        while (!name.empty() && (name[0] == '\\' || name[0] == '/')) {
            name.erase(0, 1);
            changed = true;
        }
        for (const char* climb : {"\\..\\", "\\../", "/../", "/..\\"}) {
            const int at = name.Find(climb);
            if (at != wxNOT_FOUND) {
                // Everything up to and including the climb goes, not just the folder it leaves:
                // "a/b/../c" becomes "c". From "a/../../b" this leaves "../b", which the test
                // below turns into "b".
                name.erase(0, static_cast<size_t>(at) + 4);
                changed = true;
            }
        }
        // A name that starts by climbing keeps what follows.
        if (name.StartsWith("../") || name.StartsWith("..\\")) {
            name.erase(0, 3);
            changed = true;
        }
    }
    return name;
}

bool CreateFolderPath(const wxString& base, const wxString& path)
{
    std::vector<std::string> parts;
    wxString folders = path;
    // Whichever kind of slash comes last ends the folder part, and the not-found value -1 loses to
    // any real position. "a/b\c.txt" gives "a/b", and so does "a/b/"; a bare "c.txt" gives no
    // folders, so only base itself is opened.
    const int last = std::max(folders.Find('\\', true), folders.Find('/', true));
    folders = last == wxNOT_FOUND ? wxString() : folders.Left(static_cast<size_t>(last));
    if (!folders.empty() && !SplitRelativeTargetPath(folders, parts)) return false;
    const int fd = OpenFolderBelow(base, parts, true);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}
