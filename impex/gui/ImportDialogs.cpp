/*
 * Leads the user through an import or export as a chain of modal dialogs that share one engine
 * object. CDBImportDlg sets the engine's Kind, CImpexPathDialog fills its Path or SourceFiles, and
 * then either CImportCVDataDlg sets the duplicate and group options and runs the import, or a
 * scope dialog is shown and the engine exports. A dialog hides while the next one runs; the
 * IMPEX_END_ results tell it whether to close too or, after Back, to show itself again. The path
 * dialog reads Kind while it is being built, so Kind must be set before. Help, the folder chooser
 * and the group manager come in through hooks that may be empty.
 */
#include "impex/gui/ImportDialogs.h"

#include "base/GlobalHelpers.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/FileDialogs.h"
#include "controls/gui/IconButton.h"
#include "controls/gui/OtherListControls.h"
#include "controls/gui/TooltipControls.h"
#include "impex/DbfSongTable.h"
#include "impex/ImportExportEngine.h"
#include "impex/SongExport.h"
#include "impex/SongSearchFiles.h"
#include "impex/gui/ExportDialogs.h"
#include "impex/gui/ImpexExec.h"
#include "library/LibraryMessages.h"
#include "library/OleDb.h"
#include "library/SongLibrary.h"
#include "library/gui/SongGroupsList.h"
#include "model/MediaLocation.h"
#include "platform/Profile.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <filesystem>

namespace {

// A static inside a function is built on first use, so the hooks can be set from other static
// initialisers as well.
ImpexDialogHooks& Hooks()
{
    static ImpexDialogHooks hooks;
    return hooks;
}

const char* const kSection = "CantaSinger";
// The folder of the last file chosen or typed for an import or export (section "Import").
const char* const kLastFolderKey = "Last File Folder";

// Without a profile a read gives the default and a write is dropped, so the dialogs also work
// where no settings store is set up.
int ProfileInt(const char* section, const char* key, int defaultValue)
{
    IProfileValues* profile = GetControlsProfile();
    return profile ? profile->GetProfileInt(section, key, defaultValue) : defaultValue;
}

void WriteProfileInt(const char* section, const char* key, int value)
{
    if (IProfileValues* profile = GetControlsProfile()) profile->WriteProfileInt(section, key, value);
}

wxString ProfileString(const char* section, const char* key)
{
    IProfileValues* profile = GetControlsProfile();
    return profile ? profile->GetProfileString(section, key, wxString()) : wxString();
}

void WriteProfileString(const char* section, const char* key, const wxString& value)
{
    if (IProfileValues* profile = GetControlsProfile()) profile->WriteProfileString(section, key, value);
}

// The real path of a file, the path itself when it cannot be resolved.
wxString RealPath(const wxString& path)
{
    // With an error_code the call reports a path that does not exist instead of throwing. Links
    // and ".." are resolved, so two spellings of one existing file come out equal.
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(std::filesystem::path(std::string(path.utf8_str())), ec);
    return ec ? path : wxString::FromUTF8(real.string());
}

// One row of the kind list: the resource string shown and the kind stored as the row's item data.
struct KindItem {
    unsigned stringId;
    int kind;
};
// The array order is the row order. Version 3 has no import row of its own: CImpexPathDialog::OnOK
// changes Kind to IMPEX_LIBRARY_V3 when the chosen file turns out to have that layout.
const KindItem kImportItems[] = {{60190, IMPEX_LIBRARY_V4}, {60235, IMPEX_SONG_TEXT_FILE}, {50080, IMPEX_INTEGRITY},
                                 {50081, IMPEX_SERVADEX},   {50082, IMPEX_SONGPRO},         {50083, IMPEX_SONGSCREEN},
                                 {50085, IMPEX_CHORDPRO},   {50086, IMPEX_SONG_SEARCH},     {50087, IMPEX_ISP_MEDIA}};
const KindItem kExportItems[] = {{60190, IMPEX_LIBRARY_V4}, {60225, IMPEX_LIBRARY_V3}, {60235, IMPEX_SONG_TEXT_FILE}};

bool IsLibraryKind(int kind) { return kind == IMPEX_LIBRARY_V3 || kind == IMPEX_LIBRARY_V4; }

// Hides or shows a dialog of the chain while its modal run goes on (the toolkit's own
// hiding of a modal dialog would end it).
void ShowInChain(wxDialog& dialog, bool show)
{
    // The qualified call goes past wxDialog::Show, which is the one that ends the modal loop on
    // hiding.
    dialog.wxTopLevelWindow::Show(show);
    if (show) dialog.Raise();
}

} // namespace

// Replaces the whole set, so hooks left empty in the argument are switched off. Set them before a
// dialog is built: the help button's state and the help link are decided at that time.
void SetImpexDialogHooks(ImpexDialogHooks hooks) { Hooks() = std::move(hooks); }

const ImpexDialogHooks& GetImpexDialogHooks() { return Hooks(); }

// The button is enabled or not once, here, but the hook is looked up again at the click, because
// the set may have been replaced while the dialog was open.
void BindImpexHelpButton(wxButton* help)
{
    help->Enable(bool(Hooks().showHelp));
    help->Bind(wxEVT_BUTTON, [](wxCommandEvent&) {
        if (Hooks().showHelp) Hooks().showHelp();
    });
}

// ---------------------------------------------------------------------------------------
// CDBImportDlg

