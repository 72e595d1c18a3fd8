/*
 * Leads the user from a song library that does not open to a cure, or in import mode to the path
 * of an earlier library. One window serves all steps: SetStep dresses it for a step, and OnNext
 * acts on the current step and then enters another or ends the dialog. Search fills the found
 * list, whose rows point into m_rows. The caller sets m_strLibraryPath and m_bImportMode before
 * Start or ShowModal and reads the path and RestoreRequested afterwards. A second dialog shows the
 * database's errors as text.
 */
#include "dialogs/library/SongLibraryConnectionDlg.h"

#include "base/Globals.h"
#include "controls/ControlRules.h"
#include "controls/DataExchange.h"
#include "controls/FileKinds.h"
#include "controls/gui/OtherListControls.h"
#include "library/LibraryFiles.h"
#include "library/LibraryMessages.h"
#include "library/OleDb.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace {

enum { kName, kLocation, kSize, kType, kModified };

enum StepKind { KindNext, KindClose, KindFinish };
// Indexed by step number, 0 to 12, so a new step needs its entry here. The kind decides the label
// of the OK button, not what it does: steps 5 and 11, which ask for a restore, are KindFinish and
// show string 59511.
constexpr StepKind kKinds[13] = {KindNext,   KindClose,  KindNext,  KindNext,  KindFinish, KindFinish, KindFinish,
                                  KindNext,   KindClose,  KindClose, KindNext,  KindFinish, KindFinish};

const wxString kImportFound =
    "Cantivo has found the following song libraries.  Please select the one you want to import from below or click Browse.";

// Orders two rows by the CFileData their item data points to, so sizes and dates sort by value and
// not by the text shown. The low 16 bits of sortParam are the column; the whole value goes on to
// ApplySortDirection with a result of -1, 0 or 1.
int wxCALLBACK CompareFound(wxIntPtr a, wxIntPtr b, wxIntPtr sortParam)
{
    const auto& x = *reinterpret_cast<const CFileData*>(a);
    const auto& y = *reinterpret_cast<const CFileData*>(b);
    int natural = 0;
    switch (sortParam & 0xFFFF) {
    case kName:
        natural = x.FileName.CmpNoCase(y.FileName);
        break;
    case kLocation:
        natural = x.Folder.CmpNoCase(y.Folder);
        break;
    case kSize:
        natural = x.Size < y.Size ? -1 : x.Size > y.Size ? 1 : 0;
        break;
    case kType:
        natural = x.TypeName.Cmp(y.TypeName);
        break;
    default:
        natural = x.Modified < y.Modified ? -1 : x.Modified > y.Modified ? 1 : 0;
        break;
    }
    return ApplySortDirection(natural < 0 ? -1 : natural > 0 ? 1 : 0, long(sortParam));
}

} // namespace

CSongLibraryConnection::CSongLibraryConnection(wxWindow* parent, SongLibraryConnectionServices services)
    : COwnerPlaced(parent, wxID_ANY, LibraryString(IDD), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_services(std::move(services))
{
    const int gap = FromDIP(8);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_title = new wxStaticText(this, IDC_TITLE, wxString());
    m_title->SetFont(wxFont(wxFontInfo(13).FaceName("Arial").Weight(wxFONTWEIGHT_HEAVY)));
    m_explanation = new wxStaticText(this, IDC_EXPLANATION, wxString(), wxDefaultPosition, FromDIP(wxSize(560, 90)));
    m_explanation->SetFont(wxFont(wxFontInfo(13).FaceName("Arial")));
    m_list = new CSortedListCtrl(this, IDC_FOUND_LIST, wxDefaultPosition, FromDIP(wxSize(600, 180)),
                                 wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
    m_list->InsertColumn(kName, LibraryString(137), wxLIST_FORMAT_LEFT, FromDIP(140));
    m_list->InsertColumn(kLocation, LibraryString(187), wxLIST_FORMAT_LEFT, FromDIP(200));
    m_list->InsertColumn(kSize, LibraryString(139), wxLIST_FORMAT_RIGHT, FromDIP(80));
    m_list->InsertColumn(kType, LibraryString(140), wxLIST_FORMAT_CENTRE, FromDIP(60));
    m_list->InsertColumn(kModified, LibraryString(141), wxLIST_FORMAT_RIGHT, FromDIP(160));
    m_list->Initialize(&CompareFound);
    m_status = new wxStaticText(this, IDC_STATUS, wxString(), wxDefaultPosition, wxDefaultSize,
                                wxST_ELLIPSIZE_MIDDLE | wxST_NO_AUTORESIZE);
    sizer->Add(m_title, wxSizerFlags().Border(wxALL, gap));
    sizer->Add(m_explanation, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT, gap));
    sizer->Add(m_list, wxSizerFlags(1).Expand().Border(wxALL, gap));
    sizer->Add(m_status, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT, gap));
    sizer->Add(new wxStaticLine(this, IDC_SEPARATOR), wxSizerFlags().Expand().Border(wxALL, gap));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_details = new wxButton(this, IDC_DETAILS, LibraryString(25795));
    m_ok = new wxButton(this, wxID_OK, LibraryString(920));
    m_cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    buttons->Add(m_details);
    buttons->AddStretchSpacer();
    buttons->Add(m_ok, wxSizerFlags().Border(wxRIGHT, gap));
    buttons->Add(m_cancel);
    sizer->Add(buttons, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, gap));
    SetSizerAndFit(sizer);

    m_ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnNext(); });
    m_details->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDetails(); });
    const auto selectionChanged = [this](wxListEvent& event) {
        m_ok->Enable(m_list->GetSelectedItemCount() > 0);
        event.Skip();
    };
    m_list->Bind(wxEVT_LIST_ITEM_SELECTED, selectionChanged);
    m_list->Bind(wxEVT_LIST_ITEM_DESELECTED, selectionChanged);
    CentreOnParent();
}

