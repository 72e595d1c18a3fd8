// The editing commands of the edit-on-preview window: clipboard and undo, character and
// paragraph formats, punctuation, data tags, slides, Bible passages, spelling, grid lines.
#include "output/gui/PreviewEditWnd.h"

#include "base/CommandIds.h"

#include "base/GlobalHelpers.h"
#include "editor/TextControl.h"
#include "editor/TextDocument.h"
#include "model/BibleItem.h"
#include "model/DBItem.h"
#include "model/Item.h"
#include "model/TextItem.h"
#include "model/gui/ItemClipboardGui.h"
#include "output/gui/EditWindowEvents.h"
#include "editor/gui/TextControlWindow.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <wx/menu.h>

namespace {

constexpr unsigned kUnableToInsertTag = 821;
constexpr unsigned kSpellingComplete = 822;

// From the cache: an enabling check must not wait on the window system.
bool ClipboardHasText()
{
    return CachedClipboardOffer().text;
}

// Without a profile the defaults of SpellCheckOptions stand. With one, the last argument is the
// value for a missing entry: always suggest, skip no words.
SpellCheckOptions ReadSpellOptions(IProfileValues* profile)
{
    SpellCheckOptions o;
    if (!profile)
        return o;
    o.AlwaysSuggest = profile->GetProfileInt("SpellChecker", "AlwaysSuggest", 1);
    o.IgnoreWordsInUppercase = profile->GetProfileInt("SpellChecker", "IgnoreWordsInUppercase", 0);
    o.IgnoreWordsWithNumbers = profile->GetProfileInt("SpellChecker", "IgnoreWordsWithNumbers", 0);
    return o;
}

// Section and entry names must match those in ReadSpellOptions, or the choices are lost between
// checks.
void WriteSpellOptions(IProfileValues* profile, const SpellCheckOptions& o)
{
    if (!profile)
        return;
    profile->WriteProfileInt("SpellChecker", "AlwaysSuggest", o.AlwaysSuggest);
    profile->WriteProfileInt("SpellChecker", "IgnoreWordsInUppercase", o.IgnoreWordsInUppercase);
    profile->WriteProfileInt("SpellChecker", "IgnoreWordsWithNumbers", o.IgnoreWordsWithNumbers);
}

bool IsLineBreak(char32_t c)
{
    return c == kParagraphEnd || c == kLineBreak;
}

} // namespace

// Built at the first call and shared from then on. The ids are the command numbers that
// ExecuteCommand switches on, and several keys may share one: Ctrl+X and Shift+Delete both give
// 57635.
const wxAcceleratorTable& CPreviewEditWnd::GetAcceleratorTable()
{
    static const wxAcceleratorTable table = [] {
        const wxAcceleratorEntry entries[] = {
            {wxACCEL_CTRL, 'X', 57635},           {wxACCEL_SHIFT, WXK_DELETE, 57635},
            {wxACCEL_CTRL, 'C', 57634},           {wxACCEL_CTRL, WXK_INSERT, 57634},
            {wxACCEL_CTRL, 'V', 57637},           {wxACCEL_SHIFT, WXK_INSERT, 57637},
            {wxACCEL_CTRL, 'A', 57642},           {wxACCEL_CTRL, 'L', 33201},
            {wxACCEL_CTRL, 'E', 33202},           {wxACCEL_CTRL, 'R', 33203},
            {wxACCEL_CTRL, 'B', 1489},            {wxACCEL_CTRL, 'I', 1490},
            {wxACCEL_CTRL, 'U', 1491},            {wxACCEL_ALT, '-', 32788},
            {wxACCEL_ALT, ';', 32786},            {wxACCEL_ALT, '\'', 32787},
            {wxACCEL_CTRL, 'M', 33212},           {wxACCEL_CTRL, 'T', 33213},
            {wxACCEL_CTRL, WXK_RETURN, 33324},    {wxACCEL_CTRL, WXK_NUMPAD_ENTER, 33324},
            {wxACCEL_CTRL, 'N', 33214},           {wxACCEL_NORMAL, WXK_F7, 33341},
            {wxACCEL_NORMAL, WXK_F1, 57670},
        };
        return wxAcceleratorTable(int(std::size(entries)), entries);
    }();
    return table;
}

