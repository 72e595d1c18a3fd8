// The Viewer Properties dialog: what it shows of a record, the presets behind the name
// and layout choices, the default labels, the enabling of each source's controls, and
// what OK writes back.
#include "output/ViewerProperties.h"
#include "dialogs/output/ViewerPropertiesDlg.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/font.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <array>
#include <functional>
#include <set>

namespace {

using Dlg = CViewerPropertiesDlg;

// The viewer manager is shared by the whole process, so the deck check installed here is taken out
// again in TearDown and does not carry over into other tests. With decks 5013 and 5016 open, the
// deck lists have known contents.
class ViewerPropertiesDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetViewerManager().LoadNames();
        // The Songs and Cues decks are open.
        GetViewerManager().SetDeckOpenCheck([](int32_t deck) { return deck == 5013 || deck == 5016; });
    }
    void TearDown() override
    {
        GetViewerManager().SetDeckOpenCheck(nullptr);
    }
};

// Controls that repeat for each source have the id base + n, with n from 1 to 4; a single control
// uses n = 0. A missing control or one of another class is reported with its id before the caller
// uses the pointer.
template <class T>
T* Control(Dlg& dlg, int base, int n = 0)
{
    T* control = dynamic_cast<T*>(dlg.FindWindow(base + n));
    EXPECT_NE(control, nullptr) << base + n;
    return control;
}

// Setting a check box, radio button or selection from code raises no command event in wxWidgets,
// so the helpers send it themselves. ProcessEvent runs the handlers before it returns, so a test
// can check the result on the next line.
void Send(wxWindow* control, wxEventType type, int value)
{
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    event.SetInt(value);
    control->GetEventHandler()->ProcessEvent(event);
}

void Toggle(Dlg& dlg, int base, int n, bool on)
{
    auto* box = Control<wxCheckBox>(dlg, base, n);
    // The value is set before the event goes out, so a handler that reads the box sees the new
    // state, as after a real click.
    box->SetValue(on);
    Send(box, wxEVT_CHECKBOX, on ? 1 : 0);
}

void Choose(Dlg& dlg, int base, int n)
{
    auto* radio = Control<wxRadioButton>(dlg, base, n);
    radio->SetValue(true);
    Send(radio, wxEVT_RADIOBUTTON, 1);
}

// Takes the complete id, so callers add the source number to a base themselves. The assertion
// returns from this helper only, not from the test that called it.
void Select(Dlg& dlg, int id, int selection)
{
    wxWindow* control = dlg.FindWindow(id);
    ASSERT_NE(control, nullptr);
    // The combo box is tried first because in wxGTK wxComboBox derives from wxChoice. In the other
    // order it would match as a choice and send the wrong event type.
    if (auto* combo = dynamic_cast<wxComboBox*>(control)) {
        combo->SetSelection(selection);
        Send(combo, wxEVT_COMBOBOX, selection);
    } else if (auto* choice = dynamic_cast<wxChoice*>(control)) {
        choice->SetSelection(selection);
        Send(choice, wxEVT_CHOICE, selection);
    }
}

// Serves check boxes and radio buttons alike. For any other control it records a failure and
// returns false, so a wrong id cannot pass as merely unchecked.
bool Checked(Dlg& dlg, int base, int n)
{
    wxWindow* control = dlg.FindWindow(base + n);
    if (auto* box = dynamic_cast<wxCheckBox*>(control))
        return box->GetValue();
    if (auto* radio = dynamic_cast<wxRadioButton*>(control))
        return radio->GetValue();
    ADD_FAILURE() << "no control " << base + n;
    return false;
}

bool Enabled(Dlg& dlg, int base, int n)
{
    return dlg.FindWindow(base + n)->IsEnabled();
}

wxString Label(Dlg& dlg, int n)
{
    return Control<wxTextCtrl>(dlg, Dlg::IDC_LABEL_BASE, n)->GetValue();
}

