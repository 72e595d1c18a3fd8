/*
 * Lets the user type, pick or browse to a web address, shows it in a preview and assigns it to a
 * cue. The address lives in the edit field, in m_strAddress and in the cue: ReadAddress and
 * ShowAddress move it between the first two, while Navigate, OnSelect and OnBrowse write the cue.
 * Selecting may leave the dialog open with m_bFinishOnLoad set, until a page event leads through
 * OnPageLoaded and TakeThumbnail to the closing callback. Recent addresses pass through m_recent,
 * which also fills the drop-down.
 */
#include "controls/gui/WebAddressDlg.h"

#include "base/GlobalHelpers.h"
#include "controls/FileKinds.h"
#include "controls/gui/FileDialogs.h"
#include "platform/gui/WebView.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

constexpr int kRecentAddresses = 10;

// A drive path needs a slash after the colon: C:\a counts as local, while C: alone is too short.
bool IsLocalPath(const wxString& source)
{
    return source.StartsWith("/") || source.StartsWith("file:") ||
           (source.length() > 2 && source[1] == ':' && (source[2] == '\\' || source[2] == '/'));
}

} // namespace

CSelectWebDlg::CSelectWebDlg(IWebAddressCue* cue, WebAddressDialogServices services, wxWindow* parent)
    : CBaseDialog(IDD, parent, LoadResString(FILE_KIND_WEB)),
      m_cue(cue),
      m_services(std::move(services)),
      m_recent("Recent URL List", "File%d", kRecentAddresses)
{
    auto* area = new wxPanel(this, IDC_PREVIEW_AREA);
    m_preview = CWebView::New(area, wxID_ANY, wxS("about:blank"), wxDefaultPosition, FromDIP(wxSize(480, 360)));
    auto* areaSizer = new wxBoxSizer(wxVERTICAL);
    // The preview sits at the top of its area, centred across it.
    areaSizer->Add(m_preview, wxSizerFlags(1).Expand());
    area->SetSizer(areaSizer);

    m_comboAddress = new wxComboBox(this, IDC_ADDRESS, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                    wxCB_DROPDOWN | wxTE_PROCESS_ENTER);
    auto* go = new wxBitmapButton(this, IDC_GO, wxArtProvider::GetBitmap(wxART_GO_FORWARD, wxART_BUTTON));
    auto* thumbnail = new wxBitmapButton(this, IDC_THUMBNAIL, wxArtProvider::GetBitmap(wxART_NORMAL_FILE, wxART_BUTTON));
    auto* browse = new wxButton(this, IDC_BROWSE, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    auto* select = new wxButton(this, wxID_OK, LoadResString(64380));
    auto* close = new wxButton(this, wxID_CANCEL, LoadResString(64381));

    auto* addressRow = new wxBoxSizer(wxHORIZONTAL);
    addressRow->Add(m_comboAddress, wxSizerFlags(1).CenterVertical());
    addressRow->Add(go, wxSizerFlags().Border(wxLEFT));
    addressRow->Add(browse, wxSizerFlags().Border(wxLEFT));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxStaticText(this, IDC_THUMBNAIL_LABEL, LoadResString(64382)), wxSizerFlags().CenterVertical());
    buttons->Add(thumbnail, wxSizerFlags().Border(wxLEFT));
    buttons->AddStretchSpacer();
    buttons->Add(select, wxSizerFlags().Border(wxRIGHT));
    buttons->Add(close);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* previewCheck = new wxCheckBox(this, IDC_PREVIEW_CHECK, LoadResString(63211));
    previewCheck->SetValue(true);
    top->Add(previewCheck, wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP));
    top->Add(area, wxSizerFlags(1).Expand().Border());
    top->Add(addressRow, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT));
    top->Add(buttons, wxSizerFlags().Expand().Border());
    SetSizerAndFit(top);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Navigate(); }, IDC_GO);
    // The handler does not skip, so the toolkit's own closing on OK does not run and OnSelect
    // decides when the dialog ends.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSelect(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); }, IDC_BROWSE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { TakeThumbnail(); }, IDC_THUMBNAIL);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnPreviewCheck(); }, IDC_PREVIEW_CHECK);
    m_comboAddress->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { Navigate(); });
    m_comboAddress->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { Navigate(); });
    m_comboAddress->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
        OnAddressEdited();
        e.Skip();
    });
    m_preview->Bind(EVT_WEB_NAVIGATED, [this](CWebViewEvent& e) { OnBrowserAddress(e.GetURL(), 2); });
    m_preview->Bind(EVT_WEB_LOADED, [this](CWebViewEvent&) { OnPageLoaded(); });
    // A failed load also ends the wait for the page.
    m_preview->Bind(EVT_WEB_ERROR, [this](CWebViewEvent&) { OnPageLoaded(); });
}

