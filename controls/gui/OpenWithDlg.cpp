/*
 * Shows the programs the desktop offers for one extension in a flat list and lets the operator
 * take one of them or browse for another. The constructor builds the controls, then fills the
 * tree, where an item carries its editor entry as item data. DoOK and DoBrowse are the two ways to
 * a result: both store the command and the name first and then end the dialog with wxID_OK, so the
 * getters hold a choice only after that. Texts come from the string resources, with English ones
 * built in for those that are empty.
 */
#include "controls/gui/OpenWithDlg.h"

#include "base/GlobalHelpers.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/FileDialogs.h"
#include "platform/DesktopApps.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/imaglist.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

namespace {

COpenWithDlg::ProgramChooser& Chooser()
{
    // One chooser for the whole program, not one per dialog: it stays in place for later dialogs
    // until it is replaced. It starts empty, which DoBrowse takes as "use the file dialog".
    static COpenWithDlg::ProgramChooser chooser;
    return chooser;
}

// The entry a tree item stands for, deleted with the item.
class EntryData : public wxTreeItemData {
public:
    explicit EntryData(const wxString& entry) : m_entry(entry) {}
    const wxString& Entry() const { return m_entry; }

private:
    wxString m_entry;
};

wxString TextOr(unsigned id, const char* fallback)
{
    const wxString text = LoadResString(id);
    return text.empty() ? wxString::FromUTF8(fallback) : text;
}

// The program part of a command, without quotes.
wxString ProgramOfCommand(const wxString& entry)
{
    wxString program, arguments;
    // BeforeFirst returns the whole text when there is no tab, so a command without a name works
    // too.
    SplitCommandLine(entry.BeforeFirst('\t'), program, arguments);
    program.Replace("\"", "");
    return program.Trim(true).Trim(false);
}

wxBitmap LoadIcon(const wxString& iconName, int size)
{
    wxBitmap bitmap;
    if (iconName.StartsWith("/")) {
        wxImage image;
        if (wxFileExists(iconName) && image.LoadFile(iconName))
            bitmap = wxBitmap(image.Rescale(size, size, wxIMAGE_QUALITY_HIGH));
    } else if (!iconName.empty()) {
        // GTK's art provider takes theme icon names as they are.
        bitmap = wxArtProvider::GetBitmap(iconName, wxART_OTHER, wxSize(size, size));
    }
    // Also catches a file that is missing or does not load, and a name the theme does not know.
    if (!bitmap.IsOk())
        bitmap = wxArtProvider::GetBitmap(wxART_EXECUTABLE_FILE, wxART_OTHER, wxSize(size, size));
    // The art provider may answer with another size than asked for, while the image list is made
    // for one size.
    if (bitmap.IsOk() && (bitmap.GetWidth() != size || bitmap.GetHeight() != size)) {
        wxImage image = bitmap.ConvertToImage();
        bitmap = wxBitmap(image.Rescale(size, size, wxIMAGE_QUALITY_HIGH));
    }
    return bitmap;
}

} // namespace

void COpenWithDlg::SetProgramChooser(ProgramChooser chooser)
{
    Chooser() = std::move(chooser);
}

wxString COpenWithDlg::GetKindWordForExtension(const wxString& extension)
{
    static const struct {
        const char* extension;
        unsigned id;
        const char* fallback;
    } words[] = {{"swf", 41931, "animation"}, {"jpg", 41932, "graphic"}, {"avi", 41933, "video"},
                 {"wav", 41934, "sound"},     {"txt", 42770, "text"}};
    // The comparison ignores case, so "JPG" finds the "jpg" row; "PNG" is in no row and comes back
    // as "png".
    for (const auto& w : words)
        if (extension.IsSameAs(w.extension, false))
            return TextOr(w.id, w.fallback).Lower();
    return extension.Lower();
}

