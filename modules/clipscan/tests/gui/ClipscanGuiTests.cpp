// The "Codecs and Filters" and "Check Media Type" dialogs.
#include "modules/clipscan/gui/VideoFiltersDialog.h"
#include "modules/clipscan/tests/ClipscanTestMedia.h"

#include "testsupport/ModalAnswer.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/listctrl.h>

namespace {

// The texts of one column of the list.
std::vector<wxString> Column(wxListView* list, int column)
{
    std::vector<wxString> texts;
    for (long i = 0; i < list->GetItemCount(); ++i)
        texts.push_back(list->GetItemText(i, column));
    return texts;
}

bool Holds(const std::vector<wxString>& texts, const wxString& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

} // namespace

TEST(ClipscanDialogs, FilterListFollowsTheChosenFormat)
{
    CVideoFiltersDialog dialog;
    EXPECT_EQ(dialog.GetTitle(), "Codecs and Filters");
    wxChoice* subtypes = dialog.Subtypes();
    ASSERT_EQ(subtypes->GetCount(), 38u);
    EXPECT_EQ(subtypes->GetStringSelection(), "<Don't care>");
    EXPECT_EQ(subtypes->GetString(1), "Apple QuickTime");
    // The loop starts at 2, so the first pair compared is entries 1 and 2 and "<Don't care>" at 0
    // stays outside the alphabetical order. The strict comparison also rules out names that differ
    // only in case.
    for (unsigned i = 2; i < subtypes->GetCount(); ++i)
        EXPECT_LT(subtypes->GetString(i - 1).CmpNoCase(subtypes->GetString(i)), 0) << i;
    wxListView* list = dialog.Filters();
    ASSERT_EQ(list->GetColumnCount(), 6);
    const std::pair<const char*, int> columns[] = {{"Type", 50},  {"Format", 85}, {"Name", 200},
                                                   {"ID", 250},   {"Merit", 120}, {"Driver File", 300}};
    for (int i = 0; i < 6; ++i) {
        wxListItem item;
        // The mask tells GetColumn which fields to fill in; without it the text would not be
        // fetched.
        item.SetMask(wxLIST_MASK_TEXT);
        list->GetColumn(i, item);
        EXPECT_EQ(item.GetText(), columns[i].first);
        EXPECT_EQ(list->GetColumnWidth(i), columns[i].second);
    }
    EXPECT_TRUE(Holds(Column(list, 3), "avdec_h264"));
    EXPECT_EQ(list->GetFirstSelected(), 0);

    subtypes->SetStringSelection("YUY2");
    // SetStringSelection changes the control without sending an event, so the test sends the one a
    // user's choice would cause.
    wxCommandEvent changed(wxEVT_CHOICE, subtypes->GetId());
    changed.SetEventObject(subtypes);
    subtypes->ProcessWindowEvent(changed);
    const std::vector<wxString> ids = Column(list, 3);
    // Fatal, because the row computed below would lie one past the last item if the id were
    // absent.
    ASSERT_TRUE(Holds(ids, "videoconvert"));
    EXPECT_FALSE(Holds(ids, "avdec_h264"));
    const long row = long(std::find(ids.begin(), ids.end(), "videoconvert") - ids.begin());
    EXPECT_EQ(list->GetItemText(row, 0), "Type");
    EXPECT_EQ(list->GetItemText(row, 1), "");
    EXPECT_EQ(list->GetItemText(row, 4), "GST_RANK_MARGINAL");
    EXPECT_TRUE(list->GetItemText(row, 5).EndsWith(".so"));

    subtypes->SetStringSelection("Video port VBI");
    // The same event is sent again and carries no selection of its own, so the list can follow
    // only what the control now holds.
    subtypes->ProcessWindowEvent(changed);
    EXPECT_EQ(list->GetItemCount(), 0);
}

TEST(ClipscanDialogs, CheckMediaTypeShowsTheNamesOrRefusesTheFile)
{
    // The dialog is not shown. CheckFile fills the text fields directly, which also leaves out the
    // file picker of the Browse button.
    CCheckMediaTypeDialog dialog;
    EXPECT_EQ(dialog.MajorText(), "");
    // The map's at() throws when the file could not be made, so the test fails there instead of
    // checking an empty path.
    dialog.CheckFile(ClipscanTestMedia().at("tone.wav"));
    EXPECT_EQ(dialog.MajorText(), "Byte stream (no time stamps)");
    EXPECT_EQ(dialog.MinorText(), "Wave");
    dialog.CheckFile(ClipscanTestMedia().at("notes.txt"));
    EXPECT_EQ(dialog.MajorText(), "Unknown");
    EXPECT_EQ(dialog.MinorText(), "Unknown");

    wxString caption;
    // Set up before the call that fails, because the message box is modal and would hold the test
    // until somebody closed it.
    CModalAnswer answer([&](wxDialog* box) {
        caption = box->GetTitle();
        box->EndModal(wxID_OK);
    });
    dialog.CheckFile(ClipscanTestMedia().at("missing"));
    EXPECT_GE(answer.shown, 1); // the generic box passes the hook twice
    EXPECT_EQ(caption, "Failed to open file");
    // The earlier "Unknown" must be replaced, so a refused file does not keep showing the result
    // of the one before it.
    EXPECT_EQ(dialog.MajorText(), "NULL");
    EXPECT_EQ(dialog.MinorText(), "NULL");
}
