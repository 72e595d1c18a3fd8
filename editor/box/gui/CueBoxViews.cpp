/*
 * Runs the preview, play-order tree, time grid and Play button of the cue properties box, all on
 * the working copy held in the shared edit context. Tree selections, drops and menu commands
 * change that copy and then notify the box or mark it modified; Refresh brings the views back in
 * line with it. Two flags steer the tree: m_filling mutes selection events while code changes the
 * nodes, and a cleared m_rebuildTree makes the next FillTree move the selection only. The box's
 * own methods at the end forward to the views and gather preview requests until idle time.
 */
#include "editor/box/gui/CueBoxViews.h"

#include "base/GlobalHelpers.h"
#include "controls/gui/PlayOrderTreeCtrl.h"
#include "editor/box/CueBoxRules.h"
#include "editor/box/CueBoxViewRules.h"
#include "editor/box/gui/CueEditorPreview.h"
#include "editor/box/gui/CuePropertiesDialog.h"
#include "editor/box/gui/PropertiesPreview.h"
#include "editor/box/gui/TimeTriggerGrid.h"
#include "editor/grid/EditContext.h"
#include "editor/grid/gui/CueBoxEvents.h"
#include "editor/grid/GridHelpers.h"
#include "firing/FiringHost.h"
#include "media/MediaClassification.h"
#include "model/Item.h"
#include "model/TextItem.h"
#include "model/dialogs/TemplateDialogs.h"
#include "platform/MessageBox.h"

#include <wx/button.h>
#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/sizer.h>

namespace {

constexpr int kTreeId = 2195;
constexpr unsigned kBeforeSelection = 32;       // stop the medium
constexpr unsigned kAfterSelection = 6145;      // light refresh, not modified
constexpr unsigned kCaptionChanged = 64;
constexpr int kPlayCueSource = 11;
constexpr uint32_t kPlayCueFlags = 3;

// The play-order menus 31817 (text cues) and 31822 (Bible cues), and the commands.
enum : int {
    // Those ids that ShowTreeMenu lists also serve as the string resource ids of their captions,
    // so renumbering one changes its label too.
    kCmdApplyTemplate = 6784, kCmdSaveAsTemplate = 6786, kCmdTemplateProperties = 6788, kCmdCut = 6798,
    kCmdCopy = 6799, kCmdPaste = 6800, kCmdDelete = 6801, kCmdRemoveAll = 40011, kCmdCollapseAll = 40013,
    kCmdExpandAll = 40015,
};
constexpr unsigned kPlayOrderTitle = 66106;      // "Play Order"
constexpr unsigned kAskDeleteObject = 39924;
constexpr unsigned kAskRemoveAll = 66105;

// Gives null both for no cue and for a cue without text, so the command code has a single pointer
// to test.
CTextItem* TextOf(CMainItem* cue)
{
    return cue && cue->IsTextItem() ? static_cast<CTextItem*>(cue) : nullptr;
}

// Another program's files dropped on the box. GTK does not say which button dropped
// them: every drop acts as a left-button drop.
class CBoxFileDrop : public wxFileDropTarget {
public:
    // The window owns its drop target, which may outlast the views; the shared flag tells whether
    // the reference may still be used.
    CBoxFileDrop(CCueBoxViews& views, std::shared_ptr<bool> alive) : m_views(views), m_alive(std::move(alive)) {}
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override
    {
        // The flag is tested first, so the views are not touched once they are gone.
        return *m_alive && m_views.DropFiles(files);
    }

private:
    CCueBoxViews& m_views;
    std::shared_ptr<bool> m_alive;
};

} // namespace

