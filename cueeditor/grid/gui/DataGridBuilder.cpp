/*
 * Shows a lyric cue's song fields in three grid categories and writes edits straight back into the
 * cue, telling the box afterwards. Build discards the old items and runs the three fill steps,
 * which do nothing without a grid and a lyric cue. The content step also hooks the grid's
 * selection event, through which each limited field's editor gets a length check while typing;
 * that hook stays until ReleaseGrid. Items are recognised by caption id, which is translated to a
 * second id for limits and tooltips.
 */
#include "cueeditor/grid/gui/DataGridBuilder.h"

#include "base/GlobalHelpers.h"
#include "controls/gui/PropertyItems.h"
#include "cueeditor/box/CueBoxRules.h"
#include "cueeditor/grid/CueNameHooks.h"
#include "cueeditor/grid/gui/ChoiceAdapters.h"
#include "cueeditor/grid/gui/CommandGridBuilder.h"
#include "cueeditor/grid/gui/GridItems.h"
#include "model/LyricItem.h"

#include <wx/button.h>
#include <wx/propgrid/editors.h>
#include <wx/textctrl.h>

namespace {

constexpr int kInfoLines = 4;
constexpr wchar_t kCopyrightSign = 0x00A9;

// Translates a caption id to the id that the limit and tooltip functions take. The creation and
// modification times have none and give 0.
unsigned DataIdOf(unsigned captionId)
{
    switch (captionId) {
    case kDataTitle: return kDataTitleId;
    case kDataCueName: return kDataCueNameId;
    case kDataAuthor: return kDataAuthorId;
    case kDataCopyright: return kDataCopyrightId;
    case kDataSongId: return kDataSongIdId;
    case kDataCCLI: return kDataCCLIId;
    case kDataPage: return kDataPageId;
    case kDataInfo: return kDataInfoId;
    default: return 0;
    }
}

// The copy edit with a button beside it: the edit keeps its selection while the button
// has the focus.
class CEditCopyButtonEditor : public wxPGTextCtrlAndButtonEditor {
public:
    wxString GetName() const override { return "CantivoEditCopyButton"; }
    wxPGWindowList CreateControls(wxPropertyGrid* grid, wxPGProperty* property, const wxPoint& pos,
                                  const wxSize& size) const override
    {
        wxSize buttonSize;
        // The button comes first because its width is taken off the edit: of 200 pixels with a 20
        // pixel button, the edit gets 180.
        wxWindow* button = grid->GenerateEditorButton(pos, size);
        buttonSize = button->GetSize();
        auto* edit = new CInplaceEditCopy(grid->GetPanel(), wxID_ANY, property->GetValueAsString());
        edit->SetPosition(pos);
        edit->SetSize(size.x - buttonSize.x, size.y);
        edit->SetFocus();
        return wxPGWindowList(edit, button);
    }
};

wxPGEditor* EditCopyButtonEditor()
{
    // The static registers the editor once, on first use, and the property grid library owns it
    // from then on.
    static wxPGEditor* editor = wxPropertyGrid::RegisterEditorClass(new CEditCopyButtonEditor());
    return editor;
}

class CCopyrightItem : public CInPlaceButtonItem<CCustomItemEditCopy> {
public:
    explicit CCopyrightItem(const wxString& value) : CInPlaceButtonItem<CCustomItemEditCopy>(wxString(), value)
    {
        SetEditor(EditCopyButtonEditor());
    }
};

} // namespace

CPropertiesDataGridBuilder::~CPropertiesDataGridBuilder() = default;

CLyricItem* CPropertiesDataGridBuilder::Lyric() const
{
    CMainItem* cue = GetCue();
    // The cue type is tested before the downcast, so callers get null for no cue as well as for a
    // cue of another type.
    return cue && cue->GetCueType() == CueTypeLyric ? static_cast<CLyricItem*>(cue) : nullptr;
}

wxPGProperty* CPropertiesDataGridBuilder::GetItem(unsigned captionId) const
{
    switch (captionId) {
    case kDataTitle: return m_title;
    case kDataCueName: return m_cueName;
    case kDataAuthor: return m_author;
    case kDataCopyright: return m_copyright;
    case kDataSongId: return m_songId;
    case kDataCCLI: return m_ccli;
    case kDataPage: return m_page;
    case kDataInfo: return m_info;
    default: return nullptr;
    }
}

wxPGProperty* CPropertiesDataGridBuilder::AddSongItem(wxPGProperty* category, unsigned captionId, const wxString& value)
{
    wxPGProperty* item = AddTextItem(category, captionId, value);
    if (item)
        item->SetHelpString(FormatSongFieldTooltip(DataIdOf(captionId), value));
    return item;
}

