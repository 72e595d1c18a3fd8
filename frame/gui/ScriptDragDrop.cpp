#include "frame/gui/ScriptDragDrop.h"
#include "frame/gui/DropPreview.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/DragDropControls.h"
#include "controls/gui/ModalQuestions.h"
#include "frame/EditingCommands.h"
#include "frame/ReportRecords.h"
#include "frame/ReportViewCore.h"
#include "frame/gui/MainFrame.h"
#include "frame/gui/PaneCue.h"
#include "frame/gui/ReportControl.h"
#include "frame/gui/ReportView.h"
#include "model/ItemClipboard.h"
#include "model/ItemFactory.h"
#include "model/ScriptDoc.h"
#include "model/gui/ItemClipboardGui.h"
#include "platform/gui/DialogOwner.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/vscroll.h>
#include <wx/weakref.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <exception>

namespace {

constexpr int kRepeatMs = 50;
constexpr int kHoverRepeats = 30;
constexpr int kScrollBand = 30;
constexpr unsigned kDropEffectMenu = 371;
constexpr int kCopyHere = 33198;
constexpr int kMoveHere = 33199;
constexpr int kCancel = 33200;
constexpr unsigned kClipboardUnreadableId = 63250;
constexpr int kOpenScriptWithPrompt = 8;
enum : unsigned {
    kOpenOrCopyCaption = 64100,
    kOpenOrCopyText = 64101,
    kOpenButton = 64102,
    kCopyButton = 64103,
    kReplaceSoundtrackText = 64104,
};

// Drag-over events counted on one collapsed section row.
int g_hoverCount = 0;
std::function<int()> g_yesNoCancelAnswer;
std::function<int(unsigned)> g_menuAnswer;

// The cues of this view's drag, announced to the program's other drop targets.
CMainItemArray g_ownCues;

class YesNoCancelWindow : public COwnerPlaced<wxDialog> {
public:
    explicit YesNoCancelWindow(wxWindow* parent)
        : COwnerPlaced(parent, 518, LoadResString(kOpenOrCopyCaption), wxDefaultPosition, wxDefaultSize,
                   wxDEFAULT_DIALOG_STYLE)
    {
        auto* top = new wxBoxSizer(wxHORIZONTAL);
        top->Add(new wxStaticBitmap(this, 1951, wxArtProvider::GetBitmap(wxART_QUESTION, wxART_MESSAGE_BOX)),
                 wxSizerFlags().Border(wxALL, FromDIP(10)));
        auto* text = new wxStaticText(this, wxID_ANY, LoadResString(kOpenOrCopyText));
        text->Wrap(FromDIP(320));
        top->Add(text, wxSizerFlags(1).Border(wxALL, FromDIP(10)));
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        struct Button {
            int id;
            unsigned text;
        };
        for (const Button& b : {Button{CYesNoCancelDialog::Open, kOpenButton}, Button{CYesNoCancelDialog::Copy,
                                                                                      kCopyButton},
                                Button{CYesNoCancelDialog::Cancel, static_cast<unsigned>(kCancel)}}) {
            auto* button = new wxButton(this, b.id == CYesNoCancelDialog::Cancel ? wxID_CANCEL : 6000 + b.id,
                                        LoadResString(b.text));
            const int result = b.id;
            button->Bind(wxEVT_BUTTON, [this, result](wxCommandEvent&) { EndModal(result); });
            buttons->Add(button, wxSizerFlags().Border(wxALL, FromDIP(4)));
        }
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(top, wxSizerFlags(1).Expand());
        column->Add(buttons, wxSizerFlags().Right().Border(wxALL, FromDIP(6)));
        SetEscapeId(wxID_CANCEL);
        SetSizerAndFit(column);
        CentreOnParent();
    }
};

bool IsLocked(CReportView& view)
{
    const CMainScriptDoc* doc = view.Core().GetDocument();
    return !doc || doc->Locked != 0;
}

int ToDropEffect(wxDragResult effect)
{
    switch (effect) {
    case wxDragCopy: return DropEffectCopy;
    case wxDragMove: return DropEffectMove;
    default: return DropEffectNone;
    }
}

void AppendMenuItem(wxMenu& menu, int id, unsigned text)
{
    menu.Append(MapCommandId(id), LoadResString(text));
}

} // namespace

// ---------------------------------------------------------------- dialog 518

