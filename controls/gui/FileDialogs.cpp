#include "controls/gui/FileDialogs.h"

#include "base/GlobalHelpers.h"
#include "controls/FileKinds.h"
#include "platform/MessageBox.h"

#include <wx/button.h>
#include <wx/filectrl.h>
#include <wx/filename.h>
#include <wx/sizer.h>

#include <unistd.h>

#include <gtk/gtk.h>

namespace {

// The first widget at or under `widget` that `is` takes.
template <class Is>
GtkWidget* FindWidget(GtkWidget* widget, Is is)
{
    if (!widget || is(widget))
        return widget;
    GtkWidget* found = nullptr;
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = children; child && !found; child = child->next)
            found = FindWidget(GTK_WIDGET(child->data), is);
        g_list_free(children);
    }
    return found;
}

GtkWidget* FindFileChooser(GtkWidget* widget)
{
    return FindWidget(widget, [](GtkWidget* w) { return GTK_IS_FILE_CHOOSER_WIDGET(w); });
}

FileDialogFolders& Folders()
{
    static FileDialogFolders folders;
    return folders;
}

wxString FolderOf(const wxString& path)
{
    const int slash = path.Find('/', true);
    if (slash == wxNOT_FOUND)
        return wxString();
    return slash == 0 ? wxString("/") : path.Left(static_cast<size_t>(slash));
}

bool HasExtension(const wxString& path)
{
    return GetFileNameFromPath(path).Find('.', true) > 0;
}

// Our filter text as the chooser's wildcard, the patterns made case-insensitive.
wxString ChooserWildcard(const std::vector<wxString>& entries)
{
    wxString wildcard;
    for (const wxString& entry : entries) {
        if (!wildcard.empty())
            wildcard << '|';
        wxString patterns = FilterEntryPatterns(entry);
        // "All files" means every file here, also those without a dot in their name.
        if (patterns == "*.*")
            patterns = "*";
        wildcard << entry.BeforeFirst('|') << '|' << MakeCaseInsensitivePatterns(patterns);
    }
    return wildcard.empty() ? wxString(wxFileSelectorDefaultWildcardStr) : wildcard;
}

// Asks a yes/no question over the dialog; true for Yes.
bool AskYesNo(wxWindow* owner, const wxString& text, const wxString& caption)
{
    return ShowWindowMessageBox(owner, text, caption, MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

} // namespace

void SetFileDialogFolders(FileDialogFolders folders)
{
    Folders() = std::move(folders);
}

const FileDialogFolders& GetFileDialogFolders()
{
    return Folders();
}

wxString MakeCaseInsensitivePatterns(const wxString& patterns)
{
    wxString result;
    for (wxUniChar c : patterns) {
        const wxUniChar lower = wxTolower(c);
        const wxUniChar upper = wxToupper(c);
        if (lower != upper)
            result << '[' << lower << upper << ']';
        else
            result << c;
    }
    return result;
}

// ---------------------------------------------------------------- CSPFileDialog

CSPFileDialog::CSPFileDialog(bool openFileDialog, const wxString& defaultExt, const wxString& fileName, long flags,
                             const wxString& filter, wxWindow* parent)
    : COwnerPlaced(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_openFileDialog(openFileDialog),
      m_flags(flags),
      m_defaultExt(defaultExt),
      m_fileName(fileName),
      m_entries(SplitFilterText(filter))
{
}

void CSPFileDialog::BuildControls()
{
    if (m_fileCtrl)
        return;
    if (m_title.empty())
        m_title = m_openFileDialog ? "Open" : "Save As";

    // The starting folder: the caller's, else the one in the file name, else the
    // application's script folder; never the process's current directory.
    wxString folder = m_initialFolder;
    wxString name = m_fileName;
    if (name.Contains("/")) {
        if (folder.empty())
            folder = FolderOf(name);
        name = GetFileNameFromPath(name);
    }
    if (folder.empty() || !wxFileName::DirExists(folder))
        folder = Folders().scriptFolder ? Folders().scriptFolder() : wxString();
    if (folder.empty() || !wxFileName::DirExists(folder))
        folder = wxGetHomeDir();
    if (m_flags & OFN_ALLOWMULTISELECT)
        name.clear();

    long style = m_openFileDialog ? wxFC_OPEN : wxFC_SAVE;
    if (m_openFileDialog && (m_flags & OFN_ALLOWMULTISELECT))
        style |= wxFC_MULTIPLE;
    m_fileCtrl = new wxFileCtrl(this, wxID_ANY, folder, name, ChooserWildcard(m_entries), style);
    if (!m_entries.empty() && m_initialFilter >= 1 && m_initialFilter <= static_cast<int>(m_entries.size()))
        m_fileCtrl->SetFilterIndex(m_initialFilter - 1);

    m_okButton = new wxButton(this, wxID_OK, wxGetStockLabel(m_openFileDialog ? wxID_OPEN : wxID_SAVE));
    m_cancelButton = new wxButton(this, wxID_CANCEL);
    m_okButton->SetDefault();

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(m_cancelButton, wxSizerFlags().Border(wxRIGHT));
    buttons->Add(m_okButton);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_fileCtrl, wxSizerFlags(1).Expand().Border());
    top->Add(buttons, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM));
    SetSizer(top);
    SetSize(FromDIP(wxSize(760, 520)));
    SetTitle(m_title);

    m_okButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); });
    m_fileCtrl->Bind(wxEVT_FILECTRL_FILEACTIVATED, [this](wxFileCtrlEvent&) { OnOk(); });
}