// IsShown reports a control's own flag even though the dialog itself is not on screen in these
// tests. The sets expected below are 1086 for Solo, 1102 and 1103 for Deuce, and 1098 to 1101 for
// Quad.
std::set<int> ShownTitles(Dlg& dlg)
{
    std::set<int> shown;
    for (int id : {1086, 1098, 1099, 1100, 1101, 1102, 1103})
        if (dlg.FindWindow(id)->IsShown())
            shown.insert(id);
    return shown;
}

wxArrayString DeckList(Dlg& dlg, int n)
{
    return Control<wxChoice>(dlg, Dlg::IDC_DECK_LIST_BASE, n)->GetStrings();
}

} // namespace

TEST_F(ViewerPropertiesDlgTest, OpeningShowsTheRecord)
{
    // Source 1 stays as the record's constructor made it; sources 2 to 4 are replaced to cover an
    // open deck, a closed deck and an unknown one.
    CViewerProperties record(1, wxString(), "Front");
    CViewerSource songs(2, ViewerSourceNext, 5013, ViewerDisplayStage, false, true);
    songs.SetLabel("Coming up");
    record.SetSource(songs);
    CViewerSource closedDeck(3, ViewerSourcePreview, 5015, ViewerDisplayMain, false, true);
    record.SetSource(closedDeck);
    CViewerSource unknownDeck(4, ViewerSourcePreview, 4242, ViewerDisplayMain, false, true);
    record.SetSource(unknownDeck);
    Dlg dlg(record, nullptr);
    // InitDialog moves the record into the controls without showing the dialog, so no event loop
    // is needed.
    dlg.InitDialog();

    EXPECT_EQ(dlg.GetTitle(), "Viewer Properties");
    EXPECT_EQ(Control<wxStaticText>(dlg, Dlg::IDC_VIEWER_ID)->GetLabel(), "");
    auto* name = Control<wxComboBox>(dlg, Dlg::IDC_VIEWER_NAME);
    EXPECT_EQ(name->GetValue(), "Front");
    ASSERT_EQ(name->GetCount(), 2u);
    EXPECT_EQ(name->GetString(0), "Viewer 1");
    EXPECT_EQ(name->GetString(1), "Viewer 2");
    auto* type = Control<wxChoice>(dlg, Dlg::IDC_VIEWER_TYPE);
    EXPECT_EQ(type->GetStrings(), wxArrayString(3, std::array<wxString, 3>{"Solo", "Deuce", "Quad"}.data()));
    EXPECT_EQ(type->GetSelection(), 0);
    EXPECT_EQ(ShownTitles(dlg), (std::set<int>{1086}));
    const wxFont font = dlg.FindWindow(1086)->GetFont();
    EXPECT_EQ(font.GetWeight(), wxFONTWEIGHT_HEAVY);
    EXPECT_EQ(dlg.FindWindow(1101)->GetFont().GetWeight(), wxFONTWEIGHT_HEAVY);

    // Source 1: the program of the main display, shown and active.
    EXPECT_TRUE(Checked(dlg, Dlg::IDC_SHOW_BASE, 1));
    EXPECT_TRUE(Checked(dlg, Dlg::IDC_PROGRAM_BASE, 1));
    EXPECT_TRUE(Checked(dlg, Dlg::IDC_ANY_DECK_BASE, 1));
    EXPECT_TRUE(Checked(dlg, Dlg::IDC_MAIN_BASE, 1));
    EXPECT_EQ(Label(dlg, 1), "Program");
    // Open decks and the presentation, in deck order.
    const wxArrayString open(3, std::array<wxString, 3>{"Songs", "Cues", "Presentation"}.data());
    EXPECT_EQ(DeckList(dlg, 1), open);
    // A source that follows any deck still gets a filled list, but no entry is selected.
    EXPECT_EQ(Control<wxChoice>(dlg, Dlg::IDC_DECK_LIST_BASE, 1)->GetSelection(), wxNOT_FOUND);
    // Source 2 follows the Songs deck.
    EXPECT_TRUE(Checked(dlg, Dlg::IDC_NEXT_BASE, 2));
    EXPECT_TRUE(Checked(dlg, Dlg::IDC_DECK_CHOICE_BASE, 2));
    EXPECT_EQ(Control<wxChoice>(dlg, Dlg::IDC_DECK_LIST_BASE, 2)->GetStringSelection(), "Songs");
    EXPECT_TRUE(Checked(dlg, Dlg::IDC_STAGE_BASE, 2));
    EXPECT_EQ(Label(dlg, 2), "Coming up");
    // Source 3 follows the Files deck, whose pane is closed: it stays listed and chosen.
    const wxArrayString withFiles(4, std::array<wxString, 4>{"Songs", "Files", "Cues", "Presentation"}.data());
    // Files is deck 5015, so it is listed between Songs (5013) and Cues (5016). Only the source
    // that uses the closed deck lists it; source 1 above has three entries.
    EXPECT_EQ(DeckList(dlg, 3), withFiles);
    EXPECT_EQ(Control<wxChoice>(dlg, Dlg::IDC_DECK_LIST_BASE, 3)->GetStringSelection(), "Files");
    // An unknown deck selects the first entry.
    EXPECT_EQ(Control<wxChoice>(dlg, Dlg::IDC_DECK_LIST_BASE, 4)->GetSelection(), 0);
}

