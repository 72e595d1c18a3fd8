// The cue drop tool bar: which buttons are slots, which drags a slot takes, and a drop
// (cues or one picture file) replacing the slot's cue.
#include "frame/gui/CueDropToolBar.h"

#include "frame/gui/PanicButtonPane.h"
#include "media/MediaData.h"
#include "model/gui/ItemClipboardGui.h"

#include "model/CommentItem.h"
#include "model/ItemClipboard.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "model/SectionItem.h"

#include <gtest/gtest.h>
#include <wx/artprov.h>
#include <wx/dataobj.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <map>

namespace {

// A small picture file in the temp folder.
wxString MakePicture()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const wxString base = wxFileName::CreateTempFileName("cuebar");
    wxRemoveFile(base);
    const wxString path = base + ".png";
    wxImage(4, 4).SaveFile(path, wxBITMAP_TYPE_PNG);
    return path;
}

TEST(CueDropToolBar, SlotsOfThePanicButtonBar)
{
    struct Case { int kind, index, slot; };
    const Case cases[] = {
        { kCueBarPanicButtons, 0, -1 }, { kCueBarPanicButtons, 2, -1 }, { kCueBarPanicButtons, 3, 0 },
        { kCueBarPanicButtons, 5, 2 }, { kCueBarPanicButtons, 6, -1 }, { 0, 3, -1 }, { kCueBarPanicButtons, -1, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CueBarSlot(c.kind, c.index), c.slot) << c.kind << "/" << c.index;
}

TEST(CueDropToolBar, WhatASlotTakes)
{
    auto list = [](std::vector<CItem*> items) {
        auto cues = std::make_unique<CMainItemArray>();
        for (CItem* item : items)
            cues->Add(item);
        return cues;
    };
    const wxString picture = MakePicture();
    struct Case {
        const char* name;
        std::unique_ptr<CMainItemArray> cues;
        std::vector<wxString> files;
        int slot, source;
        wxDragResult effect;
    };
    Case cases[] = {
        { "picture cue", list({ new CMediaItem(CueTypeImage) }), {}, 0, -1, wxDragCopy },
        { "video cue", list({ new CMediaItem(CueTypeVideo) }), {}, 2, -1, wxDragCopy },
        { "lyric cue", list({ new CLyricItem }), {}, 1, -1, wxDragCopy },
        { "two cues", list({ new CMediaItem(CueTypeImage), new CMediaItem(CueTypeImage) }), {}, 0, -1, wxDragNone },
        { "comment", list({ new CCommentItem }), {}, 0, -1, wxDragNone },
        { "section", list({ new CSectionItem }), {}, 0, -1, wxDragNone },
        { "back on its own slot", list({ new CMediaItem(CueTypeImage) }), {}, 1, 1, wxDragNone },
        { "onto another slot", list({ new CMediaItem(CueTypeImage) }), {}, 2, 1, wxDragCopy },
        { "no slot", list({ new CMediaItem(CueTypeImage) }), {}, -1, -1, wxDragNone },
        { "one picture file", nullptr, { picture }, 2, -1, wxDragCopy },
        { "two picture files", nullptr, { picture, picture }, 2, -1, wxDragNone },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CueBarDropEffect(c.slot, c.source, c.cues.get(), c.cues ? nullptr : &c.files), c.effect);
        if (c.cues)
            c.cues->DeleteAll();
    }
    wxRemoveFile(picture);
}