CDBImportDlg::CDBImportDlg(CImportExportEngine* engine, wxWindow* parent)
    : COwnerPlaced(parent, wxID_ANY, engine->IsImport ? ImpexString(76030) : ImpexString(938)), m_engine(engine)
{
    const int gap = FromDIP(8);
    auto* caption =
        new wxStaticText(this, IDC_CAPTION, engine->IsImport ? ImpexString(76031) : ImpexString(942));
    m_list = new wxListBox(this, IDC_KINDS, wxDefaultPosition, FromDIP(wxSize(320, 180)));
    // This is the first step of the chain, so Back has nowhere to go and stays hidden and
    // disabled.
    auto* back = new wxButton(this, IMPEX_END_BACK, ImpexString(66232));
    back->Hide();
    back->Disable();
    m_next = new wxButton(this, wxID_OK, ImpexString(920) + " >");
    auto* cancel = new wxButton(this, wxID_CANCEL, ImpexString(42765));
    auto* help = new wxButton(this, wxID_HELP, ImpexString(42735));
    BindImpexHelpButton(help);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(back, wxSizerFlags().Border(wxRIGHT, gap / 2));
    buttons->Add(m_next, wxSizerFlags().Border(wxRIGHT, gap));
    buttons->Add(cancel, wxSizerFlags().Border(wxRIGHT, gap));
    buttons->Add(help);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(caption, wxSizerFlags().Border(wxALL, gap));
    sizer->Add(m_list, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT, gap));
    sizer->Add(buttons, wxSizerFlags().Right().Border(wxALL, gap));
    SetSizerAndFit(sizer);

    // The items of the direction, with their kinds as item data.
    if (engine->IsImport) {
        for (const KindItem& item : kImportItems) {
            wxString text = ImpexString(item.stringId);
            // On import this row stands for both library versions, so the version is cut from its
            // text. The export list keeps it, because there the versions are separate rows.
            if (item.stringId == 60190) text.Replace(" v4", "");
            // The kind travels as a number inside the untyped client data pointer; intptr_t makes
            // the casts fit the pointer size both ways. It points to nothing and must never be
            // dereferenced or freed.
            m_list->Append(text, reinterpret_cast<void*>(intptr_t(item.kind)));
        }
    } else {
        for (const KindItem& item : kExportItems)
            m_list->Append(ImpexString(item.stringId), reinterpret_cast<void*>(intptr_t(item.kind)));
    }
    // Import and export remember their last kind under separate keys. A stored kind that the list
    // does not have leaves row at 0, and the selected kind is then read back from that row, so it
    // always matches what is shown.
    m_selectedKind = ProfileInt(kSection, engine->IsImport ? "Import type" : "Export type", 1);
    int row = 0;
    for (unsigned i = 0; i < m_list->GetCount(); ++i)
        if (int(intptr_t(m_list->GetClientData(i))) == m_selectedKind) {
            row = int(i);
            break;
        }
    m_list->SetSelection(row);
    m_selectedKind = int(intptr_t(m_list->GetClientData(unsigned(row))));
    // SetSelection sends no event, so the engine is told here; otherwise Next without a click
    // would go on with whatever Kind it had before.
    m_engine->Kind = m_selectedKind;

    m_list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) { SelectRow(e.GetSelection()); });
    m_list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { OnOK(); });
    m_next->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); });
    CentreOnParent();
}

// Ignores a row outside the list, such as the -1 of an event without a selection. The choice is
// stored at once, so it is remembered even when the user cancels later.
void CDBImportDlg::SelectRow(int row)
{
    if (row < 0 || row >= int(m_list->GetCount())) return;
    m_list->SetSelection(row);
    m_selectedKind = int(intptr_t(m_list->GetClientData(unsigned(row))));
    m_engine->Kind = m_selectedKind;
    WriteProfileInt(kSection, m_engine->IsImport ? "Import type" : "Export type", m_selectedKind);
}

void CDBImportDlg::OnOK()
{
    // The path dialog gets this dialog's parent, not the dialog itself, because this one is hidden
    // while it runs.
    CImpexPathDialog path(m_engine, GetParent());
    ShowInChain(*this, false);
    const int result = path.ShowModal();
    // Escape can arrive as wxID_CANCEL and counts as the Cancel button. Any other result, such as
    // IMPEX_END_BACK, falls through and brings the kind list back.
    if (result == IMPEX_END_OK || result == IMPEX_END_CANCEL || result == wxID_CANCEL) {
        EndModal(result == IMPEX_END_OK ? IMPEX_END_OK : IMPEX_END_CANCEL);
        return;
    }
    ShowInChain(*this, true);
}

// ---------------------------------------------------------------------------------------
// CImpexPathDialog

wxString FindServadexFolder()
{
    // A folder stored by ChooseFolder wins and is returned without a check that it still exists,
    // so the search of the volumes runs only while nothing is stored.
    const wxString stored = ProfileString("Import", "Servadex Library path");
    if (!stored.empty()) return stored;
    for (const wxString& volume : GetMountedVolumes()) {
        const wxString folder = FindFileNoCase(volume, "SD");
        if (!wxFileName::DirExists(folder)) continue;
        if (!wxFileName::FileExists(FindFileNoCase(folder, "CH.DBF")) ||
            !wxFileName::FileExists(FindFileNoCase(folder, "HY.DBF")))
            continue;
        // Finding both file names is not enough: the folder is taken only when both tables can be
        // opened as well.
        CDbfSongTable chorus, hymn;
        if (chorus.Open(folder, true) && hymn.Open(folder, false)) return folder + "/";
    }
    // Last resort, a proposal that need not exist. It ends in a slash like the folder found on a
    // volume.
    return wxFileName(wxGetHomeDir(), "SD").GetFullPath() + "/";
}

