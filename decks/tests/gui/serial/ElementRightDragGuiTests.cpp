// The element palette under the display's real pointer: a drag begun with the right
// button carries the same new cue as one begun with the left, and the deck's menu shows
// only for a right click that ends without a drag. Moving the pointer into the list asks
// the sources again. It owns the display's pointer, so it runs alone.
#include "decks/gui/ElementPane.h"
#include "model/ItemClipboard.h"
#include "model/Item.h"
#include "model/gui/ItemClipboardGui.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "testsupport/EventPump.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/dataobj.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

namespace {

struct ElementPointer : ::testing::Test {
    void SetUp() override
    {
        const wxString folder = wxString::FromUTF8(testsupport::MakeTempDir("elementpointer"));
        profile = std::make_unique<CProfileFile>(Paths::Join(folder, wxT("settings.ini")));
        ElementDeckServices& services = GetElementDeckServices();
        services.profile = [this]() -> IProfileValues* { return profile.get(); };
        services.availability.dvdInDrive = [this] { return dvd; };
        services.runDrag = [this](wxDataObject& data) {
            ++drags;
            dragged.DeleteAll();
            if (auto* custom = dynamic_cast<wxCustomDataObject*>(&data); custom && custom->GetSize()) {
                const auto* bytes = static_cast<const uint8_t*>(custom->GetData());
                ReadFromSharedMemory(std::vector<uint8_t>(bytes, bytes + custom->GetSize()), dragged);
            }
        };
        services.runMenu = [this](wxMenu&) {
            ++menus;
            return wxID_NONE;
        };
        frame = new wxFrame(nullptr, wxID_ANY, wxT("elements"), wxPoint(40, 40), wxSize(300, 640));
        pane = new CPaneElements(frame, kElementsPaneId);
        frame->Show();
        ASSERT_TRUE(PumpUntil([&] { return frame->IsShownOnScreen(); }));
        frame->SendSizeEvent();
        PumpEvents(150);
    }
    void TearDown() override
    {
        dragged.DeleteAll();
        frame->Destroy();
        PumpEvents(30);
        GetElementDeckServices() = ElementDeckServices();
    }
    wxPoint RowOnScreen(int kind) const
    {
        for (int row = 0; row < pane->GetRowCount(); ++row) {
            wxRect rect;
            if (pane->GetRowText(row) == GetElementDisplayName(kind) && pane->GetList()->GetItemRect(row, rect))
                return pane->GetList()->ClientToScreen(wxPoint(rect.x + 12, rect.y + rect.height / 2));
        }
        return wxDefaultPosition;
    }
    int RowOf(int kind) const
    {
        for (int row = 0; row < pane->GetRowCount(); ++row)
            if (pane->GetRowText(row) == GetElementDisplayName(kind))
                return row;
        return -1;
    }
    void Move(const wxPoint& to)
    {
        pointer.MouseMove(to);
        PumpEvents(40);
    }

    std::unique_ptr<CProfileFile> profile;
    bool dvd = false;
    int drags = 0;
    int menus = 0;
    CMainItemArray dragged;
    wxFrame* frame = nullptr;
    CPaneElements* pane = nullptr;
    wxUIActionSimulator pointer;
};

} // namespace

TEST_F(ElementPointer, ARightButtonDragCarriesTheCueAndOnlyAPlainRightClickShowsTheMenu)
{
    const wxPoint text = RowOnScreen(ElementText);
    ASSERT_NE(text, wxDefaultPosition);
    // Outside the list first, so that coming in is an enter.
    Move(frame->GetScreenRect().GetTopRight() + wxPoint(60, 100));
    dvd = true;
    Move(text);
    EXPECT_EQ(pane->GetRowData(RowOf(ElementVideoDvd)), ElementVideoDvd);

    pointer.MouseDown(wxMOUSE_BTN_RIGHT);
    PumpEvents(60);
    for (int step = 1; step <= 8; ++step)
        Move(text + wxPoint(0, 4 * step));
    pointer.MouseUp(wxMOUSE_BTN_RIGHT);
    PumpEvents(150);
    EXPECT_EQ(drags, 1);
    ASSERT_EQ(dragged.GetSize(), 1);
    EXPECT_EQ(static_cast<CMainItem*>(dragged[0])->GetCueType(), ElementCommandToCueType(ElementToCommand(ElementText)));
    EXPECT_EQ(menus, 0);

    // A click without moving: the menu once the button is up, and no drag.
    Move(text);
    pointer.MouseDown(wxMOUSE_BTN_RIGHT);
    PumpEvents(80);
    EXPECT_EQ(menus, 0);
    pointer.MouseUp(wxMOUSE_BTN_RIGHT);
    EXPECT_TRUE(PumpUntil([&] { return menus == 1; }, 1500));
    EXPECT_EQ(drags, 1);
}
