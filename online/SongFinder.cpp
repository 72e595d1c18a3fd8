#include "online/SongFinder.h"

#include "base/GlobalHelpers.h"
#include "library/OleDb.h"
#include "model/TextItem.h"
#include "platform/Profile.h"

#include <wx/filename.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char* const kVerselSection = "Versel";
}

FinderSavedState ReadFinderState(IProfileValues& profile)
{
    FinderSavedState state;
    state.lookFor = profile.GetProfileInt(kVerselSection, "Lookfor", 0);
    state.group = profile.GetProfileInt(kVerselSection, "Group", 0);
    state.columnStyle = profile.GetProfileInt(kVerselSection, "ColumnStyle", 1);
    if (state.columnStyle != 1 && state.columnStyle != 2)
        state.columnStyle = 1;
    return state;
}

void WriteFinderState(IProfileValues& profile, const FinderSavedState& state)
{
    profile.WriteProfileInt(kVerselSection, "Lookfor", state.lookFor);
    profile.WriteProfileInt(kVerselSection, "Group", state.group);
    profile.WriteProfileInt(kVerselSection, "ColumnStyle", state.columnStyle);
}

int ClampLookFor(int lookFor, int entryCount)
{
    return lookFor >= 0 && lookFor < entryCount ? lookFor : 0;
}

wxString FinderStatusText(int count, int entryKind, int language)
{
    // The many, one and none texts of the entry kind.
    struct Texts {
        unsigned many;
        unsigned one;
        unsigned none;
    };
    Texts texts{};
    switch (entryKind) {
    case 0:
    case 3: texts = {34905, 34906, 34907}; break;
    case 1: texts = {34908, 34909, 34910}; break;
    case 2: texts = {34816, 34817, 34818}; break;
    case 6:
    case 7: texts = {34913, 41698, 34915}; break;
    default: return wxString();
    }
    wxString text = count > 1    ? wxString::Format(LoadResString(texts.many), count)
                    : count == 1 ? LoadResString(texts.one)
                                 : LoadResString(texts.none);
    if (entryKind == 3) {
        const size_t cut = language == 10 ? 16 : 10;
        text.Truncate(text.length() > cut ? text.length() - cut : 0);
    }
    return text;
}

wxString EntireLibraryText()
{
    return LoadResString(34904);
}

void ReadStandardSources(CDbSession* session, std::vector<FinderSourceItem>& items)
{
    items.assign(1, {EntireLibraryText(), 0, wxString()});
    if (!session || !session->IsOpen())
        return;
    CDbStatement groups(*session, "SELECT GroupID,Name FROM Groups ORDER BY Name");
    while (groups.Step())
        items.push_back({groups.ColumnText(1), 1, wxString::Format("%d", groups.ColumnInt(0))});
}

std::pair<int, bool> SourceSelectionAfterChange(int reason, int index, int selection)
{
    if (reason == 2)
        return {0, true};
    if (reason == 0) {
        if (selection >= index)
            ++selection;
    } else if (reason == 1) {
        if (selection == index)
            return {0, true};
        if (selection > index)
            --selection;
    }
    return {selection, false};
}

std::vector<FinderSection> SongSections(const CTextItem& song)
{
    std::vector<FinderSection> sections;
    for (int i = 0; i < song.Slides.GetSize(); ++i) {
        const CVerse& slide = song.Slides[i];
        if (slide.IsBlankSub1())
            continue;
        wxString text = slide.GetPageText();
        text.Replace("\r\n", "\n");
        text.Replace("\n", "\r\n");
        sections.push_back({slide.GetLabel(true), text});
    }
    return sections;
}

int ToStoredPageIndex(int index, const std::vector<bool>& hiddenBlankPages)
{
    const int count = static_cast<int>(hiddenBlankPages.size());
    if (index < 0 || index > count)
        return index;
    for (int i = 0; i <= index && i < count; ++i)
        if (hiddenBlankPages[static_cast<size_t>(i)])
            ++index;
    return index;
}

std::vector<bool> HiddenBlankPages(const CTextItem& song)
{
    std::vector<bool> hidden;
    for (int i = 0; i < song.Slides.GetSize(); ++i)
        hidden.push_back(song.Slides[i].IsBlankSub1());
    return hidden;
}

void UpdatePageLooks(std::vector<TileState>& tiles, int markedPage, int firedPage)
{
    for (int i = 0; i < static_cast<int>(tiles.size()); ++i) {
        TileState& tile = tiles[static_cast<size_t>(i)];
        if (i == markedPage && i == firedPage) {
            tile.look = 2;
        } else if (i == firedPage) {
            tile = {false, true, 1};
        } else if (i == markedPage) {
            tile = {true, false, 1};
        } else {
            tile = {false, false, 0};
        }
    }
}

StripScroll ComputeStripScroll(int totalHeight, int clientHeight, int clientTop)
{
    StripScroll scroll;
    scroll.range = std::max(0, totalHeight - clientHeight + clientTop);
    scroll.page = scroll.range / 10;
    return scroll;
}

