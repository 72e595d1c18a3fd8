/*
 * Stores values, texts and object graphs as bytes and reads them back. CMemFile and CStdioFile
 * hold the bytes, in memory or behind a file descriptor, and CArchive lays the format on top,
 * numbers going low byte first. WriteObject and ReadObject call each object's own Serialize; the
 * reader finds classes by name in a process-wide map under a lock, so a class must be registered
 * before it is read. Writer and reader number classes and objects in the same order, on which back
 * references rest. Damaged input ends in a CArchiveException.
 */
#include "platform/Archive.h"

#include "platform/CodePage.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Tags of the framework's object records.
constexpr uint16_t kNullTag = 0;
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
constexpr uint32_t kBigClassTag = 0x80000000;
// Announces that a 32-bit index follows, so indexes in the short form end at 0x7FFE.
constexpr uint16_t kBigObjectTag = 0x7FFF;
// Keeps an index clear of the top bit, which marks a class in the 32-bit form.
constexpr uint32_t kMaxMapCount = 0x3FFFFFFE;
// A class name in a class record is at most this long (names are C++ identifiers).
constexpr uint16_t kMaxClassNameLength = 64;

const char* CauseText(CArchiveException::Cause cause)
{
    switch (cause) {
    case CArchiveException::none: return "No error occurred.";
    case CArchiveException::genericException: return "An unexpected error occurred while reading or writing the archive.";
    case CArchiveException::readOnly: return "Tried to write to an archive opened for loading.";
    case CArchiveException::endOfFile: return "Reached end of file while reading an object.";
    case CArchiveException::writeOnly: return "Tried to read from an archive opened for storing.";
    case CArchiveException::badIndex: return "Invalid file format.";
    case CArchiveException::badClass: return "Tried to read an object into an object of the wrong type.";
    case CArchiveException::badSchema: return "Tried to read an object with a different version of the class.";
    case CArchiveException::bufferFull: return "Buffer full.";
    }
    // Covers a value without a case above, so the std::runtime_error base still gets a text.
    return "Archive error.";
}

// Built at first use, so a registration during static initialisation finds it ready in whatever
// order the source files start. Callers hold ClassMapLock() while they touch it.
std::map<std::string, const CRuntimeClass*>& ClassMap()
{
    static std::map<std::string, const CRuntimeClass*> map;
    return map;
}
std::mutex& ClassMapLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

// what() gives only the fixed text of the cause; the file's name is kept beside it in
// m_strFileName.
CArchiveException::CArchiveException(Cause cause, const wxString& fileName)
    : std::runtime_error(CauseText(cause)), m_cause(cause), m_strFileName(fileName)
{
}

// ---------------------------------------------------------------------------
// CMemFile

CMemFile::CMemFile(size_t growBytes) : m_grow(growBytes ? growBytes : 1024) {}

// Copies the bytes, so the caller's buffer need not outlive the file.
CMemFile::CMemFile(const void* data, size_t size)
    : m_data(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size), m_grow(1024)
{
}

size_t CMemFile::Read(void* buffer, size_t count)
{
    // The inner min keeps the subtraction from wrapping below zero. At the end n is 0, which tells
    // the caller that nothing is left.
    const size_t n = std::min(count, m_data.size() - std::min(m_pos, m_data.size()));
    if (n)
        std::memcpy(buffer, m_data.data() + m_pos, n);
    m_pos += n;
    return n;
}

void CMemFile::Write(const void* buffer, size_t count)
{
    if (!count)
        return;
    // Writing inside the present data overwrites it and leaves the length alone; only the part
    // past the end grows the file.
    if (m_pos + count > m_data.size()) {
        if (m_pos + count > m_data.capacity()) {
            // Whole steps of the grow size, as before, but at least half again the
            // present size: fixed steps made writing a large file quadratic.
            size_t wanted = std::max(m_pos + count, m_data.capacity() + std::max(m_grow, m_data.capacity() / 2));
            // Rounds up to whole steps: with a step of 1024 and a full capacity of 10000, one more
            // byte asks for 15000 and reserves 15360. The constructors here set a step above zero,
            // which the division needs.
            wanted = (wanted + m_grow - 1) / m_grow * m_grow;
            m_data.reserve(wanted);
        }
        m_data.resize(m_pos + count);
    }
    std::memcpy(m_data.data() + m_pos, buffer, count);
    m_pos += count;
}