void CSPFileDialog::OnInitDone()
{
    if (!IsSpanishTranslationOn())
        return;
    // The chooser's own texts follow the toolkit's catalogues; the buttons and the
    // caption are ours.
    m_okButton->SetLabel(LoadResString(41867));
    m_cancelButton->SetLabel(LoadResString(42765));
    if (GetTitle() == "Open")
        SetTitle(LoadResString(41867));
    else if (GetTitle() == "Save As")
        SetTitle(LoadResString(41869));
}

int CSPFileDialog::DoModal()
{
    BuildControls();
    OnInitDone();
    CallAfter([this] { GiveLocationTheKeys(); });
    return ShowModal() == wxID_OK ? wxID_OK : wxID_CANCEL;
}

void CSPFileDialog::GiveLocationTheKeys()
{
    // Without this the keys stay on the dialog's button until a click into the list: the
    // chooser's own keys (Ctrl+L) and a typed path do nothing in the first chooser shown.
    GtkWidget* chooser = FindFileChooser(static_cast<GtkWidget*>(m_fileCtrl->GetHandle()));
    if (!chooser)
        return;
    // A path already being typed into the chooser stays as it is.
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(GetHandle()));
    if (focus && GTK_IS_ENTRY(focus))
        for (GtkWidget* up = focus; up; up = gtk_widget_get_parent(up))
            if (up == chooser)
                return;
    // The list of files, where the chooser's keys (Ctrl+L, a typed "/" or "~") open its place
    // to type a path. That place is not opened here: an empty one would take Return from a
    // folder chosen in the list.
    if (GtkWidget* files = FindWidget(chooser, [](GtkWidget* w) { return GTK_IS_TREE_VIEW(w); }))
        gtk_widget_grab_focus(files);
    else
        gtk_widget_child_focus(chooser, GTK_DIR_TAB_FORWARD);
}

void CSPFileDialog::OnOk()
{
    if (AcceptSelection())
        EndModal(wxID_OK);
}

bool CSPFileDialog::AcceptSelection()
{
    wxArrayString paths;
    if (m_fileCtrl->HasMultipleFileSelection())
        m_fileCtrl->GetPaths(paths);
    else if (!m_fileCtrl->GetPath().empty())
        paths.Add(m_fileCtrl->GetPath());
    // A name typed into the chooser that it has not taken as a path yet.
    if (paths.empty() && !m_fileCtrl->GetFilename().empty())
        paths.Add(m_fileCtrl->GetDirectory() + "/" + m_fileCtrl->GetFilename());
    if (paths.empty())
        return false;
    // Enter on a highlighted folder opens it, as in the system's own choosers; it is
    // never taken as a file name.
    if (paths.size() == 1 && wxFileName::DirExists(paths[0])) {
        m_fileCtrl->SetDirectory(paths[0]);
        return false;
    }

    const int filter = m_entries.empty() ? 1 : m_fileCtrl->GetFilterIndex() + 1;
    wxString filterExt;
    if (filter >= 1 && filter <= static_cast<int>(m_entries.size()))
        filterExt = FilterEntryFirstExtension(m_entries[static_cast<size_t>(filter - 1)]);
    if (filterExt.empty())
        filterExt = m_defaultExt;
    while (filterExt.StartsWith("."))
        filterExt.Remove(0, 1);

    for (wxString& path : paths) {
        if (m_openFileDialog) {
            if (!HasExtension(path) && !wxFileName::FileExists(path) && !m_defaultExt.empty())
                path << '.' << wxString(m_defaultExt).AfterLast('.');
            if ((m_flags & OFN_FILEMUSTEXIST) && !wxFileName::FileExists(path)) {
                if (m_flags & OFN_CREATEPROMPT) {
                    if (!AskYesNo(this, FormatResString(63041, {path}), GetTitle()))
                        return false;
                } else {
                    ShowWindowMessageBox(this, FormatResString(63040, {path}), GetTitle(), MB_OK | MB_ICONEXCLAMATION);
                    return false;
                }
            }
        } else {
            if (!HasExtension(path) && !filterExt.empty())
                path << '.' << filterExt;
            if ((m_flags & OFN_OVERWRITEPROMPT) && wxFileName::FileExists(path) &&
                !AskYesNo(this, FormatResString(63042, {path}), GetTitle()))
                return false;
        }
    }
    m_paths = paths;
    m_folder = m_fileCtrl->GetDirectory();
    m_filterIndex = filter;
    return true;
}

// ---------------------------------------------------------------- CSelectFileDialog