int StripScrollPosition(int position, int code, int thumb, int totalHeight, int tileCount, int clientHeight)
{
    if (tileCount <= 0)
        return position;
    const int line = totalHeight / tileCount;
    int step = 0;
    switch (code) {
    case StripLineUp: step = -line; break;
    case StripLineDown: step = line; break;
    case StripPageUp: step = -5 * line; break;
    case StripPageDown: step = 5 * line; break;
    case StripThumb: step = thumb - position; break;
    default: return position;
    }
    const int highest = std::max(0, totalHeight - clientHeight);
    return std::clamp(position + step, 0, highest);
}

WheelSteps StripWheelSteps(int delta, int wheelLines)
{
    const int direction = delta > 0 ? -1 : 1;
    if (wheelLines < 0)
        return {true, direction};
    const int lines = std::max(1, (std::abs(delta) / 120) * wheelLines / 3);
    return {false, direction * lines};
}

int TemplateStateIcon(bool isDefaultTemplate, bool matchesTemplateList)
{
    if (isDefaultTemplate)
        return matchesTemplateList ? 706 : 708;
    return matchesTemplateList ? 0 : 707;
}

FinderColumns ComputeFinderColumns(const FinderLayoutInput& in)
{
    const int leftInset = in.insets.x;
    const int topInset = in.insets.y;
    const int rightInset = in.insets.width;
    const int bottomInset = in.insets.height;
    const int clientRight = in.client.GetRight() + 1;
    const int clientBottom = in.client.GetBottom() + 1;
    wxRect a;
    const int left = in.hasPlaceholder ? in.placeholder.x : in.client.x + leftInset + 8;
    const int top = in.hasPlaceholder ? in.placeholder.y : in.client.y + topInset + 46;
    const int r = in.dualColumn ? clientRight - in.client.width / 2 : clientRight;
    const int right = r - 8 - rightInset;
    const int bottom = clientBottom - 8 - bottomInset;
    a = wxRect(left, top, right - left, bottom - top);
    FinderColumns columns{a, a};
    if (in.dualColumn) {
        const int bLeft = right + 8;
        columns.content = wxRect(bLeft, top, (right - left) + 10, bottom - top);
    }
    return columns;
}

bool LooksLikeUtf16(std::string_view bytes)
{
    if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF')))
        return true;
    if (bytes.size() < 2)
        return false;
    // NUL bytes in alternate places: most odd (or even) bytes are 0 and the others not.
    size_t zeroOdd = 0, zeroEven = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\0')
            ++(i % 2 ? zeroOdd : zeroEven);
    const size_t half = bytes.size() / 2;
    return (zeroOdd * 2 >= half && zeroEven == 0) || (zeroEven * 2 >= half && zeroOdd == 0);
}

wxString DecodeDroppedText(std::string_view bytes)
{
    if (bytes.size() > 10000)
        bytes = bytes.substr(0, 10000);
    if (!LooksLikeUtf16(bytes))
        return wxString::FromUTF8(bytes.data(), bytes.size());
    bool bigEndian = bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF';
    size_t start = 0;
    if (bytes.size() >= 2 && (bigEndian || (bytes[0] == '\xFF' && bytes[1] == '\xFE')))
        start = 2;
    else if (!bytes.empty() && bytes[0] == '\0')
        bigEndian = true;
    std::u16string units;
    for (size_t i = start; i + 1 < bytes.size(); i += 2) {
        const auto lo = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
        const auto hi = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
        units.push_back(static_cast<char16_t>(lo | (hi << 8)));
    }
    wxMBConvUTF16 conv;
    return wxString(reinterpret_cast<const char*>(units.data()), conv, units.size() * 2);
}

DroppedFileKind DroppedFileKindOf(const wxString& path)
{
    const wxString extension = wxFileName(path).GetExt().Lower();
    if (extension == "txt")
        return DropText;
    if (extension == "usr")
        return DropUsr;
    if (extension == "doc" || extension == "rtf")
        return DropDocument;
    return DropIgnored;
}

CTemporaryTextFile::CTemporaryTextFile(const wxString& text, bool utf16)
{
    std::string name = (wxFileName::GetTempDir() + "/cantivo-song-XXXXXX").utf8_string();
    // mkstemp makes the file with mode 0600 and never opens one that exists.
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return;
    std::string bytes;
    if (utf16) {
        bytes = "\xFF\xFE";
        for (wchar_t c : text.ToStdWstring()) {
            const auto put = [&bytes](unsigned unit) {
                bytes.push_back(static_cast<char>(unit & 0xFF));
                bytes.push_back(static_cast<char>(unit >> 8));
            };
            const auto code = static_cast<unsigned>(c);
            if (code > 0xFFFF) {
                put(0xD800 + ((code - 0x10000) >> 10));
                put(0xDC00 + ((code - 0x10000) & 0x3FF));
            } else {
                put(code);
            }
        }
    } else {
        bytes = text.utf8_string();
    }
    bool ok = true;
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    ok = close(fd) == 0 && ok;
    if (ok)
        m_path = wxString::FromUTF8(name);
    else
        unlink(name.c_str());
}

CTemporaryTextFile::~CTemporaryTextFile()
{
    if (!m_path.empty())
        unlink(m_path.utf8_string().c_str());
}