void CMemFile::Seek(uint64_t position)
{
    // A seek past the end lengthens the file with zero bytes, so the position does not lie beyond
    // the data.
    if (position > m_data.size())
        m_data.resize(position);
    m_pos = position;
}

void CMemFile::SetLength(size_t size)
{
    m_data.resize(size);
    // Shortening pulls the position back to the new end; lengthening leaves it where it was.
    m_pos = std::min(m_pos, size);
}

std::vector<uint8_t> CMemFile::Detach()
{
    std::vector<uint8_t> out;
    out.swap(m_data);
    // The swap leaves the file empty, so the old position would point past its end. The object can
    // be written again from the start.
    m_pos = 0;
    return out;
}

// ---------------------------------------------------------------------------
// CStdioFile

CStdioFile::CStdioFile(const wxString& path, OpenMode mode) : m_path(path)
{
    // Write mode empties an existing file as soon as it is opened, so its old content is gone even
    // if a later write fails.
    const int flags = mode == modeRead ? O_RDONLY : (O_WRONLY | O_CREAT | O_TRUNC);
    // O_CLOEXEC keeps the descriptor from passing to programs this process starts.
    m_fd = ::open(path.utf8_str(), flags | O_CLOEXEC, 0644);
    if (m_fd < 0)
        throw CArchiveException(CArchiveException::genericException, path);
}

CStdioFile::~CStdioFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Repeats partial reads until count is reached or the file ends, so a result below count means the
// end and not a short delivery. CArchive::Read relies on that difference.
size_t CStdioFile::Read(void* buffer, size_t count)
{
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(m_fd, static_cast<char*>(buffer) + done, count - done);
        // A signal interrupted the call before it moved any data; the same piece is asked for
        // again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw CArchiveException(CArchiveException::genericException, m_path);
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

void CStdioFile::Write(const void* buffer, size_t count)
{
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(m_fd, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as a failure too, as a write that makes no progress would keep this loop
        // running forever.
        if (n <= 0)
            throw CArchiveException(CArchiveException::genericException, m_path);
        done += static_cast<size_t>(n);
    }
}

uint64_t CStdioFile::GetPosition() const
{
    const off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    // A position that cannot be told, as on a pipe, is given as 0 and not thrown.
    return pos < 0 ? 0 : static_cast<uint64_t>(pos);
}

uint64_t CStdioFile::GetLength() const
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        throw CArchiveException(CArchiveException::genericException, m_path);
    return static_cast<uint64_t>(st.st_size);
}

void CStdioFile::Seek(uint64_t position)
{
    // Unlike CMemFile, a seek past the end does not lengthen the file by itself; only a later
    // write there does.
    if (::lseek(m_fd, static_cast<off_t>(position), SEEK_SET) < 0)
        throw CArchiveException(CArchiveException::genericException, m_path);
}

void CStdioFile::Flush()
{
    // Waits until the system has passed the data to the storage device, so it can take far longer
    // than a write.
    if (::fsync(m_fd) != 0)
        throw CArchiveException(CArchiveException::genericException, m_path);
}

// ---------------------------------------------------------------------------
// Run-time classes

const CRuntimeClass CObject::classCObject = {"CObject", 0xFFFF, nullptr, nullptr};

// CObject's own record has schema 0xFFFF and no create function: WriteObject refuses such a class,
// and CreateObject returns null for it.
const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

void CObject::Serialize(CArchive&) {}

