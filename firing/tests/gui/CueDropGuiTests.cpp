// Drops on a deck's list in a test deck window with the data handed over directly (as the
// window system hands it at a drop): cues land at the row under the point, and a damaged
// cue block, an unknown file or two script files insert nothing. Real pointer drags are
// in serial/CueDropGuiTests.cpp.
#include "dialogs/firing/CueEngineWnd.h"
#include "dialogs/firing/CueListCtrl.h"
#include "dialogs/firing/CueListDropTarget.h"
#include "firing/tests/FiringFakes.h"
#include "model/MediaItem.h"
#include "model/gui/ItemClipboardGui.h"

#include "testsupport/EventPump.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <memory>

namespace {

// The data object of a drop target holding one block of the cue format or a file list.
std::unique_ptr<wxDataObjectComposite> Data(const std::string& block, const std::vector<wxString>& files)
{
    auto data = std::make_unique<wxDataObjectComposite>();
    data->Add(new wxCustomDataObject(GetScriptClipboardFormat()), true);
    data->Add(new wxFileDataObject);
    if (!block.empty()) {
        data->SetData(GetScriptClipboardFormat(), block.size(), block.data());
    } else {
        wxString list;
        for (const wxString& file : files)
            list += "file://" + file + "\r\n";
        const wxScopedCharBuffer text = list.utf8_str();
        data->SetData(wxDF_FILENAME, text.length(), text.data());
    }
    return data;
}

std::string GoodBlock(int cueType = CueTypeImage)
{
    CMainItemArray cues;
    auto cue = std::make_unique<CMediaItem>(cueType);
    cue->SetTitle("dropped");
    cues.Add(cue.release());
    std::unique_ptr<wxCustomDataObject> object(CreateScriptDataObject(cues));
    cues.DeleteAll();
    return std::string(static_cast<const char*>(object->GetData()), object->GetSize());
}

} // namespace

TEST(CueDropGuiData, CuesLandAtThePointAndBadDataInsertsNothing)
{
    struct Case {
        const char* name;
        std::string block;
        std::vector<wxString> files;
        bool offered;
        const char* order;
        // Files another program names only at the drop (after cues were offered over the list).
        std::vector<wxString> namedAtDrop = {};
        int kind = CueListDeck;
    };
    std::string damaged = GoodBlock();
    damaged.resize(damaged.size() / 2);
    const Case cases[] = {
        {"GoodBlock", GoodBlock(), {}, true, "r0 dropped r1 r2"},
        {"DamagedBlock", damaged, {}, true, "r0 r1 r2"},
        {"UnknownFile", "", {"/nowhere/notes.xyz"}, false, "r0 r1 r2"},
        {"TwoScripts", "", {"/nowhere/a.cvk", "/nowhere/b.cvk"}, false, "r0 r1 r2"},
        {"PictureRefusedByASoundPlaylistWhileDragged", GoodBlock(), {}, false, "r0 r1 r2", {}, CueListSoundPlaylist},
        {"PictureNamedAtTheDropRefusedByASoundPlaylist", GoodBlock(CueTypeSound), {}, true, "r0 r1 r2",
         {"/nowhere/a.png"}, CueListSoundPlaylist},
        {"UnknownLastFileNamedAtTheDrop", GoodBlock(), {}, true, "r0 r1 r2", {"/nowhere/a.png", "/nowhere/b.xyz"}},
    };
    firingtest::RecordingHost host;
    SetFiringHost(&host);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "deck", wxPoint(50, 50), wxSize(400, 300));
        auto* deck = new CCueEngineWnd(frame, wxID_ANY, c.kind, 100, IDR_CUEBOX_MENU, IDR_CUEBOX_SELECTED_MENU,
                                       kCueDeckSourceId);
        for (int row = 0; row < 3; ++row) {
            auto cue = std::make_unique<CMediaItem>(CueTypeImage);
            cue->SetTitle(wxString::Format("r%d", row));
            deck->Engine().Rows().Insert(row, std::move(cue), -1, false);
        }
        deck->Engine().RenumberRows();
        deck->Engine().Rows().Select(2, true);
        frame->Show();
        PumpEvents();
        wxRect item;
        ASSERT_TRUE(deck->List().GetItemRect(1, item));
        const wxPoint point = deck->ScreenToClient(deck->List().ClientToScreen(wxPoint(item.x + 5, item.y + 3)));
        // The deck asks the pointer which of its targets the drag is over: put it where the
        // data arrives, wherever an earlier test on this display left it.
        deck->List().WarpPointer(item.x + 5, item.y + 3);
        std::unique_ptr<wxDataObjectComposite> data = Data(c.block, c.files);
        const wxDragResult over = deck->OnDragEnter(data.get(), 0, point);
        EXPECT_EQ(over != wxDragNone, c.offered);
        EXPECT_EQ(deck->Engine().GetInsertMark(), c.offered ? 1 : kNoInsertMark);
        if (over != wxDragNone)
            deck->OnDrop(c.namedAtDrop.empty() ? data.get() : Data("", c.namedAtDrop).get(), over, point);
        else
            deck->OnDragLeave();
        PumpEvents(50);
        std::string order;
        for (int row = 0; row < deck->Engine().Rows().GetCount(); ++row)
            order += (order.empty() ? "" : " ") + deck->Engine().Rows().GetItem(row)->GetName().ToStdString();
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(deck->Engine().GetInsertMark(), kNoInsertMark);
        // Nothing dropped: the selection the drag took away comes back.
        if (order == "r0 r1 r2") {
            EXPECT_TRUE(deck->Engine().Rows().IsSelected(2));
        }
        frame->Destroy();
        PumpEvents(20);
    }
    SetFiringHost(nullptr);
}