TEST_F(ViewerPropertiesDlgTest, SwitchingToDeuceLoadsPresetFour)
{
    CViewerProperties record(1, "Viewer1", "Viewer 1");
    for (int n = 1; n <= 4; ++n) {
        // Program, a fixed deck, the label "Mine" and dual play all differ from what the checks
        // below expect, so a value left over from the record would show up.
        CViewerSource source(n, ViewerSourceProgram, 5013, ViewerDisplayStage, false, n % 2 == 0);
        source.SetLabel("Mine");
        source.SetDualPlay(true);
        record.SetSource(source);
    }
    Dlg dlg(record, nullptr);
    dlg.InitDialog();
    Select(dlg, Dlg::IDC_VIEWER_TYPE, 1);
    EXPECT_EQ(ShownTitles(dlg), (std::set<int>{1102, 1103}));

    // The expected values come from a new record built with preset 4, so this loop follows the
    // preset if its contents change. The checks for program, any deck and dual play are fixed and
    // would need editing.
    CViewerProperties preset(4, wxString(), wxString());
    for (int n = 1; n <= 4; ++n) {
        const CViewerSource& want = *preset.GetSource(n);
        EXPECT_EQ(Checked(dlg, Dlg::IDC_SHOW_BASE, n), want.IsEnabled()) << n;
        EXPECT_EQ(Checked(dlg, Dlg::IDC_PREVIEW_BASE, n), want.GetType() == ViewerSourcePreview) << n;
        EXPECT_EQ(Checked(dlg, Dlg::IDC_NEXT_BASE, n), want.GetType() == ViewerSourceNext) << n;
        EXPECT_FALSE(Checked(dlg, Dlg::IDC_PROGRAM_BASE, n)) << n;
        EXPECT_TRUE(Checked(dlg, Dlg::IDC_ANY_DECK_BASE, n)) << n;
        EXPECT_EQ(Checked(dlg, Dlg::IDC_STAGE_BASE, n), want.GetDisplay() == ViewerDisplayStage) << n;
        EXPECT_EQ(Label(dlg, n), want.GetLabel()) << n;
        EXPECT_FALSE(Checked(dlg, Dlg::IDC_DUAL_PLAY_BASE, n)) << n;
    }
    Select(dlg, Dlg::IDC_VIEWER_TYPE, 2);
    EXPECT_EQ(ShownTitles(dlg), (std::set<int>{1098, 1099, 1100, 1101}));
    Select(dlg, Dlg::IDC_VIEWER_TYPE, 0);
    EXPECT_EQ(ShownTitles(dlg), (std::set<int>{1086}));
    EXPECT_TRUE(Checked(dlg, Dlg::IDC_SHOW_BASE, 4));   // preset 3 shows all four

    // The name entries load presets 1 and 2 and leave the layout alone.
    Select(dlg, Dlg::IDC_VIEWER_TYPE, 1);
    // Deuce is selected again just before this, so the unchanged type and titles below show that a
    // name entry replaces the sources but not the layout.
    Select(dlg, Dlg::IDC_VIEWER_NAME, 0);
    EXPECT_TRUE(Checked(dlg, Dlg::IDC_PROGRAM_BASE, 1));
    EXPECT_FALSE(Checked(dlg, Dlg::IDC_SHOW_BASE, 2));
    EXPECT_EQ(Control<wxChoice>(dlg, Dlg::IDC_VIEWER_TYPE)->GetSelection(), 1);
    Select(dlg, Dlg::IDC_VIEWER_NAME, 1);
    EXPECT_TRUE(Checked(dlg, Dlg::IDC_PREVIEW_BASE, 1));
    EXPECT_TRUE(Checked(dlg, Dlg::IDC_SHOW_BASE, 2));
    EXPECT_EQ(Label(dlg, 2), "Next");
    EXPECT_EQ(ShownTitles(dlg), (std::set<int>{1102, 1103}));
}

