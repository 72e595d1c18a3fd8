// Text files read as text cues (a file handed to the program or inserted as a text cue):
// plain 8-bit text (UTF-8, else Windows-1252), UTF-16 with its byte order mark in either
// order, and RTF, by their names or their first bytes. The first input byte picks the
// file's name (".txt" or ".rtf"), the rest is the file. Any file
// becomes at least one and at most the bound of pages, and the pages together hold every
// character of the text that is not a blank, in order: the layout cuts, it loses nothing.
#include "editor/TextControl.h"
#include "fuzz/FuzzTarget.h"
#include "model/TextItem.h"

#include <wx/init.h>
#include <wx/wxcrt.h>

#include <string>

namespace {

std::u32string Inked(const wxString& text)
{
    std::u32string kept;
    for (const wxUniChar c : text)
        if (!wxIsspace(c))
            kept.push_back(char32_t(c.GetValue()));
    return kept;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    static const bool ready = [] {
        fuzztarget::ScratchFolder();
        CTextControl::SetMainOutputSizeProvider([] { return std::pair<int, int>{1920, 1080}; });
        return true;
    }();
    (void)ready;
    if (size == 0)
        return 0;
    // Both names make a text cue; the first bytes decide what the file is read as.
    static const char* const kNames[] = {"cue.txt", "cue.rtf"};
    const std::filesystem::path file = fuzztarget::WriteInput(kNames[data[0] % 2], data + 1, size - 1);

    CTextItem cue;
    cue.SetContent(wxString::FromUTF8(file.string()), 0);
    const int pages = cue.Slides.GetSize();
    if (pages < 1 || pages > CTextItem::kMaxFilePages)
        fuzztarget::Finding("a text file became " + std::to_string(pages) + " pages");
    // The shared control still holds the file's text as it was laid out.
    const std::u32string whole = Inked(GetSharedTextControl().GetText(FileTypeText8, false));
    std::u32string paged;
    for (int page = 0; page < pages; ++page)
        paged += Inked(cue.Slides[page].Text);
    if (pages < CTextItem::kMaxFilePages ? paged != whole : !whole.starts_with(paged))
        fuzztarget::Finding("the pages hold " + std::to_string(paged.size()) + " characters of the text's " +
                            std::to_string(whole.size()));
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return 0;
}