CCueBoxViews::CCueBoxViews(CCuePropertiesDialog2& box, CueEditContext& context, const wxRect& previewArea,
                           wxWindow* treeHost, wxButton* playButton, wxWindow* gridArea)
    : m_box(box), m_context(context), m_playButton(playButton),
      m_timeGrid(std::make_unique<CTimeTriggerGrid>(box, context, gridArea))
{
    m_preview = new CPropertiesPreview();
    m_preview->Create(&box, previewArea);
    m_preview->SetRecord(&m_context);

    if (treeHost) {
        m_tree = new CPlayOrderTreeCtrl(treeHost, kTreeId + 10000, wxDefaultPosition, treeHost->GetClientSize());
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_tree, 1, wxEXPAND);
        treeHost->SetSizer(sizer);
        m_tree->SetDropOutside(true);
        // Without a working copy no page can be dragged.
        m_tree->SetDragFilter([this](int page) {
            return m_context.copy && CanDragPlayOrderPage(*m_context.copy, page);
        });
        // The handlers capture the shared flag by value, so it stays readable even when an event
        // arrives after the destructor has run. Each one must test it before touching a member
        // through this.
        auto alive = m_alive;
        m_tree->Bind(wxEVT_TREE_SEL_CHANGED, [this, alive](wxTreeEvent& event) {
            if (*alive)
                OnTreeSelection(event);
        });
        treeHost->Bind(EVT_PLAYORDER_MOVE, [this, alive](wxCommandEvent& event) {
            if (*alive)
                OnTreeDrop(event);
        });
    }
    if (m_tree) {
        auto alive = m_alive;
        m_tree->Bind(wxEVT_CONTEXT_MENU, [this, alive](wxContextMenuEvent& event) {
            if (!*alive)
                return;
            // A menu raised from the keyboard carries no mouse position; it then opens at the
            // tree's top left corner.
            const wxPoint at = event.GetPosition() == wxDefaultPosition
                                   ? wxPoint(0, 0)
                                   : m_tree->ScreenToClient(event.GetPosition());
            ShowTreeMenu(at);
        });
        // The enabled test is repeated here because a command can reach the box without passing
        // through a freshly built menu. RunPlayOrderCommand counts on it: most of its cases use
        // the text cue without a null check.
        auto command = [this, alive](wxCommandEvent& event) {
            if (*alive && IsPlayOrderCommandEnabled(event.GetId()))
                RunPlayOrderCommand(event.GetId());
        };
        for (int id : {kCmdApplyTemplate, kCmdSaveAsTemplate, kCmdCut, kCmdCopy, kCmdPaste, kCmdDelete, kCmdRemoveAll,
                       kCmdCollapseAll, kCmdExpandAll})
            m_box.Bind(wxEVT_MENU, command, id);
    }
    // A window takes ownership of its drop target, so the box and the preview each need an object
    // of their own.
    box.SetDropTarget(new CBoxFileDrop(*this, m_alive));
    if (m_preview)
        m_preview->SetDropTarget(new CBoxFileDrop(*this, m_alive));
    if (m_playButton) {
        auto alive = m_alive;
        m_playButton->Bind(wxEVT_BUTTON, [this, alive](wxCommandEvent&) {
            if (*alive)
                PlayCue();
        });
        // The button's state is worked out from the current copy at each UI update, so no code
        // that changes the cue has to enable or disable it.
        m_playButton->Bind(wxEVT_UPDATE_UI, [this, alive](wxUpdateUIEvent& event) {
            if (*alive)
                event.Enable(m_context.copy && m_context.copy->CanFire());
        });
    }
}

// Turns off the handlers and drop targets that still share the flag; their copies of the pointer
// keep the flag itself in memory.
CCueBoxViews::~CCueBoxViews()
{
    *m_alive = false;
}

void CCueBoxViews::Refresh()
{
    if (m_preview) {
        // The record is set again when Release has detached it, or when the player still holds an
        // item other than the present copy. Otherwise the player is left attached and only the
        // display is renewed.
        if (m_preview->GetRecord() != &m_context || (m_preview->GetPlayer() &&
                                                     m_preview->GetPlayer()->GetItem() != m_context.copy))
            m_preview->SetRecord(&m_context);
        m_preview->ShowRecord();
    }
    FillTree();
    m_timeGrid->Refresh();
}

// Detaches the views from the working copy. The medium stops before the record is taken away, and
// the tree is emptied under m_filling so that selection events raised by the clearing do not
// change the current page.
void CCueBoxViews::Release()
{
    if (m_preview) {
        m_preview->StopMedia(true);
        m_preview->SetRecord(nullptr);
        if (m_preview->GetPlayer())
            m_preview->GetPlayer()->Show();
    }
    if (m_tree) {
        m_filling = true;
        m_tree->ClearNodes();
        m_filling = false;
    }
    // The tree is now empty, so moving the selection would find nothing: the next FillTree must
    // build it again.
    m_rebuildTree = true;
}