TEST_F(ViewerPropertiesDlgTest, TypedLabelGivesWayToTheDefault)
{
    CViewerProperties record(3, "Viewer1", "Viewer 1");
    Dlg dlg(record, nullptr);
    dlg.InitDialog();
    auto* label = Control<wxTextCtrl>(dlg, Dlg::IDC_LABEL_BASE, 1);
    // The typed text is put back before each of the first three choices, so each one has to
    // replace a custom label and not just a default.
    label->SetValue("My camera");
    Choose(dlg, Dlg::IDC_STAGE_BASE, 1);
    EXPECT_EQ(Label(dlg, 1), "Stage Pre");
    label->SetValue("My camera");
    Choose(dlg, Dlg::IDC_MAIN_BASE, 1);
    EXPECT_EQ(Label(dlg, 1), "Preview");
    label->SetValue("My camera");
    Choose(dlg, Dlg::IDC_NEXT_BASE, 1);
    EXPECT_EQ(Label(dlg, 1), "Next");

    // Choosing a deck checks the deck choice; choosing none checks "Active".
    Select(dlg, Dlg::IDC_DECK_LIST_BASE + 1, 0);   // Songs
    EXPECT_TRUE(Checked(dlg, Dlg::IDC_DECK_CHOICE_BASE, 1));
    // With a deck chosen, the default label starts with the deck's name: "Songs N" for the next
    // item on Songs. Without one it goes back to "Next".
    EXPECT_EQ(Label(dlg, 1), "Songs N");
    Select(dlg, Dlg::IDC_DECK_LIST_BASE + 1, wxNOT_FOUND);
    EXPECT_TRUE(Checked(dlg, Dlg::IDC_ANY_DECK_BASE, 1));
    EXPECT_EQ(Label(dlg, 1), "Next");
    Choose(dlg, Dlg::IDC_PROGRAM_BASE, 1);
    EXPECT_EQ(Label(dlg, 1), "Program");
}

