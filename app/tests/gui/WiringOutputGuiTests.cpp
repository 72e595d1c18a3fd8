// The program's answer to an output rectangle of another shape: the panic items that
// are text are paginated again, and only when the shape changed.
#include "app/BuiltInItems.h"
#include "app/Services.h"
#include "app/gui/WiringOutput.h"
#include "editor/TextControl.h"
#include "model/TextItem.h"
#include "output/MonitorConfig.h"
#include "output/gui/OutputWindows.h"

#include <gtest/gtest.h>

namespace {

// A one-slide text cue paginated for a page of the given height.
std::unique_ptr<CTextItem> TextPaginatedFor(int pageHeight)
{
    auto cue = std::make_unique<CTextItem>();
    cue->Slides.RemoveAll();
    CVerse slide(SlideText);
    slide.Text = "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs40 Panic\\par}";
    cue->Slides.Add(slide);
    cue->Foreground.SourceType = kSourceEmbeddedText;
    cue->CurrentPage = 0;
    cue->TextData.SizeScreenX = PageWidthTwips;
    cue->TextData.SizeScreenY = pageHeight;
    return cue;
}

TEST(WiringOutput, APanicTextItemIsPaginatedAgainOnlyWhenTheOutputChangedShape)
{
    InstallBuiltInItemsServices();
    ASSERT_EQ(CallService(GetAppServices().CreateBuiltInItems), ServiceStatus::Done);
    CBuiltInItems* items = GetBuiltInItems();
    ASSERT_NE(items, nullptr);
    const int page = GetOutputPageHeight();
    items->SetPanicItem(0, TextPaginatedFor(page / 2)); // paginated for another shape
    items->SetPanicItem(2, TextPaginatedFor(page));     // already right
    auto& stale = static_cast<CTextItem&>(items->PanicItem(0));
    ASSERT_TRUE(stale.NeedsRepagination());
    ASSERT_FALSE(static_cast<CTextItem&>(items->PanicItem(2)).NeedsRepagination());

    CMonitorConfigHooks hooks;
    AddOutputWindows(hooks);
    auto& changed = TheOutputWindows().Hooks().outputRectChanged;
    ASSERT_TRUE(changed);

    changed(false, 2); // moved, same shape
    EXPECT_EQ(stale.TextData.SizeScreenY, page / 2);
    changed(true, 2);
    EXPECT_EQ(stale.TextData.SizeScreenY, page);
    EXPECT_FALSE(stale.NeedsRepagination());
    // The overlay changes shape too: the panic items follow it.
    items->SetPanicItem(0, TextPaginatedFor(page / 2));
    changed(true, 1);
    EXPECT_FALSE(static_cast<CTextItem&>(items->PanicItem(0)).NeedsRepagination());

    TheOutputWindows().SetHooks({});
    DestroyBuiltInItems();
}

} // namespace
