// The cells of the script view's rows: how each kind of record item paints itself
// (bands, live and selected colours, icons and their flat buttons, the component strip,
// the thumbnail, the name and notes of the name column), what a click on an icon does,
// and the tip shown while the mouse rests on an icon.
#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <functional>
#include <vector>

class CBaseRecord;
class CItem;
class CMainItem;
class CPaintManager;
class CReportColumns;
class CReportIcons;
class CReportRow;
class wxDC;
class wxWindow;

// What every cell of one paint shares.
struct ReportPaintContext {
    const CPaintManager* paint = nullptr;
    const CReportIcons* icons = nullptr;
    const CReportColumns* columns = nullptr;
    wxWindow* window = nullptr;   // the window painted (native button look)
    // The row's cue (or the page of a page row) is on the output now.
    std::function<bool(const CReportRow& row)> isLive;
    wxPoint mouse{-1, -1};        // the mouse in the window, for the play button's hot look
    bool hotTracking = true;
    bool printing = false;
    // x and width of the visible columns by position (width 0: hidden).
    int columnLeft[8] = {};
    int columnWidth[8] = {};
};

struct CellDrawArgs {
    wxDC& dc;
    const CReportRow& row;
    const CBaseRecord& record;
    int position;    // the column's position (ReportColumnPosition)
    wxRect cell;     // the cell in the window
    const ReportPaintContext& ctx;
};

// The inverse of a colour: each of red, green and blue replaced by 255 minus it.
wxColour InverseColour(const wxColour& colour);

// A note laid out in a width by word wrap: whole words on each line (a word wider than the
// line is cut), a line for each paragraph at least, at most `room` lines; `more` when the
// note goes on past them. Only the characters the lines can hold are read and measured.
struct NoteLines {
    std::vector<wxString> lines;
    bool more = false;
};
NoteLines LayOutNoteLines(wxDC& dc, const wxString& note, int width, int room);

// A plain cell painting its caption in the script view's colours.
class CBaseItem {
public:
    static void Draw(const CellDrawArgs& args, const wxString& caption);
    // Band, end-row fill, live and selected colours; false when nothing is painted
    // (no entry). The rectangle left for the content and the text colour come back.
    static bool DrawBackground(const CellDrawArgs& args, wxRect& content, wxColour& text, bool colours = true);
};

// An empty cell: the row's background and bands only.
class CDummyItem {
public:
    static void Draw(const CellDrawArgs& args);
};

// The number cell.
class CRecordItemText {
public:
    static void Draw(const CellDrawArgs& args);
};

// The thumbnail cell: the page picture resized to the cell.
class CRecordItemThumbnail {
public:
    static void Draw(const CellDrawArgs& args);
};

// What a click on an icon cell may do to the view.
struct ReportCellActions {
    std::function<bool()> isLocked;
    std::function<bool()> cuePropertiesEnabled;
    std::function<void(CMainItem* cue)> toggleExpand;
    std::function<void(CItem* entry, int component)> editCue;
};

// Every icon cell: play, advance, type, expander and the component strip.
class CRecordItemIcon {
public:
    static void Draw(const CellDrawArgs& args);
    // A click in the column at the position, offset from the cell's corner. Returns the
    // tip text the click leaves (the expander's), else empty.
    static wxString OnClick(const CReportRow& row, int position, const wxPoint& offset, bool fullView,
                            const ReportCellActions& actions);
    // The tip for the mouse at the offset inside the cell of the column at the position.
    static wxString GetTipTextAt(const CReportRow& row, int position, const wxPoint& offset, bool fullView);
    static wxString GetTipText(int icon);
    // Kinds 4, 5, 6, 7: foreground, background, soundtrack, command.
    static wxString GetComponentTipText(const CItem* entry, int kind);
    // The square of one strip icon (kind 4-7 or icon 36, 37, 39, 38) from the corner.
    static wxRect GetComponentIconRect(const wxPoint& corner, int kind, bool fullView);
    // The strip slot (0-3) under an offset in the strip cell; -1 outside.
    static int ComponentSlotAt(const wxPoint& offset, bool fullView);
};

// The name column of comment, section and paged-cue rows: the name on the type colour.
class CMessageRecordItemTitle {
public:
    static void Draw(const CellDrawArgs& args);
};

// The name column of the other rows: the name on the type colour, the notes below.
class CMessageRecordItemEdit {
public:
    static void Draw(const CellDrawArgs& args);
};

// Paints one cell by the kind of its record item.
void DrawReportCell(const CellDrawArgs& args);

// The one tip window of the script view's icons.
class CReportTipWindow {
public:
    // Shows the text near the rectangle (screen coordinates) after a short delay; an
    // empty text hides the tip.
    static void Show(wxWindow* owner, const wxString& text, const wxRect& screenRect);
    static void Hide();
    static wxString GetText();
};
