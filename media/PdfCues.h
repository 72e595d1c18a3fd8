// PDF cues: the page count and header tags of a document, and the page pictures that
// thumbnails, previews and the picture output show. Pages are drawn in-process; a file
// the renderer cannot open still gets its page count from a scan of its header.
#pragma once

#include "media/ImageFilters.h"
#include "media/RgbaPicture.h"

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

class CArchive;

// One key and value of the first object's dictionary, each zero-terminated in 30 bytes.
struct CPDFInfoTag {
    char Key[30] = {};
    char Value[30] = {};
};
static_assert(sizeof(CPDFInfoTag) == 60);

using CPDFInfoTagArray = std::vector<CPDFInfoTag>;

// The stored form: the element count, then the records as raw 60-byte blocks. A count
// the archive cannot hold raises the end-of-file archive exception before allocating.
void SerializePdfInfoTags(CArchive& ar, CPDFInfoTagArray& tags);

struct CPDFInfo {
    int32_t PageCount = 1;
    CPDFInfoTagArray Tags;
};

// The live view of a PDF cue is drawn by the program itself, so it is always there.
bool IsAcrobatInstalled();

// Page count and tags: the page pictures when they exist or can be made, else the
// document's own count, else (a file the renderer cannot open) the scan of a linearised
// header (versions 1.0 to 1.4), else one page.
void ScanPdfFile(CPDFInfo& info, const wxString& path);

// The header scan of the first bytes of a file; sets the page count and the tags.
void ScanPdfHeader(const char* bytes, size_t count, CPDFInfo& info);

// Makes the page pictures of the document in its thumbnail folder ("@1", "@2", ...,
// each 800 x 600 letterboxed on the page fill colour, JPEG) unless they are all there,
// and sets the page count. False when there is no folder or no page picture at all.
bool RenderPdfPages(CPDFInfo& info, const wxString& path);
// The same into a given folder.
bool RenderPdfPagesInFolder(CPDFInfo& info, const wxString& path, const wxString& folder);

// Pages of a PDF file for the cue model: the scan's count; -1 when the file is missing.
int CountPdfPages(const wxString& path);

// The fill around letterboxed pages (the dark shadow colour of the classic scheme).
constexpr uint8_t kPdfPageFill[3] = {64, 64, 64};
constexpr int kPdfPageWidth = 800;
constexpr int kPdfPageHeight = 600;

// An open PDF document. Not shared between threads.
class CPdfDocument {
public:
    CPdfDocument();
    ~CPdfDocument();
    CPdfDocument(const CPdfDocument&) = delete;
    CPdfDocument& operator=(const CPdfDocument&) = delete;

    // False when the file is missing, locked or not a document the renderer reads.
    bool Open(const wxString& path);
    void Close();
    bool IsOpen() const;
    const wxString& GetPath() const { return m_path; }
    int GetPageCount() const;

    // Page `page` (from 1) fitted into width x height on the fill colour: as RGBA, and
    // as native 32-bit words (0xAARRGGBB, what Cairo's image surfaces hold).
    bool RenderPageFitted(int page, int width, int height, const uint8_t fill[3], CRgbaPicture& out) const;
    bool RenderPageFittedNative(int page, int width, int height, const uint8_t fill[3],
                                std::vector<uint32_t>& out) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    wxString m_path;
};
