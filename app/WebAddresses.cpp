#include "app/WebAddresses.h"

#include <wx/ffile.h>
#include <wx/filename.h>

#include <utility>

const char* const kBuiltInCopyrightLine = "Copyright \xC2\xA9 Velmora. All rights reserved.";

wxString GetOnlineSupportUrl(const wxString& profileUrl)
{
    return profileUrl.empty() ? wxString(kSupportPageUrl) : profileUrl;
}

wxString GetUpdateCheckUrl(int build)
{
    // The width is a minimum: build 7 is sent as "07" and build 123 as "123".
    return wxString(kUpdatePageBase) + "v4/UpdateCheck.php" + wxString::Format("?build=%02d", build);
}

wxString DecodeCopyrightText(const std::string& bytes)
{
    wxString text;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF))) {
        const bool little = data[0] == 0xFF;
        // The mark goes from a file of more than 4 bytes; an odd last byte is no character.
        for (size_t i = bytes.size() > 4 ? 2 : 0; i + 1 < bytes.size(); i += 2) {
            const unsigned unit = little ? (data[i] | (data[i + 1] << 8)) : ((data[i] << 8) | data[i + 1]);
            if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
                const unsigned low = little ? (data[i + 2] | (data[i + 3] << 8)) : ((data[i + 2] << 8) | data[i + 3]);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    // The units D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
                    // extra step of 2 skips the low half.
                    text += wxUniChar(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                    i += 2;
                    continue;
                }
            }
            // A surrogate without its partner is no character and becomes the replacement
            // character.
            if (unit >= 0xD800 && unit <= 0xDFFF)
                text += wxUniChar(0xFFFD);
            else
                text += wxUniChar(unit);
        }
    } else {
        size_t start = 0;
        if (bytes.size() >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
            start = 3;
        text = wxString::FromUTF8(bytes.data() + start, bytes.size() - start);
        // FromUTF8 gives an empty string for invalid UTF-8, so such bytes are read as Latin-1,
        // where each byte is a character.
        if (text.empty() && bytes.size() > start)
            text = wxString(bytes.data() + start, wxConvISO8859_1, bytes.size() - start);
    }
    text.Trim();
    return text.empty() ? wxString::FromUTF8(kBuiltInCopyrightLine) : text;
}

wxString ReadCopyrightFile(const wxString& path)
{
    std::string bytes;
    wxFFile file;
    if (wxFileName::FileExists(path) && file.Open(path, "rb")) {
        char buffer[4096];
        // A copyright text is short; a huge file is not read whole.
        while (bytes.size() < 256 * 1024) {
            // The limit is tested before each block, so the text can pass 256 KB by less than one
            // block.
            const size_t n = file.Read(buffer, sizeof buffer);
            if (n == 0)
                break;
            bytes.append(buffer, n);
        }
    }
    return DecodeCopyrightText(bytes);
}

wxString GetHelpBookPath(const wxString& helpFilePath)
{
    wxFileName name(helpFilePath);
    name.SetExt("htb");
    return name.GetFullPath();
}

namespace {
uint32_t g_promptHelpContext = 0;
} // namespace

uint32_t ExchangePromptHelpContext(uint32_t context)
{
    // Handing back the old value lets dialogs nest: the inner one restores the outer one's context
    // when it ends.
    return std::exchange(g_promptHelpContext, context);
}

uint32_t HelpCommandContext()
{
    return g_promptHelpContext != 0 ? g_promptHelpContext : helptopic::kGeneral;
}

uint32_t ResolveHelpContext(uint32_t context, unsigned command)
{
    // This mapping must come first: 0x20000 with command 1 has to reach the start topic as well.
    if (context == 0x20000)
        context = 0x20080;
    if (command == 1 && context == 0x20080)
        return 0;
    return context;
}