int CYesNoCancelDialog::Ask(wxWindow* parent)
{
    if (g_yesNoCancelAnswer)
        return g_yesNoCancelAnswer();
    YesNoCancelWindow dialog(parent);
    return dialog.ShowModal();
}

void CYesNoCancelDialog::SetAnswer(std::function<int()> answer)
{
    g_yesNoCancelAnswer = std::move(answer);
}

// ---------------------------------------------------------------- menus

std::unique_ptr<wxMenu> BuildScriptDropMenu(unsigned menuId, unsigned allowedEffects, unsigned proposedEffect)
{
    auto menu = std::make_unique<wxMenu>();
    switch (menuId) {
    case kDropMenuSameType: AppendMenuItem(*menu, kCmdReplaceForeground, kCmdReplaceForeground); break;
    case kDropMenuSoundtrack: AppendMenuItem(*menu, kCmdReplaceForeground, kReplaceSoundtrackText); break;
    case kDropMenuBackground: AppendMenuItem(*menu, kCmdReplaceBackground, kCmdReplaceBackground); break;
    case kDropMenuPicture:
        AppendMenuItem(*menu, kCmdReplaceForeground, kCmdReplaceForeground);
        AppendMenuItem(*menu, kCmdReplaceBackground, kCmdReplaceBackground);
        break;
    case kDropMenuTextOnPicture:
        AppendMenuItem(*menu, kCmdPictureToBackground, kCmdPictureToBackground);
        AppendMenuItem(*menu, kCmdPictureToText, kCmdPictureToText);
        break;
    case kDropEffectMenu: {
        // No bold default item here: the proposed action comes first instead.
        const bool copyFirst = proposedEffect == DropEffectCopy;
        AppendMenuItem(*menu, copyFirst ? kCopyHere : kMoveHere, copyFirst ? kCopyHere : kMoveHere);
        AppendMenuItem(*menu, copyFirst ? kMoveHere : kCopyHere, copyFirst ? kMoveHere : kCopyHere);
        menu->Enable(MapCommandId(kCopyHere), (allowedEffects & DropEffectCopy) != 0);
        menu->Enable(MapCommandId(kMoveHere), (allowedEffects & DropEffectMove) != 0);
        break;
    }
    default: return nullptr;
    }
    menu->AppendSeparator();
    AppendMenuItem(*menu, kCancel, kCancel);
    return menu;
}

void CScriptDragDrop::SetMenuAnswer(std::function<int(unsigned menuId)> answer)
{
    g_menuAnswer = std::move(answer);
}

// ---------------------------------------------------------------- drop target

class CScriptDragDrop::RepeatTimer : public wxTimer {
public:
    explicit RepeatTimer(CScriptDragDrop& owner) : m_owner(owner) {}
    void Notify() override { m_owner.OnRepeatTimer(); }

private:
    CScriptDragDrop& m_owner;
};

CScriptDragDrop::CScriptDragDrop(CReportView& view)
    : m_view(view), m_actions(std::make_unique<CDropActions>(view.Core(), view.Editing())),
      m_repeat(std::make_unique<RepeatTimer>(*this))
{
    SetDataObject(NewCueDropData());
    m_fetch.newData = [] { return NewCueDropData(); };
    // Data that arrives while the pointer rests is read and judged at once.
    m_fetch.rejudge = [this](wxCoord x, wxCoord y) {
        PrepareDraggedCues(GetDataObject());
        JudgeOffer(GetDataObject());
        return OnDragOver(GetDataObject(), CurrentDragKeyState(), wxPoint(x, y));
    };

    DropHooks& hooks = m_actions->Hooks();
    hooks.trackMenu = [this](unsigned menuId, int x, int y) { return TrackMenu(menuId, wxPoint(x, y)); };
    hooks.clearSelectionNow = [this] {
        m_view.Core().Rows().ClearSelection();
        if (CReportControl* report = m_view.GetReportControl()) {
            report->GetBody()->Refresh(false);
            report->GetBody()->Update();
        }
    };
    hooks.redraw = [this] { Redraw(); };
    // A kind dragged from the element deck becomes a new cue of that kind.
    hooks.pendingElementCommand = [] {
        const auto& element = DropPreviewHooks().elementDragType;
        const std::optional<int> type = element ? element() : std::nullopt;
        return type ? *type : int(kNoPendingElement);
    };
}