CImpexPathDialog::CImpexPathDialog(CImportExportEngine* engine, wxWindow* parent)
    : COwnerPlaced(parent, wxID_ANY, ImpexString(76030)), m_engine(engine)
{
    const int gap = FromDIP(8);
    m_caption = new wxStaticText(this, IDC_CAPTION, ImpexString(76032));
    // The path can be typed as well as chosen with Browse.
    m_edit = new wxTextCtrl(this, IDC_PATH, wxString(), wxDefaultPosition, FromDIP(wxSize(360, -1)));
    m_browse = new CIconButton(this, IDC_BROWSE, ImpexString(51740));
    m_browse->SetIcon(wxArtProvider::GetBitmap(wxART_FOLDER_OPEN, wxART_BUTTON));
    m_browse->SetToolTip(ImpexString(51740));
    m_browse->SetMinSize(FromDIP(wxSize(28, 26)));
    // The hint takes the height of its wrapped text: no fixed size that would cut it.
    m_hint = new wxStaticText(this, IDC_HINT, ImpexString(76033));
    m_link = new CStaticLink(this, IDC_LINK, ImpexString(76034));
    m_link->Hide();
    m_back = new wxButton(this, IDC_BACK, ImpexString(66232));
    m_next = new wxButton(this, wxID_OK, ImpexString(920) + " >");
    // Next starts disabled until there is a path; SetTexts may enable it right away when it can
    // propose a folder.
    m_next->Disable();
    auto* cancel = new wxButton(this, wxID_CANCEL, ImpexString(42765));
    auto* help = new wxButton(this, wxID_HELP, ImpexString(42735));
    BindImpexHelpButton(help);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_edit, wxSizerFlags(1).CenterVertical().Border(wxRIGHT, gap / 2));
    row->Add(m_browse, wxSizerFlags().CenterVertical());
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(m_back, wxSizerFlags().Border(wxRIGHT, gap / 2));
    buttons->Add(m_next, wxSizerFlags().Border(wxRIGHT, gap));
    buttons->Add(cancel, wxSizerFlags().Border(wxRIGHT, gap));
    buttons->Add(help);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_caption, wxSizerFlags().Border(wxALL, gap));
    sizer->Add(row, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT, gap));
    sizer->Add(m_hint, wxSizerFlags().Expand().Border(wxALL, gap));
    sizer->Add(m_link, wxSizerFlags().Border(wxLEFT | wxRIGHT, gap));
    sizer->Add(buttons, wxSizerFlags().Right().Border(wxALL, gap));
    SetSizer(sizer);

    // Must come after SetSizer, because WrapHint, called at its end, resizes the dialog through
    // the sizer.
    SetTexts();
    Fit();

    m_browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); });
    // Only typing sends this event: the dialog's own changes of the text do not.
    m_edit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        // Marks the text as the user's own, so that OnOK turns it into a path first. The Choose
        // methods reset the flag, because the field may then show only a file name while the
        // engine holds the full path.
        m_typed = true;
        OnPathChanged();
    });
    m_next->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); });
    m_back->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(IMPEX_END_BACK); });
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(IMPEX_END_CANCEL); });
    // The SongSelect link opens its page of the help book.
    m_link->Bind(wxEVT_LEFT_DOWN, [](wxMouseEvent&) {
        if (Hooks().openHelpPage) Hooks().openHelpPage("songselectlink.htm");
    });
    CentreOnParent();
}

// Chooses title, caption and hint by direction and Kind. A kind that is not in the table keeps the
// texts from the constructor.
void CImpexPathDialog::SetTexts()
{
    const int kind = m_engine->Kind;
    if (!m_engine->IsImport) {
        SetTitle(ImpexString(938));
        m_caption->SetLabel(ImpexString(939));
        // Song libraries are written as files of ours only.
        m_hint->SetLabel(IsLibraryKind(kind) ? ImpexString(65300) : wxString());
    } else {
        struct Texts {
            int kind;
            unsigned caption;
            int hint; // 0 empty, -1 unchanged
        };
        static const Texts table[] = {
            {IMPEX_LIBRARY_V3, 922, 921}, {IMPEX_LIBRARY_V4, 922, 921}, {IMPEX_SONG_TEXT, 919, 918},
            {IMPEX_SONG_TEXT_FILE, 919, 918}, {IMPEX_INTEGRITY, 924, 923}, {IMPEX_SERVADEX, 929, 928},
            {IMPEX_SONGPRO, 933, 0}, {IMPEX_SONGSCREEN, 935, 934}, {IMPEX_GENERIC_SONGS, 925, 0},
            {IMPEX_SONG_SEARCH, 932, 931}, {IMPEX_CHORDPRO, 936, int(IDS_CHORDPRO_HINT)}, {IMPEX_ISP_MEDIA, 937, 0},
        };
        // For example, IMPEX_SONGPRO gets caption 933 and, with hint 0, an empty hint in place of
        // the constructor's text.
        for (const Texts& t : table) {
            if (t.kind != kind) continue;
            m_caption->SetLabel(ImpexString(t.caption));
            if (t.hint >= 0) m_hint->SetLabel(t.hint ? ImpexString(unsigned(t.hint)) : wxString());
        }
        if (kind == IMPEX_SONG_TEXT || kind == IMPEX_SONG_TEXT_FILE) m_next->SetLabel(ImpexString(920));
        // The proposed folder goes into the field and the engine together, so the user can press
        // Next without browsing. ChangeValue sends no event, so Next has to be enabled by hand.
        if (kind == IMPEX_SERVADEX) {
            const wxString folder = FindServadexFolder();
            m_edit->ChangeValue(folder);
            m_engine->Path = folder;
            m_next->Enable();
        }
        // The SongSelect page is a page of the help book: no book, no link.
        if (kind == IMPEX_SONG_SEARCH && Hooks().openHelpPage) {
            m_link->SetLink("songselectlink.htm");
            m_link->Show();
        }
    }
    WrapHint();
}

