/*
 * Draws the panic buttons, sends their commands to the main window and turns dropped cues into new
 * built-in cues. The constructor creates the controls; OnInitDialog then gives them their pictures
 * and the drop target. Clicks and options menu choices both end in SendCommand, which raises a
 * menu event at the window the hooks name. During a drag, AcceptAt judges the point and the cues
 * or files; a drop runs through OnDrop to DropCues, which hands a cue of its own to the
 * replaceSlotCue hook. The position in the button table ties together buttons, pictures and slots.
 */
#include "frame/gui/PanicButtonPane.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/IconButton.h"
#include "frame/BuiltInCueCommands.h"
#include "frame/gui/CueDropToolBar.h"
#include "frame/gui/PaneCue.h"
#include "media/MediaData.h"
#include "model/ItemClipboard.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "model/gui/ItemClipboardGui.h"
#include "platform/Archive.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dnd.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/sizer.h>

namespace {

// The English text stands in when the string resource is missing or empty, so menus and tips never
// come out blank.
wxString Text(unsigned id, const char* english)
{
    const wxString text = LoadResString(id);
    return text.empty() ? wxString::FromUTF8(english) : text;
}

// Logo, Black, Bars, Stop All: control, command (F5 to F8), tip.
struct PanicButton {
    int id;
    int command;
    unsigned tip;
    const char* english;
};
// The order matters: an entry's index is also its place in m_buttons and m_images and the number
// of its unlit picture, and the first three match the slots of PanicSlotOfButton. Reordering means
// changing all of these together.
constexpr PanicButton kButtons[4] = {
    {IDC_PANIC_LOGO, 8976, 60057, "Logo"},
    {IDC_PANIC_BLACK, 8977, 60058, "Black"},
    {IDC_PANIC_BARS, 8978, 60059, "Bars"},
    {IDC_PANIC_STOP_ALL, 8979, 41834, "Stop All"},
};

int ButtonIndex(int controlId)
{
    for (int i = 0; i < 4; ++i)
        if (kButtons[i].id == controlId)
            return i;
    return -1;
}


} // namespace

// ---------------------------------------------------------------- pictures