CScriptDragDrop::~CScriptDragDrop()
{
    m_repeat->Stop();
}

namespace {

// The menu's own loop runs what arrives meanwhile: a hand-over or the program's end
// waits for it as for a question box, so the view under the menu stays.
int PopupAsQuestion(wxWindow* window, wxMenu& menu, const wxPoint& point)
{
    const CWaitingQuestion question([&menu] {
        if (menu.m_menu)
            gtk_menu_shell_cancel(GTK_MENU_SHELL(menu.m_menu));
    });
    return window->GetPopupMenuSelectionFromUser(menu, point);
}

} // namespace

int CScriptDragDrop::TrackMenu(unsigned menuId, const wxPoint& point)
{
    if (g_menuAnswer)
        return g_menuAnswer(menuId);
    std::unique_ptr<wxMenu> menu = BuildScriptDropMenu(menuId);
    CReportControl* report = m_view.GetReportControl();
    if (!menu || !report)
        return 0;
    const int chosen = PopupAsQuestion(report->GetBody(), *menu, point);
    if (chosen == wxID_NONE)
        return 0;
    const int command = UnmapCommandId(chosen);
    return command == kCancel ? 0 : command;
}

wxDataFormat CScriptDragDrop::OfferedFormat() const
{
    wxDataFormat format = const_cast<CScriptDragDrop*>(this)->GetMatchingPair();
    // Without a drag of the window system (data handed over directly) the data object
    // says what it holds.
    if (!format.GetFormatId() || format.GetType() == wxDF_INVALID)
        if (auto* composite = dynamic_cast<wxDataObjectComposite*>(GetDataObject()))
            format = composite->GetReceivedFormat();
    return format;
}

bool CScriptDragDrop::IsFileDrag() const
{
    return m_fileDrag;
}

bool CScriptDragDrop::HasUsableFormat() const
{
    return m_usableFormat;
}

void CScriptDragDrop::Redraw()
{
    if (CReportControl* report = m_view.GetReportControl())
        report->GetBody()->Refresh(false);
}

wxDragResult CScriptDragDrop::OnEnter(wxCoord x, wxCoord y, wxDragResult)
{
    m_repeat->Start(kRepeatMs);
    m_fetch.Fetch(x, y);
    return OnDragEnter(GetDataObject(), CurrentDragKeyState(), wxPoint(x, y));
}

wxDragResult CScriptDragDrop::OnDragOver(wxCoord x, wxCoord y, wxDragResult)
{
    m_fetch.Fetch(x, y);
    return OnDragOver(GetDataObject(), CurrentDragKeyState(), wxPoint(x, y));
}

void CScriptDragDrop::OnLeave()
{
    OnDragLeave();
}

bool CScriptDragDrop::OnDrop(wxCoord, wxCoord)
{
    // The data is read and handed over in OnData.
    m_repeat->Stop();
    m_fetch.Dropped();
    return m_dropPosition != DropNowhere;
}

wxDragResult CScriptDragDrop::OnData(wxCoord x, wxCoord y, wxDragResult def)
{
    m_repeat->Stop();
    if (!GetData()) {
        ClearDropMark();
        return wxDragNone;
    }
    const wxPoint point(x, y);
    // The effect this view offered over the mark (the window system may suggest another).
    const wxDragResult effect = m_lastEffect != wxDragNone ? m_lastEffect : def;
    const wxDragResult result = OnDropEx(GetDataObject(), effect, effect, point);
    if (result != DROPEX_USE_DROP)
        return result;
    return OnDrop(GetDataObject(), effect, point) ? effect : wxDragNone;
}

// ---------------------------------------------------------------- the view's operations