COpenWithDlg::COpenWithDlg(const wxString& extension, wxWindow* parent)
    : COwnerPlaced(parent, IDD, TextOr(63720, "Edit with..."), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_strExtension(extension)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    wxString prompt = TextOr(63721, "Click the program you want to edit %s files. If the program is not in the "
                                    "list, click Browse.");
    // Replaced rather than formatted: a resource text without %s, or with other percent signs,
    // does no harm.
    prompt.Replace("%s", GetKindWordForExtension(extension));
    auto* promptText = new wxStaticText(this, IDC_PROMPT, prompt);
    // The same width as the tree below, so that a long prompt grows in height and does not widen
    // the dialog.
    promptText->Wrap(FromDIP(360));
    top->Add(promptText, wxSizerFlags().Expand().Border(wxALL, FromDIP(10)));
    top->Add(new wxStaticText(this, wxID_ANY, TextOr(63722, "Choose the program you want to use:")),
             wxSizerFlags().Border(wxLEFT | wxRIGHT, FromDIP(10)));

    m_treePrograms = new wxTreeCtrl(this, IDC_PROGRAMS, wxDefaultPosition, FromDIP(wxSize(360, 260)),
                                    wxTR_HIDE_ROOT | wxTR_NO_LINES | wxTR_SINGLE | wxTR_FULL_ROW_HIGHLIGHT |
                                        wxTR_NO_BUTTONS | wxBORDER_SUNKEN);
    const int iconSize = ScaleByDpi(16);
    // The tree owns the list from here on and deletes it. AddProgram reads the icon size back from
    // it.
    m_treePrograms->AssignImageList(new wxImageList(iconSize, iconSize, true, 4));
    top->Add(m_treePrograms, wxSizerFlags(1).Expand().Border(wxALL, FromDIP(10)));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_BROWSE, TextOr(63723, "Browse...")));
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, TextOr(42764, "OK")), wxSizerFlags().Border(wxRIGHT, FromDIP(6)));
    buttons->Add(new wxButton(this, wxID_CANCEL, TextOr(42765, "Cancel")));
    top->Add(buttons, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(10)));
    SetSizerAndFit(top);

    // Needs m_strExtension, the tree and its image list, so it comes after all three are set.
    FillProgramList();

    // The handler does not skip the event, so the toolkit's own OK handling, which would close the
    // dialog, does not run. Cancel has no handler here and is left to the toolkit.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { DoOK(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { DoBrowse(); }, IDC_BROWSE);
}

void COpenWithDlg::FillProgramList()
{
    // The tree needs a root to append to; wxTR_HIDE_ROOT keeps it out of sight.
    m_treePrograms->AddRoot(wxString());
    for (const DesktopApp& app : ListAppsForExtension(m_strExtension))
        AddProgram(app);
}

void COpenWithDlg::AddProgram(const DesktopApp& app)
{
    wxImageList* images = m_treePrograms->GetImageList();
    // -1 means no image: a program without a usable icon is still listed, by name alone.
    int image = -1;
    const wxBitmap icon = LoadIcon(app.iconName, images->GetSize().GetWidth());
    if (icon.IsOk())
        image = images->Add(icon);
    m_treePrograms->AppendItem(m_treePrograms->GetRootItem(), app.name, image, image,
                               new EntryData(app.EditorEntry()));
}

void COpenWithDlg::DoOK()
{
    const wxTreeItemId item = m_treePrograms->GetSelection();
    if (!item.IsOk() || item == m_treePrograms->GetRootItem())
        return;   // nothing chosen: the dialog stays
    // The cast holds because AddProgram gives its items an EntryData; the root has none and was
    // turned away above. The entry is copied, as the item data dies with the tree.
    m_strCommand = static_cast<EntryData*>(m_treePrograms->GetItemData(item))->Entry();
    m_strProgramName = m_treePrograms->GetItemText(item);
    EndModal(wxID_OK);
}

void COpenWithDlg::DoBrowse()
{
    // m_strCommand is empty until a choice has been made, so a new dialog has no program to start
    // from.
    wxString path = ProgramOfCommand(m_strCommand);
    bool chosen = false;
    if (Chooser()) {
        chosen = Chooser()(this, path);
    } else {
        wxString folder;   // a folder of its own, starting empty
        CSelectExeDialog dialog(path, &folder, this);
        chosen = dialog.DoModal() == wxID_OK;
        if (chosen)
            path = dialog.GetPathName();
    }
    // A chooser that reports success but leaves the path empty counts as cancelled: the dialog
    // stays open and the earlier result is kept.
    if (!chosen || path.empty())
        return;
    // A browsed file has no display name of its own, so its path stands on both sides of the tab.
    m_strCommand = path + "\t" + path;
    m_strProgramName = path;
    EndModal(wxID_OK);
}
