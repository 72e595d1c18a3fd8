/*
 * Saves a DVD position as a fixed 60-byte record in one stream of a compound file, and reads it
 * back. The writer serializes the state, then closes stream, storage and file in that order; the
 * reader checks length, class id and version before it touches the caller's state. Both get the
 * library through Gsf() and return E_FAIL when it is not loaded. The disc's identity is read
 * separately, through libdvdread.
 */
#include "modules/stagevid/dvdreader/DvdBookmark.h"

#include "platform/LibraryFunctions.h"

#include <dvdread/dvd_reader.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <wx/filename.h>

#include <fcntl.h>
#include <unistd.h>

#include <vector>

namespace {

// The compound file library is opened on the first bookmark read or written, not with the
// video control: it and the XML and Unicode libraries it needs would otherwise be mapped and
// relocated by every start, for DVD cues most runs never fire. Without it a bookmark cannot
// be read or written, as with any other unreadable file. Its headers give only the types:
// nothing links the library itself.
struct GsfFunctions {
    decltype(&gsf_init) init = nullptr;
    decltype(&gsf_output_stdio_new) outputStdioNew = nullptr;
    decltype(&gsf_outfile_msole_new) outfileMsoleNew = nullptr;
    decltype(&gsf_outfile_new_child) outfileNewChild = nullptr;
    decltype(&gsf_output_write) outputWrite = nullptr;
    decltype(&gsf_output_close) outputClose = nullptr;
    decltype(&gsf_output_is_closed) outputIsClosed = nullptr;
    decltype(&gsf_input_stdio_new) inputStdioNew = nullptr;
    decltype(&gsf_infile_msole_new) infileMsoleNew = nullptr;
    decltype(&gsf_infile_child_by_name) infileChildByName = nullptr;
    decltype(&gsf_input_size) inputSize = nullptr;
    decltype(&gsf_input_read) inputRead = nullptr;
    // The writer and the reader test this before they call through any pointer above.
    bool loaded = false;
};

const GsfFunctions& Gsf()
{
    return LibraryFunctionsOnce<GsfFunctions>("libgsf-1.so.114", [](void* library, GsfFunctions& t) {
        // The first name that cannot be resolved ends the chain and fails the load, so init runs
        // only with the whole table filled.
        if (!(ResolveLibraryFunction(library, "gsf_init", t.init) &&
              ResolveLibraryFunction(library, "gsf_output_stdio_new", t.outputStdioNew) &&
              ResolveLibraryFunction(library, "gsf_outfile_msole_new", t.outfileMsoleNew) &&
              ResolveLibraryFunction(library, "gsf_outfile_new_child", t.outfileNewChild) &&
              ResolveLibraryFunction(library, "gsf_output_write", t.outputWrite) &&
              ResolveLibraryFunction(library, "gsf_output_close", t.outputClose) &&
              ResolveLibraryFunction(library, "gsf_output_is_closed", t.outputIsClosed) &&
              ResolveLibraryFunction(library, "gsf_input_stdio_new", t.inputStdioNew) &&
              ResolveLibraryFunction(library, "gsf_infile_msole_new", t.infileMsoleNew) &&
              ResolveLibraryFunction(library, "gsf_infile_child_by_name", t.infileChildByName) &&
              ResolveLibraryFunction(library, "gsf_input_size", t.inputSize) &&
              ResolveLibraryFunction(library, "gsf_input_read", t.inputRead)))
            return false;
        t.init();
        return true;
    });
}

// Least significant byte first, whatever the machine's own order: 0x01020304 is appended as 04 03
// 02 01.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
// The inverse of Put32; p must have four readable bytes. Each byte is widened before its shift, so
// a set high bit in p[3] does not reach the sign bit of an int.
uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A class id as it is stored: the first three fields little-endian, then the 8 bytes.
void PutGuid(std::vector<uint8_t>& out, const GUID& g)
{
    // An id that begins DFA19290-6476-44DC is stored as 90 92 A1 DF 76 64 DC 44.
    Put32(out, g.Data1);
    out.push_back(uint8_t(g.Data2));
    out.push_back(uint8_t(g.Data2 >> 8));
    out.push_back(uint8_t(g.Data3));
    out.push_back(uint8_t(g.Data3 >> 8));
    out.insert(out.end(), std::begin(g.Data4), std::end(g.Data4));
}

// The order of these calls is the file format. ReadDvdBookmarkFile relies on the offsets it gives:
// class id 0, version 16, disc id 20, title 36, chapter 40, time 44, audio 48, subpicture 52,
// angle 56, end 60. A change here needs the same change there and a new version.
std::vector<uint8_t> Serialize(const CDvdBookmarkState& s)
{
    std::vector<uint8_t> out;
    out.reserve(kDvdBookmarkStreamSize);
    PutGuid(out, CLSID_CvoDvdState);
    Put32(out, kDvdBookmarkVersion);
    out.insert(out.end(), s.discId.begin(), s.discId.end());
    Put32(out, s.title);
    Put32(out, s.chapter);
    Put32(out, s.timeMs);
    // A stream of -1 is stored as FF FF FF FF; the reader's cast to int32_t turns it back into -1.
    Put32(out, uint32_t(s.audioStream));
    Put32(out, uint32_t(s.subpictureStream));
    Put32(out, s.angle);
    return out;
}

// Drops one reference at the end of the scope, on early returns too; null is allowed. Locals go in
// reverse order, so a stream is released before its storage and the storage before the file under
// it.
template <class T>
struct GObjectRef {
    T* p = nullptr;
    ~GObjectRef()
    {
        if (p)
            g_object_unref(p);
    }
};

} // namespace