bool CObject::IsKindOf(const CRuntimeClass* cls) const
{
    return GetRuntimeClass()->IsDerivedFrom(cls);
}

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    // Follows the base links and compares addresses, not names, so each class needs exactly one
    // record. A class counts as derived from itself.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base)
            return true;
    return false;
}

const CRuntimeClass* CRuntimeClass::FromName(const char* className)
{
    std::lock_guard<std::mutex> lock(ClassMapLock());
    auto it = ClassMap().find(className);
    return it == ClassMap().end() ? nullptr : it->second;
}

void CRuntimeClass::Register(const CRuntimeClass* cls)
{
    std::lock_guard<std::mutex> lock(ClassMapLock());
    // A second class with the same name replaces the first. Only the pointer is kept, so the
    // record must live as long as lookups are made.
    ClassMap()[cls->m_lpszClassName] = cls;
}

// ---------------------------------------------------------------------------
// CArchive

CArchive::CArchive(CFile* file, Mode mode) : m_file(file), m_mode(mode)
{
    // The reader's numbering starts at 1 because of this entry, and tag 0 then finds a null
    // pointer without a special case.
    if (mode == load)
        m_loadArray.push_back({}); // index 0: the null object
}

void CArchive::CheckLoading() const
{
    if (!IsLoading())
        throw CArchiveException(CArchiveException::writeOnly, m_file->GetFilePath());
}

void CArchive::CheckStoring() const
{
    if (!IsStoring())
        throw CArchiveException(CArchiveException::readOnly, m_file->GetFilePath());
}

void CArchive::Read(void* buffer, size_t count)
{
    CheckLoading();
    // A short read is an error here, though part of the buffer may already be filled by then.
    if (m_file->Read(buffer, count) != count)
        throw CArchiveException(CArchiveException::endOfFile, m_file->GetFilePath());
}

void CArchive::Write(const void* buffer, size_t count)
{
    CheckStoring();
    m_file->Write(buffer, count);
}

uint64_t CArchive::Remaining() const
{
    const uint64_t len = m_file->GetLength();
    const uint64_t pos = m_file->GetPosition();
    // A position beyond the end gives 0, where a plain subtraction would wrap to a huge number.
    return pos < len ? len - pos : 0;
}

// Asked before a buffer is sized from a stored length, so a damaged length ends as endOfFile and
// not as an enormous allocation.
void CArchive::EnsureAvailable(uint64_t bytes) const
{
    CheckLoading();
    if (bytes > Remaining())
        throw CArchiveException(CArchiveException::endOfFile, m_file->GetFilePath());
}

