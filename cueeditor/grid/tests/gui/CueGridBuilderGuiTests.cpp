// The Cue page's grid: which items a cue shows, and nothing for several cues; its labels
// show no mnemonic sign of the strings they share with menus.
#include "cueeditor/grid/EditContext.h"
#include "cueeditor/grid/gui/CueGridBuilder.h"
#include "model/CommentItem.h"
#include "model/LoopItem.h"
#include "model/LyricItem.h"
#include "platform/StringTable.h"

#include <wx/frame.h>

#include <gtest/gtest.h>

namespace {

// Returns the ids in the grid's own order, so comparing two lists checks the sequence of the items
// as well as their presence.
std::vector<unsigned> ItemIds(const CCuePropertiesGridBuilder& builder)
{
    std::vector<unsigned> ids;
    for (wxPropertyGridIterator it = builder.GetGrid()->GetIterator(); !it.AtEnd(); ++it)
        if (!(*it)->IsCategory())
            ids.push_back(CCuePropertiesGridBuilder::GetItemId(*it));
    return ids;
}

} // namespace

TEST(CueGridBuilder, ItemsPerCueAndNoneForSeveralCues)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "cue grid");
    auto* placeholder = new wxWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 300));
    CLyricItem lyric;     // pages: skip, expand and collapse, notes
    CLoopItem control;    // no pages: skip and notes
    // The third case reuses the lyric cue that yields four items in the first, so its empty list
    // can only come from the multiple flag and not from the kind of cue.
    struct Case { CMainItem* cue; bool multiple; std::vector<unsigned> ids; };
    for (const Case& c : {Case{&lyric, false, {kCueItemSkip, kCueItemAutoExpand, kCueItemAutoCollapse, kCueItemNotes}},
                          Case{&control, false, {kCueItemSkip, kCueItemNotes}}, Case{&lyric, true, {}}}) {
        // Declared before the builder that gets its address, so the context is still alive when
        // the builder is destroyed at the end of each pass.
        CueEditContext context;
        context.copy = c.cue;
        context.multiple = c.multiple;
        CPropertiesCueGridBuilder builder;
        ASSERT_TRUE(builder.Create(placeholder, &context, nullptr));
        builder.BuildCategories();
        builder.Build();
        EXPECT_EQ(ItemIds(builder), c.ids) << c.cue->GetCueType() << " multiple " << c.multiple;
        if (!c.multiple) {
            EXPECT_EQ(builder.GetCategory(CCuePropertiesGridBuilder::SlotContent)->GetLabel(), "Options");
        }
    }
    // Destroy on a frame defers the deletion, and the Yield lets events already queued for it be
    // handled before the next test starts.
    frame->Destroy();
    wxTheApp->Yield(true);
}

TEST(CueGridBuilder, LabelsShowNoMnemonicSign)
{
    // The Spanish "Skip" is "&Omitir", written for a menu.
    wxString error;
    ASSERT_TRUE(StringTable::LoadSpanishLibrary(StringTable::DefaultSpanishLibraryPath(), &error)) << error;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "cue grid");
    auto* placeholder = new wxWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 300));
    CLyricItem lyric;
    CueEditContext context;
    context.copy = &lyric;
    {
        // The inner block ends the builder's life before the string module is reset and the frame
        // with its windows goes away.
        CPropertiesCueGridBuilder builder;
        ASSERT_TRUE(builder.Create(placeholder, &context, nullptr));
        builder.BuildCategories();
        builder.Build();
        int labels = 0;
        // wxPG_ITERATE_ALL also visits categories and hidden items, so captions are checked for
        // the sign too.
        for (wxPropertyGridIterator it = builder.GetGrid()->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it) {
            ++labels;
            EXPECT_FALSE((*it)->GetLabel().Contains("&")) << (*it)->GetLabel();
            // IsCategory is asked first, so GetItemId is called on items only.
            if (!(*it)->IsCategory() && CCuePropertiesGridBuilder::GetItemId(*it) == kCueItemSkip) {
                EXPECT_EQ((*it)->GetLabel(), "Omitir");
            }
        }
        // An empty grid would pass the loop without checking a label; at least three must have
        // been seen.
        EXPECT_GT(labels, 2);
    }
    // The module is set through a static call and would outlast this test, while other tests
    // compare English labels such as "Options".
    StringTable::SetCurrentModule(nullptr);
    frame->Destroy();
    wxTheApp->Yield(true);
}
