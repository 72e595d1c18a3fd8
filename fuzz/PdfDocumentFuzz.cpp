// PDF documents as PDF cues and the text import read them: the header scan (page count
// and the first object's tags), the document opened and its first and last pages drawn
// small, the pages counted for the cue model, and the text of every page. No crash,
// undefined behaviour or stall of ours; each tag stays within its 30 bytes, ended by a
// zero; a page drawn fills exactly the size asked for.
#include "editor/DocumentFormats.h"
#include "fuzz/FuzzTarget.h"
#include "media/PdfCues.h"

#include <wx/init.h>

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    using namespace fuzztarget;
    CPDFInfo info;
    ScanPdfHeader(reinterpret_cast<const char*>(data), size, info);
    for (const CPDFInfoTag& tag : info.Tags)
        if (tag.Key[sizeof tag.Key - 1] != 0 || tag.Value[sizeof tag.Value - 1] != 0)
            Finding("a header tag is not ended within its bytes");

    const wxString path = wxString::FromUTF8(WriteInput("document.pdf", data, size).string());
    (void)CountPdfPages(path);
    CPdfDocument document;
    if (document.Open(path)) {
        const int pages = document.GetPageCount();
        for (int page : {1, pages, pages + 1}) {
            std::vector<uint32_t> words;
            if (document.RenderPageFittedNative(page, 64, 48, kPdfPageFill, words) && words.size() != 64 * 48)
                Finding("a page drawn does not fill the size asked for");
        }
    }
    std::u32string text;
    (void)ReadPdfText(path, text);
    return 0;
}