// Call this after each change of the hint: SetLabel puts in unwrapped text, and Wrap breaks it by
// writing line ends into the label. The cached best size must be dropped, or the sizer would
// measure the old text.
void CImpexPathDialog::WrapHint()
{
    m_hint->Wrap(FromDIP(400));
    m_hint->InvalidateBestSize();
    // The dialog grows with the lines of the hint.
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Layout();
}

wxString CImpexPathDialog::GetCaptionText() const { return m_caption->GetLabel(); }

wxString CImpexPathDialog::GetHintText() const { return m_hint->GetLabel(); }

wxString CImpexPathDialog::GetPathText() const { return m_edit->GetValue(); }

// For chosen text files the field shows only names, so the engine's file list decides about Next.
// In the other cases any text in the field is enough, and OnOK checks it later.
void CImpexPathDialog::OnPathChanged()
{
    if (m_engine->IsImport && (m_engine->Kind == IMPEX_SONG_TEXT || m_engine->Kind == IMPEX_SONG_TEXT_FILE) && !m_typed)
        m_next->Enable(!m_engine->SourceFiles.empty());
    else
        m_next->Enable(!m_edit->GetValue().empty());
}

// Refuses to import a library into itself. Both sides are resolved first, so a link to the open
// library is caught too; an empty LibraryPath skips the test. On refusal the method returns false
// before it changes the engine or the field, so an earlier choice stays.
bool CImpexPathDialog::ChooseLibraryFile(const wxString& path)
{
    if (!m_engine->LibraryPath.empty() && RealPath(path) == RealPath(m_engine->LibraryPath)) {
        ShowLibraryMessageBox(ImpexString(IDS_IMPORT_ONTO_ITSELF), MB_OK | MB_ICONWARNING);
        return false;
    }
    m_engine->Path = path;
    m_edit->ChangeValue(wxFileName(path).GetFullName());
    // The field now holds a bare file name. Left marked as typed, it would be read by
    // ApplyTypedPath as a path relative to the last folder. The flag must also be reset before
    // OnPathChanged, which looks at it.
    m_typed = false;
    OnPathChanged();
    return true;
}

// Replaces the earlier choice: Path is cleared, because these kinds read SourceFiles. The files
// /a/x.txt and /b/y.txt show as "x.txt, y.txt". An empty list leaves Next disabled.
void CImpexPathDialog::ChooseFiles(const wxArrayString& paths)
{
    m_engine->Path.clear();
    m_engine->SourceFiles.clear();
    wxString names;
    for (const wxString& path : paths) {
        m_engine->SourceFiles.Add(path);
        names += (names.empty() ? "" : ", ") + wxFileName(path).GetFullName();
    }
    m_edit->ChangeValue(names);
    m_typed = false;
    m_next->Enable(!paths.empty());
}

void CImpexPathDialog::ChooseFolder(const wxString& folder)
{
    m_edit->ChangeValue(folder);
    m_typed = false;
    m_engine->Path = folder;
    // FindServadexFolder returns this folder the next time without searching.
    WriteProfileString("Import", "Servadex Library path", folder);
    m_next->Enable();
    m_hint->SetLabel(ImpexString(928));
    WrapHint();
}

void CImpexPathDialog::ChooseTarget(const wxString& path)
{
    m_engine->Path = path;
    // A library shows as its file name, a text file with its full path; the engine gets the full
    // path in both cases.
    m_edit->ChangeValue(IsLibraryKind(m_engine->Kind) ? wxFileName(path).GetFullName() : path);
    m_typed = false;
    OnPathChanged();
}

// A remembered folder that has been deleted or is on a volume no longer mounted counts as none, so
// callers need only test for an empty string.
wxString CImpexPathDialog::LastFolder() const
{
    const wxString folder = ProfileString("Import", kLastFolderKey);
    return wxFileName::DirExists(folder) ? folder : wxString();
}

void CImpexPathDialog::RememberFolder(const CSPFileDialog& dialog)
{
    // When the dialog gives no single path name, the folder it reports is stored instead.
    const wxString folder = dialog.GetPathName().empty() ? dialog.GetFolderPath()
                                                         : wxFileName(dialog.GetPathName()).GetPath();
    if (!folder.empty()) WriteProfileString("Import", kLastFolderKey, folder);
}

