/*
 * Finds the page count and tags of a PDF and draws its pages as fitted pictures. ScanPdfFile first
 * tries to complete the page pictures in the thumbnail folder, then asks an opened CPdfDocument
 * for the count, and at last scans the first bytes of the file. Drawing runs from RenderPageFitted
 * through RenderPageFittedNative to Impl::Render, which fits the page as shown into the wanted
 * size. Callers count pages from 1 and the renderer from 0; Impl::Render converts between them.
 * Until Open succeeds, the drawing methods return false and the page count is 0.
 */
#include "media/PdfCues.h"

#include "media/PictureFile.h"
#include "media/ThumbnailCache.h"
#include "platform/Archive.h"
#include "platform/PdfReader.h"

#include <wx/dir.h>
#include <wx/file.h>
#include <wx/filename.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

// "%i" of the C library: an optional sign, then decimal, octal or hexadecimal digits.
int ReadInt(const char* text)
{
    // Reads "12 " as 12, "0x10" as 16 and "010" as 8; what follows the number is ignored.
    int value = 0;
    if (std::sscanf(text, "%i", &value) != 1)
        return 0;
    return value;
}

void CopyField(char (&field)[30], const std::string& text)
{
    // At most 29 characters, so the field always keeps its terminating zero.
    const size_t n = std::min<size_t>(text.size(), sizeof(field) - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// The page numbers of the "@<n>" pictures in a folder (the "@.@" record and other
// files are not pages).
std::set<int> ListPagePictures(const wxString& folder)
{
    std::set<int> pages;
    wxDir dir(folder);
    if (!dir.IsOpened())
        return pages;
    wxString name;
    for (bool more = dir.GetFirst(&name, "@*", wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name)) {
        const wxString number = name.Mid(1);
        long page = 0;
        // The digit test comes before ToLong, which would also take "+3". So "@12" gives 12, while
        // "@1a" and "@0" are left out. "@1" and "@01" count as one page, as the set holds a number
        // once.
        if (!number.empty() && number.find_first_not_of("0123456789") == wxString::npos && number.ToLong(&page) &&
            page > 0)
            pages.insert(int(page));
    }
    return pages;
}

wxString PagePicturePath(const wxString& folder, int page)
{
    // The name has no extension, because ListPagePictures rejects anything but digits after the
    // "@".
    return wxFileName(folder, wxString::Format("@%d", page)).GetFullPath();
}

// The page's size in points as it is shown (rotation applied).
bool ShownPageSize(const pdfmodule::IDocument& document, int page, double& width, double& height)
{
    // The page counts from 0 here. A 595 x 842 page that is turned is shown as 842 x 595, so the
    // sides are swapped before anything is fitted.
    bool turned = false;
    if (!document.PageBox(page, width, height, turned))
        return false;
    if (turned)
        std::swap(width, height);
    return width > 0 && height > 0;
}

} // namespace

// ---------------------------------------------------------------- tags

void SerializePdfInfoTags(CArchive& ar, CPDFInfoTagArray& tags)
{
    if (ar.IsStoring()) {
        ar.WriteCount(tags.size());
        // The records are written as they lie in memory, so the layout of CPDFInfoTag is part of
        // the file format.
        if (!tags.empty())
            ar.Write(tags.data(), tags.size() * sizeof(CPDFInfoTag));
        return;
    }
    const uint64_t count = ar.ReadCount();
    ar.EnsureAvailable(count * sizeof(CPDFInfoTag));
    CPDFInfoTagArray loaded(static_cast<size_t>(count));
    if (count)
        ar.Read(loaded.data(), loaded.size() * sizeof(CPDFInfoTag));
    // Replaced after the whole read, so an exception from the archive leaves the caller's tags as
    // they were.
    tags = std::move(loaded);
}

bool IsAcrobatInstalled()
{
    return true;
}

// ---------------------------------------------------------------- header scan

void ScanPdfHeader(const char* bytes, size_t count, CPDFInfo& info)
{
    const std::string head(bytes, count);
    // On any other beginning info stays untouched, and the caller's page count stands.
    if (head.size() < 8 || head.compare(0, 7, "%PDF-1.") != 0 || head[7] < '0' || head[7] > '4')
        return;

    std::string object;
    // Takes what lies between the first "obj" and its "endobj". If the end is not within the given
    // bytes, the object stays empty, which gives no tags and one page.
    const size_t obj = head.find("obj");
    if (obj != std::string::npos) {
        const size_t end = head.find("endobj", obj);
        if (end != std::string::npos)
            object = head.substr(obj + 3, end - obj - 3);
    }
    // Line breaks become blanks because the tag loop ends a key at a blank.
    std::replace(object.begin(), object.end(), '\r', ' ');
    std::replace(object.begin(), object.end(), '\n', ' ');

    std::string dictionary;
    const size_t open = object.find("<<");
    if (open != std::string::npos) {
        const size_t close = object.find(">>", open + 2);
        if (close != std::string::npos)
            dictionary = object.substr(open + 2, close - open - 2);
    }

    CPDFInfoTagArray tags;
    size_t slash = dictionary.find('/');
    while (slash != std::string::npos) {
        const size_t next = dictionary.find('/', slash + 1);
        const size_t blank = dictionary.find(' ', slash + 1);
        // A key directly followed by another slash, as in "/Type/Page /N 3", ends the scan; the
        // tags found so far are kept.
        if (blank == std::string::npos || (next != std::string::npos && blank > next))
            break; // a key without a value
        CPDFInfoTag tag;
        // In "/Linearized 1 /N 12" the slash is at 0, the blank at 11 and the next slash at 14.
        // The key is the 10 characters from 1, and the value is "1 " with its trailing blank,
        // which ReadInt ignores.
        CopyField(tag.Key, dictionary.substr(slash + 1, blank - slash - 1));
        const size_t valueEnd = next == std::string::npos ? dictionary.size() : next;
        CopyField(tag.Value, dictionary.substr(blank + 1, valueEnd - blank - 1));
        tags.push_back(tag);
        slash = next;
    }
    info.Tags = tags;

    // The first tag with the key wins. The pointer leads into the local tags, which outlive its
    // use here.
    auto valueOf = [&tags](const char* key) -> const char* {
        for (const CPDFInfoTag& tag : tags)
            if (std::strcmp(tag.Key, key) == 0)
                return tag.Value;
        return nullptr;
    };
    const char* linearized = valueOf("Linearized");
    const char* pages = valueOf("N");
    info.PageCount = 1;
    // N is the number of pages only in a linearised file's first dictionary; elsewhere it can mean
    // something else, so a non-zero Linearized is required as well.
    if (linearized && ReadInt(linearized) != 0 && pages && ReadInt(pages) > 0)
        info.PageCount = ReadInt(pages);
}

void ScanPdfFile(CPDFInfo& info, const wxString& path)
{
    // Start from one page, so that a file which cannot be read still leaves a usable count.
    info.PageCount = 1;
    if (RenderPdfPages(info, path))
        return;
    // Without a cache folder the renderer still knows the page count.
    CPdfDocument document;
    if (document.Open(path)) {
        info.PageCount = document.GetPageCount();
        return;
    }
    wxFile file;
    if (!wxFile::Exists(path) || !file.Open(path, wxFile::read))
        return;
    // A linearised file has its parameter dictionary within the first 1024 bytes, so more is not
    // needed.
    char buffer[1024];
    const ssize_t got = file.Read(buffer, sizeof(buffer));
    if (got > 0)
        ScanPdfHeader(buffer, size_t(got), info);
}

int CountPdfPages(const wxString& path)
{
    // ScanPdfFile reports at least one page even when there is no file, so a missing one has to be
    // told apart first.
    if (!wxFileName::FileExists(path))
        return -1;
    CPDFInfo info;
    ScanPdfFile(info, path);
    return info.PageCount;
}

// ---------------------------------------------------------------- page pictures

bool RenderPdfPages(CPDFInfo& info, const wxString& path)
{
    if (!CreateMediaThumbnailFolder(path))
        return false;
    return RenderPdfPagesInFolder(info, path, GetMediaThumbnailFolder(path));
}

bool RenderPdfPagesInFolder(CPDFInfo& info, const wxString& path, const wxString& folder)
{
    if (folder.empty() || !wxFileName::DirExists(folder))
        return false;
    // Listed before the document is opened, since these pictures give the count if opening fails.
    const std::set<int> existing = ListPagePictures(folder);

    CPdfDocument document;
    if (!document.Open(path)) {
        // Pictures made earlier still count when the document cannot be read now.
        if (existing.empty())
            return false;
        info.PageCount = int(existing.size());
        return true;
    }
    const int pages = document.GetPageCount();
    // A set that stops short (an earlier run cut off, a file removed) is completed.
    for (int page = 1; page <= pages; ++page) {
        if (existing.count(page))
            continue;
        CRgbaPicture picture;
        // A page that cannot be drawn or saved is passed over without changing the count or the
        // result. Its picture stays missing, so the next call tries it again.
        if (document.RenderPageFitted(page, kPdfPageWidth, kPdfPageHeight, kPdfPageFill, picture))
            SavePictureJpeg(PagePicturePath(folder, page), picture);
    }
    info.PageCount = pages;
    return true;
}

// ---------------------------------------------------------------- document

struct CPdfDocument::Impl {
    std::unique_ptr<pdfmodule::IDocument> document;

    // The page drawn at exactly the fitted size, in 0xAARRGGBB words.
    bool Render(int page, int width, int height, CFitRect& fit, std::vector<uint32_t>& image) const
    {
        if (!document || page < 1 || page > document->PageCount() || width <= 0 || height <= 0)
            return false;
        double pw = 0, ph = 0;
        if (!ShownPageSize(*document, page - 1, pw, ph))
            return false;
        fit = FitLetterboxRect(width, height, pw, ph);
        // A point is 1/72 inch, so 72 times pixels over points is the resolution. A 600 x 800 page
        // fitted into 800 x 600 becomes 450 x 600, which is 54 in both directions. The two are
        // computed apart because rounding to whole pixels can make them differ slightly.
        return document->Render(page - 1, 72.0 * fit.width / pw, 72.0 * fit.height / ph, 0, 0, fit.width,
                                fit.height, image);
    }
};

CPdfDocument::CPdfDocument() : m_impl(std::make_unique<Impl>()) {}
// Defined here because the unique_ptr needs the complete Impl to delete it.
CPdfDocument::~CPdfDocument() = default;

bool CPdfDocument::Open(const wxString& path)
{
    // Closing first means that a failed Open leaves no document and an empty path, not the
    // previous ones.
    Close();
    if (!wxFileName::FileExists(path))
        return false;
    std::unique_ptr<pdfmodule::IDocument> doc = OpenPdfFile(std::string(path.utf8_str()));
    // Documents without pages are refused, so an open one has at least page 1.
    if (!doc || doc->IsLocked() || doc->PageCount() < 1)
        return false;
    m_impl->document = std::move(doc);
    m_path = path;
    return true;
}

void CPdfDocument::Close()
{
    m_impl->document.reset();
    m_path.clear();
}

bool CPdfDocument::IsOpen() const
{
    return bool(m_impl->document);
}

int CPdfDocument::GetPageCount() const
{
    return m_impl->document ? m_impl->document->PageCount() : 0;
}

bool CPdfDocument::RenderPageFittedNative(int page, int width, int height, const uint8_t fill[3],
                                          std::vector<uint32_t>& out) const
{
    CFitRect fit;
    std::vector<uint32_t> image;
    if (!m_impl->Render(page, width, height, fit, image))
        return false;
    // The fill {64, 64, 64} gives 0xFF404040.
    const uint32_t background = 0xFF000000u | uint32_t(fill[0]) << 16 | uint32_t(fill[1]) << 8 | fill[2];
    out.assign(size_t(width) * size_t(height), background);
    // The drawn rows are packed at fit.width words, the output rows at width words. With width
    // 800, fit.x 175 and fit.y 0, row 2 goes to word 2 * 800 + 175 = 1775. The fitted rectangle
    // must lie inside the output.
    for (int y = 0; y < fit.height; ++y)
        std::memcpy(&out[size_t(fit.y + y) * size_t(width) + size_t(fit.x)], &image[size_t(y) * size_t(fit.width)],
                    size_t(fit.width) * 4);
    return true;
}

bool CPdfDocument::RenderPageFitted(int page, int width, int height, const uint8_t fill[3],
                                    CRgbaPicture& out) const
{
    std::vector<uint32_t> words;
    if (!RenderPageFittedNative(page, width, height, fill, words))
        return false;
    out.Create(width, height);
    // Shifts give the order red, green, blue on any machine; copying the words whole would put
    // blue first on a little-endian one. 0xFF102030 becomes the bytes 10 20 30 FF.
    uint8_t* dst = out.Pixels().data();
    for (const uint32_t word : words) {
        // The paper is opaque, so the premultiplied words are the plain colours.
        dst[0] = uint8_t(word >> 16);
        dst[1] = uint8_t(word >> 8);
        dst[2] = uint8_t(word);
        dst[3] = 255;
        dst += 4;
    }
    return true;
}