void CCueBoxViews::StopMedia()
{
    if (!m_preview || !m_preview->GetPlayer())
        return;
    // This comes before the stop, and PlayCue relies on the same call just before it fires the
    // copy.
    m_preview->StoreEditedText();
    m_preview->GetPlayer()->Stop();
}

long CCueBoxViews::GetMediaPosition()
{
    return m_preview ? m_preview->GetCurrentPosition() : 0;
}

// ---------------------------------------------------------------- tree

void CCueBoxViews::FillTree()
{
    if (!m_tree)
        return;
    CMainItem* cue = m_context.copy;
    const int page = m_context.page;
    // The tree shows on the pages with pages of their own.
    const bool shown = cue && page != PageCue && page != PageData;
    // The tree shares its column with the version combo and the object bar.
    if (m_tree->Show(shown))
        m_tree->GetParent()->Layout();
    // Clearing, filling and selecting can raise selection events. While this is set
    // OnTreeSelection ignores them, so a refresh cannot be mistaken for a user's click and start
    // another one.
    m_filling = true;
    // The short way after a click in the tree: only the current page changed, so the nodes and
    // their expanded state stay and just the selection moves. The flag is set again at once, which
    // limits this to one pass.
    if (!m_rebuildTree && cue) {
        m_rebuildTree = true;
        const int current = cue->CurrentPage;
        // Searches depth first and stops at the first node for the current page. A negative
        // current page matches no node, and the selection then stays where it was.
        std::function<bool(const wxTreeItemId&)> find = [&](const wxTreeItemId& node) {
            if (m_tree->GetItemPositionOf(node) == current && current >= 0) {
                m_tree->SelectItem(node);
                return true;
            }
            wxTreeItemIdValue cookie;
            for (wxTreeItemId child = m_tree->GetFirstChild(node, cookie); child.IsOk();
                 child = m_tree->GetNextChild(node, cookie))
                if (find(child))
                    return true;
            return false;
        };
        find(m_tree->GetRootItem());
        m_filling = false;
        return;
    }
    m_tree->Freeze();
    m_tree->ClearNodes();
    // Holds the tree id of each node in list order. A node's parent is an index into this vector,
    // so a parent must come before its children in the list: a node with parent 0 goes under
    // ids[0], and a negative parent passes an invalid id.
    std::vector<wxTreeItemId> ids;
    wxTreeItemId selected, header;
    for (const PlayOrderNode& node : BuildPlayOrderNodes(cue, page, m_context.multiple)) {
        const wxTreeItemId parent = node.parent >= 0 ? ids[static_cast<size_t>(node.parent)] : wxTreeItemId();
        const wxTreeItemId id = m_tree->AppendNode(parent, node.label, node.data);
        if (node.bold)
            m_tree->SetItemBold(id);
        if (node.selected)
            selected = id;
        if (!header.IsOk())
            header = id;
        ids.push_back(id);
    }
    // Expanding waits for a second pass because a node has no children to show until they have
    // been appended. Entry i here stands for the same node as ids[i].
    const std::vector<PlayOrderNode> nodes = BuildPlayOrderNodes(cue, page, m_context.multiple);
    for (size_t i = 0; i < nodes.size() && i < ids.size(); ++i)
        if (nodes[i].expanded && m_tree->ItemHasChildren(ids[i]))
            m_tree->Expand(ids[i]);
    if (header.IsOk())
        m_tree->Expand(header);
    if (selected.IsOk())
        m_tree->SelectItem(selected);
    m_tree->Thaw();
    m_filling = false;
}

void CCueBoxViews::OnTreeSelection(wxTreeEvent& event)
{
    event.Skip();
    if (m_filling)
        return;
    SelectTreeNode(event.GetItem());
}

