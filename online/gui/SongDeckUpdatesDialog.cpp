/*
 * Two dialogs are built here. The first introduces the song deck with tabs that carry no content
 * of their own: a tab change calls ShowPage, which refills one shared title, body and picture from
 * the static text functions and the picture table. Closing it by the button or by the window frame
 * runs OnCancel, which hands the check box's state to the caller's int before the dialog ends. The
 * second dialog shows a web address and lets the user drop the stored connection of the
 * song-search client.
 */
#include "online/gui/SongDeckUpdatesDialog.h"

#include "online/OAuthClient.h"
#include "platform/gui/PngImage.h"
#include "resources/pictures/BuiltInPictures.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/hyperlink.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <array>

namespace {

// Indexed by tab, so the order must match the labels, titles and bodies below. ShowPage checks the
// index before it looks up an entry here.
constexpr std::array<int, 3> kPagePictures = {270, 29977, 29978};

// Paragraphs of a body are joined by two line feeds.
wxString JoinParagraphs(std::initializer_list<const char*> paragraphs)
{
    wxString text;
    for (const char* paragraph : paragraphs) {
        // The separator goes in front of each paragraph but the first, so three paragraphs get two
        // separators and the text never ends in blank lines.
        if (!text.empty())
            text += "\n\n";
        text += wxString::FromUTF8(paragraph);
    }
    return text;
}

} // namespace

wxString CSongDeckUpdatesDialog::TabLabel(int index)
{
    static const char* const labels[] = {"Song Deck Updates", "SongSelect", "Planning Center Online"};
    // An index outside 0 to 2 gives an empty string instead of reading past the array; PageTitle
    // and PageBody answer such an index the same way.
    return index >= 0 && index < 3 ? wxString(labels[index]) : wxString();
}

wxString CSongDeckUpdatesDialog::PageTitle(int index)
{
    static const char* const titles[] = {"Song Deck Updates", "Better SongSelect Integration", "Planning Center Online"};
    return index >= 0 && index < 3 ? wxString(titles[index]) : wxString();
}

wxString CSongDeckUpdatesDialog::PageBody(int index)
{
    switch (index) {
    case 0:
        return JoinParagraphs(
            {"We have recently added new online tools to the Cantivo Song Deck. These new features offer better "
             "integration with your favorite worship planning resources, and will reduce the time it takes to build "
             "your presentations:",
             // Two blanks after "an", as the text has always read.
             "These features require an  Internet connection, and can be found by using the Deck Source button in the "
             "Song Deck. After entering your login information (the first time only), you'll be ready to go!",
             "Learn more by using the buttons below."});
    case 1:
        return JoinParagraphs(
            {"After selecting SongSelect from the Deck Source menu, simply type a title, lyric or author name into the "
             "search field, and hit Enter. The Song Deck will return results from SongSelect's online database, and can "
             "be arranged by Title, Author or Song ID.",
             "Cantivo uses the blue Treble Clef icon to keep track of which songs you've already imported, and the green "
             "Add Song icon to show songs that aren't yet part of your library.",
             "Double-click on a new song to download and import into your Song Library. Drag it into a presentation or "
             "play it right from the Deck."});
    case 2:
        return JoinParagraphs(
            {"After selecting Planning Center Online from the Deck Source menu, use the Plan Selector drop-down menu to "
             "view a plan.",
             "Cantivo uses the blue Treble Clef icon to keep track of which songs you've already imported, and the green "
             "Add Song icon to show songs that aren't yet part of your library. New songs can be added to your Library "
             "or linked to existing songs. Other plan items are shown as Comment Cues.",
             "Drag a plan item (or the entire plan!) into your presentation or play it right from the Deck."});
    default:
        return wxString();
    }
}