// Turns typed text into an absolute path and hands it to the Choose method of the kind. Returns
// true when the engine has its source or target and OnOK may go on, false when the dialog has to
// stay open.
bool CImpexPathDialog::ApplyTypedPath()
{
    wxString text = m_edit->GetValue();
    text.Trim(true).Trim(false);
    // Mid(1) drops only the tilde, so with the home folder /home/me the text "~/Songs/a.txt"
    // becomes /home/me/Songs/a.txt.
    if (text.StartsWith("~/")) text = wxGetHomeDir() + text.Mid(1);
    wxFileName name(text);
    // A relative path counts from the folder last used, or from the home folder when there is
    // none. Text of blanks only is trimmed to nothing and so becomes that folder, which opens the
    // chooser below.
    if (!name.IsAbsolute()) name.MakeAbsolute(LastFolder().empty() ? wxGetHomeDir() : LastFolder());
    const wxString path = name.GetFullPath();
    const int kind = m_engine->Kind;
    // This source is itself a folder, so it must be taken before the test for folders below, which
    // would open the chooser instead.
    if (kind == IMPEX_SERVADEX && m_engine->IsImport) {
        ChooseFolder(path);
        return true;
    }
    // A folder opens the chooser there, as a folder chosen in it does.
    if (wxFileName::DirExists(path)) {
        Browse(path);
        // Returns false even when a file was chosen in the chooser. The choice is then in the
        // engine and no longer marked as typed, so the next press of Next goes straight on.
        return false;
    }
    // An export target need not exist yet, so it is accepted before the test for a missing file.
    if (!m_engine->IsImport) {
        ChooseTarget(path);
        return true;
    }
    if (!wxFileName::FileExists(path)) {
        ShowLibraryMessageBox(FormatResString(63040, {path}), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    WriteProfileString("Import", kLastFolderKey, wxFileName(path).GetPath());
    switch (kind) {
    case IMPEX_SONG_TEXT:
    case IMPEX_SONG_TEXT_FILE:
    case IMPEX_SONG_SEARCH:
    case IMPEX_CHORDPRO: {
        // The chosen files' names stand in the field; a path typed over them is one file.
        wxArrayString one;
        one.Add(path);
        ChooseFiles(one);
        return true;
    }
    case IMPEX_SONGPRO:
        m_engine->Path = path;
        m_typed = false;
        return true;
    // Passes on the refusal of the open library, so OnOK stops there as well.
    default: return ChooseLibraryFile(path);
    }
}

void CImpexPathDialog::OnBrowse() { Browse(wxString()); }

// Opens the chooser that fits direction and Kind and hands the result to the matching Choose
// method. A cancelled chooser leaves engine and field as they were.
void CImpexPathDialog::Browse(const wxString& folder)
{
    // Every chooser opens where the user last chose a file of an import, unless a typed
    // folder says otherwise.
    const wxString start = !folder.empty() ? folder : LastFolder();
    const int kind = m_engine->Kind;
    if (m_engine->IsImport) {
        switch (kind) {
        case IMPEX_LIBRARY_V3:
        case IMPEX_LIBRARY_V4:
        case IMPEX_INTEGRITY:
        case IMPEX_SONGSCREEN:
        case IMPEX_GENERIC_SONGS:
        case IMPEX_ISP_MEDIA: {
            // Our own libraries are ".db" files; the older ones and the other programs'
            // databases are Jet ".mdb" files.
            const wxString filter = IsLibraryKind(kind) ? ImpexString(76035)
                                                        : ImpexString(76036);
            CSPFileDialog dialog(true, "mdb", wxString(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter, this);
            const unsigned title = kind == IMPEX_INTEGRITY       ? 924
                                   : kind == IMPEX_SONGSCREEN    ? 926
                                   : kind == IMPEX_GENERIC_SONGS ? 925
                                   : kind == IMPEX_ISP_MEDIA     ? 927
                                                                 : 922;
            dialog.SetDialogTitle(ImpexString(title));
            // With no remembered folder the chooser starts beside the open library.
            dialog.SetInitialFolder(!start.empty() ? start : wxFileName(m_engine->LibraryPath).GetPath());
            if (dialog.DoModal() == wxID_OK) {
                RememberFolder(dialog);
                ChooseLibraryFile(dialog.GetPathName());
            }
            break;
        }
        case IMPEX_SONG_TEXT:
        case IMPEX_SONG_TEXT_FILE:
        case IMPEX_SONG_SEARCH:
        case IMPEX_CHORDPRO: {
            wxString filter;
            if (kind == IMPEX_CHORDPRO) {
                filter = ImpexString(76037);
            } else {
                // Filter entries are joined by "|" and the whole list ends in "||", so the second
                // entry must go in before the end mark is added.
                filter = MakeFileFilterEntry(51931, "*.txt");
                if (kind == IMPEX_SONG_SEARCH) filter += "|" + MakeFileFilterEntry(500, "*.usr");
                filter += "||";
            }
            const wxString ext = kind == IMPEX_SONG_SEARCH ? "usr" : kind == IMPEX_CHORDPRO ? "crd" : "txt";
            // Several files can be chosen here, unlike in the library choosers; they become the
            // engine's SourceFiles.
            CSPFileDialog dialog(true, ext, wxString(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT,
                                 filter, this);
            dialog.SetDialogTitle(kind == IMPEX_CHORDPRO ? ImpexString(76038) : ImpexString(59512));
            dialog.SetInitialFolder(start);
            if (dialog.DoModal() == wxID_OK) {
                RememberFolder(dialog);
                ChooseFiles(dialog.GetPathNames());
            }
            break;
        }
        case IMPEX_SERVADEX: {
            wxString chosen;
            bool ok = false;
            // The hook replaces the toolkit's folder dialog entirely. It has to fill chosen
            // itself, and its return value plays the part of OK.
            if (Hooks().browseFolder) {
                ok = Hooks().browseFolder(this, m_edit->GetValue(), chosen);
            } else {
                wxDirDialog dialog(this, ImpexString(929), m_edit->GetValue());
                ok = dialog.ShowModal() == wxID_OK;
                chosen = dialog.GetPath();
            }
            if (ok) ChooseFolder(chosen);
            break;
        }
        case IMPEX_SONGPRO: {
            CSPFileDialog dialog(true, "sdb", wxString(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                                 ImpexString(76039), this);
            dialog.SetInitialFolder(start);
            if (dialog.DoModal() == wxID_OK) {
                RememberFolder(dialog);
                // Goes into the engine directly and not through ChooseLibraryFile, so there is no
                // comparison with the open library for this kind.
                m_engine->Path = dialog.GetPathName();
                m_edit->ChangeValue(wxFileName(m_engine->Path).GetFullName());
                m_typed = false;
                OnPathChanged();
            }
            break;
        }
        default: break;
        }
    } else if (IsLibraryKind(kind)) {
        // Jet files cannot be written here: the export makes libraries of ours.
        CSPFileDialog dialog(false, "db", wxString(), OFN_HIDEREADONLY, ImpexString(76048), this);
        dialog.SetDialogTitle(ImpexString(922));
        dialog.SetInitialFolder(start);
        if (dialog.DoModal() == wxID_OK) {
            RememberFolder(dialog);
            ChooseTarget(dialog.GetPathName());
        }
    } else if (kind == IMPEX_SONG_TEXT || kind == IMPEX_SONG_TEXT_FILE) {
        // The text export asks before an existing file is chosen. The library chooser above does
        // not, because OnOK accepts an existing library as a target and checks its layout.
        CSPFileDialog dialog(false, "txt", wxString(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                             MakeFileFilterEntry(51931, "*.txt") + "||", this);
        dialog.SetDialogTitle(ImpexString(59512));
        dialog.SetInitialFolder(start);
        if (dialog.DoModal() == wxID_OK) {
            RememberFolder(dialog);
            ChooseTarget(dialog.GetPathName());
        }
    }
    // Also runs after a cancelled chooser. Next needs text in the field and a path or files in the
    // engine, whether from this choice or an earlier one.
    m_next->Enable(!m_edit->GetValue().empty() && (!m_engine->Path.empty() || !m_engine->SourceFiles.empty()));
}

// OnOK can run while this dialog has no modal loop of its own, and EndModal is allowed only inside
// one.
void CImpexPathDialog::EndChain(int result)
{
    if (IsModal()) EndModal(result);
}

// Settles the path, checks the layout of an existing library, and then runs the rest of the chain
// from here: the options dialog for an import, or the scope dialog and the writing itself for an
// export. A refusal returns early and leaves the dialog open for another path.
void CImpexPathDialog::OnOK()
{
    // A typed path is taken now; a folder or a missing file keeps the dialog open.
    if (m_typed && !ApplyTypedPath()) return;
    CImportExportEngine& engine = *m_engine;
    // Cleared on each pass, so that a value left by an earlier export does not carry over.
    engine.Version1 = false;
    const int kind = engine.Kind;
    // An export to a file that does not exist yet skips the check; that library is made from the
    // template further down.
    if (IsLibraryKind(kind) && (engine.IsImport || wxFileName::FileExists(engine.Path))) {
        // A file of this name is refused by its name alone, in any letter case and without being
        // opened: -1 ends in the default branch.
        const int layout = wxFileName(engine.Path).GetFullName().CmpNoCase("IWSDATA.MDB") == 0
                               ? -1
                               : GetImportLibraryFormat(engine.Path);
        switch (layout) {
        case 2:
            // A version-2 library has no reader: refused both ways.
            ShowLibraryMessageBox(wxString::Format(ImpexString(IDS_LIBRARY_FORMAT), "v2"), MB_OK | MB_ICONWARNING);
            return;
        case 3:
            // The engine is switched to the version found in the file, so the user need not know
            // it. The local kind keeps the user's choice. On export the versions must agree: a
            // version 3 file passes only when version 3 was chosen.
            if (engine.IsImport) {
                engine.Kind = IMPEX_LIBRARY_V3;
            } else if (kind == IMPEX_LIBRARY_V4) {
                ShowLibraryMessageBox(wxString::Format(ImpexString(IDS_LIBRARY_FORMAT), "v3"), MB_OK | MB_ICONWARNING);
                return;
            }
            break;
        case 4:
            // Libraries of the older file format are read, never written.
            if (!engine.IsImport && IsJetDatabaseFile(engine.Path)) {
                ShowLibraryMessageBox(ImpexString(IDS_NOT_LIBRARY_FORMAT), MB_OK | MB_ICONWARNING);
                return;
            }
            break;
        // Takes the refused name and any other layout that the cases above do not list.
        default:
            ShowLibraryMessageBox(ImpexString(IDS_NOT_LIBRARY_FORMAT), MB_OK | MB_ICONWARNING);
            return;
        }
    }

    if (engine.IsImport) {
        CImportCVDataDlg options(&engine);
        // Must be set before Create, which reads it to decide whether Back is shown.
        options.m_hideBack = m_automatic;
        options.Create(GetParent());
        if (!m_automatic) ShowInChain(*this, false);
        SongSearchDownloadMode = false;
        // The options dialog runs the import itself before it closes, so IMPEX_END_OK means that
        // the run is over and the chain can end.
        const int result = options.ShowModal();
        if (result == IMPEX_END_OK) {
            if (!m_automatic) EndChain(IMPEX_END_OK);
            return;
        }
        // In automatic mode this dialog was not hidden for the options, so there is nothing to
        // show again or to end.
        if (m_automatic) return;
        if (result == IMPEX_END_CANCEL || result == wxID_CANCEL) {
            EndChain(IMPEX_END_CANCEL);
            return;
        }
        // What remains is Back: the path dialog returns with its text and the engine's path
        // unchanged.
        ShowInChain(*this, true);
        return;
    }

    ShowInChain(*this, false);
    if (IsLibraryKind(kind)) {
        bool ready = true;
        // Only a missing file is created. An existing library has passed the layout check above
        // and is kept, so the songs are added to it.
        if (!wxFileName::FileExists(engine.Path)) ready = CopyEmptyLibraryTemplate(engine.Path, kind);
        if (!ready)
            // A new library that could not be made is said, not passed over.
            ShowLibraryMessageBox(LibraryString(IDS_CANNOT_OPEN_DATABASE) + "\n" + engine.Path, MB_OK | MB_ICONERROR);
        if (ready) {
            CDBExportDlg dialog(&engine, GetParent());
            if (dialog.ShowModal() == IMPEX_END_OK) {
                CExportWindows windows(GetParent());
                // The engine borrows the pointer to this local object. It must be cleared before
                // the block ends, or the engine would keep a pointer to a destroyed window helper.
                engine.ExportUi = &windows;
                engine.ExportSongsToDatabase(engine.Path);
                engine.ExportUi = nullptr;
            }
        }
    } else if (kind == IMPEX_SONG_TEXT || kind == IMPEX_SONG_TEXT_FILE) {
        CExportTextDlg dialog(&engine, GetParent());
        dialog.SetSaveAsUnicode(ProfileInt(kSection, "SaveAsUnicode", 0) != 0);
        const int result = dialog.ShowModal();
        // Stored whatever the dialog's result is, so the box keeps its state after a cancel too.
        WriteProfileInt(kSection, "SaveAsUnicode", dialog.GetSaveAsUnicode() ? 1 : 0);
        if (result == IMPEX_END_OK) {
            CExportWindows windows(GetParent());
            engine.ExportUi = &windows;
            engine.ExportSongsToTextFile(engine.Path);
            engine.ExportUi = nullptr;
        }
    }
    // The chain ends here with OK even if the scope dialog was cancelled or the new library could
    // not be made; the kind list then closes as well and does not come back.
    if (!m_automatic) {
        ShowInChain(*this, true);
        EndChain(IMPEX_END_OK);
    }
}

// ---------------------------------------------------------------------------------------
// CImportCVDataDlg

CImportCVDataDlg::CImportCVDataDlg(CImportExportEngine* engine) : m_engine(engine) {}

// The window is made here and not in the constructor, because RunImport also works on an object
// that never had one. Returns false when the toolkit cannot create the dialog.
bool CImportCVDataDlg::Create(wxWindow* parent)
{
    if (!wxDialog::Create(parent, wxID_ANY, ImpexString(76030))) return false;
    // Set before any call of GetRadio, which gives null as long as this is false.
    m_created = true;
    const int gap = FromDIP(8);
    auto* text = new wxStaticText(this, wxID_STATIC,
                                  ImpexString(76040));
    text->Wrap(FromDIP(380));
    auto* importAll = new wxRadioButton(this, IDC_IMPORT_ALL, ImpexString(76041), wxDefaultPosition, wxDefaultSize,
                                        wxRB_GROUP);
    auto* skip = new wxRadioButton(this, IDC_SKIP_DUPLICATES, ImpexString(76042));
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, ImpexString(76043));
    // The second wxRB_GROUP starts a group of its own, so choosing how duplicates are compared
    // does not clear the choice between importing all and skipping.
    auto* byTitle = new wxRadioButton(box->GetStaticBox(), IDC_BY_TITLE, ImpexString(76044), wxDefaultPosition,
                                      wxDefaultSize, wxRB_GROUP);
    auto* byTitleAndId = new wxRadioButton(box->GetStaticBox(), IDC_BY_TITLE_AND_ID, ImpexString(76045));
    box->Add(byTitle, wxSizerFlags().Border(wxALL, gap / 2));
    box->Add(byTitleAndId, wxSizerFlags().Border(wxALL, gap / 2));
    auto* groupsLabel = new wxStaticText(this, wxID_STATIC, ImpexString(76046));
    m_groups = new CTooltipListCtrl(this, IDC_GROUPS, wxDefaultPosition, FromDIP(wxSize(220, 140)),
                                    wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL);
    m_add = new CIconButton(this, IDC_ADD_GROUP, "+");
    m_add->SetIcon(wxArtProvider::GetBitmap(wxART_PLUS, wxART_BUTTON));
    m_add->SetMinSize(FromDIP(wxSize(26, 26)));
    auto* remove = new wxButton(this, IDC_REMOVE_GROUP, "-");
    remove->Hide();
    m_back = new wxButton(this, IDC_BACK, ImpexString(66232));
    auto* import = new wxButton(this, wxID_OK, ImpexString(76047));
    auto* cancel = new wxButton(this, wxID_CANCEL, ImpexString(42765));
    auto* help = new wxButton(this, wxID_HELP, ImpexString(42735));
    BindImpexHelpButton(help);

    auto* groupRow = new wxBoxSizer(wxHORIZONTAL);
    groupRow->Add(m_groups, wxSizerFlags(1).Expand());
    auto* groupButtons = new wxBoxSizer(wxVERTICAL);
    groupButtons->Add(m_add);
    groupButtons->Add(remove);
    groupRow->Add(groupButtons, wxSizerFlags().Border(wxLEFT, gap / 2));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(m_back, wxSizerFlags().Border(wxRIGHT, gap / 2));
    buttons->Add(import, wxSizerFlags().Border(wxRIGHT, gap));
    buttons->Add(cancel, wxSizerFlags().Border(wxRIGHT, gap));
    buttons->Add(help);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(text, wxSizerFlags().Border(wxALL, gap));
    sizer->Add(importAll, wxSizerFlags().Border(wxLEFT | wxRIGHT, gap));
    sizer->Add(skip, wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP, gap));
    sizer->Add(box, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxTOP, gap));
    sizer->Add(groupsLabel, wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP, gap));
    sizer->Add(groupRow, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT, gap));
    sizer->Add(buttons, wxSizerFlags().Right().Border(wxALL, gap));
    SetSizerAndFit(sizer);

    // Starts as "import all", with the comparison choice cleared and disabled; this is the state
    // that OnRadio restores for IDC_IMPORT_ALL.
    importAll->SetValue(true);
    skip->SetValue(false);
    byTitle->SetValue(false);
    byTitleAndId->SetValue(false);
    byTitle->Disable();
    byTitleAndId->Disable();
    // Check boxes and the column have to be in place before the groups are filled in.
    m_groups->EnableCheckBoxes(true);
    m_groups->AppendColumn(wxString(), wxLIST_FORMAT_LEFT,
                           m_groups->GetClientSize().x - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this));
    FillSongGroupsList(m_groups);
    if (m_hideBack) m_back->Hide();
    UpdateAddGroupButton();

    // The id is captured by value, because the loop variable is gone when the event arrives.
    for (int id : {IDC_IMPORT_ALL, IDC_SKIP_DUPLICATES, IDC_BY_TITLE, IDC_BY_TITLE_AND_ID})
        GetRadio(id)->Bind(wxEVT_RADIOBUTTON, [this, id](wxCommandEvent&) { OnRadio(id); });
    m_add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddGroup(); });
    // Asked again while the dialog is open, so the button follows a library that is closed or
    // becomes read-only in the meantime.
    m_add->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
        e.Enable(Hooks().runSongGroupManager &&
                 IsSongLibraryAvailable(SONGLIB_READY | SONGLIB_OPEN | SONGLIB_WRITABLE));
    });
    import->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RunImportWithFlag(); });
    m_back->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(IMPEX_END_BACK); });
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(IMPEX_END_CANCEL); });
    Layout();
    CentreOnParent();
    return true;
}