CSongLibraryConnection::~CSongLibraryConnection() = default;

// Defined here since the header just declares CSortedListCtrl by name, and turning it into a
// wxListCtrl pointer needs the full class.
wxListCtrl* CSongLibraryConnection::GetFoundList() const
{
    return m_list;
}

// m_bImportMode must be set by now: it picks the first step, and SetStep reads it again for the
// texts.
void CSongLibraryConnection::Start()
{
    m_started = true;
    SetStep(m_bImportMode ? CONNECT_MISSING_FILE : CONNECT_UNABLE);
}

int CSongLibraryConnection::ShowModal()
{
    if (!m_started)
        Start();
    return COwnerPlaced::ShowModal();
}

// Brings the texts, buttons and list in line with a step; the work of the step is done by OnNext
// and Search. The string blocks adjoin, with titles from 34970 to 34982 and explanations from
// 34983 to 34995, so step 5 has title 34975 and explanation 34988. In import mode the explanation
// depends on the rows in the list, so Search must have run before the found step is set.
void CSongLibraryConnection::SetStep(int step)
{
    m_step = step;
    if (m_bImportMode) {
        m_title->SetLabel(step == CONNECT_MISSING_FILE ? wxString("Missing V3 Song Library") : LibraryString(34970 + step));
        wxString text;
        if (step == CONNECT_MISSING_FILE)
            text = "The v3 song library file does not find. Click Next if you want Cantivo to look for it.";
        else if (step != CONNECT_SEARCHING)
            text = m_list->GetItemCount() > 0 ? kImportFound : wxString("No libraries found");
        m_explanation->SetLabel(text);
    } else {
        m_title->SetLabel(LibraryString(34970 + step));
        m_explanation->SetLabel(LibraryString(34983 + step));
    }
    // Wrap breaks the label as it is now, so it has to follow SetLabel.
    m_explanation->Wrap(m_explanation->GetSize().GetWidth());
    const StepKind kind = kKinds[step];
    m_ok->SetLabel(LibraryString(kind == KindNext ? 920 : kind == KindClose ? 60156 : 59511));
    m_ok->Enable(true);
    m_list->Show(step == CONNECT_SEARCHING || step == CONNECT_USE_FOUND);
    const bool details = m_bImportMode ? step == CONNECT_USE_FOUND : (step == CONNECT_READ_ONLY_MANUAL || step == CONNECT_CORRUPTED);
    m_details->SetLabel(m_bImportMode ? wxString("Browse") : LibraryString(25795));
    m_details->Show(details);
    m_cancel->Show(step != CONNECT_MISSING_DRIVE);
    if (step == CONNECT_USE_FOUND)
        m_ok->Enable(m_list->GetSelectedItemCount() > 0);
    Layout();
}

