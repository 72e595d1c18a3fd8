// Writing extracted files inside one target folder and nowhere else.
//
// A relative path is walked part by part from the target folder with the folder handles
// of the system: no part may be "..", "." or empty, and a folder on the way that is a
// symbolic link is followed only when the folder it opens lies inside the target folder,
// so neither a stored name nor a link planted in the tree can lead a file outside. A file
// is written under a temporary name in its folder and renamed over the target when it is
// complete; the rename replaces a link of the target's name, never what it points to.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The parts of a relative path whose parts end at "\" or "/"; false for an absolute
// path, a drive part ("C:"), an empty part other than a trailing one, ".." or ".".
bool SplitRelativeTargetPath(const wxString& path, std::vector<std::string>& parts);

// Opens (and, with create, makes) the folder base/parts...; a linked part is followed
// only into a folder inside base. The base folder itself is made when missing. A
// descriptor, or -1.
int OpenFolderBelow(const wxString& base, const std::vector<std::string>& parts, bool create);

// A file being written inside a folder opened by OpenFolderBelow.
class CTargetFileWriter {
public:
    CTargetFileWriter() = default;
    ~CTargetFileWriter();
    CTargetFileWriter(const CTargetFileWriter&) = delete;
    CTargetFileWriter& operator=(const CTargetFileWriter&) = delete;

    // Takes the folder descriptor (closed by the writer) and makes a temporary file for
    // name in it. False when it cannot be made.
    bool Begin(int folder, const std::string& name);
    bool Write(const void* data, size_t size);
    // Sets the times (file times, 100 ns since 1601, universal), clears the write
    // permissions for a read-only file and renames the file over the target.
    bool Commit(uint64_t accessTime, uint64_t writeTime, bool readOnly);
    // The same without the rename: the complete file stays under its temporary name
    // (given back) for the caller to put in place later, as a whole pack's files are.
    bool Complete(uint64_t accessTime, uint64_t writeTime, bool readOnly, std::string& tempName);
    // Removes the temporary file (also done by the destructor when not committed).
    void Discard();
    // The descriptor of the temporary file (for libraries that write by descriptor).
    int Descriptor() const { return m_fd; }

private:
    bool Finish(uint64_t accessTime, uint64_t writeTime, bool readOnly);

    int m_folder = -1;
    int m_fd = -1;
    std::string m_name;
    std::string m_tempName;
};

// The names of the temporary files CTargetFileWriter writes: "." + name + ".part-" and
// eight hexadecimal digits.
bool IsTargetTempFileName(std::string_view name);

// A complete file left under its temporary name, to be renamed over its target.
struct PendingTargetFile {
    std::vector<std::string> folder;   // the parts of its folder, below the base folder
    std::string tempName;
    std::string name;
};
// Renames the file over its target in base/folder (reached as OpenFolderBelow does);
// true also when the temporary file is gone because it was put in place before.
bool CommitPendingTargetFile(const wxString& base, const PendingTargetFile& file);

// File times: 100-nanosecond steps since 1 January 1601, universal time.
inline constexpr uint64_t kUnixEpochFileTime = 116444736000000000ULL;
// A DOS date and time (years from 1980, two-second steps) taken as local time, as a file
// time in universal time; 0 for a date that is no date.
uint64_t DosDateTimeToFileTime(uint16_t dosDate, uint16_t dosTime);
// The same from its parts (year, month 1-12, day, hour, minute, second) in local time.
uint64_t LocalTimeToFileTime(int year, int month, int day, int hour, int minute, int second);
