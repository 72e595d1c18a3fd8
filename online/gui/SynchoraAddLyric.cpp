/*
 * On this wizard page the user cuts a song's lyrics into numbered stanzas, which go into the
 * caller's array. The page keeps its state in members and mirrors it in the controls: an action
 * first calls ReadFields, then changes the members, and finally calls WriteFields to show the
 * result. InitPage saves the starting text, so that Restore can undo all tagging. The page can be
 * left forwards only when the numbers are valid and at least one stanza exists.
 */
#include "online/gui/SynchoraAddLyric.h"

#include "base/GlobalHelpers.h"
#include "model/LyricItem.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <algorithm>

namespace {

constexpr int kVerseButton = 2123;
constexpr int kOtherButton = 2127;
constexpr int kRestoreButton = 2129;
constexpr int kLyrics = 2130;
constexpr int kOtherList = 2131;
// The number fields, the up-down controls and the tips are indexed by stanza type 0 to 3; the
// fifth up-down control belongs to the shared field of the other types.
constexpr int kNumberIds[4] = {2128, 1014, 1015, 1016};
constexpr int kSpinIds[5] = {1051, 1052, 1053, 1054, 1055};
constexpr int kOtherNumber = 1017;
constexpr int kTipIds[4] = {204, 206, 207, 208};
// "%s already exists. Please choose another one."
constexpr unsigned kStanzaExistsId = 51736;
// "A song must have at least one stanza."
constexpr unsigned kNoStanzaId = 51770;
// "Please enter an integer between 1 and 255."
constexpr unsigned kRangeId = 57685;
// Types 0 to 3 have their own button. Higher types share one button and are chosen in the list,
// where entry 2 stands for type 6.
constexpr int kFirstOtherType = 4;

}   // namespace

CSynchoraAddLyric::CSynchoraAddLyric(wxWindow* parent, CVerseArray10WithText* stanzas)
    : CBasePage(kSynchoraAddLyricPage, parent), m_stanzas(stanzas)
{
    // Positions and sizes are given in dialog units and converted here, so the page scales with
    // its font.
    const auto at = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
    const auto size = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };
    SetClientSize(size(283, 173));
    auto* title = new wxStaticText(this, 2013, "Add Lyrics", at(7, 2), size(199, 14));
    title->SetFont(title->GetFont().Bold());
    new wxStaticText(this, wxID_ANY,
                     "Select a block of lyrics, then click a stanza button to tag it. Repeat till all unique stanzas "
                     "are tagged. (Untagged text is ignored.)",
                     at(7, 21), size(232, 26));
    const char* const names[5] = {"Verse", "Chorus", "Bridge", "Ending", "Other"};
    wxTextValidator digits(wxFILTER_DIGITS);
    for (int i = 0; i < 5; ++i) {
        const int y = 52 + 19 * i;
        // The ids run on from the first button, so the fifth gets 2123 + 4 = 2127.
        auto* button = new wxButton(this, kVerseButton + i, names[i], at(137, y), size(50, 14));
        if (i < 4)
            button->SetToolTip(LoadResString(kTipIds[i]));
        // The last button passes -1, because its type is known only from the list at the moment of
        // the click.
        button->Bind(wxEVT_BUTTON, [this, i](wxCommandEvent&) { TagSelection(i < 4 ? i : -1); });
        wxTextCtrl* number = i < 4 ? new wxTextCtrl(this, kNumberIds[i], "1", at(194, y), size(45, 14), 0, digits)
                                   : new wxTextCtrl(this, kOtherNumber, "1", at(245, y), size(25, 13), 0, digits);
        if (i < 4)
            m_numberCtrls[size_t(i)] = number;
        else
            m_otherNumberCtrl = number;
        // The up-down control sets its buddy's number.
        const wxPoint edge = number->GetPosition() + wxPoint(number->GetSize().x, 0);
        auto* spin = new wxSpinButton(this, kSpinIds[i], edge, wxSize(-1, number->GetSize().y), wxSP_VERTICAL);
        spin->SetRange(1, 255);
        // ChangeValue raises no text event, so the number does not come back through the handler
        // below.
        spin->Bind(wxEVT_SPIN, [number](wxSpinEvent& e) { number->ChangeValue(wxString::Format("%d", e.GetPosition())); });
        // Typed numbers are passed on to the up-down control. Empty, half-typed or out-of-range
        // input is ignored here and reported by ReadFields once an action needs it.
        number->Bind(wxEVT_TEXT, [number, spin](wxCommandEvent&) {
            long value = 0;
            if (number->GetValue().ToLong(&value) && value >= 1 && value <= 255)
                spin->SetValue(int(value));
        });
    }
    m_otherList = new wxChoice(this, kOtherList, at(194, 129), size(45, 14));
    m_otherList->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnOtherTypeChanged(); });
    auto* restore = new wxButton(this, kRestoreButton, "Restore", at(137, 147), size(50, 14));
    restore->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Restore(); });
    new wxStaticText(this, wxID_ANY, "(Clears tags and edits)", at(195, 151), size(72, 8));
    m_lyricsCtrl = new wxTextCtrl(this, kLyrics, wxString(), at(6, 49), size(126, 115),
                                  wxTE_MULTILINE | wxTE_RICH2 | wxVSCROLL | wxTE_PROCESS_ENTER);
    // The fields are filled when the page starts and not on construction, so the lyrics have to be
    // set by then.
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent&) { InitPage(); });
}

wxTextCtrl* CSynchoraAddLyric::GetNumberControl(int type) const
{
    return type >= 0 && type < 4 ? m_numberCtrls[size_t(type)] : m_otherNumberCtrl;
}

