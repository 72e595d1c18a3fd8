#include "frame/gui/PaneCue.h"

#include "base/CommandIds.h"
#include "controls/gui/DragDropControls.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/ModalQuestions.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/ReportView.h"
#include "library/SongLoadSave.h"
#include "model/ItemClipboard.h"
#include "model/ItemFactory.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "model/TextItem.h"
#include "model/UndoManager.h"
#include "model/gui/ItemClipboardGui.h"
#include "output/MotionManager.h"
#include "platform/Archive.h"

#include <wx/dnd.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include <algorithm>
#include <ctime>
#include <vector>

wxDEFINE_EVENT(EVT_PANE_COPY_CUE, wxCommandEvent);

namespace {

// The drag this program runs now, if any.
const CMainItemArray* g_ownDragCues = nullptr;
bool g_ownRightDrag = false;
std::function<int()> g_dropMenuAnswer;

// The cue panes that exist, so that a change of the output reaches each of them.
std::vector<CPaneCue*>& LivePanes()
{
    static std::vector<CPaneCue*> panes;
    return panes;
}

} // namespace

CPaneCue::CPaneCue(unsigned formId, wxWindow* parent, wxWindowID id, CMainItem* item)
    : CPaneBase(formId, parent, id), CSelectEngineEx(false, item), m_paneItem(item)
{
    LivePanes().push_back(this);
    m_layer = kLayerForeground;
    m_previewFlags = kSelShowForeground;
    SetDropTarget(new CDragDropForwarder(this));
    Bind(wxEVT_LEFT_DOWN, &CPaneCue::OnMouseDown, this);
    Bind(wxEVT_RIGHT_DOWN, &CPaneCue::OnMouseDown, this);
    Bind(wxEVT_MOTION, &CPaneCue::OnMouseMove, this);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { CopyCueToScript(); }, MapCommandId(kPaneCopyCueToScript));
    Bind(wxEVT_UPDATE_UI, &CPaneCue::OnUpdateCopyToScript, this, MapCommandId(kPaneCopyCueToScript));
    // The cue editor opens the pane's cue and hands the edited copy back.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
        e.Enable(m_paneItem && static_cast<bool>(GetFrameHooks().editPaneCue));
    }, MapCommandId(kPaneEditCue));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        // What was typed in the preview goes into the cue before the editor copies it.
        if (m_paneItem && GetFrameHooks().editPaneCue)
            GetFrameHooks().editPaneCue(this, *GetCommittedItem());
    }, MapCommandId(kPaneEditCue));
    Bind(EVT_UPDATE_CUE_FROM_COPY, [this](wxThreadEvent& e) {
        if (const CMainItem* copy = GetUpdatedCopy(e)) {
            CopyItemInto(copy);
            SetPaneItem();
        }
    });
    Bind(EVT_PANE_COPY_CUE, [this](wxCommandEvent& e) {
        CopyItemInto(static_cast<const CMainItem*>(e.GetClientData()));
        e.SetInt(1);
    });
}

CPaneCue::~CPaneCue()
{
    std::erase(LivePanes(), this);
}

void CPaneCue::SetPaneItem()
{
    SetItem(m_paneItem);
    Reload();
}

void CPaneCue::CopyItemInto(const CMainItem* source)
{
    if (!source || !m_paneItem || source == m_paneItem)
        return;
    CMemFile file;
    {
        CArchive out(&file, CArchive::store);
        source->Store(out, 40);
    }
    const std::vector<uint8_t> bytes = file.Detach();
    CMemFile in(bytes.data(), bytes.size());
    CArchive ar(&in, CArchive::load);
    int32_t cueType = 0;
    ar >> cueType;   // the record's head; the pane keeps its own class
    m_paneItem->Load(ar, 40);
    SetPaneItem();
}

void CPaneCue::OnInitialUpdate()
{
    CPaneBase::OnInitialUpdate();
    // Pages laid out for another output shape are cut again before they are shown.
    if (auto* text = dynamic_cast<CTextItem*>(m_paneItem))
        text->RepaginateIfNeeded();
    AttachToDialog(this);
    m_initialUpdateDone = true;
    SetPaneItem();
}

void CPaneCue::OnOutputShapeChanged(bool aspectChanged)
{
    // Before its first update the pane lays its cue out then.
    if (!m_initialUpdateDone || !m_paneItem)
        return;
    if (auto* text = dynamic_cast<CTextItem*>(GetCommittedItem()); text && aspectChanged)
        text->RepaginateIfNeeded();
    SetPaneItem();
}

void CPaneCue::TellOutputShapeChanged(bool aspectChanged)
{
    const std::vector<CPaneCue*> panes = LivePanes();
    for (CPaneCue* pane : panes)
        if (std::find(LivePanes().begin(), LivePanes().end(), pane) != LivePanes().end())
            pane->OnOutputShapeChanged(aspectChanged);
}