CSelectFileDialog::CSelectFileDialog(const wxString& fileName, unsigned kindId, wxString* folder, bool multiSelect,
                                     wxWindow* parent)
    : CSPFileDialog(true, kindId == FILE_KIND_TEXT ? wxString(".doc") : wxString(), fileName,
                    OFN_ENABLESIZING | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT |
                        (kindId == FILE_KIND_TEXT ? long(OFN_CREATEPROMPT) : 0L) | (multiSelect ? long(OFN_ALLOWMULTISELECT) : 0L),
                    BuildKindFilter(kindId), parent),
      m_kindId(kindId),
      m_pstrFolder(folder),
      m_strTitle(LoadResString(kindId))
{
    SetDialogTitle(m_strTitle);
    if (m_pstrFolder)
        SetInitialFolder(*m_pstrFolder);
    // The kind's own entry, after "All files".
    SetInitialFilterIndex(2);
}

void CSelectFileDialog::OnInitDone()
{
    CSPFileDialog::OnInitDone();
    m_okButton->SetLabel(GetProgramLanguage() == LANGUAGE_SPANISH ? "&Seleccionar" : "&Select");
}

int CSelectFileDialog::DoModal()
{
    const int result = CSPFileDialog::DoModal();
    if (result == wxID_OK && m_pstrFolder) {
        if (m_paths.size() > 1)
            *m_pstrFolder = m_folder;
        else if (!GetPathName().empty())
            *m_pstrFolder = FolderOf(GetPathName());
    }
    // Whatever the answer, the process works in the script folder afterwards.
    const wxString scriptFolder = Folders().scriptFolder ? Folders().scriptFolder() : wxString();
    if (!scriptFolder.empty() && wxFileName::DirExists(scriptFolder))
        wxSetWorkingDirectory(scriptFolder);
    return result;
}

CSelectScriptDialog::CSelectScriptDialog(const wxString& fileName, wxString* scriptFolder, wxWindow* parent)
    : CSelectFileDialog(fileName, FILE_KIND_SCRIPT, scriptFolder, false, parent)
{
}

CSelectExeDialog::CSelectExeDialog(const wxString& fileName, wxString* folder, wxWindow* parent)
    : CSelectFileDialog(fileName, FILE_KIND_PROGRAM, folder, false, parent)
{
    // Programs carry no extension here: every file is offered and the choice is checked.
    m_entries = {LoadResString(41770)};
    SetInitialFilterIndex(1);
}

bool CSelectExeDialog::AcceptSelection()
{
    if (!CSelectFileDialog::AcceptSelection())
        return false;
    const wxString path = GetPathName();
    if (wxFileName::DirExists(path) || ::access(path.utf8_str(), X_OK) != 0) {
        ShowWindowMessageBox(this, FormatResString(63043, {path}), GetTitle(), MB_OK | MB_ICONEXCLAMATION);
        m_paths.clear();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- save prompts

bool PromptForSaveFile(wxString& fileName, unsigned titleId, long extraFlags, const wxString* filters, int count,
                       int* format, wxWindow* parent)
{
    std::vector<wxString> list(filters, filters + std::max(count, 0));
    const wxString lastFolder = Folders().lastSaveFolder ? Folders().lastSaveFolder() : wxString();
    CSPFileDialog dialog(false, wxString(), fileName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | extraFlags,
                         BuildSaveFilter(list), parent);
    dialog.SetDialogTitle(LoadResString(titleId));
    dialog.SetInitialFolder(lastFolder);
    const int index = format ? SaveFormatToFilterIndex(*format) : 0;
    // The offered list starts at the list's second entry.
    dialog.SetInitialFilterIndex(index > 0 && index < count ? index : 1);
    if (index > 0 && index < count)
        dialog.SetDefaultExtension(FilterEntryFirstExtension(list[static_cast<size_t>(index)]));
    if (dialog.DoModal() != wxID_OK)
        return false;
    // A list of only its "all" entry offers nothing of its own to take an extension from.
    const int chosen = dialog.GetFilterIndex();
    fileName = chosen > 0 && chosen < count
                   ? ApplyFilterExtension(dialog.GetPathName(), list[static_cast<size_t>(chosen)])
                   : dialog.GetPathName();
    if (format)
        *format = chosen > 0 && chosen < count ? SaveFilterIndexToFormat(chosen) : 0;
    if (Folders().setLastSaveFolder)
        Folders().setLastSaveFolder(FolderOf(fileName));
    return true;
}

bool PromptForSaveTextFile(wxString& fileName, unsigned titleId, long extraFlags, int* format, wxWindow* parent)
{
    const std::vector<wxString> text = GetFileFilterList(FileKindList::Text);
    return PromptForSaveFile(fileName, titleId, extraFlags, text.data(), static_cast<int>(text.size()), format,
                             parent);
}

bool PromptForSaveImageFile(wxString& fileName, unsigned titleId, long extraFlags, int* format, wxWindow* parent)
{
    const wxString filters[] = {LoadResString(41770), MakeFileFilterEntry(51903, "*.jpg, *.jif, *.jpeg")};
    return PromptForSaveFile(fileName, titleId, extraFlags, filters, 2, format, parent);
}
