// Keys typed into a list squeezed to no height: the toolkit's list fails its page check
// on every key (a box, then the program ended); here the keys move the current row as in
// a list of one-row pages, Enter activates it, and a list with rows in sight is left to
// the toolkit.
#include "app/gui/ShortListKeys.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

namespace {

struct ShortListKeysTest : ::testing::Test {
    void SetUp() override
    {
        InstallShortListKeys();
        frame = new wxFrame(nullptr, wxID_ANY, "lists", wxDefaultPosition, wxSize(400, 300));
        list = new wxListCtrl(frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 0), wxLC_REPORT | wxLC_SINGLE_SEL);
        list->InsertColumn(0, "Title");
        for (const char* title : {"Amazing Grace", "Be Thou My Vision", "Come Thou Fount"})
            list->InsertItem(list->GetItemCount(), title);
        frame->Show();
        wxTheApp->Yield(true);
        list->SetSize(300, 0);
        wxTheApp->Yield(true);
        list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                           wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) { activated = e.GetIndex(); });
    }
    void TearDown() override
    {
        frame->Destroy();
        wxTheApp->Yield(true);
        RemoveShortListKeys();
    }
    // As typed: the key goes to the window of the rows, where the toolkit takes it.
    void Type(int code)
    {
        // The window of the rows is the list's child that takes every key, not its header.
        wxWindow* rows = nullptr;
        for (wxWindow* child : list->GetChildren())
            if (child->HasFlag(wxWANTS_CHARS))
                rows = child;
        ASSERT_NE(rows, nullptr);
        wxKeyEvent key(wxEVT_CHAR);
        key.m_keyCode = code;
        key.SetEventObject(rows);
        key.SetId(rows->GetId());
        rows->GetEventHandler()->ProcessEvent(key);
    }
    long Current() const { return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); }

    wxFrame* frame = nullptr;
    wxListCtrl* list = nullptr;
    long activated = -1;
};

TEST_F(ShortListKeysTest, AListWithNoRowInSightMovesAndActivatesWithoutFailingACheck)
{
    ASSERT_EQ(list->GetCountPerPage(), 0);
    // The test's assert handler fails the test on any check the toolkit fails.
    const struct {
        int key;
        long row;
    } steps[] = {{WXK_DOWN, 1}, {WXK_DOWN, 2}, {WXK_DOWN, 2}, {WXK_UP, 1}, {WXK_HOME, 0},
                 {WXK_END, 2},  {WXK_PAGEUP, 1}, {WXK_PAGEDOWN, 2}, {'a', 2}};
    for (const auto& step : steps) {
        Type(step.key);
        EXPECT_EQ(Current(), step.row) << "key " << step.key;
    }
    Type(WXK_RETURN);
    EXPECT_EQ(activated, 2);
}

TEST_F(ShortListKeysTest, AListWithRowsInSightIsLeftToTheToolkit)
{
    list->SetSize(300, 200);
    wxTheApp->Yield(true);
    ASSERT_GT(list->GetCountPerPage(), 0);
    wxKeyEvent key(wxEVT_CHAR);
    key.m_keyCode = WXK_DOWN;
    EXPECT_FALSE(HandleShortListKey(*list, key));
    Type(WXK_DOWN);
    EXPECT_EQ(Current(), 1);
}

} // namespace
