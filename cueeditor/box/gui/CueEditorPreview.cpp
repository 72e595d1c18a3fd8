/*
 * Drives two edit-over-preview windows that share one spot in a dialog: it creates them, shows one
 * at a time and passes item, flags, edits and commands to the current one. The switcher owns the
 * window pointers and the mode; the player adds the edited item, the two switches and the layer
 * bits, and Show() pushes all of that into the window. Setters called without showNow only record
 * state until the next Show(). The transport calls go through GetLayer(), which finds a layer only
 * in text mode, so in stage mode they do nothing.
 */
#include "cueeditor/box/gui/CueEditorPreview.h"

#include "base/GlobalHelpers.h"
#include "editor/DocumentFormats.h"
#include "editor/TextControl.h"
#include "cueeditor/bars/gui/TextOperationDialog.h"
#include "cueeditor/bars/gui/TextPaletteDialog.h"
#include "cueeditor/box/CueBoxViewRules.h"
#include "frame/gui/SelectEngine.h"
#include "model/TextItem.h"
#include "output/gui/PreviewEditWnd.h"
#include "output/gui/StageEditWnd.h"

namespace {

constexpr unsigned kNewTextCueName = 51946;   // "(new Text cue)"
constexpr uint32_t kShowFlag = 0x800;
constexpr uint32_t kLeaveOutBackground = 4;
constexpr uint32_t kLeaveOutForeground = 8;

} // namespace

// ---------------------------------------------------------------- switcher

CPreviewSwitcher::CPreviewSwitcher()
    : m_text(new CPreviewEditWnd()), m_stage(new CStageEditWnd()), m_textAlive(std::make_shared<bool>(false)),
      m_stageAlive(std::make_shared<bool>(false))
{
}

CPreviewSwitcher::~CPreviewSwitcher()
{
    // Created windows belong to their parent unless they are still there; the ones never
    // created are plain objects.
    if (*m_textAlive)
        m_text->Destroy();
    else if (!m_text->GetHandle())
        delete m_text;
    if (*m_stageAlive)
        m_stage->Destroy();
    else if (!m_stage->GetHandle())
        delete m_stage;
}

// A window is handed out only while its alive flag is set, so callers get null for one that was
// not created or that its parent has already destroyed. GetTextPreview() and GetStageEditor()
// return the raw pointers without this check, which is why callers test the current window first.
wxWindow* CPreviewSwitcher::GetWindowForMode(int mode) const
{
    if (mode == PreviewModeText && *m_textAlive)
        return m_text;
    if (mode == PreviewModeStage && *m_stageAlive)
        return m_stage;
    return nullptr;
}

void CPreviewSwitcher::CreateWindows(int placeholderId, wxWindow* parent)
{
    wxWindow* placeholder = parent ? parent->FindWindow(placeholderId) : nullptr;
    const wxRect rect = placeholder ? placeholder->GetRect() : wxRect(0, 0, 320, 240);
    if (!m_text->GetHandle() && m_text->CreatePreviewWindow(rect, parent)) {
        *m_textAlive = true;
        // The handler holds its own reference to the flag, so it can still write to it if the
        // window is destroyed after the switcher is gone.
        auto alive = m_textAlive;
        m_text->Bind(wxEVT_DESTROY, [alive, text = m_text](wxWindowDestroyEvent& event) {
            // Destroy events are command events and travel up from child windows, so only the
            // window's own destruction may clear the flag.
            if (event.GetEventObject() == text)
                *alive = false;
            event.Skip();
        });
    }
    if (!m_stage->GetHandle() && m_stage->CreatePreviewWindow(rect, parent)) {
        *m_stageAlive = true;
        auto alive = m_stageAlive;
        m_stage->Bind(wxEVT_DESTROY, [alive, stage = m_stage](wxWindowDestroyEvent& event) {
            if (event.GetEventObject() == stage)
                *alive = false;
            event.Skip();
        });
    }
}

// ---------------------------------------------------------------- player

