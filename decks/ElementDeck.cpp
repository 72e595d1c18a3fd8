/*
 * Answers the element deck's questions from one static table and holds no state between calls. A
 * kind's index is the link between the functions: it selects the table row, the availability test
 * and the image, and ElementOrder and ElementPositions convert between stored positions and rows
 * shown. Availability is asked through callbacks supplied by the caller, so a result holds only
 * for the moment of the call.
 */
#include "decks/ElementDeck.h"

#include "firing/CueKinds.h"

namespace {

// Rows are addressed by ElementIndex, so their order must match that enum. Images 18 to 23 are the
// greyed ones; a kind's normal image is its own index.
const ElementKind kKinds[kElementCount] = {
    {"Lyric", 32773, 5, 18},
    {"Bible", 32775, 1, 19},
    {"Text", 32772, 0, -1},
    {"Graphic", 32774, 2, -1},
    {"Animation", 32997, 8, -1},
    {"Video File", 32776, 3, -1},
    {"Video DVD", kInsertDvdCommand, 3, 20},
    {"Video Feed", kInsertFeedCommand, 3, 21},
    {"SlideShow", 33052, 9, 22},
    {"Web", 33428, 13, -1},
    {"Sound", 32820, 4, -1},
    {"Section", 33055, 10, -1},
    {"Script Control", 32777, 7, -1},
    {"Sound Control", 33383, 14, -1},
    {"Comment", 32778, 6, -1},
    {"Black", kInsertBlackCommand, kNoElement, -1},
    {"White", kInsertWhiteCommand, kNoElement, -1},
    {"PDF", 40091, 17, 23},
};

bool Ask(const std::function<bool()>& test)
{
    // Calling an empty std::function throws, so the test for one has to come first.
    return !test || test();
}

} // namespace

const ElementKind* GetElementKind(int index)
{
    return index >= 0 && index < kElementCount ? &kKinds[index] : nullptr;
}

wxString GetElementDisplayName(int index)
{
    // The same names as the check list of the properties dialog.
    return GetCueKindName(index);
}

int ElementToCommand(int index)
{
    const ElementKind* kind = GetElementKind(index);
    return kind ? kind->command : kNoElement;
}

int ElementCommandToCueType(int command)
{
    // Several commands can share a cue type: the three video kinds all give 3, so the cue type
    // alone does not lead back to the index.
    for (const ElementKind& kind : kKinds)
        if (kind.command == command)
            return kind.cueType;
    return kNoElement;
}

bool IsConditionalElement(int index)
{
    return index == ElementLyric || index == ElementBible || index == ElementVideoDvd || index == ElementVideoFeed ||
           index == ElementSlideShow;
}

bool IsElementAvailable(int index, const ElementAvailability& availability)
{
    switch (index) {
    case ElementLyric: return Ask(availability.songLibraryOpen);
    case ElementBible: return Ask(availability.bibleVersionAvailable);
    case ElementVideoDvd: return Ask(availability.dvdInDrive);
    // This entry returns a name instead of a bool; an empty name means there is no capture device.
    case ElementVideoFeed: return !availability.firstCaptureDevice || !availability.firstCaptureDevice().empty();
    case ElementSlideShow: return Ask(availability.slideShowEngineUsable);
    case ElementPdf: return Ask(availability.pdfViewerInstalled);
    default: return GetElementKind(index) != nullptr;
    }
}

int ElementImage(int index, bool available)
{
    const ElementKind* kind = GetElementKind(index);
    if (!kind)
        return -1;
    // A greyed Lyric gives 18, while Text, which has no greyed image, keeps 2 even when available
    // is false.
    return available || kind->unavailableImage < 0 ? index : kind->unavailableImage;
}

std::vector<int> ElementOrder(const std::array<int, kElementCount>& positions)
{
    // With Lyric at 2, Bible and Text both at 0 and the rest at -1, the result is Bible, Text,
    // Lyric.
    std::vector<int> order;
    for (int position = 0; position < kElementCount; ++position)
        for (int index = 0; index < kElementCount; ++index)
            if (positions[index] == position)
                order.push_back(index);
    return order;
}

std::array<int, kElementCount> ElementPositions(const std::vector<wxString>& rowTexts)
{
    std::array<int, kElementCount> positions;
    for (int index = 0; index < kElementCount; ++index) {
        positions[index] = -1;
        const wxString name = GetElementDisplayName(index);
        for (size_t row = 0; row < rowTexts.size(); ++row) {
            // The first matching row wins. A kind without a row keeps -1, which ElementOrder then
            // leaves out.
            if (rowTexts[row].CmpNoCase(name) == 0) {
                positions[index] = static_cast<int>(row);
                break;
            }
        }
    }
    return positions;
}

int IconViewDropTarget(int moved, int mark, const wxRect& markBounds, const wxPoint& point)
{
    if (moved == mark || moved < 0 || mark < 0)
        return -1;
    // For bounds with x 100 and width 40 the middle is 120: a drop at x 119 gives mark, one at 120
    // to 139 gives mark + 1.
    const int middle = markBounds.x + markBounds.width / 2;
    const bool inRight = point.y >= markBounds.y && point.y < markBounds.GetBottom() + 1 && point.x >= middle &&
                         point.x < markBounds.GetRight() + 1;
    const bool inLeft = point.y >= markBounds.y && point.y < markBounds.GetBottom() + 1 && point.x >= markBounds.x &&
                        point.x < middle;
    if (inRight)
        return mark + 1;
    if (inLeft)
        return mark;
    // A point outside the marked item also goes after it.
    return mark + 1;
}
