// RTF, the form in which cue records and the clipboard carry formatted text: any text is
// read or refused without a crash or undefined behaviour, and what was read, written as
// RTF again, reads back with the same text.
#include "editor/Rtf.h"
#include "fuzz/FuzzTarget.h"

#include <wx/init.h>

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
    if (back.Text() != doc.Text())
        fuzztarget::Finding("written RTF reads back with another text");
    return 0;
}