CSelectWebDlg::~CSelectWebDlg() = default;

bool CSelectWebDlg::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    if (m_services.profile)
        m_recent.ReadList(*m_services.profile);
    FillCombo();
    m_comboAddress->SetSelection(wxNOT_FOUND);
    if (m_cue && m_cue->GetForegroundSourceType() == WEB_SOURCE_ADDRESS && !m_cue->GetForegroundSource().empty())
        m_strAddress = m_cue->GetForegroundSource();
    // The field must be filled first, because Navigate reads the address back from it. An address
    // taken from the cue equals the cue's source, so opening the dialog does not add it to the
    // recent list.
    ShowAddress();
    Navigate();
    return true;
}

wxString CSelectWebDlg::PreviewUrl(const wxString& address)
{
    if (address.StartsWith("/"))
        return wxFileName::FileNameToURL(wxFileName(address));
    if (address.Find("://") != wxNOT_FOUND || address.StartsWith("about:") || address.StartsWith("file:"))
        return address;
    return "http://" + address;
}

void CSelectWebDlg::ReadAddress()
{
    m_strAddress = m_comboAddress->GetValue();
}

void CSelectWebDlg::ShowAddress()
{
    // ChangeValue raises no text event, so the state of the Select button is updated by hand.
    m_comboAddress->ChangeValue(m_strAddress);
    OnAddressEdited();
}

void CSelectWebDlg::OnAddressEdited()
{
    if (wxWindow* ok = FindWindow(wxID_OK))
        ok->Enable(!m_comboAddress->GetValue().empty());
}

void CSelectWebDlg::FillCombo()
{
    const wxString text = m_comboAddress->GetValue();
    m_comboAddress->Clear();
    for (const RecentComboItem& item : ComputeRecentComboFill(m_recent, MRUCOMBO_TEXTS, wxString()).items)
        m_comboAddress->Append(item.text);
    m_comboAddress->ChangeValue(text);
    // Emptying the list emptied the text for a moment, and Select heard of that.
    OnAddressEdited();
}

// The loop drops entries that differ from the address only in case and leaves an identical one to
// AddText. Stepping i back after a removal makes it look at the entry that moved into the gap. The
// list is written to the profile at each addition, not when the dialog closes.
void CSelectWebDlg::AddToRecent(const wxString& address)
{
    // One entry per address, whatever its case.
    for (int i = 0; i < m_recent.GetSize(); ++i)
        if (m_recent[i] != address && m_recent[i].CmpNoCase(address) == 0)
            m_recent.Remove(m_recent[i--]);
    m_recent.AddText(address);
    if (m_services.profile)
        m_recent.WriteList(*m_services.profile);
    FillCombo();
}

void CSelectWebDlg::RefreshPreview()
{
    if (!m_preview)
        return;
    m_preview->Show(m_previewOn);
    if (!m_previewOn) {
        // A preview switched off holds no page: nothing keeps playing or loading in it (a
        // page still on its way is replaced too).
        m_preview->LoadURL(wxS("about:blank"));
        return;
    }
    if (!m_strAddress.empty())
        m_preview->LoadURL(PreviewUrl(m_strAddress));
}

void CSelectWebDlg::OnPreviewCheck()
{
    auto* box = dynamic_cast<wxCheckBox*>(FindWindow(IDC_PREVIEW_CHECK));
    m_previewOn = !box || box->GetValue();
    if (m_services.setProgramPreview)
        m_services.setProgramPreview(m_previewOn);
    ReadAddress();
    RefreshPreview();
}

void CSelectWebDlg::Navigate()
{
    ReadAddress();
    // Read before the cue is changed; afterwards a media cue would return the new address, and the
    // comparison below would find nothing to record.
    const wxString previous = m_cue ? m_cue->GetForegroundSource() : wxString();
    if (!m_strAddress.empty() && m_cue && m_cue->IsMediaCue()) {
        m_cue->SetForegroundSource(m_strAddress, WEB_SOURCE_ADDRESS);
        RefreshPreview();
    }
    // Case is ignored: with Page in a media cue, entering PAGE updates the cue and the preview but
    // not the recent list. Without a cue previous is empty, so a non-empty address is recorded.
    if (!m_strAddress.empty() && m_strAddress.CmpNoCase(previous) != 0) {
        if (m_services.addRecentAddress)
            m_services.addRecentAddress(m_strAddress);
        AddToRecent(m_strAddress);
        ShowAddress();
    }
}