TEST_F(ViewerPropertiesDlgTest, EnablingFollowsShowAndProgram)
{
    CViewerProperties record(1, "Viewer1", "Viewer 1");
    Dlg dlg(record, nullptr);
    dlg.InitDialog();
    const int general[] = {Dlg::IDC_PROGRAM_BASE, Dlg::IDC_PREVIEW_BASE, Dlg::IDC_NEXT_BASE,
                           Dlg::IDC_MAIN_BASE,    Dlg::IDC_STAGE_BASE,   Dlg::IDC_LABEL_BASE};
    const int decks[] = {Dlg::IDC_ANY_DECK_BASE, Dlg::IDC_DECK_CHOICE_BASE, Dlg::IDC_DECK_LIST_BASE};
    // States the rule for one source: the general controls follow "shown", the deck controls need
    // a shown source that is not a program, and dual play needs a shown program. The step text
    // tells failures apart, since the same checks run after every change.
    const auto expect = [&](int n, bool shown, bool deck, bool dual, const char* step) {
        for (int base : general)
            EXPECT_EQ(Enabled(dlg, base, n), shown) << step << " control " << base + n;
        for (int base : decks)
            EXPECT_EQ(Enabled(dlg, base, n), deck) << step << " control " << base + n;
        EXPECT_EQ(Enabled(dlg, Dlg::IDC_DUAL_PLAY_BASE, n), dual) << step;
        // The show box stays enabled even for a hidden source; otherwise the source could not be
        // switched on again.
        EXPECT_TRUE(Enabled(dlg, Dlg::IDC_SHOW_BASE, n)) << step;
    };
    // Preset 1: source 1 a shown program, source 2 a hidden preview.
    expect(1, true, false, true, "program shown");
    expect(2, false, false, false, "hidden");
    Toggle(dlg, Dlg::IDC_SHOW_BASE, 2, true);
    expect(2, true, true, false, "preview shown");
    Choose(dlg, Dlg::IDC_PROGRAM_BASE, 2);
    expect(2, true, false, true, "program chosen");
    Choose(dlg, Dlg::IDC_NEXT_BASE, 2);
    expect(2, true, true, false, "next chosen");
    Toggle(dlg, Dlg::IDC_SHOW_BASE, 1, false);
    expect(1, false, false, false, "program hidden");
    Toggle(dlg, Dlg::IDC_SHOW_BASE, 1, true);
    // Hiding the source did not lose its program choice: showing it again brings back the same
    // state as at the start.
    expect(1, true, false, true, "program shown again");
}