void CCueBoxViews::SelectTreeNode(const wxTreeItemId& node)
{
    CMainItem* cue = m_context.copy;
    if (!cue || !node.IsOk())
        return;
    const int page = m_tree->GetItemPositionOf(node);
    // Choosing the current page again must not stop the medium or start a refresh.
    if (page == cue->CurrentPage)
        return;
    // The first notice goes out while CurrentPage still names the old page, the second once it
    // names the new one. Between them m_rebuildTree is cleared, so that the refresh that follows
    // keeps the nodes; changing this order would stop the medium with the wrong page current.
    SendCuePageNotify(&m_box, kBeforeSelection);
    cue->CurrentPage = page;
    m_rebuildTree = false;
    SendCuePageNotify(&m_box, kAfterSelection);
}

void CCueBoxViews::OnTreeDrop(wxCommandEvent& event)
{
    CMainItem* cue = m_context.copy;
    // Events from other controls are passed on untouched.
    if (!cue || !m_tree || event.GetEventObject() != m_tree) {
        event.Skip();
        return;
    }
    // The event's integer is the dragged page and its string the kind of drop: "remove", "end", or
    // anything else for a drop at the position in the extra long.
    const int dragged = event.GetInt();
    const wxString kind = event.GetString();
    if (kind == "remove") {
        bool verse = false;
        if (!RemovePlayOrderPage(*cue, dragged, verse))
            return;
        if (verse)
            SendCuePageNotify(&m_box, kCaptionChanged);
        // Removing a page shifts the positions of those behind it, so the nodes must be built anew
        // and not just reselected.
        m_rebuildTree = true;
        FillTree();
        SendCuePageNotify(&m_box, kAfterSelection);
        m_box.SetModified(true);
        return;
    }
    int position = static_cast<int>(event.GetExtraLong());
    bool accepted = false;
    if (kind == "end") {
        accepted = CanDropPlayOrderAtEnd(*cue, dragged);
        // The end is one past the last page: with 4 pages the position is 4.
        position = cue->GetPageCount();
    } else {
        accepted = CanDropPlayOrderPage(*cue, dragged, position);
    }
    // The move stands last because it is the test that changes the cue. A refused drop or a
    // negative result leaves without a notice and without marking the box modified.
    if (!accepted || !cue->IsMediaItem() || MovePlayOrderPage(*cue, dragged, position) < 0)
        return;
    m_rebuildTree = true;
    FillTree();
    m_box.SetModified(true);
    SendCuePageNotify(&m_box, kAfterSelection);
}

// ---------------------------------------------------------------- file drops

bool CCueBoxViews::DropFiles(const wxArrayString& files)
{
    CMainItem* cue = m_context.copy;
    auto* media = cue && cue->IsMediaItem() ? static_cast<CMediaItem*>(cue) : nullptr;
    // Several files, or one that does not suit the page, are refused.
    if (!media || m_context.multiple || files.size() != 1)
        return false;
    const wxString& path = files[0];
    // The file's media type is mapped to a cue type so that the rule can weigh it against the page
    // shown and the type of the cue.
    const int fileType = MediaTypeToCueType(GetMediaType(path, true));
    if (!AcceptsDroppedFile(m_context.page, cue->GetCueType(), fileType))
        return false;
    // The page shown decides which source the file replaces: the cue's content, its current
    // background or its current soundtrack. Other pages return before anything is marked modified.
    switch (m_context.page) {
    case PageForeground: media->SetContent(path, kSourceFile); break;
    case PageBackground: GetCurrentBGMediaData(*media).SetSource(path, kSourceFile, media, kLayerBackground); break;
    case PageSoundtrack:
        media->GetCurrentSoundtrackData().SetSource(path, kSourceFile, media, kLayerSoundtrack);
        break;
    default: return false;
    }
    m_rebuildTree = true;
    m_box.SetModified(true);
    m_box.RefreshAll(true);
    return true;
}

// ---------------------------------------------------------------- play-order commands