void CPreviewEditWnd::BindCommands()
{
    // An empty state is enough here: only whether the id has a state is asked, not whether it is
    // enabled. Help, 57670, is named separately because it is decided outside the state function.
    auto ours = [](int id) {
        PreviewEditState probe;
        return GetPreviewEditCommandState(id, probe).has_value() || id == 57670;
    };
    // Bound for every id, so OnCommand has to skip the commands that are not this window's.
    Bind(wxEVT_MENU, &CPreviewEditWnd::OnCommand, this);
    Bind(wxEVT_UPDATE_UI, [this, ours](wxUpdateUIEvent& e) {
        if (ours(UnmapCommandId(e.GetId())))
            OnUpdateCommand(e);
        else
            e.Skip();
    });
}

// Asks for the command's state twice: with an empty probe to see whether the id belongs here, then
// with the real state to see whether it is enabled. Foreign ids are skipped on to other handlers,
// while a disabled command of this window is swallowed.
void CPreviewEditWnd::OnCommand(wxCommandEvent& event)
{
    PreviewEditState probe;
    // The keys' commands come with the toolkit's ids once the program has mapped them
    // (Ctrl+A as the toolkit's Select All); left to go on, the main window would take
    // them for its own.
    const int id = UnmapCommandId(event.GetId());
    if (!GetPreviewEditCommandState(id, probe).has_value() && id != 57670) {
        event.Skip();
        return;
    }
    // Keys reach commands without a menu's update; a disabled command does nothing.
    if (const auto state = GetPreviewEditCommandState(id, GetCommandState()); state && !state->enable)
        return;
    ExecuteCommand(id);
}

void CPreviewEditWnd::OnUpdateCommand(wxUpdateUIEvent& event)
{
    const int id = UnmapCommandId(event.GetId());
    if (id == 57670) {
        event.Enable(static_cast<bool>(PreviewEditHooks().showHelp));
        return;
    }
    // Inserting a passage needs the hook that lets the user choose one; without it the command is
    // off whatever the state says.
    if (id == 33430 && !PreviewEditHooks().choosePassage) {
        event.Enable(false);
        return;
    }
    const auto state = GetPreviewEditCommandState(id, GetCommandState());
    if (!state) {
        event.Skip();
        return;
    }
    event.Enable(state->enable);
    // Commands that carry no check value leave the item's mark alone.
    if (state->check)
        event.Check(*state->check);
}

// Takes a fresh snapshot at each call, for enabling and for the check before a command runs.
// Without an editor or a media cue, the fields that depend on them keep their defaults.
PreviewEditState CPreviewEditWnd::GetCommandState()
{
    PreviewEditState s;
    const CPreviewEditHooks& hooks = PreviewEditHooks();
    s.editor = m_editor != nullptr;
    s.textEditing = m_textEditing;
    s.editable = m_editable;
    if (m_editor) {
        const CharRange sel = EditorSel();
        s.selection = sel.cpMin != sel.cpMax;
        // Needs an editable control and text on the clipboard, so a clipboard that holds only an
        // image leaves Paste disabled.
        s.canPaste = m_editor->IsEditable() && ClipboardHasText();
        s.canUndo = m_editor->CanUndo();
        s.canRedo = m_editor->CanRedo();
        s.caretInTable = m_editor->IsCaretInTable();
    }
    s.hasCue = m_cue != nullptr;
    s.region = m_region;
    if (auto* media = dynamic_cast<CMediaItem*>(m_cue)) {
        s.cueType = media->GetCueType();
        s.gridLines = media->TextData.GridLines != 0;
        // A negative CurrentPage is read as page 0, and a page past the last slide is never a
        // title slide.
        const int page = std::max(media->CurrentPage, 0);
        s.titleSlide = page < media->Slides.GetSize() && media->Slides[page].SlideType == SlideTitle;
        s.canDeletePage = TextCue() && CanDeleteCurrentPage(*media);
        if (auto* bible = dynamic_cast<CBibleItem*>(media); bible && hooks.bibleHasPageNumbers)
            s.biblePageNumbers = hooks.bibleHasPageNumbers(bible->Version);
    }
    s.dictionary = hooks.checkSpelling && hooks.dictionaryExists && hooks.dictionaryExists();
    return s;
}