wxBitmap DrawPanicButtonImage(int index)
{
    const int w = kPanicImageWidth, h = kPanicImageHeight;
    wxBitmap bitmap(w, h, 24);
    wxMemoryDC dc(bitmap);
    // The lit forms glow around a brighter card.
    const bool lit = index >= 4;
    const int kind = lit ? index - 4 : index;
    // This grey must stay the mask colour used in SetButtonImage: it makes the area outside the
    // rounded card transparent. Nothing drawn on the card may use exactly the same colour, or it
    // would turn into a hole.
    dc.SetBackground(wxBrush(wxColour(189, 189, 189)));
    dc.Clear();
    dc.SetPen(lit ? wxPen(wxColour(255, 210, 0), 3) : wxPen(wxColour(90, 90, 90), 1));
    dc.SetBrush(wxBrush(lit ? wxColour(250, 250, 235) : wxColour(225, 225, 225)));
    dc.DrawRoundedRectangle(1, 1, w - 2, h - 2, 4);
    dc.SetPen(*wxTRANSPARENT_PEN);
    // With a 43 by 32 picture the face starts at (7, 6) and is 29 wide and 20 high.
    const wxRect face(7, 6, w - 14, h - 12);
    switch (kind) {
    case 0: // Logo: a sun over a horizon
        dc.SetBrush(wxBrush(lit ? wxColour(255, 170, 0) : wxColour(200, 140, 30)));
        dc.DrawCircle(face.x + face.width / 2, face.y + face.height / 2, face.height / 2 - 1);
        dc.SetBrush(wxBrush(lit ? wxColour(40, 110, 220) : wxColour(50, 90, 150)));
        // Drawn after the sun so that it covers the sun's lower part: the band starts at y 19 (6 +
        // 40 / 3) and is 6 high, while the circle of radius 9 around y 16 reaches down to 25.
        dc.DrawRectangle(face.x, face.y + face.height * 2 / 3, face.width, face.height / 3);
        break;
    case 1: // Black
        dc.SetBrush(*wxBLACK_BRUSH);
        dc.DrawRectangle(face);
        break;
    case 2: { // Bars
        static const wxColour bars[] = {{192, 192, 192}, {192, 192, 0}, {0, 192, 192}, {0, 192, 0},
                                        {192, 0, 192},   {192, 0, 0},   {0, 0, 192}};
        const int n = 7;
        for (int i = 0; i < n; ++i) {
            wxColour c = bars[i];
            // Lit bars are raised by 63 per channel, capped at 255: 192 becomes 255 and 0 becomes
            // 63.
            if (lit)
                c = wxColour(std::min(255, c.Red() + 63), std::min(255, c.Green() + 63), std::min(255, c.Blue() + 63));
            dc.SetBrush(wxBrush(c));
            // Both edges come from the same formula, so each bar starts where the last one ended
            // and rounding leaves no gap. For a face 29 wide the offsets are 0, 4, 8, 12, 16, 20,
            // 24 and 29: six bars of 4 pixels and a last one of 5.
            const int x0 = face.x + face.width * i / n, x1 = face.x + face.width * (i + 1) / n;
            dc.DrawRectangle(x0, face.y, x1 - x0, face.height);
        }
        break;
    }
    default: { // Stop All: a red octagon with a white bar
        // For the 29 by 20 face this gives centre (21, 16), r 10 and s 4, so the top edge runs
        // from x 17 to 25 and the right edge from y 12 to 20.
        const int cx = face.x + face.width / 2, cy = face.y + face.height / 2, r = face.height / 2, s = r * 2 / 5;
        wxPoint p[8] = {{cx - s, cy - r}, {cx + s, cy - r}, {cx + r, cy - s}, {cx + r, cy + s},
                        {cx + s, cy + r}, {cx - s, cy + r}, {cx - r, cy + s}, {cx - r, cy - s}};
        dc.SetBrush(wxBrush(wxColour(200, 30, 30)));
        dc.DrawPolygon(8, p);
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRectangle(cx - r + 3, cy - 1, 2 * r - 6, 3);
        break;
    }
    }
    // The bitmap is released from the DC first, since a bitmap still selected into one must not be
    // used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

int PanicSlotOfButton(int controlId)
{
    switch (controlId) {
    case IDC_PANIC_LOGO: return 0;
    case IDC_PANIC_BLACK: return 1;
    case IDC_PANIC_BARS: return 2;
    default: return -1;
    }
}

PanicButtonImages PanicImagesForState(int state)
{
    // The state numbers do not follow the button order: state 2 gives {4, 1, 2}, state 1 gives {0,
    // 5, 2} and state 0 gives {0, 1, 2}. A lit picture is the unlit number plus 4.
    return {state == 2 ? 4 : 0, state == 1 ? 5 : 1, state == 3 ? 6 : 2};
}

int ElementDropCommand(const CMainItem& cue)
{
    // Both tests must hold before the source is looked at; a video cue that is not a CMediaItem,
    // or has another source, falls through to its cue type.
    if (cue.GetCueType() == CueTypeVideo) {
        if (const auto* media = dynamic_cast<const CMediaItem*>(&cue)) {
            if (media->Foreground.SourceType == kSourceCapture)
                return 33357;
            if (media->Foreground.SourceType == kSourceDvd)
                return 33358;
        }
    }
    return cue.GetCueType();
}

CPanicPaneHooks& GetPanicPaneHooks()
{
    // One instance for the program, created on first use. Any hook may be left empty, so code here
    // tests a hook before calling it.
    static CPanicPaneHooks hooks;
    return hooks;
}

// ---------------------------------------------------------------- pane

CPanikButtonPane::CPanikButtonPane(wxWindow* parent) : CBaseForm(IDD, parent)
{
    BuildControls();
}

void CPanikButtonPane::BuildControls()
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    const wxSize image(kPanicImageWidth, kPanicImageHeight);
    for (int i = 0; i < 4; ++i) {
        auto* button = new CIconButton(this, kButtons[i].id, wxString());
        button->SetThemed(true);
        button->SetMinSize(image + wxSize(8, 8));
        button->SetToolTip(Text(kButtons[i].tip, kButtons[i].english));
        // The index is captured by value, because the loop variable is gone by the time the button
        // is clicked.
        button->Bind(wxEVT_BUTTON, [this, i](wxCommandEvent&) { SendCommand(kButtons[i].command); });
        m_buttons[i] = button;
        row->Add(button, wxSizerFlags().Border(wxALL, 2));
    }
    m_options = new CIconButton(this, IDC_PANIC_OPTIONS, wxString());
    m_options->SetThemed(true);
    m_options->SetMinSize(wxSize(38, 19));
    m_options->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowOptionsMenu(); });
    row->Add(m_options, wxSizerFlags().Border(wxALL, 2).Align(wxALIGN_BOTTOM));
    SetSizerAndFit(row);
}