CCueEditorPreview::CCueEditorPreview(int placeholderId, wxWindow* parent)
{
    m_switcher.CreateWindows(placeholderId, parent);
    const int width = parent ? parent->GetClientSize().x : 0;
    // Centres each window across the parent and keeps its top: a window 320 wide in a client area
    // 800 wide goes to x = 240.
    for (int mode : {PreviewModeText, PreviewModeStage}) {
        if (wxWindow* window = m_switcher.GetWindowForMode(mode)) {
            const wxRect rect = window->GetRect();
            window->Move((width - rect.width) / 2, rect.y);
            window->Show();
        }
    }
    // The switcher starts in PreviewModeNone, so there is no current window to hide here and the
    // text window becomes the current one. The loop above has shown both windows, hence the
    // explicit hiding of the stage window below.
    if (m_switcher.GetMode() != PreviewModeText) {
        if (wxWindow* current = m_switcher.GetCurrent())
            current->Hide();
        m_switcher.SetMode(PreviewModeText);
        if (wxWindow* current = m_switcher.GetCurrent())
            current->Show();
    }
    if (wxWindow* stage = m_switcher.GetWindowForMode(PreviewModeStage))
        stage->Hide();
}

CCueEditorPreview::~CCueEditorPreview() = default;

CPreview* CCueEditorPreview::CurrentPreview() const
{
    return dynamic_cast<CPreview*>(m_switcher.GetCurrent());
}

// Only visibility and mode change here. The window switched to gets the item and flags at the next
// Show(), and the palette stays connected as it was until ConnectTextPalette() is called again.
void CCueEditorPreview::SelectMode(int mode)
{
    if (mode == m_switcher.GetMode())
        return;
    if (wxWindow* current = m_switcher.GetCurrent())
        current->Hide();
    m_switcher.SetMode(mode);
    if (wxWindow* current = m_switcher.GetCurrent())
        current->Show();
}

// Passing the same pointer again does nothing, so changes inside the current item need a direct
// Show(). The edit must be ended before m_item changes, while window and player still refer to the
// same cue. A null item with showNow clears the preview.
void CCueEditorPreview::SetItem(CMainItem* item, bool showNow)
{
    if (item == m_item)
        return;
    // The in-place edit goes into the cue the window showed.
    SetWindowValue(true);
    if (IsPlaying())
        Stop();
    m_item = item;
    if (showNow)
        Show();
}

void CCueEditorPreview::SetSwitchA(bool value, bool showNow)
{
    if (value == m_switchA)
        return;
    m_switchA = value;
    if (showNow) {
        // Show() gives the item to the window again, so the typed text is committed to it first.
        StoreEditedText();
        Show();
    }
}

void CCueEditorPreview::SetSwitchB(bool value, bool showNow)
{
    if (value == m_switchB)
        return;
    m_switchB = value;
    if (showNow) {
        StoreEditedText();
        Show();
    }
}

void CCueEditorPreview::SetLayer(int layer, bool showNow)
{
    int bits = 0;
    switch (layer) {
    case 1: bits = PreviewLayerBackground; break;
    case 2: bits = PreviewLayerForeground; break;
    case 3: bits = PreviewLayerSoundtrack; break;
    default: break;
    }
    const int all = PreviewLayerForeground | PreviewLayerBackground | PreviewLayerSoundtrack;
    // Replaces just the three layer bits and keeps any others. From the initial 3 (foreground and
    // background), layer 1 gives (3 & ~0x23) | 2 = 2; a number outside 1 to 3 leaves no layer
    // selected.
    const int next = (m_layerBits & ~all) | bits;
    if (next == m_layerBits)
        return;
    m_layerBits = next;
    if (showNow)
        Show();
}

// The switches act inverted: a switch that is off adds a leave-out bit. With the initial layer
// bits 3 and both switches on the result is 0x803; turning switch A off makes it 0x807, turning
// only B off 0x80B.
uint32_t CCueEditorPreview::ShowFlags() const
{
    uint32_t flags = static_cast<uint32_t>(m_layerBits) | kShowFlag;
    if (!m_switchA)
        flags |= kLeaveOutBackground;
    if (!m_switchB)
        flags |= kLeaveOutForeground;
    return flags;
}