// Null before Create and for an ID that is not a radio button.
wxRadioButton* CImportCVDataDlg::GetRadio(int id) const
{
    return m_created ? dynamic_cast<wxRadioButton*>(FindWindow(id)) : nullptr;
}

void CImportCVDataDlg::UpdateAddGroupButton()
{
    if (m_add)
        m_add->Enable(Hooks().runSongGroupManager &&
                      IsSongLibraryAvailable(SONGLIB_READY | SONGLIB_OPEN | SONGLIB_WRITABLE));
}

// Sets the buttons by hand, so a call from code has the same effect as a click. Choosing to skip
// duplicates also selects comparison by title, so one way of comparing is set as soon as the pair
// is enabled.
void CImportCVDataDlg::OnRadio(int id)
{
    wxRadioButton* importAll = GetRadio(IDC_IMPORT_ALL);
    wxRadioButton* skip = GetRadio(IDC_SKIP_DUPLICATES);
    wxRadioButton* byTitle = GetRadio(IDC_BY_TITLE);
    wxRadioButton* byTitleAndId = GetRadio(IDC_BY_TITLE_AND_ID);
    switch (id) {
    case IDC_IMPORT_ALL:
        importAll->SetValue(true);
        skip->SetValue(false);
        byTitle->SetValue(false);
        byTitleAndId->SetValue(false);
        byTitle->Disable();
        byTitleAndId->Disable();
        break;
    case IDC_SKIP_DUPLICATES:
        importAll->SetValue(false);
        skip->SetValue(true);
        byTitle->SetValue(true);
        byTitleAndId->SetValue(false);
        byTitle->Enable();
        byTitleAndId->Enable();
        break;
    // The two comparison buttons change only each other; the choice of skipping stays.
    case IDC_BY_TITLE:
        byTitle->SetValue(true);
        byTitleAndId->SetValue(false);
        break;
    case IDC_BY_TITLE_AND_ID:
        byTitle->SetValue(false);
        byTitleAndId->SetValue(true);
        break;
    default: break;
    }
}