// Data tags, grid lines and help come before the editor test because they have their own
// conditions; grid lines and help work without an editor. Everything in the switch needs the
// control.
void CPreviewEditWnd::ExecuteCommand(int id)
{
    const CPreviewEditHooks& hooks = PreviewEditHooks();
    // Each lookup gives a negative number for an id that is not its own. Song tags are tried
    // first: -1 there and 3 from the Bible lookup makes the code 3.
    const int songCode = SongDataTagCode(id);
    if (const int code = songCode >= 0 ? songCode : BibleDataTagCode(id); code >= 0) {
        if (m_editor) {
            // The selection is collapsed to its end, so the tag goes in behind the selected text
            // instead of replacing it. The insertion itself is only posted with its code and runs
            // after this command has returned.
            const long end = EditorSel().cpMax;
            m_editor->SetSel(end, end);
            m_editor->StepOverObject();
            m_editorWnd->UpdateView();
            FocusEditor();
            PostEditMessage(this, kMsgInsertDataTag, code);
        }
        return;
    }
    if (id == 22794) {
        ToggleGridLines();
        return;
    }
    if (id == 57670) {
        if (hooks.showHelp)
            hooks.showHelp();
        return;
    }
    if (!m_editor)
        return;
    CTextControl& control = *m_editor;
    // The control's window shows what a command changed (and repaints the text's place).
    auto shown = [this] {
        if (m_editorWnd)
            m_editorWnd->UpdateView();
    };
    switch (id) {
    case 57635: FocusEditor(); control.RunCommand(TextCmdCut); shown(); break;
    // Copying changes no text, so the view needs no update.
    case 57634: FocusEditor(); control.RunCommand(TextCmdCopy); break;
    case 57637: case 57639:
        // Paste special pastes plain text here too: the slide takes no outside formats.
        if (control.IsEditable()) {
            FocusEditor();
            control.RunCommand(TextCmdPaste);
            Refresh(false);
            shown();
        }
        break;
    case 57643: control.RunCommand(TextCmdUndo); Refresh(false); shown(); break;
    case 57644: control.RunCommand(TextCmdRedo); Refresh(false); shown(); break;
    case 57642: SetEditorSel(0, control.GetTextLength()); break;
    case 33201: case 33202: case 33203: case 33346: control.RunCommand(id); shown(); break;
    case 1489: case 1490: case 1491:
        if (m_editable) {
            control.RunCommand(id);
            shown();
        }
        break;
    // An em dash; the next two commands insert the opening and closing double quotation marks.
    case 32788: InsertEditorText(wxString(wxUniChar(0x2014))); FocusEditor(); break;
    case 32786: InsertEditorText(wxString(wxUniChar(0x201C))); break;
    case 32787: InsertEditorText(wxString(wxUniChar(0x201D))); break;
    case 33212: case 33213: control.RunCommand(id); shown(); break;
    case TextCmdFontDialog: {
        bool accepted = false;
        control.ShowFontDialog(this, accepted);
        Refresh(false);
        shown();
        FocusEditor();
        break;
    }
    case TextCmdParagraphDialog:
        control.ShowParagraphDialog(this);
        Refresh(false);
        shown();
        FocusEditor();
        break;
    case TextCmdInsertTable:
    case TextCmdTableProperties:
        // Only a dialog that reports a change causes a repaint, but the focus goes back to the
        // text either way.
        if (id == TextCmdInsertTable ? control.ShowInsertTableDialog(this) : control.ShowTableColumnsDialog(this)) {
            Refresh(false);
            shown();
        }
        FocusEditor();
        break;
    case 32987: case 32988: case 32995: case 32996: case 32997: case 32998:
    case 32991: case 32992: case 32999: case 33000:
        control.RunCommand(id);
        Refresh(false);
        shown();
        break;
    case 33324: PageBreak(); break;
    // Moves the caret to the end and lets PageBreak choose the case. With 40 characters in a cue
    // that is no database item, the caret is at 40 of 40, so a slide is added after this one and
    // no text is split.
    case 33214: {
        const long end = control.GetTextLength();
        SetEditorSel(end, end);
        PageBreak();
        break;
    }
    case 40000: InsertSlideAt(true, true, wxString()); break;
    case 33327: break;   // Duplicate Page does nothing here
    case 33325: DeletePage(); break;
    case 33430: InsertBiblePassage(); break;
    case 33341: CheckSpelling(); break;
    default: break;
    }
}