void CPropertiesDataGridBuilder::Build()
{
    for (int slot : {SlotContent, SlotFormat, SlotIn}) {
        ForgetBindings(GetCategory(slot));
        RemoveAllChildren(GetCategory(slot));
    }
    // The items were just removed. Without this reset, a fill step that returns early would leave
    // the members pointing at deleted items.
    m_title = m_cueName = m_author = m_copyright = m_songId = m_ccli = m_page = m_info = nullptr;
    BuildContentCategory(LoadResString(213));
    BuildFormatCategory(LoadResString(215));
    BuildInCategory(LoadResString(219));
}

void CPropertiesDataGridBuilder::BuildContentCategory(wxString)
{
    CLyricItem* cue = Lyric();
    if (!GetGrid() || !cue)
        return;
    WatchEditor(nullptr);
    wxPGProperty* category = EnsureCategory(SlotContent, LoadResString(60092));
    m_title = AddSongItem(category, kDataTitle, cue->SongTitle);
    const wxString name = cue->GetName();
    m_cueName = AddEditChoiceItem(category, kDataCueName, name);
    ChoiceList names;
    names.entries.push_back({name, 0});
    const wxString automatic = cue->GetDefaultName();
    // The default name is offered as a second choice only if the cue has a title of its own that
    // differs from it. An empty title, or one equal to the default, leaves the current name alone
    // in the list.
    if (automatic != cue->Title && !cue->Title.empty())
        names.entries.push_back({automatic, 1});
    names.current = 0;
    FillEditChoices(m_cueName, names);
    m_cueName->SetHelpString(FormatSongFieldTooltip(kDataCueNameId, name));
    m_author = AddSongItem(category, kDataAuthor, cue->Author);
    m_copyright = AddCustomItem(category, kDataCopyright, new CCopyrightItem(cue->Copyright));
    if (m_copyright) {
        m_copyright->SetHelpString(FormatSongFieldTooltip(kDataCopyrightId, cue->Copyright));
        AddInPlaceButton(m_copyright, LoadResString(41896), PictureCopyright);
    }
    m_songId = AddSongItem(category, kDataSongId, cue->SongID);
}

void CPropertiesDataGridBuilder::BuildFormatCategory(wxString)
{
    CLyricItem* cue = Lyric();
    if (!GetGrid() || !cue)
        return;
    wxPGProperty* category = EnsureCategory(SlotFormat, LoadResString(60093));
    m_ccli = AddSongItem(category, kDataCCLI, cue->CCLI);
    m_page = AddSongItem(category, kDataPage, cue->Hymnal);
}

void CPropertiesDataGridBuilder::BuildInCategory(wxString)
{
    CLyricItem* cue = Lyric();
    if (!GetGrid() || !cue)
        return;
    wxPGProperty* category = EnsureCategory(SlotIn, LoadResString(60094));
    AddTextItem(category, kDataCreated, FormatCueTime(cue->CreateTime))->ChangeFlag(wxPG_PROP_READONLY, true);
    AddTextItem(category, kDataModified, FormatCueTime(cue->ModificationTime))->ChangeFlag(wxPG_PROP_READONLY, true);
    m_info = AddMultiLineItem(category, kDataInfo, cue->Info, kInfoLines);
}

// Runs on every content build, so the flag keeps the handler bound once; a second binding would
// call it twice per selection.
void CPropertiesDataGridBuilder::WatchEditor(wxPGProperty*)
{
    if (m_watching || !GetGrid())
        return;
    m_watching = true;
    GetGrid()->Bind(wxEVT_PG_SELECTED, &CPropertiesDataGridBuilder::OnGridSelected, this);
}

wxPropertyGrid* CPropertiesDataGridBuilder::ReleaseGrid(bool keepShown)
{
    // The grid outlives this builder: its handler goes first.
    if (m_watching && GetGrid())
        GetGrid()->Unbind(wxEVT_PG_SELECTED, &CPropertiesDataGridBuilder::OnGridSelected, this);
    // Cleared so that a later build can hook the next grid. The base release comes last because
    // the unbinding above still needs GetGrid().
    m_watching = false;
    return CCuePropertiesGridBuilder::ReleaseGrid(keepShown);
}

void CPropertiesDataGridBuilder::OnGridSelected(wxPropertyGridEvent& event)
{
    event.Skip();
    wxPGProperty* item = event.GetProperty();
    if (!item || SongFieldLimit(DataIdOf(GetItemId(item))) == 0)
        return;
    // The editor exists once the selection has settled.
    wxPropertyGrid* grid = GetGrid();
    std::weak_ptr<bool> alive = AliveToken();
    grid->CallAfter([this, alive, grid, item] {
        // This runs later from the event queue, when the builder may be gone, its grid released or
        // another item selected. The alive token must be tested first, since GetGrid() already
        // uses the builder. The item is only compared here, so a stale pointer is not followed.
        if (alive.expired() || GetGrid() != grid || grid->GetSelection() != item)
            return;
        wxWindow* editor = item == m_info ? static_cast<wxWindow*>(GetNotesBox()) : grid->GetEditorControl();
        // The client data marks the item an editor is already watched for, so selecting the same
        // item again on the same control adds no second handler. Once the mark names another item,
        // the older handler stays silent.
        if (!editor || editor->GetClientData() == item)
            return;
        editor->SetClientData(item);
        // "Cue Name" is edited in a combo box: its text is a text entry as well.
        editor->Bind(wxEVT_TEXT, [this, item, editor](wxCommandEvent& text) {
            text.Skip();
            if (editor->GetClientData() == item)
                LimitEditText(item, dynamic_cast<wxTextEntry*>(editor));
        });
    });
}