void CScriptDragDrop::PrepareDraggedCues(wxDataObject* data)
{
    CCueCommand& dragged = m_actions->DraggedCues();
    // Drags of this program name their cues themselves.
    if (const CMainItemArray* own = CPaneCue::GetOwnDragCues()) {
        dragged.DeleteAll();
        m_droppedPath.clear();
        m_readFrom = nullptr;
        for (CItem* item : *own)
            if (IsCue(item))
                dragged.Add(CloneItem(*static_cast<CMainItem*>(item)).release());
        m_actions->TakeScriptPlaces();
        return;
    }
    // Other drags bring their data as it arrives (asked for as the drag entered); each
    // arrival is read once.
    auto* composite = dynamic_cast<wxDataObjectComposite*>(data);
    const bool arrived = composite && composite->GetReceivedFormat().GetType() != wxDF_INVALID;
    if (arrived && data == m_readFrom && CDragDataFetch::Arrivals() == m_readCount)
        return;
    dragged.DeleteAll();
    m_droppedPath.clear();
    m_readFrom = nullptr;
    if (!arrived)
        return;
    try {
        m_droppedPath = GetDroppedItems(*composite, dragged);
    } catch (const std::exception& error) {
        // Read again at the drop, which tells of the damage.
        wxLogDebug("Dragged cues not read: %s", error.what());
        dragged.DeleteAll();
        m_droppedPath.clear();
        return;
    }
    m_readFrom = data;
    m_readCount = CDragDataFetch::Arrivals();
}

void CScriptDragDrop::JudgeOffer(wxDataObject* data)
{
    // The window system says what the drag offers only inside its notifications: the
    // repeat timer uses what was said then.
    const wxDataFormat format = OfferedFormat();
    m_fileDrag = format.GetType() == wxDF_FILENAME;
    m_usableFormat = m_fileDrag || format == GetScriptClipboardFormat();
    // Files whose names have arrived must make cues or be one script.
    auto* composite = dynamic_cast<wxDataObjectComposite*>(data);
    if (m_fileDrag && composite && composite->GetReceivedFormat().GetType() == wxDF_FILENAME)
        if (auto* files = dynamic_cast<wxFileDataObject*>(composite->GetObject(wxDF_FILENAME))) {
            const std::vector<wxString> paths(files->GetFilenames().begin(), files->GetFilenames().end());
            m_usableFormat = CanAcceptDroppedFiles(paths, 0);
        }
}

wxDragResult CScriptDragDrop::OnDragEnter(wxDataObject* data, int keyState, const wxPoint& point)
{
    JudgeOffer(data);
    m_markHidden = false;
    m_dropRow = nullptr;
    ClearDropMark();
    PrepareDraggedCues(data);
    m_dragKeyState = keyState;
    return OnDragOver(data, keyState, point);
}

void CScriptDragDrop::OnDragLeave()
{
    // The window system tells a leave before a drop too: the mark goes, but its row and
    // position stay for a drop that may follow (a new drag starts afresh).
    m_repeat->Stop();
    m_markHidden = true;
    Redraw();
    m_lastPoint = wxPoint(-1, -1);
}

wxDragResult CScriptDragDrop::EffectFor(int keyState) const
{
    if (m_actions->IsDragFromHere())
        return (keyState & MK_CONTROL) ? wxDragCopy : wxDragMove;
    if (keyState & MK_SHIFT)
        return IsFileDrag() ? wxDragCopy : wxDragMove;
    return wxDragCopy;
}

wxDragResult CScriptDragDrop::OnDragOver(wxDataObject*, int keyState, const wxPoint& point)
{
    m_lastPoint = point;
    CReportControl* report = m_view.GetReportControl();
    if (!report || IsLocked(m_view) || !HasUsableFormat() || point.y < 0) {
        ClearDropMark();
        m_lastEffect = wxDragNone;
        // A refused drag still scrolls the view near its edges.
        AutoScroll(point);
        return wxDragNone;
    }
    const wxDragResult effect = EffectFor(keyState);
    CReportRows& rows = m_view.Core().Rows();
    const int hitRow = report->HitTest(point).row;
    CReportRow* row = hitRow >= 0 ? rows.GetRowAt(hitRow) : nullptr;
    int code = DropNowhere;
    if (!row) {
        if (rows.GetRowCount() == 0) {
            // An empty script takes the drop at its end, without a mark.
            m_dropRow = nullptr;
            m_dropPosition = DropAfter;
            return effect;
        }
        row = rows.GetRowAt(rows.GetRowCount() - 1);
        code = DropAfter;
    } else {
        code = DropPositionAt(row, point.x, point.y);
    }
    wxDragResult result = wxDragNone;
    CItem* entry = row->GetItem();
    if (!entry) {
        ClearDropMark();
    } else {
        // A still pointer over a collapsed section opens it.
        if (entry->GetCueType() == CueTypeSection && row == m_dropRow && code != DropAfter && !row->IsExpanded()) {
            if (++g_hoverCount > kHoverRepeats) {
                m_dropRow = row;
                ExpandHoveredSection();
                g_hoverCount = 0;
                ClearDropMark();
                return wxDragNone;
            }
        } else if (!(entry->GetCueType() == CueTypeSection && row == m_dropRow && row->IsExpanded())) {
            g_hoverCount = 0;
        }
        if (code == DropNowhere || !m_actions->AcceptDropAt(row, code, ToDropEffect(effect))) {
            ClearDropMark();
            m_dropRow = row;
        } else {
            if (row != m_dropRow || code != m_dropPosition) {
                m_dropRow = row;
                m_dropPosition = code;
                Redraw();
            }
            result = effect;
        }
    }
    m_lastEffect = result;
    AutoScroll(point);
    return result;
}

