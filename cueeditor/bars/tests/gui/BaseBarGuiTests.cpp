// The bar dialog base on the display: a second tool bar row grows the bar by its height
// and moves the bar's own controls down by it; placed over a control it is 2 scaled
// pixels less tall.
#include "cueeditor/bars/gui/BaseBar.h"

#include <wx/aui/auibar.h>
#include <wx/frame.h>

#include <gtest/gtest.h>

TEST(BaseBar, RowsGrowTheBarAndMoveItsControls)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bar", wxDefaultPosition, wxSize(500, 300));
    auto* target = new wxWindow(frame, wxID_ANY, wxPoint(20, 30), wxSize(300, 30));
    auto* bar = new CBaseBar(frame);
    auto* control = new wxWindow(bar, wxID_ANY, wxPoint(4, 2), wxSize(20, 10));
    auto* first = new wxAuiToolBar(bar, wxID_ANY);
    first->AddTool(1, "One", wxNullBitmap);
    first->Realize();
    bar->AddRow(first);
    bar->SetSize(300, 20);
    bar->SetReady();
    const int rowHeight = first->GetBestSize().y;
    EXPECT_EQ(control->GetPosition().y, 2 + rowHeight);
    EXPECT_EQ(bar->GetSize().y, 20 + rowHeight);

    auto* second = new wxAuiToolBar(bar, wxID_ANY);
    second->AddTool(2, "Two", wxNullBitmap);
    second->Realize();
    bar->AddRow(second);
    bar->RecalcLayout();
    EXPECT_EQ(control->GetPosition().y, 2 + rowHeight + second->GetBestSize().y);
    EXPECT_EQ(second->GetPosition().y, rowHeight);

    bar->PlaceOverWindow(target);
    EXPECT_EQ(bar->GetPosition(), wxPoint(20, 30));
    EXPECT_EQ(bar->GetSize().y, 30 - 2 * bar->GetDPI().y / 96);
    EXPECT_EQ(bar->GetTargetWindow(), target);
    frame->Destroy();
    wxTheApp->Yield(true);
}