void CPropertiesDataGridBuilder::LimitEditText(wxPGProperty* item, wxTextEntry* edit)
{
    const int limit = SongFieldLimit(DataIdOf(GetItemId(item)));
    if (!edit || limit <= 0)
        return;
    const wxString text = edit->GetValue();
    // A text of exactly the limit passes. With a limit of 5, "Hello" stays and "Hello!" is cut
    // back to "Hello" with a beep.
    if (static_cast<int>(text.length()) <= limit)
        return;
    CueEditorBeep();
    edit->SelectAll();
    // ChangeValue sends no text event, unlike SetValue, so the cut does not call this check again.
    edit->ChangeValue(text.Left(static_cast<size_t>(limit)));
    edit->SetInsertionPointEnd();
    if (auto* text = dynamic_cast<wxTextCtrl*>(edit))
        text->ShowPosition(text->GetLastPosition());
}

void CPropertiesDataGridBuilder::InsertCopyrightSign()
{
    auto* item = dynamic_cast<CCustomItemEditCopy*>(m_copyright);
    CInplaceEditCopy* edit = item ? item->GetInplaceEdit() : nullptr;
    if (!edit)
        return;
    edit->SetFocus();
    // Pressing the button took the focus from the edit, so the stored selection is put back after
    // refocusing. The sign then replaces it: "abcd" with "bc" selected becomes "a©d", and an empty
    // selection inserts at the caret.
    edit->SetSelection(edit->GetStoredSelectionStart(), edit->GetStoredSelectionEnd());
    edit->ShowPosition(edit->GetInsertionPoint());
    edit->WriteText(wxString(kCopyrightSign));
}

bool CPropertiesDataGridBuilder::OnItemValueChanged(int code, wxPGProperty* item)
{
    if (code == GridInPlaceButton) {
        if (!item || item != m_copyright)
            return false;
        InsertCopyrightSign();
        return true;
    }
    CLyricItem* cue = Lyric();
    if (code != GridValueChanged || !item || !cue)
        return false;
    const unsigned id = GetItemId(item);
    const wxString value = item->GetValueAsString();
    wxString* field = nullptr;
    switch (id) {
    case kDataTitle: field = &cue->SongTitle; break;
    case kDataAuthor: field = &cue->Author; break;
    case kDataCopyright: field = &cue->Copyright; break;
    case kDataSongId: field = &cue->SongID; break;
    case kDataCCLI: field = &cue->CCLI; break;
    case kDataPage: field = &cue->Hymnal; break;
    case kDataInfo: field = &cue->Info; break;
    default: break;
    }
    // Info is the multi-line item, so its text alone is converted to Windows line breaks before it
    // is stored.
    if (field) {
        *field = id == kDataInfo ? ToWindowsLineBreaks(value) : value;
        item->SetHelpString(FormatSongFieldTooltip(DataIdOf(id), value));
        NotifyBox(NotifyStopMedia);
        // The header, footer and title screen show these fields: their stored text and
        // height follow before the pages are laid out again.
        cue->RefreshPartFields();
        NotifyBox(NotifyContentRefresh);
        return true;
    }
    if (id != kDataCueName)
        return false;
    const wxPGChoices& choices = item->GetChoices();
    bool offered = false;
    for (unsigned i = 0; i < choices.GetCount(); ++i)
        offered = offered || choices.GetLabel(i) == value;
    // A typed name that is not listed becomes a new choice and is then selected. With two choices
    // present it gets the value 3, clear of the existing 0 and 1.
    if (!offered) {
        const int count = static_cast<int>(choices.GetCount());
        item->AddChoice(value, count + 1);
        SetGridItemValue(item, value);
    }
    // An unchanged name skips the renaming but still reaches the final notification. Both hooks
    // are optional; without a rename hook the title is set directly.
    if (value != cue->GetName()) {
        CueNameHooks& hooks = GetCueNameHooks();
        if (hooks.renameCue)
            hooks.renameCue(*cue, value);
        else
            cue->SetTitle(value);
        // The name is read back from the cue, so what gets remembered is the result of the
        // renaming rather than the typed text.
        if (hooks.rememberCueName)
            hooks.rememberCueName(cue->GetName());
        item->SetHelpString(FormatSongFieldTooltip(kDataCueNameId, value));
        NotifyBox(NotifyCaption);
    }
    NotifyBox(0);
    return true;
}
