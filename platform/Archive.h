// Binary archive compatible with the document framework's object serialisation, so
// scripts, clipboard data and cue records written by the Windows program read back
// field for field: little-endian integers, length-prefixed strings (8-bit or UTF-16
// with the 0xFF 0xFFFE marker), element counts, and object/class tags for dynamic
// creation by class name.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

class CArchive;
class CObject;

// ---------------------------------------------------------------------------
// Exceptions

// Raised by archives and files. The cause codes are the framework's.
class CArchiveException : public std::runtime_error {
public:
    enum Cause {
        none = 0,
        genericException = 1,
        readOnly = 2,        // a store on an archive that loads
        endOfFile = 3,       // a short read
        writeOnly = 4,       // a load from an archive that stores
        badIndex = 5,        // an object or class tag that points nowhere
        badClass = 6,        // an object of an unexpected class
        badSchema = 7,       // a class record with an unknown schema or name
        bufferFull = 9,
    };
    explicit CArchiveException(Cause cause, const wxString& fileName = wxString());
    Cause m_cause;
    wxString m_strFileName;
};

// Raised where the framework raises its invalid-argument exception (index checks).
class CInvalidArgException : public std::invalid_argument {
public:
    CInvalidArgException() : std::invalid_argument("Invalid argument") {}
};

// ---------------------------------------------------------------------------
// Files

class CFile {
public:
    virtual ~CFile() = default;
    virtual size_t Read(void* buffer, size_t count) = 0;   // returns bytes read (may be short)
    virtual void Write(const void* buffer, size_t count) = 0;
    virtual uint64_t GetPosition() const = 0;
    virtual uint64_t GetLength() const = 0;
    virtual void Seek(uint64_t position) = 0;
    virtual wxString GetFilePath() const { return wxString(); }
    // Bytes that can still be read from the current position.
    uint64_t Remaining() const { return GetLength() - GetPosition(); }
};

// A growable file in memory.
class CMemFile : public CFile {
public:
    explicit CMemFile(size_t growBytes = 1024);
    CMemFile(const void* data, size_t size);   // copies the bytes; positioned at 0
    size_t Read(void* buffer, size_t count) override;
    void Write(const void* buffer, size_t count) override;
    uint64_t GetPosition() const override { return m_pos; }
    uint64_t GetLength() const override { return m_data.size(); }
    void Seek(uint64_t position) override;
    void SetLength(size_t size);
    const std::vector<uint8_t>& Data() const { return m_data; }
    std::vector<uint8_t> Detach();   // takes the bytes, leaves the file empty

private:
    std::vector<uint8_t> m_data;
    size_t m_pos = 0;
    size_t m_grow;
};

// A file on disk. Open failures raise CArchiveException(genericException, path).
class CStdioFile : public CFile {
public:
    enum OpenMode { modeRead, modeWrite /* create or truncate */ };
    CStdioFile(const wxString& path, OpenMode mode);
    ~CStdioFile() override;
    CStdioFile(const CStdioFile&) = delete;
    CStdioFile& operator=(const CStdioFile&) = delete;
    size_t Read(void* buffer, size_t count) override;
    void Write(const void* buffer, size_t count) override;
    uint64_t GetPosition() const override;
    uint64_t GetLength() const override;
    void Seek(uint64_t position) override;
    wxString GetFilePath() const override { return m_path; }
    void Flush();   // flushes to the disk (fsync); raises on failure

private:
    int m_fd = -1;
    wxString m_path;
};

// ---------------------------------------------------------------------------
// Run-time classes: objects created by class name when an archive reads them.

struct CRuntimeClass {
    const char* m_lpszClassName;
    uint16_t m_wSchema;                 // 0xFFFF: not serialisable
    CObject* (*m_pfnCreateObject)();    // null for abstract classes
    const CRuntimeClass* m_pBaseClass;

    CObject* CreateObject() const;
    bool IsDerivedFrom(const CRuntimeClass* base) const;
    static const CRuntimeClass* FromName(const char* className);   // null when unknown
    static void Register(const CRuntimeClass* cls);
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual void Serialize(CArchive& ar);
    bool IsKindOf(const CRuntimeClass* cls) const;
    static const CRuntimeClass classCObject;
};

