// What the preview's Insert Bible Passage puts into the slide.
#include "app/gui/WiringPreviewEdit.h"

#include "model/BibleItem.h"

#include <gtest/gtest.h>

TEST(WiringPreviewEdit, InsertedPassageIsItsTextThenItsReference)
{
    CBibleItem passage;
    passage.Book = "John";
    passage.Slides.Add(CVerse(3, 16, 0, "For God so loved the world", 0));
    passage.FirstChapter = passage.LastChapter = 3;
    passage.FirstVerse = passage.LastVerse = 16;
    passage.Abbreviation = "NIV";
    EXPECT_EQ(FormatInsertedPassage(passage), "For God so loved the world (John 3:16 (NIV))");
}