bool CPanikButtonPane::OnInitDialog()
{
    CBaseForm::OnInitDialog();
    // The start pictures are the unlit ones. Stop All keeps its picture 3 from here on, as
    // ShowPanicState does not touch it.
    for (int i = 0; i < 4; ++i)
        SetButtonImage(kButtons[i].id, i);
    // The options button: a small drop-down arrow.
    SetButtonIcon(m_options, DrawOptionsArrow(), wxSize(38, 19));
    // The window takes ownership of the drop target, so the pane never deletes it.
    SetDropTarget(new CCVOleDropTarget<CPanikButtonPane>(this));
    return true;
}

void CPanikButtonPane::SetButtonImage(int controlId, int image)
{
    const int index = ButtonIndex(controlId);
    // Other control ids and picture numbers outside 0 to 6 are ignored, leaving button and record
    // as they were.
    if (index < 0 || image < 0 || image >= kPanicImageCount)
        return;
    // The detour over wxImage is needed to set a transparent colour, which turns the grey surround
    // into a mask.
    wxImage picture = DrawPanicButtonImage(image).ConvertToImage();
    picture.SetMaskColour(189, 189, 189);
    m_buttons[index]->SetThemed(true);
    SetButtonIcon(m_buttons[index], wxBitmap(picture), wxSize(kPanicImageWidth, kPanicImageHeight));
    m_images[index] = image;
}

int CPanikButtonPane::GetButtonImage(int controlId) const
{
    const int index = ButtonIndex(controlId);
    return index < 0 ? -1 : m_images[index];
}

// Sets all three buttons on each call, so lighting one also puts out the one lit before.
void CPanikButtonPane::ShowPanicState(int state)
{
    const PanicButtonImages images = PanicImagesForState(state);
    SetButtonImage(IDC_PANIC_LOGO, images.logo);
    SetButtonImage(IDC_PANIC_BLACK, images.black);
    SetButtonImage(IDC_PANIC_BARS, images.bars);
}

void CPanikButtonPane::SendCommand(int command)
{
    // Falls back to the application's top window when the hook is empty or returns null; with
    // neither, the command is dropped silently.
    wxWindow* target = GetPanicPaneHooks().commandTarget ? GetPanicPaneHooks().commandTarget() : nullptr;
    if (!target)
        target = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!target)
        return;
    // The command is the program's own number and is mapped here, so callers must pass it
    // unmapped. The event is processed at once: its handlers have run when SendCommand returns.
    wxCommandEvent event(wxEVT_MENU, MapCommandId(command));
    event.SetEventObject(target);
    target->ProcessWindowEvent(event);
}

