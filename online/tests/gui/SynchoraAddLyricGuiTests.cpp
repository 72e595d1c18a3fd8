// "New Song from Synchora": tagging blocks of the service's lyrics as stanzas, the
// numbers and their range, the Other types, Restore and Next.
#include "online/gui/SynchoraAddLyric.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

namespace {

class AddLyricTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        m_frame = new wxFrame(nullptr, wxID_ANY, "wizard");
        m_page = new CSynchoraAddLyric(m_frame, &m_stanzas);
        m_page->SetLyricsText("one\rtwo\nthree\r\nfour");
        m_page->InitDialog();
    }
    void TearDown() override
    {
        m_frame->Destroy();
        MessageBoxTestMode::Clear();
    }
    static std::vector<wxString> Boxes()
    {
        std::vector<wxString> texts;
        for (const MessageBoxRequest& box : MessageBoxTestMode::Shown())
            texts.push_back(box.text);
        return texts;
    }
    // Selects the first `length` characters and presses the button.
    void Tag(long length, int button)
    {
        m_page->GetLyricsControl()->SetSelection(0, length);
        m_page->TagSelection(button);
    }

    CVerseArray10WithText m_stanzas;
    wxFrame* m_frame = nullptr;
    CSynchoraAddLyric* m_page = nullptr;
};

TEST_F(AddLyricTest, TaggingMovesBlocksIntoTheStanzaList)
{
    EXPECT_EQ(m_page->GetOtherList()->GetCount(), 8u);
    Tag(3, 0);   // "one"
    ASSERT_EQ(m_stanzas.size(), 1u);
    EXPECT_EQ(m_stanzas[0].SlideType, 0);
    EXPECT_EQ(m_stanzas[0].Number, 1);
    EXPECT_EQ(m_stanzas[0].Text, "one");
    EXPECT_EQ(m_page->GetNumberControl(0)->GetValue(), "2");
    // The selection is empty now: a second press adds nothing.
    m_page->TagSelection(0);
    EXPECT_EQ(m_stanzas.size(), 1u);

    const wxString rest = m_page->GetLyricsControl()->GetValue();
    m_page->GetLyricsControl()->SetSelection(0, rest.length());
    m_page->TagSelection(1);
    ASSERT_EQ(m_stanzas.size(), 2u);
    EXPECT_FALSE(m_stanzas[1].Text.Contains("\r\r"));
    EXPECT_TRUE(m_stanzas[1].Text.Contains("three\r\nfour"));
    EXPECT_EQ(m_page->GetNumber(1), 2);
}

TEST_F(AddLyricTest, LineBreaksOfEveryKindAreStoredAsCrLf)
{
    // The service's text mixes bare CR, bare LF and CR LF; a stanza keeps only CR LF.
    m_page->GetLyricsControl()->SetSelection(0, m_page->GetLyricsControl()->GetLastPosition());
    m_page->TagSelection(0);
    ASSERT_EQ(m_stanzas.size(), 1u);
    EXPECT_EQ(m_stanzas[0].Text, "one\r\ntwo\r\nthree\r\nfour");
}

TEST_F(AddLyricTest, ExistingStanzasRangeAndOtherTypes)
{
    Tag(3, 0);
    // Typing 1 again: Verse 1 exists, nothing changes.
    m_page->GetNumberControl(0)->ChangeValue("1");
    Tag(3, 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(Boxes()[0].StartsWith("Verse")) << Boxes()[0];
    EXPECT_TRUE(Boxes()[0].EndsWith(" already exists. Please choose another one.")) << Boxes()[0];
    EXPECT_EQ(m_stanzas.size(), 1u);

    // Other with "Tag" (type 5); "Intro" and back keeps the number Tag reached.
    m_page->GetOtherList()->SetSelection(1);
    m_page->OnOtherTypeChanged();
    Tag(2, -1);
    ASSERT_EQ(m_stanzas.back().SlideType, 5);
    EXPECT_EQ(m_page->GetNumber(5), 2);
    m_page->GetOtherList()->SetSelection(2);
    m_page->OnOtherTypeChanged();
    EXPECT_EQ(m_page->GetNumberControl(-1)->GetValue(), "1");
    m_page->GetOtherList()->SetSelection(1);
    m_page->OnOtherTypeChanged();
    EXPECT_EQ(m_page->GetNumberControl(-1)->GetValue(), "2");

    // 255 takes one more stanza; 256 is refused by the range message.
    m_page->GetNumberControl(2)->ChangeValue("255");
    Tag(1, 2);
    EXPECT_EQ(m_page->GetNumberControl(2)->GetValue(), "256");
    const size_t count = m_stanzas.size();
    Tag(1, 2);
    EXPECT_EQ(m_stanzas.size(), count);
    EXPECT_EQ(Boxes().back(), "Please enter an integer between 1 and 255.");
}

TEST_F(AddLyricTest, ChorusOnThreeBlocksNumbersThemOneToThree)
{
    for (int press = 0; press < 3; ++press) {
        // Each time the first line left in the text.
        const wxString text = m_page->GetLyricsControl()->GetValue();
        const size_t start = text.find_first_not_of("\r\n");
        ASSERT_NE(start, wxString::npos);
        size_t end = text.find_first_of("\r\n", start);
        if (end == wxString::npos)
            end = text.length();
        m_page->GetLyricsControl()->SetSelection(long(start), long(end));
        m_page->TagSelection(1);
    }
    ASSERT_EQ(m_stanzas.size(), 3u);
    const wxString lines[] = {"one", "two", "three"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m_stanzas[i].SlideType, 1);
        EXPECT_EQ(m_stanzas[i].Number, i + 1);
        EXPECT_EQ(m_stanzas[i].Text, lines[i]);
    }
    EXPECT_EQ(m_page->GetNumberControl(1)->GetValue(), "4");
    // The arrows step on from the number shown, not from where they were last pressed.
    auto* chorusSpin = dynamic_cast<wxSpinButton*>(m_page->FindWindow(1052));
    ASSERT_NE(chorusSpin, nullptr);
    EXPECT_EQ(chorusSpin->GetValue(), 4);
    m_page->Restore();
    EXPECT_EQ(chorusSpin->GetValue(), 1);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(AddLyricTest, RestoreAndNext)
{
    EXPECT_FALSE(m_page->OnWizardNext());   // no stanza yet
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "A song must have at least one stanza.");
    Tag(3, 0);
    Tag(2, 1);
    EXPECT_TRUE(m_page->OnWizardNext());
    m_page->Restore();
    EXPECT_TRUE(m_stanzas.empty());
    // The whole text is back (the control keeps its own line ends).
    wxString back = m_page->GetLyricsControl()->GetValue();
    back.Replace("\r\n", "\n");
    back.Replace("\r", "\n");
    EXPECT_EQ(back, "one\ntwo\nthree\nfour");
    for (int type = 0; type < 4; ++type)
        EXPECT_EQ(m_page->GetNumberControl(type)->GetValue(), "1");
    EXPECT_EQ(m_page->GetOtherList()->GetSelection(), 0);
}

}   // namespace