HRESULT WriteDvdBookmarkFile(const wxString& path, const CDvdBookmarkState& state)
{
    const GsfFunctions& gsf = Gsf();
    if (!gsf.loaded)
        return E_FAIL;
    GError* error = nullptr;
    GObjectRef<GsfOutput> sink{gsf.outputStdioNew(path.utf8_str(), &error)};
    // The error's text is not used: the null pointer below decides whether the call failed.
    if (error)
        g_error_free(error);
    if (!sink.p)
        return E_FAIL;
    GObjectRef<GsfOutfile> storage{gsf.outfileMsoleNew(sink.p)};
    if (!storage.p)
        return E_FAIL;
    // FALSE asks for a plain stream, not a directory inside the storage.
    GObjectRef<GsfOutput> stream{gsf.outfileNewChild(storage.p, kDvdBookmarkStreamName, FALSE)};
    if (!stream.p)
        return E_FAIL;
    const std::vector<uint8_t> bytes = Serialize(state);
    bool ok = gsf.outputWrite(stream.p, bytes.size(), bytes.data());
    // The close stands to the left of && so that it still runs after a failed write; one failure
    // anywhere keeps ok false.
    ok = gsf.outputClose(stream.p) && ok;
    // A storage is an output (its first member); the checked cast would need the library's type.
    ok = gsf.outputClose(reinterpret_cast<GsfOutput*>(storage.p)) && ok;
    // The storage closes its sink with it.
    if (!gsf.outputIsClosed(sink.p))
        ok = gsf.outputClose(sink.p) && ok;
    return ok ? S_OK : E_FAIL;
}

HRESULT CreateDvdBookmarkTempFile(const CDvdBookmarkState& state, wxString& path)
{
    // mkstemp replaces the six X in place, so the pattern must be a writable string, and
    // afterwards it holds the real file name.
    std::string pattern = (wxFileName::GetTempDir() + wxS("/bmgXXXXXX")).utf8_string();
    const int fd = mkstemp(pattern.data()); // 0600
    if (fd < 0)
        return E_FAIL;
    ::close(fd);
    path = wxString::FromUTF8(pattern);
    // The file already exists, empty, and is written again by name. If that fails it is removed
    // and path is cleared, so the caller gets no name of a broken bookmark.
    if (FAILED(WriteDvdBookmarkFile(path, state))) {
        ::unlink(pattern.c_str());
        path.clear();
        return E_FAIL;
    }
    return S_OK;
}

HRESULT ReadDvdBookmarkFile(const wxString& path, CDvdBookmarkState& state)
{
    const GsfFunctions& gsf = Gsf();
    if (!gsf.loaded)
        return E_FAIL;
    GError* error = nullptr;
    GObjectRef<GsfInput> source{gsf.inputStdioNew(path.utf8_str(), &error)};
    // The same variable is passed to the next call, and GLib requires it to be null by then.
    if (error) {
        g_error_free(error);
        error = nullptr;
    }
    if (!source.p)
        return E_FAIL;
    GObjectRef<GsfInfile> storage{gsf.infileMsoleNew(source.p, &error)};
    if (error)
        g_error_free(error);
    if (!storage.p)
        return E_FAIL;
    GObjectRef<GsfInput> stream{gsf.infileChildByName(storage.p, kDvdBookmarkStreamName)};
    // A longer stream is accepted; only its first 60 bytes are read.
    if (!stream.p || gsf.inputSize(stream.p) < gsf_off_t(kDvdBookmarkStreamSize))
        return E_FAIL;
    uint8_t bytes[kDvdBookmarkStreamSize];
    if (!gsf.inputRead(stream.p, sizeof bytes, bytes))
        return E_FAIL;
    std::vector<uint8_t> classId;
    PutGuid(classId, CLSID_CvoDvdState);
    if (!std::equal(classId.begin(), classId.end(), bytes) || Get32(bytes + 16) != kDvdBookmarkVersion)
        return E_FAIL;
    // Every check has passed by now, so a failed read leaves the caller's state as it was.
    CDvdBookmarkState read;
    std::copy(bytes + 20, bytes + 36, read.discId.begin());
    const uint8_t* p = bytes + 36;
    read.title = Get32(p);
    read.chapter = Get32(p + 4);
    read.timeMs = Get32(p + 8);
    read.audioStream = int32_t(Get32(p + 12));
    read.subpictureStream = int32_t(Get32(p + 16));
    read.angle = Get32(p + 20);
    state = read;
    return S_OK;
}

bool ReadDvdDiscId(const wxString& deviceOrFolder, std::array<uint8_t, 16>& id)
{
    dvd_reader_t* dvd = DVDOpen(deviceOrFolder.utf8_str());
    if (!dvd)
        return false;
    // DVDDiscID returns 0 on success. The result is kept so that the disc is closed either way.
    const bool ok = DVDDiscID(dvd, id.data()) == 0;
    DVDClose(dvd);
    return ok;
}
