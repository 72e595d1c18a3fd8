// RTF, the form in which cue records and the clipboard carry formatted text: any text is
// read or refused without a crash or undefined behaviour, and what was read, written as
// RTF again, reads back with the same text (but for control characters the writer leaves
// out on purpose: all below U+0020 but tabs, paragraph ends, line and page breaks).
#include "editor/Rtf.h"
#include "fuzz/FuzzTarget.h"

#include <wx/init.h>

#include <string>

namespace {

std::u32string Written(const std::u32string& text)
{
    std::u32string kept;
    for (char32_t c : text)
        if (c >= 0x20 || c == U'\t' || c == kParagraphEnd || c == kLineBreak || c == kPageBreak)
            kept.push_back(c);
    return kept;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    fuzztarget::ScratchFolder();
    // Cue records hold RTF as text; bytes that are not UTF-8 come as Windows-1252.
    wxString rtf = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
    if (rtf.empty() && size)
        rtf = wxString(reinterpret_cast<const char*>(data), wxCSConv(wxFONTENCODING_CP1252), size);
    CTextDocument doc;
    RtfPageSettings page;
    if (!ReadRtf(rtf, doc, &page))
        return 0;
    const wxString written = WriteRtf(doc, 0, doc.Length() - 1, &page);
    CTextDocument back;
    wxString error;
    if (!ReadRtf(written, back, nullptr, &error))
        fuzztarget::Finding("written RTF does not read back: " + error.utf8_string());
    const std::u32string expected = Written(doc.Text());
    if (back.Text() != expected) {
        size_t at = 0;
        while (at < back.Text().size() && at < expected.size() && back.Text()[at] == expected[at])
            ++at;
        auto code = [](const std::u32string& text, size_t i) {
            return i < text.size() ? std::to_string(uint32_t(text[i])) : std::string("end");
        };
        fuzztarget::Finding("written RTF reads back with another text: at " + std::to_string(at) + " character " +
                            code(expected, at) + " became " + code(back.Text(), at) + "; written: " +
                            written.utf8_string());
    }
    return 0;
}