bool CCueBoxViews::ShowTreeMenu(const wxPoint& clientPoint)
{
    CMainItem* cue = m_context.copy;
    if (!cue || !m_tree || m_context.page == PageStage)
        return false;
    const int type = cue->GetCueType();
    if (type != CueTypeText && type != CueTypeBible)
        return false;
    wxMenu menu(LoadResString(kPlayOrderTitle));
    // A zero stands for a separator.
    const int entries[] = {kCmdCut, kCmdCopy, kCmdPaste, kCmdDelete, 0, kCmdApplyTemplate, kCmdSaveAsTemplate,
                           kCmdTemplateProperties};
    for (int id : entries) {
        if (id == 0) {
            menu.AppendSeparator();
            continue;
        }
        menu.Append(id, LoadResString(static_cast<unsigned>(id)));
        // The state is taken as the menu is built, with the same test that the command handler
        // applies again before running.
        menu.Enable(id, IsPlayOrderCommandEnabled(id));
    }
    // The commands go to the box, which owns the copy.
    return m_box.PopupMenu(&menu, m_box.ScreenToClient(m_tree->ClientToScreen(clientPoint)));
}

// Decides both how the menu looks and whether a command may run, so each case must also cover what
// RunPlayOrderCommand takes for granted, such as a text cue and a valid current page.
bool CCueBoxViews::IsPlayOrderCommandEnabled(int id) const
{
    CMainItem* cue = m_context.copy;
    CTextItem* text = TextOf(cue);
    switch (id) {
    case kCmdExpandAll: case kCmdCollapseAll: return m_tree != nullptr;
    case kCmdApplyTemplate: case kCmdSaveAsTemplate: return cue != nullptr && m_box.IsShown();
    // Template Properties needs the template gallery, which the box does not host.
    case kCmdTemplateProperties: return false;
    case kCmdCopy: return text && text->CurrentPage >= 0 && text->CurrentPage < text->GetPageCount();
    case kCmdCut: return text && text->GetPageCount() > 1 && IsPlayOrderCommandEnabled(kCmdCopy);
    case kCmdPaste: return text && text->CanPastePagesFromSystemClipboard();
    case kCmdDelete: {
        // The range checks must come before the slide is looked up, since CurrentPage can be -1.
        if (!text || text->GetPageCount() <= 1 || text->CurrentPage < 0 || text->CurrentPage >= text->GetPageCount())
            return false;
        // In a lyric cue Delete takes the whole stanza, so it is offered only on the slide that
        // starts one.
        return text->GetCueType() != CueTypeLyric || text->Slides[text->CurrentPage].StartsStanza();
    }
    case kCmdRemoveAll: return text && text->GetCueType() == CueTypeLyric && text->GetPageCount() > 0;
    default: return false;
    }
}

