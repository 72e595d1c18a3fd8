/*
 * Turns the numeric codes a DVD reports into texts for the user. Languages go through a table from
 * primary language to string id and are then loaded from StringTable; stream extensions are mapped
 * to string ids in the same way. Error and warning texts are held here in English and picked by
 * position. Each lookup has its own answer for unknown codes, so callers need not check the range
 * first.
 */
#include "media/DvdLanguages.h"

#include "platform/StringTable.h"

#include <iterator>

namespace {

constexpr int kUnknown = 50153;

// Pairs a primary language number with the string id of its name; the two numberings follow no
// common order, hence a table.
struct LanguageName {
    uint16_t primary;
    int stringId;
};

constexpr LanguageName kLanguageNames[] = {
    {0, 50130},  {1, 50078},  {2, 50095},  {3, 50096},  {4, 50097},  {5, 50099},  {6, 50100},  {7, 50108},
    {8, 50058},  {9, 50054},  {10, 50059}, {11, 50105}, {12, 50106}, {13, 50110}, {14, 50112}, {15, 50113},
    {16, 50115}, {17, 50116}, {18, 50121}, {19, 50101}, {20, 50131}, {21, 50133}, {22, 50134}, {24, 50136},
    {25, 50055}, {26, 50138}, {27, 50140}, {28, 50216}, {29, 50143}, {30, 50147}, {31, 50148}, {32, 50150},
    {33, 50114}, {34, 50149}, {35, 50093}, {36, 50141}, {37, 50102}, {38, 50122}, {39, 50123}, {41, 50104},
    {42, 50152}, {43, 50089}, {44, 50091}, {45, 50092}, {47, 50124}, {54, 50198}, {55, 50107}, {56, 50103},
    {57, 50111}, {62, 50125}, {63, 50119}, {65, 50142}, {67, 50151}, {68, 50145}, {69, 50094}, {70, 50135},
    {71, 50109}, {72, 50132}, {73, 50144}, {74, 50146}, {75, 50117}, {76, 50126}, {77, 50090}, {78, 50128},
    {79, 50137}, {87, 50120}, {88, 50127}, {89, 50139}, {96, 50118}, {97, 50129},
};
// Catches an entry lost or added by accident when the table is edited; the number must be changed
// along with the table.
static_assert(std::size(kLanguageNames) == 70);

// The position is the code: code 1 is the first text. Inserting or reordering entries would shift
// the messages of the codes behind them.
const char* const kErrors[] = {
    "An unexpected error (possibly incorrectly authored content)\nwas encountered.\n\nCan't playback this DVD-Video disc.",
    "Key exchange for DVD copy protection failed.\n\nCan't playback this DVD-Video disc.",
    "This DVD-Video disc is incorrectly authored for version 1.0 of the DVD-Video format.\n\nCan't playback this disc.",
    "This DVD-Video disc cannot be played, because it is not\nauthored to play in the current system region.\nThe region mismatch may be fixed by changing the\nsystem region (with DVDRgn.exe).",
    "Player parental level is set lower than the lowest parental\nlevel available in this DVD-Video content.\n\nCan't playback this DVD-Video disc.",
    "This DVD-Video content is protected by Macrovision.\nThe system does not satisfy Macrovision requirement.\n\nCan't continue playing this disc.",
    "No DVD-Video disc can be played on this system, because \nthe system region does not match the decoder region.\n\nPlease contact the manufacturer of this system.",
    "This DVD-Video disc cannot be played on this system, because it is\nnot authored to be played in the installed decoder's region.",
};

// Indexed by code like kErrors; codes past the end get a text with their number in
// GetDvdWarningText.
const char* const kWarnings[] = {
    "DVD Warning: Current disc is not v1.0 spec compliant",
    "DVD Warning: The decoder does not support the new format.",
    "DVD Warning: An illegal navigation command was encountered.",
    "A file on the DVD disc could not be opened.  Playback may not continue.",
    "Could not move to a different part of a file on the DVD disc.  Playback may not continue.",
    "Could not read part of a file on the DVD disc.  Playback may not continue.",
};

} // namespace

int GetDvdLanguageStringId(uint32_t lcid)
{
    // The low ten bits of a Windows language id are the primary language and the bits above name
    // the region. 0x0409 and 0x0809 both give 9 and so the same string, 50054.
    const uint32_t primary = lcid & 0x3FF;
    for (const LanguageName& name : kLanguageNames)
        if (name.primary == primary)
            return name.stringId;
    return kUnknown;
}

wxString GetDvdLanguageName(uint32_t lcid)
{
    return StringTable::Load(unsigned(GetDvdLanguageStringId(lcid)));
}

wxString GetDvdSubpictureExtensionText(long extension)
{
    struct Text {
        long extension;
        unsigned id;
    };
    // The codes have gaps: 4 and 8 to 12, for example, find no entry and give an empty text, which
    // leaves the stream's name as it is.
    static constexpr Text kTexts[] = {{1, 50079},  {2, 50155},  {3, 50156},  {5, 50157}, {6, 50158},
                                      {7, 50159},  {13, 50160}, {14, 50161}, {15, 50162}};
    for (const Text& t : kTexts)
        if (t.extension == extension)
            return StringTable::Load(t.id);
    return wxString();
}

wxString GetDvdAudioExtensionText(long extension)
{
    switch (extension) {
    case 1:
        return StringTable::Load(50163);
    case 2:
        return StringTable::Load(50164);
    case 3:
        // Extensions 3 and 4 share one string and differ only in the number appended to it.
        return StringTable::Load(50165) + " 1";
    case 4:
        return StringTable::Load(50165) + " 2";
    default:
        return wxString();
    }
}

wxString GetDvdErrorText(long code)
{
    if (code < 1 || code > long(std::size(kErrors)))
        code = 1; // no text of its own: an empty box would tell the user nothing
    return wxString::FromUTF8(kErrors[code - 1]);
}

wxString GetDvdWarningText(long code)
{
    // Range check before the index is used; unlike the errors, an unknown code is shown to the
    // user as a number.
    if (code >= 1 && code <= long(std::size(kWarnings)))
        return wxString::FromUTF8(kWarnings[code - 1]);
    return wxString::Format("DVD Warning: An unknown warning (%ld) was received.", code);
}