// The pointer itself is kept and written to in OnCancel, so the int must outlive the dialog. Null
// is allowed and means that nobody wants the answer.
CSongDeckUpdatesDialog::CSongDeckUpdatesDialog(wxWindow* parent, int* doNotShow)
    : CBaseDialog(IDD, parent, "Song Deck Updates", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      m_doNotShowOption(doNotShow)
{
    // The tabs only switch the page; the title, text and picture below belong to none.
    m_tabs = new wxNotebook(this, IDC_TABS);
    // wxNotebook needs a window for every tab. An empty panel one pixel high serves, so the
    // notebook takes up little more than its row of tabs.
    for (int i = 0; i < 3; ++i) {
        // The labels are 150 pixels wide.
        auto* spacer = new wxPanel(m_tabs, wxID_ANY, wxDefaultPosition, wxSize(FromDIP(150), 1));
        m_tabs->AddPage(spacer, TabLabel(i), i == 0);
    }
    // The -1 leaves the width to the sizer; only the height is held, so that the sizer cannot
    // squeeze the tab row.
    m_tabs->SetMinSize(wxSize(-1, m_tabs->GetBestSize().GetHeight() - FromDIP(2)));

    // A pixel size with width 0 lets the system choose the matching character width. The Swiss
    // family guides the substitute when the named face is not installed.
    m_titleFont = wxFont(wxFontInfo(wxSize(0, FromDIP(18))).Family(wxFONTFAMILY_SWISS).FaceName("Arial").Bold());
    m_title = new wxStaticText(this, IDC_TITLE, wxString());
    m_title->SetFont(m_titleFont);
    // Title, body and picture are still empty when SetSizerAndFit measures the dialog, so the
    // explicit sizes of the body and the picture are what reserve their room.
    m_body = new wxStaticText(this, IDC_BODY, wxString(), wxDefaultPosition, wxSize(FromDIP(320), FromDIP(250)));
    m_picture = new wxStaticBitmap(this, IDC_PICTURE, wxNullBitmap, wxDefaultPosition, FromDIP(wxSize(240, 180)));
    m_doNotShow = new wxCheckBox(this, IDC_DO_NOT_SHOW, "Do not show this again");

    auto* page = new wxBoxSizer(wxHORIZONTAL);
    auto* text = new wxBoxSizer(wxVERTICAL);
    text->Add(m_title, wxSizerFlags().Border(wxBOTTOM, FromDIP(8)));
    text->Add(m_body, wxSizerFlags(1).Expand());
    page->Add(text, wxSizerFlags(1).Expand().Border(wxALL, FromDIP(10)));
    page->Add(m_picture, wxSizerFlags().Border(wxALL, FromDIP(10)));

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(m_doNotShow, wxSizerFlags().CenterVertical());
    bottom->AddStretchSpacer();
    bottom->Add(new wxButton(this, wxID_CANCEL, "Close"));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_tabs, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxTOP, FromDIP(10)));
    sizer->Add(page, wxSizerFlags(1).Expand());
    sizer->Add(bottom, wxSizerFlags().Expand().Border(wxALL, FromDIP(10)));
    SetSizerAndFit(sizer);

    // Bound only after all controls exist: a page change raised while the tabs were being added
    // would otherwise reach ShowPage with null control pointers.
    m_tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& event) {
        ShowPage(event.GetSelection());
        // Skip lets the notebook's own handling of the event go on after ours.
        event.Skip();
    });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, wxID_CANCEL);
    // The frame's close box takes the same path as the Close button, so the check box is stored
    // either way. The event is not skipped, and OnCancel ends or hides the dialog without
    // destroying it.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnCancel(); });
    // The first page is filled by hand, because tab 0 was selected before the handler was bound.
    ShowPage(0);
    CentreOnParent();
}

void CSongDeckUpdatesDialog::ShowPage(int index)
{
    // A notebook without a selection reports -1. Such an index must stop here, since the picture
    // table below is read without a further check.
    if (index < 0 || index >= 3)
        return;
    SetTitle(PageTitle(index));
    m_title->SetLabel(PageTitle(index));
    m_body->SetLabel(PageBody(index));
    m_body->Wrap(m_body->GetClientSize().GetWidth());
    // The picture fills the picture control.
    m_pictureId = kPagePictures[static_cast<size_t>(index)];
    // From here on the image may be invalid, when the picture's bytes do not decode; the steps
    // below test IsOk before they use it.
    wxImage image = ImageFromPng(GetBuiltInPicturePng(m_pictureId));
    // The image is stretched to the control in both directions without keeping its proportions.
    // The size test matters because wxImage cannot be rescaled to a zero width or height.
    const wxSize size = m_picture->GetClientSize();
    if (image.IsOk() && size.GetWidth() > 0 && size.GetHeight() > 0)
        image.Rescale(size.GetWidth(), size.GetHeight(), wxIMAGE_QUALITY_HIGH);
    // A picture that failed to load clears the control, so the previous tab's picture does not
    // stay beside the new text.
    m_picture->SetBitmap(image.IsOk() ? wxBitmap(image) : wxNullBitmap);
    // The titles differ in length, so the sizers have to place the controls again after each
    // change.
    Layout();
}

void CSongDeckUpdatesDialog::OnCancel()
{
    // Stored before the dialog ends, so a caller of ShowModal finds the new value as soon as the
    // call returns.
    if (m_doNotShowOption)
        *m_doNotShowOption = m_doNotShow->IsChecked() ? 1 : 0;
    // EndModal is only valid inside a modal loop. A modeless dialog is just hidden, so its owner
    // can still use the object and remains responsible for destroying it.
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

CLoginPasswordDlg::CLoginPasswordDlg(unsigned templateId, wxWindow* parent, const wxString& site)
    : CBaseDialog(templateId, parent, "SongSelect Settings", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "For more information and registration, visit"),
               wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP, FromDIP(10)));
    // Without an installed address there is nothing to link to.
    auto* link = new wxHyperlinkCtrl(this, IDC_LINK, site.empty() ? wxString(" ") : site,
                                     site.empty() ? wxString("about:blank") : site);
    // A hyperlink control expects a label or an address that is not empty, hence the blank and
    // about:blank above. Disabling it keeps a click from opening that placeholder page.
    link->Enable(!site.empty());
    sizer->Add(link, wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP, FromDIP(10)));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_RESET, "Reset SongSelect Connection"));
    buttons->AddStretchSpacer();
    // The id leaves this button to the dialog's standard cancel handling; only the reset button
    // needs a handler of its own.
    buttons->Add(new wxButton(this, wxID_CANCEL, "Close"), wxSizerFlags().Border(wxLEFT, FromDIP(10)));
    sizer->Add(buttons, wxSizerFlags().Expand().Border(wxALL, FromDIP(10)));
    SetSizerAndFit(sizer);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnReset(); }, IDC_RESET);
    CentreOnParent();
}

void CLoginPasswordDlg::OnReset()
{
    // The next song search asks for authorisation again.
    SongSearchOAuthClient().ResetConnection();
    // The result is wxID_CANCEL here as well, so the return code does not tell the caller that a
    // reset took place.
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}