void CSelectWebDlg::OnSelect()
{
    ReadAddress();
    if (m_strAddress.empty() || !m_cue || !m_cue->IsMediaCue())
        return;
    // Set before the page is requested, so that its load event finds the flag. An existing
    // thumbnail or a preview switched off clears it again and closes at once.
    m_bFinishOnLoad = true;
    m_cue->SetForegroundSource(m_strAddress, WEB_SOURCE_ADDRESS);
    // With the preview off no page comes to take a picture of: the choice is made at once.
    if ((m_services.thumbnailExists && m_services.thumbnailExists(m_strAddress)) || !m_previewOn) {
        m_bFinishOnLoad = false;
        EndModal(wxID_OK);
        return;
    }
    RefreshPreview();
}

void CSelectWebDlg::OnPageLoaded()
{
    ++m_pagesLoaded;
    Update();
    // The pending test keeps a further load event from starting a second picture while one is
    // still being taken.
    if (!m_bFinishOnLoad || m_snapshotPending || !m_previewOn)
        return;
    // The flag is cleared first so that later page events do not finish again. The picture may
    // arrive when the dialog is no longer modal, hence the test before EndModal.
    auto finish = [this] {
        m_bFinishOnLoad = false;
        if (IsModal())
            EndModal(wxID_OK);
    };
    const wxString address = m_cue && !m_cue->GetForegroundSource().empty() ? m_cue->GetForegroundSource()
                                                                          : m_strAddress;
    if (m_services.thumbnailExists && m_services.thumbnailExists(address)) {
        finish();
        return;
    }
    TakeThumbnail(finish);
}

void CSelectWebDlg::OnBrowserAddress(const wxString& address, int kind)
{
    // RefreshPreview loads about:blank when the preview is switched off; that page must not
    // replace the address or enter the recent list.
    if (kind != 2 || address.empty() || address == m_strAddress || address == "about:blank")
        return;
    m_strAddress = address;
    AddToRecent(address);
}

// Calls then whether the preview is off, the request is refused or the picture arrives, even a
// failed one, since OnPageLoaded relies on it to close the dialog. The address is copied into the
// callback, so a late picture is saved under the address it was asked for.
void CSelectWebDlg::TakeThumbnail(std::function<void()> then)
{
    const wxString address = m_cue && !m_cue->GetForegroundSource().empty() ? m_cue->GetForegroundSource()
                                                                             : m_comboAddress->GetValue();
    auto save = m_services.saveThumbnail;
    // A preview switched off shows no page to picture.
    if (!m_previewOn) {
        if (then)
            then();
        return;
    }
    // Set before the request, so that a callback running inside Take can clear it. Set afterwards,
    // it would stay true and make OnPageLoaded ignore later pages.
    m_snapshotPending = true;
    // The engine's own picture of the page, not a copy of the screen.
    const bool asked = m_snapshot.Take(m_preview, [this, address, save, then](const wxImage& picture) {
        m_snapshotPending = false;
        if (picture.IsOk() && save)
            save(picture, address);
        if (then)
            then();
    });
    if (!asked) {
        m_snapshotPending = false;
        if (then)
            then();
    }
}

// Prepares the cue before the choice is made and settles it through Navigate afterwards. If the
// cue holds a web address and the user cancels, its source and name are emptied, m_strAddress
// still has the field's text, and Navigate writes that back as the source; the name stays empty.
void CSelectWebDlg::OnBrowse()
{
    ReadAddress();
    if (m_cue && m_cue->IsMediaCue()) {
        const wxString source = m_cue->GetForegroundSource();
        if (!IsLocalPath(source)) {
            m_cue->SetForegroundSource(wxString(), WEB_SOURCE_EMPTY);
            m_cue->SetCueName(wxString());
        } else {
            m_cue->SetForegroundSource(source, WEB_SOURCE_FILE);
        }
    }
    wxString chosen;
    if (m_services.chooseFile) {
        chosen = m_services.chooseFile();
    } else {
        wxString folder;
        CSelectFileDialog dialog(wxString(), FILE_KIND_WEB, &folder, false, this);
        if (dialog.DoModal() == wxID_OK)
            chosen = dialog.GetPathName();
    }
    if (!chosen.empty()) {
        if (m_services.addRecentFile)
            m_services.addRecentFile(chosen);
        m_strAddress = chosen;
    }
    // Only the source type changes here. A chosen path reaches the cue through Navigate, which
    // reads it from the field that ShowAddress fills.
    if (m_cue && m_cue->IsMediaCue())
        m_cue->SetForegroundSource(m_cue->GetForegroundSource(), WEB_SOURCE_ADDRESS);
    ShowAddress();
    Navigate();
}