void CScriptDragDrop::AutoScroll(const wxPoint& point)
{
    CReportControl* report = m_view.GetReportControl();
    if (!report)
        return;
    auto* body = dynamic_cast<wxVScrolledWindow*>(report->GetBody());
    if (!body)
        return;
    const int height = body->GetClientSize().y;
    int step = 0;
    if (point.y >= 0 && point.y < kScrollBand)
        step = -1;
    else if (point.y > height - kScrollBand && point.y <= height)
        step = 1;
    if (step == 0)
        return;
    const int first = static_cast<int>(body->GetVisibleRowsBegin());
    const int count = static_cast<int>(body->GetRowCount());
    // Within the range: never above the first row, and down only while the last row
    // is not yet in sight.
    if ((step < 0 && first > 0) || (step > 0 && static_cast<int>(body->GetVisibleRowsEnd()) < count)) {
        body->ScrollToRow(first + step);
        body->Refresh(false);
    }
}

void CScriptDragDrop::OnRepeatTimer()
{
    if (m_lastPoint.x < 0 && m_lastPoint.y < 0)
        return;
    OnDragOver(GetDataObject(), CurrentDragKeyState(), m_lastPoint);
}

int CScriptDragDrop::DropPositionAt(CReportRow* row, int x, int y) const
{
    if (!row)
        return DropAfter;
    CItem* entry = row->GetItem();
    CReportControl* report = m_view.GetReportControl();
    if (!entry || !report)
        return DropNowhere;
    const wxRect rect = report->GetRowRect(row->GetIndex());
    if (RowHasDropTargets(entry)) {
        const CBaseRecord* record = row->GetRecord();
        if (!record || record->GetRecordItem(RecordItemComponents).Icon != IconComponentStrip)
            return DropNowhere;
        const wxRect cell = report->GetCellRect(row->GetIndex(), ColumnComponents);
        if (!cell.IsEmpty() && cell.Contains(x, y)) {
            const int size = ScaleByDpi(16) + 6;
            const bool down = m_view.Core().Columns().IsFullView();
            const int offset = down ? y - cell.y : x - cell.x;
            const int across = down ? x - cell.x : y - cell.y;
            const int square = offset / size;
            if (square < 4 && across < size)
                return DropOnForeground + square;
            return DropNowhere;
        }
        return DropZoneInRow(rect.GetTop(), rect.GetBottom() + 1, y, true);
    }
    return DropZoneInRow(rect.GetTop(), rect.GetBottom() + 1, y, RowAllowsDropOn(entry));
}

wxRect CScriptDragDrop::GetDropMarkRect() const
{
    CReportControl* report = m_view.GetReportControl();
    if (!report || !m_dropRow || m_dropPosition == DropNowhere || m_markHidden)
        return wxRect();
    const int index = m_dropRow->GetIndex();
    const wxRect row = report->GetRowRect(index);
    if (row.IsEmpty())
        return wxRect();
    switch (m_dropPosition) {
    case DropBefore: return wxRect(row.x, row.y - 1, row.width, 3);
    case DropAfter: return wxRect(row.x, row.GetBottom(), row.width, 3);
    case DropOnRowCue: return row;
    default: {
        const wxRect cell = report->GetCellRect(index, ColumnComponents);
        const int size = ScaleByDpi(16) + 6;
        const int step = (m_dropPosition - DropOnForeground) * size;
        if (m_view.Core().Columns().IsFullView())
            return wxRect(cell.x, cell.y + step, size, size);
        return wxRect(cell.x + step, cell.y, size, size);
    }
    }
}