// EndModal is for a dialog inside its modal loop. When Start and OnNext are called without one,
// the result is kept as the return code.
void CSongLibraryConnection::EndWith(int result)
{
    if (IsModal())
        EndModal(result);
    else
        SetReturnCode(result);
}

// The path through the steps is not fixed here: DiagnoseSongLibrary and FixReadOnlySongLibrary
// return the step to enter next. The dialog ends with wxID_OK after a found, new or repaired
// library, and with wxID_CANCEL where the user must act outside it or a restore is wanted.
void CSongLibraryConnection::OnNext()
{
    const auto hasBackups = [this] { return m_services.hasBackups && m_services.hasBackups(); };
    switch (m_step) {
    case CONNECT_UNABLE:
        SetStep(DiagnoseSongLibrary(m_strLibraryPath));
        break;
    case CONNECT_MISSING_FILE:
        SetStep(CONNECT_SEARCHING);
        Search();
        // Import mode goes to the found step even with an empty list, since Browse is offered only
        // there; OK is then disabled. Otherwise an empty list leads to the backups if there are
        // some, else to a new library.
        if (m_bImportMode || m_list->GetItemCount() > 0)
            SetStep(CONNECT_USE_FOUND);
        else
            SetStep(hasBackups() ? CONNECT_USE_BACKUP : CONNECT_CREATE_NEW);
        break;
    case CONNECT_USE_FOUND: {
        const long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
        if (row < 0)
            break;
        const auto* file = reinterpret_cast<const CFileData*>(m_list->GetItemData(row));
        // A failed copy keeps the path: the caller's open fails again and asks again.
        if (m_bImportMode)
            m_strLibraryPath = file->Folder + file->FileName;
        else
            ReplaceLibraryFile(file->Folder + file->FileName);
        EndWith(wxID_OK);
        break;
    }
    case CONNECT_USE_BACKUP:
    case CONNECT_CORRUPTED_RESTORE:
        // The restore runs after the dialog has closed, so no library is ready yet: the result is
        // wxID_CANCEL and the flag tells the caller why.
        m_restoreRequested = true;
        EndWith(wxID_CANCEL);
        break;
    case CONNECT_CREATE_NEW:
    case CONNECT_CORRUPTED_CREATE_NEW:
        CreateEmptyLibrary();
        EndWith(wxID_OK);
        break;
    case CONNECT_READ_ONLY:
        SetStep(FixReadOnlySongLibrary(m_strLibraryPath));
        break;
    case CONNECT_READ_ONLY_FIXED:
        EndWith(wxID_OK);
        break;
    case CONNECT_MISSING_DRIVE:
    case CONNECT_READ_ONLY_MANUAL:
        EndWith(wxID_CANCEL);
        break;
    case CONNECT_CORRUPTED:
        SetStep(hasBackups() ? CONNECT_CORRUPTED_RESTORE : CONNECT_CORRUPTED_CREATE_NEW);
        break;
    default:
        // The search runs inside the Next of the step before.
        break;
    }
}

void CSongLibraryConnection::Search()
{
    wxBusyCursor wait;
    // The rows go first: their item data points into m_rows and would dangle if m_rows were
    // cleared before them.
    m_list->DeleteAllItems();
    m_rows.clear();
    const std::vector<wxString> folders = m_services.searchFolders ? m_services.searchFolders() : std::vector<wxString>{};
    const auto found = SearchSongLibraries(folders, [this](const wxString& folder) {
        m_status->SetLabel(folder);
        // The search holds up the event loop, so Update is needed to paint the folder name at
        // once.
        Update();
    });
    for (const CFileData& file : found) {
        // Each record is allocated on its own, so its address stays valid for the row when the
        // vector grows.
        m_rows.push_back(std::make_unique<CFileData>(file));
        const long row = m_list->InsertItem(m_list->GetItemCount(), file.FileName);
        m_list->SetItem(row, kLocation, file.Folder);
        // Whole kilobytes plus one, so an empty file does not show 0 KB: 0 and 1023 bytes give 1
        // KB, 1024 bytes give 2 KB.
        m_list->SetItem(row, kSize, wxString::Format("%ld KB", long(file.Size / 1024 + 1)));
        m_list->SetItem(row, kType, file.TypeName);
        m_list->SetItem(row, kModified, FormatFileTime(FileTimeFromUnixSeconds(file.Modified)));
        m_list->SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(m_rows.back().get()));
    }
    if (m_list->GetItemCount() > 0) {
        m_list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    }
    m_status->SetLabel(wxString());
}

