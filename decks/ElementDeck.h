// The element deck's rules: the eighteen cue kinds it offers (their profile keys, insert
// commands and cue types), which of them are available on this machine, the order the
// palette shows them in, and where a row dragged within the palette goes.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <array>
#include <functional>
#include <vector>

inline constexpr int kElementCount = 18;
// The profile section of each kind's position ("Checked Types"), by the kind's key.
inline constexpr const char* kElementOrderSection = "Checked Types";
// The item data of an unavailable row, and the cue type of a command that makes none.
inline constexpr int kNoElement = -100;

enum ElementIndex : int {
    ElementLyric = 0,
    ElementBible = 1,
    ElementText = 2,
    ElementGraphic = 3,
    ElementAnimation = 4,
    ElementVideoFile = 5,
    ElementVideoDvd = 6,
    ElementVideoFeed = 7,
    ElementSlideShow = 8,
    ElementWeb = 9,
    ElementSound = 10,
    ElementSection = 11,
    ElementScriptControl = 12,
    ElementSoundControl = 13,
    ElementComment = 14,
    ElementBlack = 15,
    ElementWhite = 16,
    ElementPdf = 17,
};

// Insert commands of the two colour cues.
inline constexpr int kInsertBlackCommand = 33315;
inline constexpr int kInsertWhiteCommand = 33316;
inline constexpr int kInsertDvdCommand = 33358;
inline constexpr int kInsertFeedCommand = 33357;

struct ElementKind {
    const char* profileKey;   // entry of "Checked Types"
    int command;              // the main window's insert command
    int cueType;              // kNoElement for the colour cues
    int unavailableImage;     // image of the greyed row; -1: always available
};
// The kind of an index; null outside 0..17.
const ElementKind* GetElementKind(int index);
// The display name of a kind (the palette finds its rows by it).
wxString GetElementDisplayName(int index);
// Index to command; kNoElement for any other value (an unavailable row's data).
int ElementToCommand(int index);
// Command to cue type; kNoElement for commands outside the table and the colour cues.
int ElementCommandToCueType(int command);
// Lyric, Bible, Video DVD, Video Feed and Slideshow: tested again as the list is used.
bool IsConditionalElement(int index);

// What decides whether a kind can be made here; an empty entry reads as available.
struct ElementAvailability {
    std::function<bool()> songLibraryOpen;
    std::function<bool()> bibleVersionAvailable;
    std::function<bool()> dvdInDrive;
    std::function<wxString()> firstCaptureDevice;
    std::function<bool()> slideShowEngineUsable;
    std::function<bool()> pdfViewerInstalled;
};
bool IsElementAvailable(int index, const ElementAvailability& availability);
// The row's image: the kind's own (its index) or its greyed one.
int ElementImage(int index, bool available);

// The kinds the palette shows, in order, from each kind's stored position: positions 0
// to 17 in turn, kinds of equal position in index order; others are not shown.
std::vector<int> ElementOrder(const std::array<int, kElementCount>& positions);
// Each kind's position from the rows' texts (compared without case); -1 when no row
// shows it.
std::array<int, kElementCount> ElementPositions(const std::vector<wxString>& rowTexts);

// List view: the rows after moving row `moved` before the row at `target` (the end
// when target is the row count).
template <class Row> void MoveElementRow(std::vector<Row>& rows, int moved, int target)
{
    const int count = static_cast<int>(rows.size());
    if (moved < 0 || moved >= count || target < 0 || target > count || target == moved || target == moved + 1)
        return;
    Row row = rows[moved];
    rows.erase(rows.begin() + moved);
    rows.insert(rows.begin() + (target > moved ? target - 1 : target), row);
}
// Icon view: where a row dropped on the insertion mark goes (the position before which
// it is put), or -1 when nothing moves (the row's own mark, or no mark).
int IconViewDropTarget(int moved, int mark, const wxRect& markBounds, const wxPoint& point);