void CCueBoxViews::RunPlayOrderCommand(int id)
{
    CMainItem* cue = m_context.copy;
    CTextItem* text = TextOf(cue);
    // The shared ending of commands that alter the pages: the tree is marked for rebuilding before
    // the box refreshes.
    auto changed = [this] {
        m_rebuildTree = true;
        m_box.SetModified(true);
        m_box.RefreshAll(true);
    };
    // The current object: the current page with the continuation pages of its stanza.
    auto removeCurrent = [text] {
        int first = 0, end = 0;
        // The range is clamped to the slides and its end is exclusive: first 2 and end 5 remove
        // the three slides 2, 3 and 4.
        text->GetStanzaRange(first, end);
        first = std::max(first, 0);
        end = std::min(end, text->Slides.GetSize());
        if (first < end)
            text->Slides.RemoveAt(first, end - first);
        // The slide that moves up into the gap becomes current. If none did, no page is current:
        // with 5 slides and the range 3 to 5 removed, 3 remain, and a current page of 3 becomes
        // -1.
        if (text->CurrentPage >= text->Slides.GetSize())
            text->CurrentPage = -1;
    };
    switch (id) {
    case kCmdExpandAll:
    case kCmdCollapseAll: {
        wxTreeItemIdValue cookie;
        // The header is the root's first child. Only its direct children are opened or closed; the
        // header itself stays as it is.
        const wxTreeItemId header = m_tree->GetFirstChild(m_tree->GetRootItem(), cookie);
        if (!header.IsOk())
            break;
        for (wxTreeItemId node = m_tree->GetFirstChild(header, cookie); node.IsOk();
             node = m_tree->GetNextChild(header, cookie))
            if (m_tree->ItemHasChildren(node))
                id == kCmdExpandAll ? m_tree->Expand(node) : m_tree->Collapse(node);
        break;
    }
    case kCmdCopy: text->CopyPagesToSystemClipboard(); break;
    case kCmdCut:
        // The pages go only after the clipboard has taken them, so a failed copy loses nothing.
        if (text->CopyPagesToSystemClipboard()) {
            removeCurrent();
            changed();
        }
        break;
    case kCmdPaste:
        if (text->PastePagesFromSystemClipboard())
            changed();
        break;
    case kCmdDelete:
        if (ShowWindowMessageBox(&m_box, LoadResString(kAskDeleteObject), wxString(), MB_OKCANCEL | MB_ICONQUESTION) !=
            IDOK)
            break;
        if (text->GetCueType() == CueTypeText) {
            // A plain text cue loses its current page only.
            text->Slides.RemoveAt(text->CurrentPage);
            // Unlike removeCurrent, this steps back to the new last page: deleting page 3 of 4,
            // counted from 0, makes page 2 current.
            if (text->CurrentPage >= text->Slides.GetSize())
                text->CurrentPage = text->Slides.GetSize() - 1;
        } else {
            removeCurrent();
        }
        changed();
        break;
    case kCmdRemoveAll:
        if (ShowWindowMessageBox(&m_box, LoadResString(kAskRemoveAll), wxString(), MB_OKCANCEL | MB_ICONQUESTION) !=
            IDOK)
            break;
        text->Slides.RemoveAll();
        text->CurrentPage = -1;
        changed();
        break;
    case kCmdApplyTemplate: {
        CTemplateDialogApply dialog(&m_box);
        dialog.SetItem(cue);
        if (dialog.ShowModal() != wxID_OK)
            break;
        // The second argument is true when the two disagree, that is, when the cue has a current
        // page but no sub items, or sub items but no current page.
        const bool hasPage = cue->CurrentPage >= 0;
        m_box.SetModified(true, !(hasPage == cue->HasSubItems()));
        m_box.RefreshAll(false);
        break;
    }
    case kCmdSaveAsTemplate: {
        CTemplateDialogSave dialog(&m_box);
        dialog.SetItem(cue);
        // Saving a template does not mark the cue modified; the box is only refreshed.
        if (dialog.ShowModal() == wxID_OK)
            m_box.RefreshAll(true);
        break;
    }
    default: break;
    }
}

// ---------------------------------------------------------------- Play Cue

void CCueBoxViews::PlayCue()
{
    // The preview is stopped before anything else, even if the cue then turns out not to be fit
    // for firing.
    StopMedia();
    CMainItem* cue = m_context.copy;
    // Checked again because the button's state dates from the last UI update.
    if (!cue || !cue->CanFire())
        return;
    IFiringHost& host = GetFiringHost();
    host.FireItem(cue, kPlayCueSource, &m_box, kPlayCueFlags, host.GetPlaybackMode(), 0);
}

// ---------------------------------------------------------------- the box's preview

void CCuePropertiesDialog2::ReleasePreview()
{
    if (m_views)
        m_views->Release();
}

void CCuePropertiesDialog2::SetItemAndReload(CMainItem* item)
{
    CSelectEngineEx::SetItem(item);
    RefreshPreview(0);
}

void CCuePropertiesDialog2::RefreshPreview(uint32_t)
{
    // One notification asks for the preview more than once (its own step, then the
    // refresh of the pages): the preview is shown again once, when the box is idle.
    if (!m_views || m_previewQueued)
        return;
    // Set before the call is queued, so three requests in a row lead to one Refresh.
    m_previewQueued = true;
    auto alive = m_alive;
    CallAfter([this, alive] {
        // The box may be gone by the time the queued call runs.
        if (!*alive)
            return;
        // Cleared before the refresh, so that a request made during it queues another one and is
        // not lost.
        m_previewQueued = false;
        if (m_views)
            m_views->Refresh();
    });
}

void CCuePropertiesDialog2::Stop()
{
    if (m_views)
        m_views->StopMedia();
}

long CCuePropertiesDialog2::GetMediaPosition(int)
{
    // The argument is ignored: the position is the preview's, or 0 when there are no views.
    return m_views ? m_views->GetMediaPosition() : 0;
}