CMainItem* CPaneCue::GetCommittedItem()
{
    CommitPreviewEdit();
    return m_paneItem;
}

void CPaneCue::OnUpdateCopyToScript(wxUpdateUIEvent& event)
{
    event.Enable(CanCopyCueToScript());
}

int CPaneCue::OnItemChanged(uint32_t flags, CMainItem*)
{
    if (flags & kItemChangedRefresh)
        RefreshPreview(0);
    else if (flags & (kItemChangedReload | kItemChangedPane))
        SetPaneItem();
    return 1;
}

void CPaneCue::CopyCueToScript()
{
    if (!m_paneItem)
        return;
    if (!m_paneItem->IsDBItem())
        CommitPreviewEdit();
    CReportView* view = CReportView::GetScriptView();
    if (!view)
        return;
    auto command = std::make_unique<CCueCommand>(CCueCommand::Inserted);
    command->AddClone(m_paneItem, false);
    view->Editing().ExecuteCommand(std::move(command));
}

// ---------------------------------------------------------------- dragging out

void CPaneCue::BeginOwnDrag(const CMainItemArray* cues, bool rightButton)
{
    g_ownDragCues = cues;
    g_ownRightDrag = rightButton;
    CDragDataFetch::SetOwnDragNamed(cues != nullptr);
}

void CPaneCue::EndOwnDrag()
{
    g_ownDragCues = nullptr;
    g_ownRightDrag = false;
    CDragDataFetch::SetOwnDragNamed(false);
}

std::unique_ptr<wxMenu> CPaneCue::BuildDropMenu()
{
    // The program's drop menu; a cue dropped here is only ever copied.
    auto menu = std::make_unique<wxMenu>();
    menu->Append(MapCommandId(kDropMenuCopy), LoadResString(kDropMenuCopy));
    menu->Append(MapCommandId(kDropMenuMove), LoadResString(kDropMenuMove));
    menu->Enable(MapCommandId(kDropMenuMove), false);
    menu->AppendSeparator();
    menu->Append(MapCommandId(kDropMenuCancel), LoadResString(kDropMenuCancel));
    return menu;
}

const CMainItemArray* CPaneCue::GetOwnDragCues()
{
    return g_ownDragCues;
}

bool CPaneCue::IsOwnRightButtonDrag()
{
    return g_ownRightDrag;
}

void CPaneCue::SetDropMenuAnswer(std::function<int()> answer)
{
    g_dropMenuAnswer = std::move(answer);
}

int CPaneCue::AskDropMenu(wxWindow* window, const wxPoint& point)
{
    if (g_dropMenuAnswer)
        return g_dropMenuAnswer();
    const std::unique_ptr<wxMenu> menu = BuildDropMenu();
    const int chosen = window->GetPopupMenuSelectionFromUser(*menu, point);
    return chosen == wxID_NONE ? kDropMenuCancel : UnmapCommandId(chosen);
}

void CPaneCue::OnMouseDown(wxMouseEvent& event)
{
    event.Skip();
    // Only the pane's background starts a drag; its controls keep their clicks.
    if (event.GetEventObject() != this || !m_paneItem)
        return;
    m_dragStart = event.GetPosition();
    m_dragButton = event.RightDown() ? wxMOUSE_BTN_RIGHT : wxMOUSE_BTN_LEFT;
}

void CPaneCue::OnMouseMove(wxMouseEvent& event)
{
    event.Skip();
    if (m_dragButton == wxMOUSE_BTN_NONE)
        return;
    if (!event.ButtonIsDown(static_cast<wxMouseButton>(m_dragButton))) {
        m_dragButton = wxMOUSE_BTN_NONE;
        return;
    }
    if (!IsDragDistanceReached(this, m_dragStart, event.GetPosition()))
        return;
    const bool right = m_dragButton == wxMOUSE_BTN_RIGHT;
    m_dragButton = wxMOUSE_BTN_NONE;
    DragPaneCue(right);
}

void CPaneCue::DragPaneCue(bool rightButton)
{
    m_dragSource = true;
    CMainItem* item = GetCommittedItem();
    CMainItemArray cues;
    cues.Add(item);
    BeginOwnDrag(&cues, rightButton);
    std::unique_ptr<wxCustomDataObject> data(CreateScriptDataObject(cues));
    wxDropSource source(*data, this);
    RunDragLoop(source, wxDrag_CopyOnly);
    EndOwnDrag();
    cues.RemoveAll();   // the pane's cue stays the pane's
    m_dragSource = false;
}

// ---------------------------------------------------------------- dropping in