void CCueEditorPreview::Show()
{
    wxWindow* current = m_switcher.GetCurrent();
    if (!current)
        return;
    if (!m_item) {
        if (auto* preview = dynamic_cast<CPreview*>(current))
            preview->Clear();
        return;
    }
    if (m_switcher.GetMode() == PreviewModeStage)
        m_switcher.GetStageEditor()->EditItem(m_item, current->GetParent(), ShowFlags());
    else
        m_switcher.GetTextPreview()->EditItem(m_item, current->GetParent(), ShowFlags());
}

void CCueEditorPreview::SetWindowValue(bool store)
{
    if (m_switcher.GetMode() == PreviewModeStage) {
        if (CStageEditWnd* stage = GetStageEditor(); stage && m_switcher.GetCurrent())
            stage->EndEdit(store);
    } else if (CPreview* preview = CurrentPreview()) {
        preview->EndEdit(store);
    }
    // The medium is stopped whatever the value of store; StoreEditedText() is the way to commit
    // text and let it run on.
    if (CMotionManager* layer = GetLayer())
        layer->Stop(0);
}

// The order of the tests decides when several bits are set: background wins over foreground, and
// foreground over soundtrack, so the initial bits give 0.
int CCueEditorPreview::ShownLayerIndex() const
{
    if (m_switcher.GetMode() != PreviewModeText)
        return -1;
    if (m_layerBits & PreviewLayerBackground)
        return 0;
    if (m_layerBits & PreviewLayerForeground)
        return 1;
    if (m_layerBits & PreviewLayerSoundtrack)
        return 2;
    return -1;
}

CMotionManager* CCueEditorPreview::GetLayer()
{
    const int index = ShownLayerIndex();
    CPreview* preview = CurrentPreview();
    if (index < 0 || !preview)
        return nullptr;
    return preview->GetLayerForDeck(index, 0);
}

CueEditorMediaTimes CCueEditorPreview::GetMediaTimes()
{
    CueEditorMediaTimes times;
    CMotionManager* layer = GetLayer();
    if (!layer)
        return times;
    times.valid = IsMotionActive(*layer);
    if (!times.valid)
        return times;
    // With marks 1000 and 9000 and the medium at 4000, elapsed is 3000, remaining 5000 and
    // position 4000.
    const int position = static_cast<int>(GetMotionPosition(*layer));
    times.startMark = static_cast<int>(layer->m_playFrom);
    times.endMark = static_cast<int>(layer->m_playTo);
    times.elapsed = position - times.startMark;
    times.remaining = times.endMark - position;
    times.position = times.elapsed + times.startMark;
    // With a live player window the times shift by one: in the same example elapsed becomes 3001,
    // remaining 4999 and the end mark 8999. Position was worked out before this and stays 4000.
    if (layer->m_playerWindow && layer->m_playerWindow->IsWindow()) {
        ++times.elapsed;
        --times.remaining;
        --times.endMark;
    }
    return times;
}

// Stricter than IsPlaying() about position: a medium still at or before its start mark does not
// count. Live capture counts at once, before the position is looked at.
bool CCueEditorPreview::IsPlayingMedia()
{
    CMotionManager* layer = GetLayer();
    if (!layer)
        return false;
    if (layer->IsLiveCapture())
        return true;
    if (GetMotionPosition(*layer) <= layer->m_playFrom)
        return false;
    return !layer->IsAudioFadeRunning(false);
}

bool CCueEditorPreview::TakeTitleFromText()
{
    auto* text = dynamic_cast<CTextItem*>(m_item);
    if (!text || text->GetCueType() != CueTypeText || text->Foreground.SourceType != kSourceEmbeddedText)
        return false;
    CPreview* preview = CurrentPreview();
    CTextControl* control = preview ? preview->GetEditControl() : nullptr;
    // The title is replaced only while it is still the placeholder for a new text cue, so a title
    // set otherwise is never overwritten. The text is read from the edit control, so it need not
    // be committed first.
    if (!control || text->Title != LoadResString(kNewTextCueName))
        return false;
    const wxString title = FirstTextLine(control->GetText(FileTypeWideText, false));
    if (title.empty())
        return false;
    text->SetTitle(title);
    return true;
}