std::unique_ptr<wxMenu> CPanikButtonPane::BuildOptionsMenu()
{
    // The insert kinds of each built-in cue, in menu order.
    static constexpr int kInsertOrder[] = {32773, 32775, 32772, 32774, 32997, 32776, 33358, 33357, 33052, 32820};
    // Runs parallel to kInsertOrder, and the position also picks the string resource: position 6,
    // command 33358, takes text 64369. The ten names use 64363 to 64372, right up to the "Insert"
    // text 64373, so an added kind needs other text ids.
    static constexpr const char* kInsertNames[] = {"Lyric",     "Bible",     "Text",       "Graphic",   "Animation",
                                                   "Video File", "Video DVD", "Video Feed", "Slideshow", "Sound"};
    struct Slot {
        unsigned title;
        const char* english;
        int edit;
    };
    // The index is the slot number passed to PanicInsertCommandsOfSlot.
    static constexpr Slot kSlots[3] = {{64360, "Logo Cue", 33236}, {64361, "Black Cue", 32817}, {64362, "Bars Cue", 32819}};
    auto menu = std::make_unique<wxMenu>();
    for (int slot = 0; slot < 3; ++slot) {
        // Submenus are created with plain new because the menu they are appended to owns and
        // deletes them.
        auto* cueMenu = new wxMenu;
        auto* insert = new wxMenu;
        const std::vector<PanicInsertEntry> entries = PanicInsertCommandsOfSlot(slot);
        // The outer loop runs over the wanted order, so the order of the slot's entries does not
        // matter and a kind without an entry is left out.
        for (size_t k = 0; k < std::size(kInsertOrder); ++k)
            for (const PanicInsertEntry& entry : entries)
                if (entry.insertCommand == kInsertOrder[k])
                    insert->Append(MapCommandId(entry.command), Text(64363 + static_cast<unsigned>(k), kInsertNames[k]));
        cueMenu->AppendSubMenu(insert, Text(64373, "Insert"));
        cueMenu->Append(MapCommandId(kSlots[slot].edit), Text(64374, "Edit Cue..."));
        menu->AppendSubMenu(cueMenu, Text(kSlots[slot].title, kSlots[slot].english));
    }
    auto* clock = new wxMenu;
    clock->Append(MapCommandId(39992), Text(64375, "Edit..."));
    clock->Append(MapCommandId(39993), Text(64376, "Clear Clock"));
    menu->AppendSubMenu(clock, Text(64377, "Countdown Clock"));
    auto* key = new wxMenu;
    key->Append(MapCommandId(33017), Text(64375, "Edit..."));
    key->Append(MapCommandId(33380), Text(64378, "Clear Key Text List"));
    menu->AppendSubMenu(key, Text(64379, "Key Text"));
    return menu;
}

void CPanikButtonPane::ShowOptionsMenu()
{
    const std::unique_ptr<wxMenu> menu = BuildOptionsMenu();
    const wxRect below = m_options->GetRect();
    // Blocks until the menu closes. The corner is in pane coordinates, as the popup call expects,
    // so the menu opens under the button.
    const int chosen = GetPopupMenuSelectionFromUser(*menu, below.GetBottomLeft());
    if (chosen != wxID_NONE)
        SendCommand(UnmapCommandId(chosen));
}

// ---------------------------------------------------------------- drops

wxWindow* CPanikButtonPane::ControlAt(const wxPoint& point) const
{
    // Child rectangles and the point share the pane's coordinates. The gaps between the buttons
    // belong to no child and give null.
    for (wxWindow* child : GetChildren())
        if (child->IsShown() && child->GetRect().Contains(point))
            return child;
    return nullptr;
}

wxDragResult CPanikButtonPane::AcceptAt(const wxPoint& point, const CMainItemArray* cues,
                                        const std::vector<wxString>* files) const
{
    const wxWindow* control = ControlAt(point);
    if (!control || control->GetId() == IDC_PANIC_STOP_ALL)
        return wxDragNone;
    return PanicSlotDropEffect(cues, files);
}

wxDragResult CPanikButtonPane::OnDragEnter(wxDataObject* data, int keyState, const wxPoint& point)
{
    // Kept because OnDropEx is not given the key state and has to know whether the right button
    // was down.
    m_dropKeyState = keyState;
    return OnDragOver(data, keyState, point);
}

wxDragResult CPanikButtonPane::OnDragOver(wxDataObject* data, int, const wxPoint& point)
{
    // A drag begun in this program is judged by its announced cue list, without reading the data
    // object, so this test comes first.
    if (const CMainItemArray* own = CPaneCue::GetOwnDragCues())
        return AcceptAt(point, own, nullptr);
    auto* composite = dynamic_cast<wxDataObjectComposite*>(data);
    // Another program's data, asked for as the drag entered, may not have arrived yet: it
    // is let through until it does (and judged again at the drop).
    if (composite && composite->GetReceivedFormat().GetType() == wxDF_INVALID) {
        const wxWindow* control = ControlAt(point);
        return control && control->GetId() != IDC_PANIC_STOP_ALL ? wxDragCopy : wxDragNone;
    }
    if (composite && composite->GetReceivedFormat() == wxDataFormat(wxDF_FILENAME)) {
        if (auto* files = dynamic_cast<wxFileDataObject*>(composite->GetObject(wxDataFormat(wxDF_FILENAME)))) {
            std::vector<wxString> paths(files->GetFilenames().begin(), files->GetFilenames().end());
            return AcceptAt(point, nullptr, &paths);
        }
    }
    return AcceptAt(point, &DraggedCuesOf(data), nullptr);
}