wxDragResult CPaneCue::DropEffectFor(const CMainItemArray& cues)
{
    std::vector<const CMainItem*> list;
    for (CItem* entry : cues)
        list.push_back(dynamic_cast<const CMainItem*>(entry));
    return PaneDropEffectFor(m_paneItem ? m_paneItem->GetCueType() : -1, list) == PaneDropEffect::Copy ? wxDragCopy
                                                                                                       : wxDragNone;
}

wxDragResult CPaneCue::OnDragEnter(wxDataObject* data, int keyState, const wxPoint& point)
{
    m_dropKeyState = keyState;
    return OnDragOver(data, keyState, point);
}

wxDragResult CPaneCue::OnDragOver(wxDataObject* data, int, const wxPoint&)
{
    if (m_dragSource || RefusesDrop() || !m_paneItem)
        return wxDragNone;
    // A drag of this program is judged by its cues.
    if (g_ownDragCues)
        return DropEffectFor(*g_ownDragCues);
    // Another program's data, asked for as the drag entered, may not have arrived yet: it
    // is let through until it does (and judged again at the drop).
    auto* composite = dynamic_cast<wxDataObjectComposite*>(data);
    if (composite && composite->GetReceivedFormat().GetType() == wxDF_INVALID)
        return wxDragCopy;
    return DropEffectFor(DraggedCuesOf(data));
}

wxDragResult CPaneCue::OnDropEx(wxDataObject* data, wxDragResult dropDefault, wxDragResult, const wxPoint& point)
{
    if (OnDragOver(data, m_dropKeyState, point) == wxDragNone)
        return wxDragNone;
    // The window system tells the button of another program's drag only through the
    // pointer's state when the drag entered.
    if (!g_ownRightDrag && !(m_dropKeyState & MK_RBUTTON))
        return DROPEX_USE_DROP;
    if (AskDropMenu(this, point) != kDropMenuCopy)
        return wxDragNone;
    return OnDrop(data, dropDefault, point) ? wxDragCopy : wxDragNone;
}

bool CPaneCue::OnDrop(wxDataObject* data, wxDragResult, const wxPoint&)
{
    DroppedCues dropped;
    ReadDroppedCues(data, dropped.cues);
    if (dropped.cues.IsEmpty() && g_ownDragCues) {
        for (CItem* entry : *g_ownDragCues) {
            if (auto* cue = dynamic_cast<CMainItem*>(entry); cue && CloneItem(*cue))
                dropped.cues.Add(CloneItem(*cue).release());
        }
    }
    DropCues(dropped.cues);
    return true;
}

bool CPaneCue::DropCues(CMainItemArray& cues)
{
    if (cues.IsEmpty() || DropEffectFor(cues) == wxDragNone)
        return false;
    auto* first = dynamic_cast<CMainItem*>(cues.GetAt(0));
    if (!first)
        return false;
    if (PaneDropOffersMedia(first->GetCueType())) {
        if (auto* media = dynamic_cast<CMediaItem*>(first))
            return OfferMedia(*media);
        return false;
    }
    CopyItemInto(first);
    return true;
}

bool CPaneCue::OfferMedia(const CMediaItem& dropped)
{
    auto* pane = dynamic_cast<CMediaItem*>(m_paneItem);
    if (!pane)
        return false;
    const bool sound = dropped.GetCueType() == CueTypeSound;
    const CMediaData& media = sound ? static_cast<const CMediaData&>(dropped.Soundtrack)
                                    : static_cast<const CMediaData&>(dropped.Foreground);
    const wxString name = wxFileName(media.Path).GetFullName();
    // The question's text has three "%s" places, filled in order.
    wxString question = LoadResString(41799);
    for (const wxString& part : {name, LoadResString(sound ? 41765 : 41764), GetCueTypeName(pane->GetCueType())}) {
        const int at = question.Find("%s");
        if (at == wxNOT_FOUND)
            break;
        question = question.Left(static_cast<size_t>(at)) + part + question.Mid(static_cast<size_t>(at) + 2);
    }
    if (ShowMessageBox(question, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return false;
    if (sound)
        pane->GetCurrentSoundtrackData() = media;
    else
        pane->GetCurrentBackgroundData() = media;
    pane->ModificationTime = static_cast<int64_t>(std::time(nullptr));
    SetPaneItem();
    // A lyric cue's song goes back to the song library, and every place showing it follows.
    if (pane->GetCueType() == CueTypeLyric)
        if (auto* song = dynamic_cast<CLyricItem*>(pane))
            UpdateSongLibraryRecord(*song);
    return true;
}

// ---------------------------------------------------------------- database cues

void CPaneDBCue::OnInitialUpdate()
{
    CPaneCue::OnInitialUpdate();
    if (wxWindow* gallery = FindWindow(kSelTemplateFrame))
        GetResizeEngine().AddWindow(gallery, 2, gallery->GetRect());
}