// Inserts the tag as a field of the control, with the format and positions from the region's tag
// table. It works only when the text cue is a database item; a code that cannot be used brings up
// a message and leaves the text unchanged.
void CPreviewEditWnd::InsertDataTag(int code)
{
    auto* db = dynamic_cast<CDBItem*>(m_textCue);
    if (!m_editor || !db)
        return;
    // The body takes its tags from the title screen's part, the other regions use their own number
    // as the part. A negative region has no table and ends in the message below.
    const int part = m_region == EditRegionBody ? int(TextPartTitleScreen) : m_region;
    const CTextTagArray* table = part >= 0 ? db->GetPart(part) : nullptr;
    // A code outside the region's tag table inserts nothing.
    if (!table || code < 0 || size_t(code) >= table->size()) {
        ShowMessageBox(LoadResString(kUnableToInsertTag), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const CTextTag& tag = (*table)[size_t(code)];
    const wxString text = db->GetTagText(code, m_region);
    // The control takes a field of any id but 0, and then changes nothing.
    if (TagFieldId(code) == 0 || !m_editor->IsEditable()) {
        ShowMessageBox(LoadResString(kUnableToInsertTag), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The two host-edit calls must stay paired, so no return may come between them.
    m_editor->BeginHostEdit();
    m_editor->InsertField(TagFieldId(code), text, tag.cf, tag.PositionA, tag.PositionB);
    m_editor->EndHostEdit();
    m_editorWnd->UpdateView();
}

// Works only in the body region of a cue whose slides may change. A selection is handed straight
// to the split; with a bare caret, database items first tidy the text around it, while other cues
// get a new slide when the caret is at either end.
void CPreviewEditWnd::PageBreak()
{
    auto* media = dynamic_cast<CMediaItem*>(m_cue);
    if (!m_editor || m_region != EditRegionBody || !media || !CanChangeSlides(*media))
        return;
    CTextControl& control = *m_editor;
    const CharRange sel = EditorSel();
    const long length = control.GetTextLength();
    // The slides are not divided here: this stores the mark in m_savedStart and then inserts the
    // page break character.
    auto split = [&] {
        m_savedStart = kPageSplitMark;
        InsertEditorText(wxString(wxUniChar(kPageBreakChar)));
    };
    if (sel.cpMin != sel.cpMax) {
        split();
        return;
    }
    const long caret = sel.cpMin;
    // With 20 characters, caret 0 adds a slide before this one, caret 20 adds one after it, and
    // caret 7 splits the text.
    if (!media->IsDBItem()) {
        if (caret == 0)
            InsertSlideAt(false, false, wxString());
        else if (caret >= length)
            InsertSlideAt(true, false, wxString());
        else
            split();
        return;
    }
    // Redraw is off and the control is busy during the preparing edits only; both must be set back
    // before split() inserts the break.
    m_editorWnd->SetRedraw(false);
    control.SetBusy(true);
    // Neither part of the split may be empty.
    if (caret == 0 || caret >= length) {
        control.SetSel(caret, caret);
        control.ReplaceSel(" ");
        if (caret != 0)
            control.SetSel(caret, caret);
    }
    CharRange at;
    control.GetSel(at);
    const std::u32string& text = control.Document().Text();
    // One line break next to the caret is removed, since the page break takes its place. For "ab",
    // a break and "cd", caret 2 finds the break at index 2 and stays at 2. Caret 3 finds it just
    // before, deletes it and moves back to 2. Both give "ab" and "cd".
    if (at.cpMin < long(text.size()) && IsLineBreak(text[size_t(at.cpMin)]))
        control.DeleteText(at.cpMin, at.cpMin + 1);
    else if (at.cpMin > 0 && IsLineBreak(text[size_t(at.cpMin - 1)])) {
        control.DeleteText(at.cpMin - 1, at.cpMin);
        --at.cpMin;
    }
    control.SetSel(at.cpMin, at.cpMin);
    control.SetBusy(false);
    m_editorWnd->SetRedraw(true);
    split();
}

// The text being edited is committed first, so that it reaches the slide it was typed on before
// the slides shift. When the insertion is not done, the editor is left as it is.
void CPreviewEditWnd::InsertSlideAt(bool after, bool blank, const wxString& movedText)
{
    CTextItem* cue = TextCue();
    CommitEdit();
    if (!cue || !CanChangeSlides(*cue))
        return;
    // Sent while the cue still has its old slides, and only from the first page; a negative
    // CurrentPage counts as the first.
    if (std::max(cue->CurrentPage, 0) == 0)
        SendToParent(kMsgTitleLineAdded, 0, 0);
    const SlideChange change = InsertSlide(*cue, after, blank, movedText);
    if (!change.done)
        return;
    // The commit above already took the text, so the editor starts unmodified from the changed
    // cue.
    m_modified = false;
    m_savedStart = m_savedEnd = 0;
    // Posted, so the parent handles it after this method has returned; DeletePage sends the same
    // message and waits for the parent.
    PostToParent(kMsgItemChanged, kChangedPages);
    ReloadEditor(0);
}

// Whether the page may go is checked before the commit, so a refused deletion leaves the running
// edit alone.
void CPreviewEditWnd::DeletePage()
{
    CTextItem* cue = TextCue();
    if (!cue || !CanDeleteCurrentPage(*cue))
        return;
    CommitEdit();
    if (!DeleteCurrentPage(*cue).done)
        return;
    m_modified = false;
    SendToParent(kMsgItemChanged, kChangedPages);
    ReloadEditor(0);
}

// Commits the edit, lets the hook check a range of the text and passes the words it replaced on as
// a text change. The user's selection is set again afterwards by its old positions.
void CPreviewEditWnd::CheckSpelling()
{
    const CPreviewEditHooks& hooks = PreviewEditHooks();
    if (!m_editor || !hooks.checkSpelling)
        return;
    CommitEdit();
    IProfileValues* profile = hooks.profile ? hooks.profile() : nullptr;
    SpellCheckOptions options = ReadSpellOptions(profile);
    const CharRange sel = EditorSel();
    // Without a selection the whole text is checked: caret 12 in 300 characters gives 0 to 300,
    // while a selection from 12 to 40 is checked alone.
    long from = sel.cpMin, to = sel.cpMax;
    if (from == to) {
        from = 0;
        to = m_editor->GetTextLength();
    }
    // Comparing revisions tells whether any word was replaced without keeping a copy of the text.
    // An unchanged revision sends no notice.
    const uint64_t revision = m_editor->Document().Revision();
    const bool finished = hooks.checkSpelling(*m_editor, from, to, options, this);
    // Words the check replaced reach the cue as typing does.
    if (m_editor && m_editor->Document().Revision() != revision)
        SendEditMessage(this, kMsgTextNotice, kNoticeTextChanged);
    // A check that was broken off ends without the message.
    if (finished)
        ShowMessageBox(LoadResString(kSpellingComplete), MB_OK | MB_ICONINFORMATION);
    SetEditorSel(sel.cpMin, sel.cpMax);
    // Written back after a broken-off check too, so the options are kept for the next one.
    WriteSpellOptions(profile, options);
}

// The setting belongs to the cue, so it can be switched without an editor; an open editor is
// brought in line afterwards. Any value other than 0 counts as on and becomes 0.
void CPreviewEditWnd::ToggleGridLines()
{
    auto* media = dynamic_cast<CMediaItem*>(m_cue);
    if (!media)
        return;
    media->TextData.GridLines = media->TextData.GridLines ? 0 : 1;
    SendToParent(kMsgItemChanged, kChangedLayout);
    if (m_editor) {
        m_editor->SetGridLines(media->TextData.GridLines != 0);
        m_editorWnd->UpdateView();
    }
    Refresh(false);
}

void CPreviewEditWnd::InsertBiblePassage()
{
    const CPreviewEditHooks& hooks = PreviewEditHooks();
    if (!m_editor || !hooks.choosePassage)
        return;
    const wxString text = hooks.choosePassage(this);
    // An empty text means there is nothing to insert, so the selection is left as it is.
    if (!text.empty())
        InsertEditorText(text);
}

// Offers the menu only while text is being edited; otherwise the event goes on to other handlers.
void CPreviewEditWnd::OnContextMenu(wxContextMenuEvent& event)
{
    if (!m_textEditing) {
        event.Skip();
        return;
    }
    // The items carry the toolkit's ids (no menu item can carry a command id above
    // 32767) and are enabled here as the window's own update would enable them.
    wxMenu menu;
    // One snapshot serves all the items, so they agree with each other.
    const PreviewEditState now = GetCommandState();
    // The command number is also the number of its caption in the string resources. An item
    // without a state stays enabled.
    const auto add = [&](int id) {
        menu.Append(MapCommandId(id), LoadResString(unsigned(id)));
        const auto state = GetPreviewEditCommandState(id, now);
        menu.Enable(MapCommandId(id), !state || state->enable);
    };
    for (int id : {57635, 57634, 57637, 57642})
        add(id);
    menu.AppendSeparator();
    add(33324);
    add(33341);
    // This call returns the chosen id instead of sending a menu event, so OnCommand never sees it
    // and the command is run here, after mapping the id back. Disabled items cannot be chosen,
    // which stands in for OnCommand's enable check.
    const int chosen = GetPopupMenuSelectionFromUser(menu);
    if (chosen != wxID_NONE)
        ExecuteCommand(UnmapCommandId(chosen));
}