int CSynchoraAddLyric::GetNumber(int type) const
{
    if (type >= 0 && type < 4)
        return m_numbers[size_t(type)];
    // A negative type turns into a huge unsigned index here and fails the range test, which gives
    // 0.
    const size_t other = size_t(type - kFirstOtherType);
    return other < m_otherNumbers.size() ? m_otherNumbers[other] : 0;
}

void CSynchoraAddLyric::InitPage()
{
    m_startText = m_lyrics;
    WriteFields();
    // Types 4 to 11 by their display names: entry i stands for type i + 4.
    m_otherList->Clear();
    for (int type = kFirstOtherType; type <= 11; ++type)
        m_otherList->Append(GetStanzaTypeName(type));
    m_otherList->SetSelection(0);
}

bool CSynchoraAddLyric::ReadFields()
{
    // All five numbers are checked before any member changes, so a rejected entry leaves the
    // stored numbers and lyrics as they were. The first bad field gets the focus.
    std::array<long, 5> values{};
    for (int i = 0; i < 5; ++i) {
        wxTextCtrl* control = i < 4 ? m_numberCtrls[size_t(i)] : m_otherNumberCtrl;
        if (!control->GetValue().ToLong(&values[size_t(i)]) || values[size_t(i)] < 1 || values[size_t(i)] > 255) {
            ShowMessageBox(LoadResString(kRangeId), MB_OK | MB_ICONEXCLAMATION);
            control->SetFocus();
            control->SelectAll();
            return false;
        }
    }
    for (int i = 0; i < 4; ++i)
        m_numbers[size_t(i)] = int(values[size_t(i)]);
    // Stored under the remembered index and not the list's selection: while the user is switching
    // types, the field still shows the previous type's number.
    m_otherNumbers[size_t(m_otherIndex)] = int(values[4]);
    m_lyrics = m_lyricsCtrl->GetValue();
    return true;
}

void CSynchoraAddLyric::WriteFields()
{
    // Each up-down control steps from the number its buddy shows now.
    const auto write = [this](int i, wxTextCtrl* control, int number) {
        // ChangeValue raises no event, so the up-down control has to be set separately.
        control->ChangeValue(wxString::Format("%d", number));
        if (auto* spin = wxDynamicCast(FindWindow(kSpinIds[i]), wxSpinButton))
            spin->SetValue(std::clamp(number, 1, 255));
    };
    for (int i = 0; i < 4; ++i)
        write(i, m_numberCtrls[size_t(i)], m_numbers[size_t(i)]);
    write(4, m_otherNumberCtrl, m_otherNumbers[size_t(m_otherIndex)]);
    // Unchanged text is not written again, since that would disturb the cursor and the scroll
    // position.
    if (m_lyricsCtrl->GetValue() != m_lyrics)
        m_lyricsCtrl->ChangeValue(m_lyrics);
}

void CSynchoraAddLyric::TagSelection(int button)
{
    if (!ReadFields())
        return;
    const int type = button >= 0 ? button : kFirstOtherType + std::max(0, m_otherList->GetSelection());
    // A reference, so the increment at the end reaches the stored number.
    int& number = button >= 0 ? m_numbers[size_t(button)] : m_otherNumbers[size_t(m_otherIndex)];
    long from = 0, to = 0;
    m_lyricsCtrl->GetSelection(&from, &to);
    wxString text = m_lyricsCtrl->GetRange(from, to);
    // All line ends first become a single CR and then CR LF. Turning LF directly into CR LF would
    // double the CR of existing pairs: "a\r\nb\nc" becomes "a\rb\rc" and then "a\r\nb\r\nc".
    text.Replace("\r\n", "\r");
    text.Replace("\n", "\r");
    text.Replace("\r", "\r\n");
    if (text.empty())
        return;
    CVerse10WithText stanza(number, static_cast<uint8_t>(type));
    stanza.Text = text;
    int position = 0;
    // A hit means that this type and number are already taken, and the text stays in the field.
    // Otherwise position says where the new stanza belongs in the array.
    if (FindVerse10Position(*m_stanzas, stanza, position)) {
        wxString message = LoadResString(kStanzaExistsId);
        message.Replace("%s", stanza.GetName());
        ShowMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_stanzas->insert(m_stanzas->begin() + position, stanza);
    m_lyricsCtrl->Remove(from, to);
    // Reads the shortened text back into the member. Without this, WriteFields would find the
    // field different from the member and put the tagged block back.
    if (!ReadFields())
        return;
    // Raised only after the second read, which copies the numbers from the fields and would undo
    // the increment.
    ++number;
    WriteFields();
}

void CSynchoraAddLyric::OnOtherTypeChanged()
{
    // The order matters: the shown number is first saved under the old type, then the index moves,
    // then the new type's number appears. Switching from entry 0, showing 3, to entry 2 keeps the
    // 3 for entry 0.
    if (!ReadFields())
        return;
    m_otherIndex = std::max(0, m_otherList->GetSelection());
    WriteFields();
}

void CSynchoraAddLyric::Restore()
{
    if (!ReadFields())
        return;
    m_stanzas->clear();
    m_numbers = {1, 1, 1, 1};
    m_otherIndex = 0;
    // The list follows the index, so the Other button and its number name one type.
    m_otherList->SetSelection(0);
    // The member now differs from the edited field, so WriteFields puts the starting text back.
    m_lyrics = m_startText;
    WriteFields();
}

bool CSynchoraAddLyric::OnWizardNext()
{
    if (!ReadFields())
        return false;
    // Only the stanzas count; lyrics left untagged do not hold the user back.
    if (!m_stanzas->empty())
        return true;
    ShowMessageBox(LoadResString(kNoStanzaId), MB_OK);
    return false;
}