void CCueEditorPreview::Play()
{
    if (CMotionManager* layer = GetLayer())
        layer->Play(0);
}

void CCueEditorPreview::Pause()
{
    if (CMotionManager* layer = GetLayer())
        layer->Pause(0);
}

void CCueEditorPreview::Stop()
{
    if (CMotionManager* layer = GetLayer())
        layer->Stop(0);
}

void CCueEditorPreview::Seek(int position)
{
    if (CMotionManager* layer = GetLayer())
        layer->Seek(position);
}

void CCueEditorPreview::Mute(bool mute)
{
    if (CMotionManager* layer = GetLayer())
        MuteMotion(*layer, mute);
}

// A layer that is not playing counts as finished. Without a layer both this and IsPlaying() return
// false, so one is not simply the opposite of the other.
bool CCueEditorPreview::IsFinished()
{
    CMotionManager* layer = GetLayer();
    return layer && (layer->IsFinished(false) || !layer->IsPlaying());
}

bool CCueEditorPreview::IsPlaying()
{
    CMotionManager* layer = GetLayer();
    return layer && layer->IsPlaying() && !layer->IsAudioFadeRunning(false);
}

// Returns 0 when there is no layer, which a caller cannot tell from a medium at position 0.
long CCueEditorPreview::GetMediaPosition()
{
    CMotionManager* layer = GetLayer();
    return layer ? GetMotionPosition(*layer) : 0;
}

// Applies to the text window even while the stage window is the current one.
void CCueEditorPreview::EnableTextEditing(bool enable)
{
    if (CPreviewEditWnd* text = GetTextPreview(); text && m_switcher.GetWindowForMode(PreviewModeText))
        text->SetEditable(enable);
}

void CCueEditorPreview::FocusTextEditor()
{
    if (m_switcher.GetMode() == PreviewModeStage) {
        if (m_switcher.GetCurrent())
            GetStageEditor()->FocusEditor();
    } else if (CPreview* preview = CurrentPreview()) {
        preview->FocusEditor();
    }
}

void CCueEditorPreview::StoreEditedText()
{
    if (m_switcher.GetMode() == PreviewModeStage) {
        if (m_switcher.GetCurrent())
            GetStageEditor()->CommitEdit();
    } else if (CPreview* preview = CurrentPreview()) {
        preview->CommitEdit();
    }
}

// In text mode the result is true whatever the window does with the id. In stage mode the command
// goes out as a menu event, and the result tells whether a handler took it.
bool CCueEditorPreview::RouteCommand(int id)
{
    wxWindow* current = m_switcher.GetCurrent();
    if (!current)
        return false;
    if (m_switcher.GetMode() == PreviewModeText) {
        GetTextPreview()->ExecuteCommand(id);
        return true;
    }
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetEventObject(current);
    return current->GetEventHandler()->ProcessEvent(command);
}

void CCueEditorPreview::ConnectTextPalette(CTextPaletteDialog* palette)
{
    if (!palette)
        return;
    // The shown editor tells the palette of its text notices.
    if (m_switcher.GetMode() == PreviewModeStage && m_switcher.GetCurrent()) {
        GetStageEditor()->SetNotifyWindow(palette);
        palette->SetSizeValidator(GetStageEditor()->GetFontDialogData());
        return;
    }
    CPreview* preview = CurrentPreview();
    if (preview)
        preview->SetNotifyWindow(palette);
    // Without a current preview the palette is given null, so it does not keep the font data of a
    // window connected earlier.
    palette->SetSizeValidator(preview ? preview->GetFontDialogData() : nullptr);
}

// The bar is bound to the text window whatever the mode, so it needs no new call after
// SelectMode().
void CCueEditorPreview::AttachEditWindow(CTextOperationDialog* bar)
{
    CPreviewEditWnd* text = GetTextPreview();
    if (bar && text && m_switcher.GetWindowForMode(PreviewModeText))
        bar->SetTarget(text, text->GetFontDialogData());
}