wxDragResult CPanikButtonPane::OnDropEx(wxDataObject* data, wxDragResult dropDefault, wxDragResult,
                                        const wxPoint& point)
{
    // Drops without the right button are left to OnDrop. Both tests are needed: the first knows
    // only drags announced by this program, the second relies on the key state seen as the drag
    // entered.
    if (!CPaneCue::IsOwnRightButtonDrag() && !(m_dropKeyState & MK_RBUTTON))
        return DROPEX_USE_DROP;
    // Judged again before the menu opens, so a refused drop shows no menu.
    if (OnDragOver(data, m_dropKeyState, point) == wxDragNone)
        return wxDragNone;
    const std::unique_ptr<wxMenu> menu = CPaneCue::BuildDropMenu();
    if (UnmapCommandId(GetPopupMenuSelectionFromUser(*menu, point)) != kDropMenuCopy)
        return wxDragNone;
    // Copy is reported only when the slot really received a cue.
    return OnDrop(data, dropDefault, point) ? wxDragCopy : wxDragNone;
}

bool CPanikButtonPane::OnDrop(wxDataObject* data, wxDragResult, const wxPoint& point)
{
    // Files let through before their names arrived: one media file only.
    auto* composite = dynamic_cast<wxDataObjectComposite*>(data);
    if (composite && composite->GetReceivedFormat() == wxDataFormat(wxDF_FILENAME)) {
        auto* files = dynamic_cast<wxFileDataObject*>(composite->GetObject(wxDataFormat(wxDF_FILENAME)));
        if (!files)
            return false;
        const std::vector<wxString> paths(files->GetFilenames().begin(), files->GetFilenames().end());
        if (AcceptAt(point, nullptr, &paths) == wxDragNone)
            return false;
    }
    // Holds the cues for the length of the drop; DropCues passes on a cue of its own and leaves
    // this list as it is.
    DroppedCues dropped;
    ReadDroppedCues(data, dropped.cues);
    // When the data yields no cues, the announced list of an own drag is used. Its cues are cloned
    // because the list belongs to the drag source; entries that are not cues or cannot be cloned
    // are skipped.
    if (dropped.cues.IsEmpty()) {
        if (const CMainItemArray* own = CPaneCue::GetOwnDragCues())
            for (CItem* entry : *own)
                if (auto* cue = dynamic_cast<CMainItem*>(entry))
                    if (auto copy = CloneItem(*cue))
                        dropped.cues.Add(copy.release());
    }
    return DropCues(point, dropped.cues);
}

bool CPanikButtonPane::DropCues(const wxPoint& point, const CMainItemArray& cues)
{
    const wxWindow* control = ControlAt(point);
    const int slot = control ? PanicSlotOfButton(control->GetId()) : -1;
    // Slot -1 covers a gap, Stop All and the options button.
    if (slot < 0 || AcceptAt(point, &cues, nullptr) == wxDragNone)
        return false;
    // Only the first cue counts; further ones in the list are ignored.
    auto* first = dynamic_cast<CMainItem*>(cues.GetAt(0));
    const CPanicPaneHooks& hooks = GetPanicPaneHooks();
    if (!first || !hooks.replaceSlotCue)
        return false;
    // The default cue needs both element hooks installed and an element drag under way; a dragged
    // capture video then asks for command 33357. In other cases the dropped cue is cloned.
    std::unique_ptr<CMainItem> cue;
    // An element of the Elements deck stands for a new default cue of its kind.
    if (hooks.elementDragPending && hooks.elementDragPending() && hooks.newCueForCommand)
        cue = hooks.newCueForCommand(ElementDropCommand(*first));
    else
        cue = CloneItem(*first);
    // Tested before the hook is called, so a failed clone or creation leaves the slot's present
    // cue in place.
    if (!cue)
        return false;
    // Ownership passes to the hook, and the pane keeps no pointer to the cue.
    hooks.replaceSlotCue(slot, std::move(cue));
    return true;
}
