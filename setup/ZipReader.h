// The small reader of password-protected zip archives that resource packs are: open an
// archive with a password, find an entry by name, read an entry's record, extract an
// entry into a file or into memory, close. Every call leaves its result code in one
// process-wide last-result value. Decryption, inflating and the directory walk are
// libzip's.
//
// Extraction never leaves the folder it is given: a target path is taken relative to a
// base folder, may hold no "..", drive part or absolute start, and its folders are made
// and entered without following a link that leads out of the base folder.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <string_view>

// Result codes.
enum : uint32_t {
    ZR_OK = 0,
    ZR_OPEN = 0x200,          // the archive, or a target file, cannot be opened or created
    ZR_WRITE = 0x400,         // writing the target file failed
    ZR_NOTFOUND = 0x500,      // no entry of that name
    ZR_MORE = 0x600,          // the buffer is full and the entry holds more
    ZR_CORRUPT = 0x700,       // the entry's directory record cannot be read
    ZR_TOOLARGE = 0x800,      // the entry unpacks to more than it declares, or to more than a pack holds
    ZR_PASSWORD = 0x1000,     // wrong password
    ZR_ARGS = 0x10000,        // null handle or index out of range
    ZR_NOTREADER = 0x80000,   // the handle is not a reader
    ZR_ALREADY = 0x1000000,   // the reader is already open
    ZR_READ = 0x5000000,      // reading or decompressing failed
};

// Windows file attribute bits of an entry.
enum : uint32_t {
    ZIP_ATTR_READONLY = 0x01, ZIP_ATTR_HIDDEN = 0x02, ZIP_ATTR_SYSTEM = 0x04, ZIP_ATTR_FOLDER = 0x10,
    ZIP_ATTR_ARCHIVE = 0x20,
};

// One entry's record. Times are file times (100 ns since 1601, universal time).
struct ZipEntry {
    int32_t index = -1;       // -1 when not found; for a request of entry -1, the count
    wxString name;            // cleaned: no drive part, no leading separators, no climbing
    uint32_t attributes = 0;
    uint64_t accessTime = 0;
    uint64_t creationTime = 0;
    uint64_t writeTime = 0;
    uint32_t packedSize = 0;
    uint32_t unpackedSize = 0;
};

class ZipReader;
struct PendingTargetFile;
struct ZipHandle {
    int kind = 1;             // 1: a reader
    ZipReader* reader = nullptr;
};

// What no real pack reaches: an archive beyond it is a decompression bomb, however it
// was made. Packs hold pictures, video, sound and databases, which deflate packs a little
// (databases with empty pages some tens of times); a run of one byte packs a thousand
// times. Below the floor any ratio passes (a small, mostly empty database).
inline constexpr uint64_t kMaxZipUnpackRatio = 100;
inline constexpr uint64_t kZipRatioFloor = 16ull << 20;
inline constexpr uint64_t kMaxZipUnpackedTotal = 64ull << 30;
// False when unpacked bytes from packed bytes pass those limits (for one entry or for
// the whole archive).
bool IsPlausibleZipSize(uint64_t packed, uint64_t unpacked);
// ZR_OK when the archive's entries, each and together, declare sizes within those
// limits and their bytes lie apart inside the file (CheckZipEntryLayout); ZR_TOOLARGE
// when they do not. Extraction checks each entry again, never writes more than the entry
// declares (ZR_TOOLARGE when its data goes on), and never writes more in all from one
// opened archive than ZipWriteBudget of its file's size.
uint32_t ZipCheckSizes(ZipHandle* handle);
// Reads where each entry's bytes lie in the archive file (from its directory record and
// local header): ZR_TOOLARGE when an entry's data lies outside the file or shares bytes
// with another entry or the directory (many records pointing at one entry make a small
// file unpack to many times what it holds); ZR_CORRUPT when the directory cannot be
// read; ZR_OPEN when the file cannot be opened. fileSize (when given) gets the file's size.
uint32_t CheckZipEntryLayout(const wxString& path, uint64_t* fileSize = nullptr);
// The most an archive file of this size may write in all.
uint64_t ZipWriteBudget(uint64_t fileSize);

// Opens an archive with a password; null on failure (the last result says why).
ZipHandle* ZipOpen(const wxString& path, const char* password);
// Finds an entry by its stored name (decoded as DecodeZipStoredName says, before cleaning);
// not found gives index -1 and 0x500. Without regard to case, letters outside ASCII fold
// as well.
uint32_t ZipFindItem(ZipHandle* handle, const wxString& name, bool ignoreCase, int* index, ZipEntry* entry);
// The same for names that Windows programs store without a UTF-8 mark in another code
// page than the one the name was decoded with: finds an unmarked entry whose stored bytes
// read as name in the zip code page (CP437) or the ANSI code page (Windows-1252).
uint32_t ZipFindItemByCodePageName(ZipHandle* handle, const wxString& name, bool ignoreCase, int* index,
                                   ZipEntry* entry);
// The record of entry index (-1: a record whose index is the number of entries).
uint32_t ZipGetItem(ZipHandle* handle, int index, ZipEntry* entry);
// Extracts entry index to baseFolder/relativeTarget ("\" or "/" separate the parts); the
// folders on the way are made below baseFolder. A relative target that is absolute,
// holds a drive part or climbs gives 0x200. An existing file is replaced; with pending,
// the file is left complete under its temporary name instead, pending says where.
uint32_t ZipUnzipItemToFile(ZipHandle* handle, int index, const wxString& baseFolder, const wxString& relativeTarget,
                            PendingTargetFile* pending = nullptr);
// The same below the folder that was current when the archive was opened.
uint32_t ZipUnzipItemToFile(ZipHandle* handle, int index, const wxString& relativeTarget);
// Reads up to length bytes of entry index; 0x600 when more follows (call again with the
// same index to go on). bytesRead (when given) receives the count read by this call.
uint32_t ZipUnzipItemToMemory(ZipHandle* handle, int index, void* buffer, uint32_t length,
                              uint32_t* bytesRead = nullptr);
uint32_t ZipClose(ZipHandle* handle);
// The result of the last call.
uint32_t ZipGetLastResult();

// A stored name decoded: names marked as UTF-8, and unmarked names that are well-formed
// UTF-8, as UTF-8; other unmarked names in the zip code page, CP437. For unmarked names
// outside ASCII the readings in CP437 and in the ANSI code page are kept as well.
struct ZipStoredName {
    wxString name;
    wxString cp437;   // empty for names in ASCII or marked as UTF-8
    wxString ansi;
};
// raw: the stored bytes; cp437: libzip's strict reading of them (CP437 unless marked).
ZipStoredName DecodeZipStoredName(std::string_view raw, std::string_view cp437);

// A stored name cleaned of drive parts, leading separators and climbing parts.
wxString CleanZipEntryName(const wxString& stored);
// Creates base, then each folder part of path below it (parts end at "\" or "/"), without
// following a link out of base. False when a part cannot be made or is not
// a plain relative part.
bool CreateFolderPath(const wxString& base, const wxString& path);