// Declares and defines a class that the archive can create by name.
#define DECLARE_SERIAL(cls)                                        \
public:                                                            \
    static const CRuntimeClass class##cls;                         \
    const CRuntimeClass* GetRuntimeClass() const override;         \
    static CObject* CreateObject();

#define IMPLEMENT_SERIAL(cls, base, schema)                                         \
    CObject* cls::CreateObject() { return new cls; }                                \
    const CRuntimeClass cls::class##cls = {#cls, static_cast<uint16_t>(schema),     \
                                           &cls::CreateObject, &base::class##base}; \
    const CRuntimeClass* cls::GetRuntimeClass() const { return &cls::class##cls; }  \
    static const bool cls##_registered = (CRuntimeClass::Register(&cls::class##cls), true);

#define RUNTIME_CLASS(cls) (&cls::class##cls)

// ---------------------------------------------------------------------------
// The archive

class CArchive {
public:
    enum Mode { load = 1, store = 0 };

    CArchive(CFile* file, Mode mode);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return m_mode == load; }
    bool IsStoring() const { return m_mode == store; }
    CFile* GetFile() const { return m_file; }
    void Flush() {}   // writes go straight to the file

    // Raw bytes. Read raises endOfFile when fewer than count bytes remain.
    void Read(void* buffer, size_t count);
    void Write(const void* buffer, size_t count);
    // Bytes left to read; every length taken from a file is checked against it.
    uint64_t Remaining() const;
    // Raises endOfFile unless `bytes` bytes remain; call before allocating for a count.
    void EnsureAvailable(uint64_t bytes) const;

    // Little-endian integers and floating point.
    CArchive& operator<<(uint8_t v);
    CArchive& operator<<(int8_t v) { return *this << static_cast<uint8_t>(v); }
    CArchive& operator<<(uint16_t v);
    CArchive& operator<<(int16_t v) { return *this << static_cast<uint16_t>(v); }
    CArchive& operator<<(uint32_t v);
    CArchive& operator<<(int32_t v) { return *this << static_cast<uint32_t>(v); }
    CArchive& operator<<(uint64_t v);
    CArchive& operator<<(int64_t v) { return *this << static_cast<uint64_t>(v); }
    CArchive& operator<<(float v);
    CArchive& operator<<(double v);
    CArchive& operator<<(const wxString& s);   // always the UTF-16 form with the marker
    CArchive& operator>>(uint8_t& v);
    CArchive& operator>>(int8_t& v);
    CArchive& operator>>(uint16_t& v);
    CArchive& operator>>(int16_t& v);
    CArchive& operator>>(uint32_t& v);
    CArchive& operator>>(int32_t& v);
    CArchive& operator>>(uint64_t& v);
    CArchive& operator>>(int64_t& v);
    CArchive& operator>>(float& v);
    CArchive& operator>>(double& v);
    CArchive& operator>>(wxString& s);         // either form; 8-bit text is Windows-1252

    // Strings in the 8-bit form (the framework's narrow string): bytes as they are.
    void WriteStringA(const std::string& bytes);
    std::string ReadStringA();
    // Strings in the UTF-16 form, explicitly.
    void WriteStringW(const wxString& s);

    // Element counts of the framework's collections: 16 bits, or 0xFFFF then 32 bits.
    void WriteCount(uint64_t count);
    uint64_t ReadCount();

    // Objects with class records, created through the run-time class registry.
    void WriteObject(const CObject* obj);
    // Reads an object (or null); raises badClass when it is not of `expected` (if given).
    CObject* ReadObject(const CRuntimeClass* expected = nullptr);

    // Schema of the class record last read for the object being loaded.
    unsigned m_nObjectSchema = 0xFFFFFFFF;

private:
    void CheckLoading() const;
    void CheckStoring() const;
    uint64_t ReadStringLength(bool& unicode);
    void WriteStringLength(uint64_t length, bool unicode);
    const CRuntimeClass* ReadClass(uint32_t& objectTag, bool& isNewClassOrRef);

    CFile* m_file;
    Mode m_mode;
    // Store: objects and classes already written, by pointer, with their map index.
    std::map<const void*, uint32_t> m_storeMap;
    // Load: map index -> class or object read so far (index 0 is the null object).
    struct LoadEntry { const CRuntimeClass* cls = nullptr; CObject* obj = nullptr; };
    std::vector<LoadEntry> m_loadArray;
    uint32_t m_nMapCount = 1;
};