// Copies source to the configured library path, or to m_strLibraryPath if that service is empty.
// The member changes after a successful copy only, so a failure leaves the old path in place.
bool CSongLibraryConnection::ReplaceLibraryFile(const wxString& source)
{
    const wxString target = m_services.configuredLibraryPath ? m_services.configuredLibraryPath() : m_strLibraryPath;
    if (!::ReplaceLibraryFile(source, target))
        return false;
    m_strLibraryPath = target;
    return true;
}

bool CSongLibraryConnection::CreateEmptyLibrary()
{
    wxBusyCursor wait;
    return ReplaceLibraryFile(GetEmptySongLibraryTemplatePath());
}

// One button with two jobs: Details normally, Browse in import mode. A chosen file of version 3 or
// higher ends the dialog with its path, a negative version brings the message, and versions 0 to 2
// leave the dialog as it was.
void CSongLibraryConnection::OnDetails()
{
    if (!m_bImportMode) {
        CSongLibraryConnectionDetailsDlg details(this, m_strLibraryPath);
        details.ShowModal();
        return;
    }
    wxString chosen;
    if (!m_services.chooseDatabase || !m_services.chooseDatabase(this, chosen))
        return;
    const int version = GetSongLibraryFileVersion(chosen);
    if (version >= 3) {
        m_strLibraryPath = chosen;
        EndWith(wxID_OK);
    } else if (version < 0) {
        MessageBoxRequest request;
        request.owner = this;
        request.text = wxFileName(chosen).GetFullName() + " is not a valid Cantivo Song Library file";
        request.caption = "Cantivo";
        request.type = MB_OK | MB_ICONWARNING;
        PlatformMessageBox(request);
    }
}

CSelectDatabaseDialog::CSelectDatabaseDialog(wxString* folder, wxWindow* parent)
    : CSelectFileDialog("songs3.mdb", FILE_KIND_DATABASE, folder, false, parent)
{
}

// ---------------------------------------------------------------- details

wxString SongLibraryConnectionDetails(const wxString& libraryPath)
{
    const wxString eol = "\r\n";
    wxString text = LibraryString(34996) + eol;
    long parts[4] = {0, 0, 0, 0};
    // The parts start at 0, so one that is not a number shows as 0. Parts 1, 2, 3 and 45 give
    // 1.2.3.045.
    for (size_t i = 0; i < 4; ++i)
        ProgramVersionParts[i].Trim(true).Trim(false).ToLong(&parts[i]);
    text += LibraryString(57344) + wxString::Format(" %ld.%ld.%ld.%03ld", parts[0], parts[1], parts[2], parts[3]) + eol;
    text += LibraryString(189) + ": " + libraryPath + eol;
    // The library is opened here just to collect the error records. A failure without records, and
    // also an open that succeeds, gives the unspecified error text.
    CDbSession session;
    COLEDBException error;
    bool listed = false;
    if (OpenJetDataSource(session, libraryPath, false, &error) != 0) {
        for (const CErrorRecord& record : error.GetErrorRecords()) {
            text += record.source + eol + record.description + eol;
            listed = true;
        }
    }
    if (!listed)
        text += LibraryString(IDS_UNSPECIFIED_ERROR) + eol;
    return text;
}

// The text is made while the window is built, so the library is tried once for each time the
// details are opened. The button has wxID_CANCEL, so wxWidgets closes the window without a handler
// here.
CSongLibraryConnectionDetailsDlg::CSongLibraryConnectionDetailsDlg(wxWindow* parent, const wxString& libraryPath)
    : COwnerPlaced(parent, wxID_ANY, LibraryString(IDD), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_text = new wxTextCtrl(this, IDC_TEXT, SongLibraryConnectionDetails(libraryPath), wxDefaultPosition,
                            FromDIP(wxSize(480, 220)), wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH2);
    sizer->Add(m_text, wxSizerFlags(1).Expand().Border(wxALL, FromDIP(8)));
    sizer->Add(new wxButton(this, wxID_CANCEL, LibraryString(60156)),
               wxSizerFlags().Right().Border(wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(8)));
    SetSizerAndFit(sizer);
    CentreOnParent();
}

wxString CSongLibraryConnectionDetailsDlg::GetText() const
{
    return m_text->GetValue();
}