void CScriptDragDrop::DrawDropMark(wxDC& dc) const
{
    const wxRect mark = GetDropMarkRect();
    if (mark.IsEmpty())
        return;
    dc.SetPen(wxPen(wxColour(255, 0, 0), 3));
    const int left = mark.x;
    const int top = mark.y;
    const int right = mark.x + mark.width;
    const int bottom = mark.y + mark.height - 1;
    const wxPoint outline[] = {{left, top}, {right - 3, top}, {right - 3, bottom}, {left, bottom}, {left, top}};
    dc.DrawLines(5, outline);
}

wxDragResult CScriptDragDrop::ClearDropMark()
{
    if (m_dropPosition != DropNowhere) {
        m_dropPosition = DropNowhere;
        Redraw();
    }
    return wxDragNone;
}

void CScriptDragDrop::ExpandHoveredSection()
{
    CReportRow* row = m_dropRow;
    CItem* entry = row ? row->GetItem() : nullptr;
    if (!entry || entry->GetCueType() != CueTypeSection || row->IsExpanded())
        return;
    CReportRows& rows = m_view.Core().Rows();
    const int index = row->GetIndex();
    const int before = rows.GetRowCount();
    m_view.Core().ToggleExpand(static_cast<CMainItem*>(entry));
    const int added = rows.GetRowCount() - before;
    for (int& selected : m_actions->SelectedRowIndexes())
        if (selected > index)
            selected += added;
    m_dropRow = rows.GetRowAt(index);
    Redraw();
}

bool CScriptDragDrop::OpenOrCopyDroppedScript()
{
    const std::weak_ptr<const int> alive = m_alive;
    const wxWeakRef<wxDocument> document(m_view.GetDocument());
    CReportControl* report = m_view.GetReportControl();
    const int answer = CYesNoCancelDialog::Ask(report ? report->GetBody() : nullptr);
    // Closing the document destroys its view and this target: check before any member.
    if (alive.expired() || !document || m_view.GetDocument() != document.get())
        return true;
    if (answer == CYesNoCancelDialog::Open) {
        // The save question waits modally too: keep what the open needs.
        const wxString path = m_droppedPath;
        const wxWeakRef<CMainFrame> frame(dynamic_cast<CMainFrame*>(m_view.GetFrame()));
        if (document->OnSaveModified() && frame)
            frame->PostOpenScript(path, kOpenScriptWithPrompt);
        return true;
    }
    if (answer != CYesNoCancelDialog::Copy)
        return true;
    return !ReadScriptCues(m_droppedPath, m_actions->DraggedCues());
}