TEST(CueDropToolBar, DropReplacesTheSlotsCue)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bar");
    auto* bar = new CCVBar(frame, wxID_ANY, kCueBarPanicButtons);
    for (int i = 0; i < 6; ++i)
        bar->AddTool(100 + i, wxString::Format("b%d", i), wxArtProvider::GetBitmap(wxART_NEW, wxART_TOOLBAR));
    bar->Realize();
    frame->Show();
    std::map<int, std::unique_ptr<CMainItem>> slots;
    bar->replaceSlotCue = [&](int slot, std::unique_ptr<CMainItem> cue) { slots[slot] = std::move(cue); };

    wxAuiToolBarItem* bars = bar->FindTool(105);
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bar->SlotAt(bars->GetSizerItem()->GetRect().GetPosition() + wxPoint(2, 2)), 2);
    wxAuiToolBarItem* play = bar->FindTool(101);
    EXPECT_EQ(bar->SlotAt(play->GetSizerItem()->GetRect().GetPosition() + wxPoint(2, 2)), -1);

    // Files of another program arrive only with the drop: one picture file on Bars becomes
    // Bars' cue; two files, or a cue that is no media cue, change nothing.
    const wxString picture = MakePicture();
    const wxPoint onBars = bars->GetSizerItem()->GetRect().GetPosition() + wxPoint(2, 2);
    auto fileDrop = [](const std::vector<wxString>& paths) {
        auto data = std::make_unique<wxDataObjectComposite>();
        data->Add(new wxCustomDataObject(GetScriptClipboardFormat()), true);
        auto* files = new wxFileDataObject;
        for (const wxString& path : paths)
            files->AddFile(path);
        data->Add(files);
        return data;
    };
    EXPECT_FALSE(bar->OnDrop(fileDrop({ picture, picture }).get(), wxDragCopy, onBars));
    EXPECT_FALSE(slots[2]);
    CCommentItem comment;
    CMainItemArray commentList;
    commentList.Add(&comment);
    const std::vector<uint8_t> block = CopyToSharedMemory(commentList);
    commentList.RemoveAll();
    wxDataObjectComposite commentDrop;
    commentDrop.Add(new wxCustomDataObject(GetScriptClipboardFormat()), true);
    commentDrop.SetData(GetScriptClipboardFormat(), block.size(), block.data());
    EXPECT_FALSE(bar->OnDrop(&commentDrop, wxDragCopy, onBars));
    EXPECT_FALSE(slots[2]);

    EXPECT_TRUE(bar->OnDrop(fileDrop({ picture }).get(), wxDragCopy, onBars));
    ASSERT_TRUE(slots[2]);
    EXPECT_EQ(slots[2]->GetCueType(), CueTypeImage);
    EXPECT_EQ(static_cast<CMediaItem&>(*slots[2]).Foreground.Path, picture);
    CMainItemArray dropped;
    ItemsFromDroppedFiles({ picture }, dropped);
    EXPECT_FALSE(bar->DropOnSlot(-1, dropped));
    dropped.DeleteAll();
    wxRemoveFile(picture);
    frame->Destroy();
}

TEST(CueDropToolBar, AnElementDropMakesAFreshCueOfItsKind)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bar");
    auto* bar = new CCVBar(frame, wxID_ANY, kCueBarPanicButtons);
    std::map<int, std::unique_ptr<CMainItem>> slots;
    bar->replaceSlotCue = [&](int slot, std::unique_ptr<CMainItem> cue) { slots[slot] = std::move(cue); };
    CPanicPaneHooks& hooks = GetPanicPaneHooks();
    const CPanicPaneHooks saved = hooks;
    std::vector<int> asked;
    hooks.elementDragPending = [] { return true; };
    hooks.newCueForCommand = [&](int command) -> std::unique_ptr<CMainItem> {
        asked.push_back(command);
        if (command == 33357)
            return nullptr;   // the factory makes none: the drop fails
        return std::make_unique<CMediaItem>(CueTypeVideo);
    };
    struct Case { int source; int command; bool dropped; };
    const Case cases[] = { { kSourceDvd, 33358, true }, { kSourceFile, CueTypeVideo, true }, { kSourceCapture, 33357, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        slots.clear();
        CMainItemArray cues;
        auto* video = new CMediaItem(CueTypeVideo);
        video->Foreground.SourceType = c.source;
        video->Title = "from the deck";
        cues.Add(video);
        EXPECT_EQ(bar->DropOnSlot(0, cues), c.dropped);
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back(), c.command);
        EXPECT_EQ(static_cast<bool>(slots[0]), c.dropped);
        if (slots[0]) {
            EXPECT_NE(slots[0]->Title, "from the deck");   // a new cue, not the dragged one
        }
        cues.DeleteAll();
    }
    hooks = saved;
    frame->Destroy();
}

} // namespace