namespace {
// Shifts the value out byte by byte, so the result does not depend on the machine's byte order:
// 0x1234 is written as 34 12.
template <typename T> void PutLE(CArchive& ar, T v)
{
    uint8_t b[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
        b[i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
    ar.Write(b, sizeof(T));
}
template <typename T> T GetLE(CArchive& ar)
{
    uint8_t b[sizeof(T)];
    ar.Read(b, sizeof(T));
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= static_cast<uint64_t>(b[i]) << (8 * i);
    return static_cast<T>(v);
}
} // namespace

CArchive& CArchive::operator<<(uint8_t v) { PutLE(*this, v); return *this; }
CArchive& CArchive::operator<<(uint16_t v) { PutLE(*this, v); return *this; }
CArchive& CArchive::operator<<(uint32_t v) { PutLE(*this, v); return *this; }
CArchive& CArchive::operator<<(uint64_t v) { PutLE(*this, v); return *this; }
CArchive& CArchive::operator<<(float v)
{
    // Copies the bit pattern unchanged, so every value, NaN included, goes through the integer
    // path without conversion.
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return *this << bits;
}
CArchive& CArchive::operator<<(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return *this << bits;
}
CArchive& CArchive::operator>>(uint8_t& v) { v = GetLE<uint8_t>(*this); return *this; }
CArchive& CArchive::operator>>(int8_t& v) { v = static_cast<int8_t>(GetLE<uint8_t>(*this)); return *this; }
CArchive& CArchive::operator>>(uint16_t& v) { v = GetLE<uint16_t>(*this); return *this; }
CArchive& CArchive::operator>>(int16_t& v) { v = static_cast<int16_t>(GetLE<uint16_t>(*this)); return *this; }
CArchive& CArchive::operator>>(uint32_t& v) { v = GetLE<uint32_t>(*this); return *this; }
CArchive& CArchive::operator>>(int32_t& v) { v = static_cast<int32_t>(GetLE<uint32_t>(*this)); return *this; }
CArchive& CArchive::operator>>(uint64_t& v) { v = GetLE<uint64_t>(*this); return *this; }
CArchive& CArchive::operator>>(int64_t& v) { v = static_cast<int64_t>(GetLE<uint64_t>(*this)); return *this; }
CArchive& CArchive::operator>>(float& v)
{
    const uint32_t bits = GetLE<uint32_t>(*this);
    std::memcpy(&v, &bits, sizeof v);
    return *this;
}
CArchive& CArchive::operator>>(double& v)
{
    const uint64_t bits = GetLE<uint64_t>(*this);
    std::memcpy(&v, &bits, sizeof v);
    return *this;
}

// Length prefix of a string: < 0xFF in one byte; else 0xFF and < 0xFFFE in 16 bits;
// else 0xFF 0xFFFF and 32 bits (0xFFFFFFFF then 64 bits beyond that). The UTF-16
// form is marked by 0xFF 0xFFFE in front of the length.
void CArchive::WriteStringLength(uint64_t length, bool unicode)
{
    // The marker comes out as the bytes FF FE FF. A wide text of 5 units thus starts FF FE FF 05,
    // and an empty one FF FE FF 00.
    if (unicode) {
        *this << static_cast<uint8_t>(0xFF);
        *this << static_cast<uint16_t>(0xFFFE);
    }
    if (length < 0xFF) {
        *this << static_cast<uint8_t>(length);
        return;
    }
    *this << static_cast<uint8_t>(0xFF);
    // The limit is 0xFFFE and not 0xFFFF, because a narrow text with that 16-bit length would be
    // read back as the wide marker.
    if (length < 0xFFFE) {
        *this << static_cast<uint16_t>(length);
        return;
    }
    *this << static_cast<uint16_t>(0xFFFF);
    if (length < 0xFFFFFFFF) {
        *this << static_cast<uint32_t>(length);
        return;
    }
    *this << static_cast<uint32_t>(0xFFFFFFFF);
    *this << static_cast<uint64_t>(length);
}

// Mirrors WriteStringLength, widening the field each time the smaller one holds its escape value.
// The result counts bytes for a narrow text and 16-bit units for a wide one; the caller must look
// at `unicode` before sizing a buffer.
uint64_t CArchive::ReadStringLength(bool& unicode)
{
    unicode = false;
    uint8_t b;
    *this >> b;
    if (b < 0xFF)
        return b;
    uint16_t w;
    *this >> w;
    if (w == 0xFFFE) {
        // After the marker the length starts over with its one-byte form.
        unicode = true;
        *this >> b;
        if (b < 0xFF)
            return b;
        *this >> w;
    }
    if (w < 0xFFFF)
        return w;
    uint32_t dw;
    *this >> dw;
    if (dw < 0xFFFFFFFF)
        return dw;
    uint64_t qw;
    *this >> qw;
    return qw;
}

void CArchive::WriteStringW(const wxString& s)
{
    CheckStoring();
    std::u16string u16;
    u16.reserve(s.length());
    for (wxUniChar ch : s) {
        const uint32_t cp = ch.GetValue();
        if (cp >= 0x10000) {
            // Characters above 0xFFFF become two units: 0x1F600 leaves 0xF600, which gives 0xD83D
            // and 0xDE00.
            const uint32_t v = cp - 0x10000;
            u16 += static_cast<char16_t>(0xD800 + (v >> 10));
            u16 += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else {
            u16 += static_cast<char16_t>(cp);
        }
    }
    // The prefix counts 16-bit units, not characters, so a character written as a pair counts
    // twice.
    WriteStringLength(u16.size(), true);
    std::vector<uint8_t> bytes(u16.size() * 2);
    for (size_t i = 0; i < u16.size(); ++i) {
        bytes[2 * i] = static_cast<uint8_t>(u16[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(u16[i] >> 8);
    }
    if (!bytes.empty())
        Write(bytes.data(), bytes.size());
}

CArchive& CArchive::operator<<(const wxString& s)
{
    WriteStringW(s);
    return *this;
}

CArchive& CArchive::operator>>(wxString& s)
{
    CheckLoading();
    bool unicode = false;
    const uint64_t length = ReadStringLength(unicode);
    const uint64_t bytes = unicode ? length * 2 : length;
    // Doubling such a length would have wrapped, so it is refused before `bytes` is used for
    // anything.
    if (unicode && length > (UINT64_MAX / 2))
        throw CArchiveException(CArchiveException::endOfFile, m_file->GetFilePath());
    EnsureAvailable(bytes);
    std::vector<uint8_t> buf(static_cast<size_t>(bytes));
    if (bytes)
        Read(buf.data(), buf.size());
    // A NUL inside a stored text (only damage writes one) would cut the text wherever it
    // goes next, a saved file among them: it is read as the replacement character.
    if (!unicode) {
        s = DecodeWindows1252(std::string_view(reinterpret_cast<const char*>(buf.data()), buf.size()));
        s.Replace(wxString(wxUniChar(0)), wxString(wxUniChar(0xFFFD)));
        return *this;
    }
    wxString out;
    out.reserve(static_cast<size_t>(length));
    for (size_t i = 0; i < length; ++i) {
        uint32_t cu = buf[2 * i] | (buf[2 * i + 1] << 8);
        // A pair is joined only if a second unit exists and lies in the trailing range; a leading
        // unit on its own is kept as it stands.
        if (cu >= 0xD800 && cu < 0xDC00 && i + 1 < length) {
            const uint32_t lo = buf[2 * i + 2] | (buf[2 * i + 3] << 8);
            if (lo >= 0xDC00 && lo < 0xE000) {
                // Undoes the split in WriteStringW: 0xD83D and 0xDE00 give 0x10000 + 0xF400 +
                // 0x200 = 0x1F600. The extra step of i passes over the second unit.
                cu = 0x10000 + ((cu - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            }
        }
        out += wxUniChar(cu == 0 ? 0xFFFD : cu);
    }
    s = out;
    return *this;
}

// The bytes go out unconverted and without a marker. operator>> for wxString would decode them as
// Windows-1252, so text in another encoding has to be read with ReadStringA.
void CArchive::WriteStringA(const std::string& bytes)
{
    CheckStoring();
    WriteStringLength(bytes.size(), false);
    if (!bytes.empty())
        Write(bytes.data(), bytes.size());
}

std::string CArchive::ReadStringA()
{
    CheckLoading();
    bool unicode = false;
    const uint64_t length = ReadStringLength(unicode);
    if (unicode) {
        // A wide string where a narrow one was expected: keep its text as Windows-1252.
        EnsureAvailable(length * 2);
        std::string wide(static_cast<size_t>(length * 2), '\0');
        if (length)
            Read(wide.data(), wide.size());
        wxString text;
        for (size_t i = 0; i < length; ++i)
            text += wxUniChar(static_cast<uint8_t>(wide[2 * i]) | (static_cast<uint8_t>(wide[2 * i + 1]) << 8));
        return EncodeWindows1252(text);
    }
    EnsureAvailable(length);
    std::string out(static_cast<size_t>(length), '\0');
    if (length)
        Read(out.data(), out.size());
    return out;
}

// Counts have their own prefix, starting at 16 bits, and cannot be swapped with string lengths: 5
// is written as 05 00, and 0xFFFF as FF FF followed by FF FF 00 00.
void CArchive::WriteCount(uint64_t count)
{
    if (count < 0xFFFF) {
        *this << static_cast<uint16_t>(count);
        return;
    }
    *this << static_cast<uint16_t>(0xFFFF);
    if (count < 0xFFFFFFFF) {
        *this << static_cast<uint32_t>(count);
        return;
    }
    *this << static_cast<uint32_t>(0xFFFFFFFF);
    *this << count;
}

// The widths must match WriteCount exactly, as one misread prefix shifts everything after it.
uint64_t CArchive::ReadCount()
{
    uint16_t w;
    *this >> w;
    if (w != 0xFFFF)
        return w;
    uint32_t dw;
    *this >> dw;
    if (dw != 0xFFFFFFFF)
        return dw;
    uint64_t qw;
    *this >> qw;
    return qw;
}

// Objects: a null tag, a reference to an object already in the archive, or a class
// (new class record, or a reference to one already written) followed by the object.
void CArchive::WriteObject(const CObject* obj)
{
    CheckStoring();
    if (!obj) {
        *this << kNullTag;
        return;
    }
    auto writeIndexTag = [this](uint32_t index, bool isClass) {
        // Index 0x7FFF must take the long form: as an object it would equal kBigObjectTag, and
        // with the class bit set it would equal kNewClassTag.
        if (index < kBigObjectTag) {
            *this << static_cast<uint16_t>(isClass ? (kClassTag | index) : index);
        } else {
            *this << kBigObjectTag;
            *this << static_cast<uint32_t>(isClass ? (kBigClassTag | index) : index);
        }
    };
    // Objects are known by address, so one that was written before shrinks to its number. An
    // object must therefore stay alive while the archive is being written, or a new one at the
    // same address would pass for it.
    if (auto it = m_storeMap.find(obj); it != m_storeMap.end()) {
        writeIndexTag(it->second, false);
        return;
    }
    const CRuntimeClass* cls = obj->GetRuntimeClass();
    // Schema 0xFFFF marks a class that cannot be stored, CObject itself among them.
    if (cls->m_wSchema == 0xFFFF)
        throw CArchiveException(CArchiveException::badClass, m_file->GetFilePath());
    // Classes share the map and the numbering with objects. The full record with name and schema
    // is written once; later objects of the class refer to its number.
    if (auto it = m_storeMap.find(cls); it != m_storeMap.end()) {
        writeIndexTag(it->second, true);
    } else {
        *this << kNewClassTag;
        const std::string name = cls->m_lpszClassName;
        *this << cls->m_wSchema;
        *this << static_cast<uint16_t>(name.size());
        Write(name.data(), name.size());
        if (m_nMapCount > kMaxMapCount)
            throw CArchiveException(CArchiveException::badIndex, m_file->GetFilePath());
        m_storeMap[cls] = m_nMapCount++;
    }
    if (m_nMapCount > kMaxMapCount)
        throw CArchiveException(CArchiveException::badIndex, m_file->GetFilePath());
    // The number is taken before Serialize runs, so an object that leads back to itself finds its
    // entry and becomes a reference, where it would otherwise recurse without end.
    m_storeMap[obj] = m_nMapCount++;
    // Serialize is not const because the same method also loads; here it is expected to write
    // only.
    const_cast<CObject*>(obj)->Serialize(*this);
}

// Reads the tag and, for a class, all that stands before the object's own data. With isClass false
// the result is null and objectTag holds the number of an earlier object, or 0.
const CRuntimeClass* CArchive::ReadClass(uint32_t& objectTag, bool& isClass)
{
    uint16_t wTag;
    *this >> wTag;
    // The short form is widened to the long one by moving the class bit to the top: 0x8003 becomes
    // 0x80000003, class number 3, while 0x0003 stays object number 3.
    if (wTag == kBigObjectTag)
        *this >> objectTag;
    else
        objectTag = (static_cast<uint32_t>(wTag & kClassTag) << 16) | (wTag & ~kClassTag);
    isClass = false;
    // Must be tested before the class bit below, since 0xFFFF carries that bit as well.
    if (wTag == kNewClassTag) {
        uint16_t schema, nameLength;
        *this >> schema >> nameLength;
        if (nameLength == 0 || nameLength > kMaxClassNameLength)
            throw CArchiveException(CArchiveException::badSchema, m_file->GetFilePath());
        std::string name(nameLength, '\0');
        Read(name.data(), nameLength);
        const CRuntimeClass* cls = CRuntimeClass::FromName(name.c_str());
        if (!cls)
            throw CArchiveException(CArchiveException::badClass, m_file->GetFilePath());
        // Only an exact match is read; data stored under an older or newer schema is refused.
        if (cls->m_wSchema != schema)
            throw CArchiveException(CArchiveException::badSchema, m_file->GetFilePath());
        if (m_loadArray.size() > kMaxMapCount)
            throw CArchiveException(CArchiveException::badIndex, m_file->GetFilePath());
        // The class takes its slot before its object does, in the order WriteObject numbers them.
        // In a fresh archive the first class is 1 and its object 2; a second object of that class
        // comes with tag 0x8001 and becomes 3.
        m_loadArray.push_back({cls, nullptr});
        // Each class read sets this anew, nested ones included, so a Serialize that needs the
        // value has to take it before it reads further objects.
        m_nObjectSchema = schema;
        isClass = true;
        return cls;
    }
    if (objectTag & kBigClassTag) {
        const uint32_t index = objectTag & ~kBigClassTag;
        // The slot must hold a class; a number that belongs to an object is refused as damaged.
        if (index == 0 || index >= m_loadArray.size() || !m_loadArray[index].cls)
            throw CArchiveException(CArchiveException::badIndex, m_file->GetFilePath());
        m_nObjectSchema = m_loadArray[index].cls->m_wSchema;
        isClass = true;
        return m_loadArray[index].cls;
    }
    return nullptr; // an object reference (or the null tag)
}

// A null `expected` accepts any class. The result may be null, when the null tag was stored.
CObject* CArchive::ReadObject(const CRuntimeClass* expected)
{
    CheckLoading();
    uint32_t tag = 0;
    bool isClass = false;
    const CRuntimeClass* cls = ReadClass(tag, isClass);
    if (!isClass) {
        // Slots of classes have no object, so a reference to one is refused here. Slot 0 is the
        // one permitted null.
        if (tag >= m_loadArray.size() || (tag != 0 && !m_loadArray[tag].obj))
            throw CArchiveException(CArchiveException::badIndex, m_file->GetFilePath());
        CObject* obj = m_loadArray[tag].obj;
        if (obj && expected && !obj->IsKindOf(expected))
            throw CArchiveException(CArchiveException::badClass, m_file->GetFilePath());
        return obj;
    }
    // Checked before the object is created, so an object of the wrong type is never constructed.
    if (expected && !cls->IsDerivedFrom(expected))
        throw CArchiveException(CArchiveException::badClass, m_file->GetFilePath());
    // The unique_ptr frees the half-read object if Serialize throws.
    std::unique_ptr<CObject> obj(cls->CreateObject());
    if (!obj)
        throw CArchiveException(CArchiveException::badClass, m_file->GetFilePath());
    const size_t slot = m_loadArray.size();
    // Entered before Serialize, as in WriteObject: nested objects then take the following numbers,
    // and a reference back to this one already finds it, though its fields may not be filled yet.
    m_loadArray.push_back({nullptr, obj.get()});
    obj->Serialize(*this);
    m_loadArray[slot].obj = obj.get();
    // The caller takes over the object. A later reference returns this same pointer, so only one
    // of the holders may delete it.
    return obj.release();
}