void CImportCVDataDlg::OnAddGroup()
{
    if (!Hooks().runSongGroupManager) return;
    // The list is filled again only when the manager returns true.
    if (Hooks().runSongGroupManager(this)) FillSongGroupsList(m_groups);
}

// Copies the options into the engine and runs the import to its end before returning. Without a
// created window everything is imported and no group is added.
void CImportCVDataDlg::RunImport(bool showResults)
{
    CImportExportEngine& engine = *m_engine;
    if (m_created) {
        engine.ImportAll = GetRadio(IDC_IMPORT_ALL)->GetValue();
        // False both when everything is imported and when title and ID are compared, so it has to
        // be read together with ImportAll: false and false means skipping by title and ID.
        engine.DuplicatesByTitle = GetRadio(IDC_BY_TITLE)->GetValue();
    } else {
        engine.ImportAll = true;
        engine.DuplicatesByTitle = false;
    }
    // Checked groups are added to the names that the engine already has, separated by commas:
    // "Hymns" in the engine and "Easter" checked give "Hymns,Easter".
    if (m_groups)
        for (long row = 0; row < m_groups->GetItemCount(); ++row)
            if (m_groups->IsItemChecked(row))
                engine.GroupNames += (engine.GroupNames.empty() ? "" : ",") + m_groups->GetItemText(row);
    // The status dialog hangs on the parent, because this dialog is hidden while it runs.
    CImpexExec exec(&engine, showResults, m_created ? GetParent() : nullptr);
    if (m_created) ShowInChain(*this, false);
    exec.DoModal();
    // The result goes back to CImpexPathDialog::OnOK and from there ends the whole chain. Without
    // a modal loop there is nothing to end.
    if (m_created && IsModal()) EndModal(IMPEX_END_OK);
}
