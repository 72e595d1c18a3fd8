// The page list of a media cue in a list box and a combo box.
#include "model/LyricItem.h"
#include "model/MediaItem.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/listbox.h>

TEST(MediaItemPageList, ListsShownPagesAndSelectsTheCurrentOne)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "pages");
    auto* list = new wxListBox(frame, wxID_ANY);
    auto* choice = new wxChoice(frame, wxID_ANY);
    // Filling must replace what the list held before, so this entry may not appear in the count of
    // 2.
    list->Append("old entry");

    CLyricItem cue;
    cue.Slides.RemoveAll();
    // Pages 0 and 2 are left out of the list, so entry and page numbers differ: page 1 is entry 0
    // and page 3 is entry 1. Selecting by page number would pick the wrong entry.
    const int subs[] = {1, 2, 1, 2};
    const uint8_t types[] = {SlideBlank, SlideVerse, SlideBlank, SlideChorus};
    for (int i = 0; i < 4; ++i) {
        CVerse slide(types[i]);
        slide.Sub = subs[i];
        cue.Slides.Add(slide);
    }
    cue.CurrentPage = 1;
    CMediaItem& media = cue;
    media.FillPageList(*list);
    ASSERT_EQ(list->GetCount(), 2u);
    EXPECT_EQ(list->GetString(0), cue.GetPageLabel(1, true));
    EXPECT_EQ(list->GetString(1), cue.GetPageLabel(3, true));
    EXPECT_EQ(list->GetSelection(), 0);   // the entry of page 1, not the second entry
    cue.CurrentPage = 3;
    media.FillPageList(*list);
    EXPECT_EQ(list->GetSelection(), 1);

    // With no current page the first entry is selected, not none.
    cue.CurrentPage = -1;
    media.FillPageList(*choice);
    EXPECT_EQ(choice->GetCount(), 2u);
    EXPECT_EQ(choice->GetSelection(), 0);
    frame->Destroy();
}