bool CScriptDragDrop::OnDrop(wxDataObject* data, wxDragResult effect, const wxPoint& point)
{
    wxBusyCursor wait;
    if (m_dropPosition == DropNowhere || IsLocked(m_view))
        return false;
    CCueCommand& dragged = m_actions->DraggedCues();
    if (dragged.IsEmpty() && m_droppedPath.empty()) {
        auto* composite = dynamic_cast<wxDataObjectComposite*>(data);
        if (!composite)
            return false;
        bool read = true;
        try {
            m_droppedPath = GetDroppedItems(*composite, dragged);
        } catch (const std::exception& error) {
            wxLogDebug("Dropped cues not read: %s", error.what());
            read = false;
        }
        // The data object keeps the block of this drop; the next drop (of files, say)
        // must not find it again.
        if (auto* cues = dynamic_cast<wxCustomDataObject*>(composite->GetObject(GetScriptClipboardFormat())))
            cues->Free();
        if (!read) {
            // A damaged block inserts nothing.
            dragged.DeleteAll();
            ClearDropMark();
            ShowMessageBoxId(kClipboardUnreadableId, MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
    }
    const std::weak_ptr<const int> alive = m_alive;
    if (!m_droppedPath.empty() && OpenOrCopyDroppedScript()) {
        if (!alive.expired())
            ClearDropMark();
        return false;
    }
    CReportRow* row = m_dropRow;
    const int position = m_dropPosition;
    // Outside data is known only now: what it may do is judged again.
    if (dragged.IsEmpty() || (row && !m_actions->AcceptDropAt(row, position, ToDropEffect(effect)))) {
        ClearDropMark();
        return false;
    }
    const int changed = m_actions->DropAtPosition(row, point.x, point.y, position, ToDropEffect(effect));
    // A drop inside this view did all it should: the end of the drag removes nothing.
    if (m_actions->IsDragFromHere())
        m_actions->SelectedRowIndexes().clear();
    m_dropRow = nullptr;
    ClearDropMark();
    return changed != 0;
}

wxDragResult CScriptDragDrop::OnDropEx(wxDataObject* data, wxDragResult dropDefault, wxDragResult,
                                       const wxPoint& point)
{
    if (!(m_rightDragFromHere || CPaneCue::IsOwnRightButtonDrag()))
        return DROPEX_USE_DROP;
    unsigned allowed = DropEffectCopy | DropEffectMove;
    if (IsFileDrag())
        allowed &= ~static_cast<unsigned>(DropEffectMove);
    int chosen = 0;
    if (g_menuAnswer) {
        chosen = g_menuAnswer(kDropEffectMenu);
    } else if (CReportControl* report = m_view.GetReportControl()) {
        std::unique_ptr<wxMenu> menu =
            BuildScriptDropMenu(kDropEffectMenu, allowed, dropDefault == wxDragCopy ? DropEffectCopy : DropEffectMove);
        chosen = UnmapCommandId(PopupAsQuestion(report->GetBody(), *menu, point));
    }
    if (chosen != kCopyHere && chosen != kMoveHere) {
        // The window system may still report the drag as a move: rows dragged from this
        // view and dropped back on it with Cancel stay where they are.
        if (m_actions->IsDragFromHere())
            m_actions->SelectedRowIndexes().clear();
        ClearDropMark();
        return wxDragNone;
    }
    // The chosen effect goes to the drop, so "Move Here" inside the view is one move.
    const wxDragResult effect = chosen == kCopyHere ? wxDragCopy : wxDragMove;
    return OnDrop(data, effect, point) ? effect : wxDragNone;
}

// ---------------------------------------------------------------- dragging out

void CScriptDragDrop::OnStartDrag(const wxPoint& point, bool rightButton)
{
    CReportControl* report = m_view.GetReportControl();
    if (!report)
        return;
    m_view.CancelPendingClickEdit();
    const ReportHit hit = report->HitTest(point);
    if (const CReportRow* row = m_view.Core().GetRowAt(hit.row)) {
        const CItem* entry = row->GetItem();
        // The play cell fires its cue; a press there drags nothing.
        if (hit.itemIndex == RecordItemPlay && entry && entry->GetCueType() != CueTypeSection &&
            entry->GetCueType() != CueTypeComment && entry->GetCueType() != CueTypeEndSection)
            return;
    }
    Redraw();
    if (m_view.Core().GetSelectionState(false) == 0)
        return;
    m_actions->SelectedRowIndexes() = m_view.Core().Rows().GetSelectedRowIndexes();
    CMainItemArray cues;   // the script's own cues, not owned here
    m_view.Editing().GetSelectedCues(cues);
    if (cues.IsEmpty())
        return;
    std::unique_ptr<wxDataObject> data(CreateScriptDataObject(cues));
    g_ownCues.DeleteAll();
    for (CItem* cue : cues)
        g_ownCues.Add(CloneItem(*static_cast<CMainItem*>(cue)).release());
    cues.RemoveAll();
    ClearDropMark();
    m_rightDragFromHere = rightButton;
    // The drag runs inside the mouse message that began it: the window system starts a
    // drag only from the pointer event that is being handled.
    DoDragDrop(std::move(data));
}

wxDragResult CScriptDragDrop::DoDragDrop(std::unique_ptr<wxDataObject> data)
{
    CReportControl* report = m_view.GetReportControl();
    if (!report || !data)
        return wxDragNone;
    m_actions->SetDragFromHere(true);
    CPaneCue::BeginOwnDrag(&g_ownCues, m_rightDragFromHere);
    wxDropSource source(*data, report->GetBody());
    const wxDragResult result = RunDragLoop(source, IsLocked(m_view) ? wxDrag_CopyOnly : wxDrag_AllowMove);
    CPaneCue::EndOwnDrag();
    if (result == wxDragMove && !IsLocked(m_view)) {
        // The cues went to another window as a move: they leave the script.
        auto command = std::make_unique<CCueCommand>(CCueCommand::Inserted);
        for (int index : m_actions->SelectedRowIndexes()) {
            const CReportRow* row = m_view.Core().GetRowAt(index);
            CItem* entry = row ? row->GetItem() : nullptr;
            if (!IsCue(entry) || (entry->GetCueType() == CueTypeSection && row->IsExpanded()))
                continue;
            m_view.Editing().CloseCuePropertiesFor(*static_cast<CMainItem*>(entry));
            command->AddClone(entry, true);
        }
        if (!command->IsEmpty()) {
            CCommandManager& commands = m_view.Editing().GetCommandManager();
            commands.ApplyCommand(*command, false);
            commands.AddCommand(std::move(command));
            m_view.Core().GetDocument()->SetModifiedFlag(true);
            m_view.Core().ResolveSoundControlTargets();
        }
    }
    m_actions->SelectedRowIndexes().clear();
    m_actions->SetDragFromHere(false);
    m_rightDragFromHere = false;
    g_ownCues.DeleteAll();
    Redraw();
    m_view.RestartLiveTimer();
    return result;
}

// ---------------------------------------------------------------- installation

namespace {

// Where a press began a possible drag of the view's rows.
struct PressState {
    wxPoint start{-1, -1};
    bool right = false;
};

} // namespace

void InstallScriptDragDrop(CReportView& view)
{
    CReportControl* report = view.GetReportControl();
    if (!report)
        return;
    wxWindow* body = report->GetBody();
    auto* target = new CScriptDragDrop(view);
    body->SetDropTarget(target);   // the window owns its drop target
    CReportControl::Handlers& handlers = report->GetHandlers();
    handlers.paintOverlay = [target](wxDC& dc) { target->DrawDropMark(dc); };
    auto press = std::make_shared<PressState>();
    // The press is noted before the report handles it (it takes the mouse message).
    auto mouseDown = handlers.mouseDown;
    handlers.mouseDown = [press, body, mouseDown](bool left) {
        press->start = body->ScreenToClient(wxGetMousePosition());
        press->right = !left;
        return mouseDown ? mouseDown(left) : false;
    };
    body->Bind(wxEVT_MOTION, [press, body, report, target](wxMouseEvent& event) {
        event.Skip();
        if (!event.LeftIsDown() && !event.RightIsDown()) {
            press->start = wxPoint(-1, -1);
            return;
        }
        if (press->start.x < 0 || !IsDragDistanceReached(body, press->start, event.GetPosition()))
            return;
        const wxPoint start = press->start;
        press->start = wxPoint(-1, -1);
        if (press->right)
            report->ForgetRightPress();
        target->OnStartDrag(start, press->right);
    });
}

CScriptDragDrop* GetScriptDragDrop(CReportView& view)
{
    CReportControl* report = view.GetReportControl();
    return report ? dynamic_cast<CScriptDragDrop*>(report->GetBody()->GetDropTarget()) : nullptr;
}

bool ReadScriptCues(const wxString& path, CMainItemArray& into)
{
    CMainScriptDoc script;
    if (!script.OnOpenDocument(path))
        return false;
    for (CItem* cue : script.Cues)
        into.Add(cue);
    // The cues now belong to the list.
    script.Cues.RemoveAll();
    return true;
}

int AskOpenOrCopyScript(CReportView& view, const wxString& path, CMainItemArray& into)
{
    const wxWeakRef<wxDocument> asked(view.GetDocument());
    CReportControl* report = view.GetReportControl();
    const int answer = CYesNoCancelDialog::Ask(report ? report->GetBody() : nullptr);
    // The document closed while the question waited: its view is gone too.
    if (!asked)
        return CYesNoCancelDialog::Cancel;
    if (answer == CYesNoCancelDialog::Open) {
        wxDocument* document = asked.get();
        if (document->OnSaveModified())
            if (auto* frame = dynamic_cast<CMainFrame*>(view.GetFrame()))
                frame->PostOpenScript(path, kOpenScriptWithPrompt);
        return CYesNoCancelDialog::Open;
    }
    if (answer != CYesNoCancelDialog::Copy)
        return CYesNoCancelDialog::Cancel;
    CMainItemArray cues;
    if (!ReadScriptCues(path, cues))
        return CYesNoCancelDialog::Cancel;
    for (CItem* cue : cues)
        into.Add(cue);
    cues.RemoveAll();
    return CYesNoCancelDialog::Copy;
}