TEST_F(ViewerPropertiesDlgTest, OkWritesTheRecord)
{
    CViewerProperties record(1, "Viewer1", "Viewer 1");
    record.GetSource(3)->SetActive(true);   // the dialog does not touch active flags
    Dlg dlg(record, nullptr);
    dlg.InitDialog();
    Control<wxComboBox>(dlg, Dlg::IDC_VIEWER_NAME)->SetValue("  Lobby  ");
    // The layout comes before the other source edits because selecting it loads a preset into the
    // controls and would overwrite them.
    Select(dlg, Dlg::IDC_VIEWER_TYPE, 1);   // Deuce, preset 4 in the controls
    Toggle(dlg, Dlg::IDC_SHOW_BASE, 1, true);
    Choose(dlg, Dlg::IDC_PROGRAM_BASE, 1);
    Toggle(dlg, Dlg::IDC_DUAL_PLAY_BASE, 1, true);
    Choose(dlg, Dlg::IDC_DECK_CHOICE_BASE, 2);
    // The list holds Songs, Cues and Presentation, so index 1 is Cues, which is written back as
    // deck 5016.
    Select(dlg, Dlg::IDC_DECK_LIST_BASE + 2, 1);   // Cues
    Control<wxTextCtrl>(dlg, Dlg::IDC_LABEL_BASE, 4)->SetValue("  Band  ");
    Toggle(dlg, Dlg::IDC_SHOW_BASE, 3, false);
    // Calls the transfer directly, with no OK button or modal loop. It writes into the record
    // given to the constructor, which is why the checks below read that same object.
    ASSERT_TRUE(dlg.TransferDataFromWindow());

    // Spaces around the typed name are removed, and the same goes for the label "Band" of source
    // 4.
    EXPECT_EQ(record.GetName(), "Lobby");
    EXPECT_EQ(record.GetType(), ViewerLayoutDeuce);
    const CViewerSource& s1 = *record.GetSource(1);
    EXPECT_EQ(s1.GetType(), ViewerSourceProgram);
    EXPECT_TRUE(s1.IsDualPlay());
    EXPECT_EQ(s1.GetLabel(), "Program");
    EXPECT_TRUE(s1.IsActive());
    const CViewerSource& s2 = *record.GetSource(2);
    EXPECT_EQ(s2.GetType(), ViewerSourcePreview);
    EXPECT_EQ(s2.GetDeckId(), 5016);
    EXPECT_EQ(s2.GetDisplay(), ViewerDisplayStage);
    // Nobody typed this label. It is the default for a preview on the chosen deck: the deck's name
    // without the "N" of a next source.
    EXPECT_EQ(s2.GetLabel(), "Cues");
    EXPECT_FALSE(s2.IsActive());   // its pair's first is active
    const CViewerSource& s3 = *record.GetSource(3);
    EXPECT_FALSE(s3.IsEnabled());
    // Source 3 was made active at the start but is hidden now, so the flag is gone and source 4
    // becomes the active one of the second pair. In the Deuce layout the pairs are 1 and 2, then 3
    // and 4.
    EXPECT_FALSE(s3.IsActive());
    const CViewerSource& s4 = *record.GetSource(4);
    EXPECT_EQ(s4.GetType(), ViewerSourceNext);
    EXPECT_EQ(s4.GetDisplay(), ViewerDisplayStage);
    EXPECT_EQ(s4.GetLabel(), "Band");
    EXPECT_TRUE(s4.IsActive());   // the pair's only shown source

    // An empty name keeps the record's.
    Control<wxComboBox>(dlg, Dlg::IDC_VIEWER_NAME)->SetValue("   ");
    // The same dialog can transfer more than once. A name made only of spaces counts as empty, so
    // the name from the first transfer stays.
    ASSERT_TRUE(dlg.TransferDataFromWindow());
    EXPECT_EQ(record.GetName(), "Lobby");
}

TEST_F(ViewerPropertiesDlgTest, OkButtonOfTheModalDialog)
{
    CViewerProperties record(3, "Viewer2", "Viewer 2");
    // Registers the real dialog function with the shared manager, so the call below goes through
    // the manager. It is cleared again after the call.
    GetViewerManager().SetPropertiesDialog(&ShowViewerPropertiesDialog);
    bool pressed = false;
    // Presses OK once the dialog runs modally; until then it looks again later.
    std::function<void()> pressOk = [&pressed, &pressOk] {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dlg = dynamic_cast<Dlg*>(window);
            // IsModal turns true only when the modal loop runs. An OK sent before that would have
            // no loop to end.
            if (!dlg || !dlg->IsModal())
                continue;
            Select(*dlg, Dlg::IDC_VIEWER_TYPE, 2);
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            ok.SetEventObject(dlg->FindWindow(wxID_OK));
            dlg->FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(ok);
            pressed = true;
            // Returning here skips the CallAfter below, so the function stops queuing itself once
            // OK has been sent.
            return;
        }
        wxTheApp->CallAfter(pressOk);
    };
    // Queued before the dialog opens because ShowPropertiesDialog does not return until the dialog
    // closes; the modal loop then runs the pending call. The lambda holds references to pressed
    // and to itself, and both outlive that call.
    wxTheApp->CallAfter(pressOk);
    EXPECT_TRUE(GetViewerManager().ShowPropertiesDialog(nullptr, record));
    GetViewerManager().SetPropertiesDialog(nullptr);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(record.GetType(), ViewerLayoutQuad);
    // Quad shows all four sources at once, so each one is active, unlike Deuce with one for each
    // pair.
    for (int n = 1; n <= 4; ++n)
        EXPECT_TRUE(record.GetSource(n)->IsActive()) << n;
}
