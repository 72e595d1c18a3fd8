// The rules behind the template galleries: rows for a cue, the property rows a cue type
// offers, and templates made from a cue.
#include "model/CueTemplates.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "model/TemplateDialogs.h"

#include <gtest/gtest.h>

namespace {

// The modification time is set by hand because the gallery compares it with the time a cue
// remembers for its template.
std::unique_ptr<CMainItem> Template(int type, const char* name, int64_t modified)
{
    std::unique_ptr<CMainItem> cue = CreateItemByCueType(type, false);
    cue->Template = name;
    cue->ModificationTime = modified;
    return cue;
}

// Reduces a list to its row names in their order, so one comparison checks both which rows are
// offered and how they are sorted.
std::vector<wxString> RowNames(const TemplatePropertyList& list)
{
    std::vector<wxString> names;
    for (const TemplatePropertyRow& row : list.rows)
        names.push_back(row.name);
    return names;
}

} // namespace

// The property rows a cue type offers and which lists stay enabled.
TEST(TemplateRules, PropertyRowsFollowTheCueType)
{
    using V = std::vector<wxString>;
    // Just the first two lists and the enabled states vary between these types. A disabled list
    // still has its rows: a sound cue offers three foreground rows although its foreground is
    // switched off.
    const struct {
        int type;
        V other, fore;
        bool foreOn, backOn, soundOn;
    } cases[] = {
        {CueTypeImage, V{"Cue Name", "Control options", "Note", "Transition", "Advance", "Stage"},
         V{"Content", "Effects", "Format"}, true, true, true},
        {CueTypeVideo, V{"Cue Name", "Control options", "Transition", "Advance", "Stage"},
         V{"Content", "Effects", "Format", "Play"}, true, true, true},
        {CueTypeSound, V{"Cue Name", "Control options", "Advance"}, V{"Content", "Effects", "Format"}, false,
         false, true},
        {CueTypePowerPoint, V{"Cue Name", "Control options", "Note", "Advance", "Stage"}, V{"Content", "Format"},
         true, false, true},
        {CueTypeLyric, V{"Cue Name", "Control options", "Transition", "Advance", "Stage"},
         V{"Effects", "Format", "Auto-insert title page", "Auto-insert blank page first",
           "Auto-insert blank page last"},
         true, true, true},
    };
    for (const auto& c : cases) {
        std::unique_ptr<CMainItem> cue = CreateItemByCueType(c.type, false);
        ASSERT_TRUE(cue) << c.type;
        const TemplatePropertyLists lists = BuildTemplatePropertyLists(cue.get());
        EXPECT_EQ(RowNames(lists[kTemplateListOther]), c.other) << c.type;
        EXPECT_EQ(RowNames(lists[kTemplateListForeground]), c.fore) << c.type;
        EXPECT_EQ(RowNames(lists[kTemplateListBackground]), (V{"Content", "Format", "In", "Play", "Out"})) << c.type;
        EXPECT_EQ(RowNames(lists[kTemplateListSoundtrack]), (V{"Content", "In", "Play", "Out"})) << c.type;
        EXPECT_EQ(lists[kTemplateListForeground].enabled, c.foreOn) << c.type;
        EXPECT_EQ(lists[kTemplateListBackground].enabled, c.backOn) << c.type;
        EXPECT_EQ(lists[kTemplateListSoundtrack].enabled, c.soundOn) << c.type;
    }
    // Without a cue the lists can still be indexed, but the first one holds no rows.
    EXPECT_TRUE(BuildTemplatePropertyLists(nullptr)[0].rows.empty());
}

TEST(TemplateRules, ChecksComeFromTheMasksAndGoBackIntoThem)
{
    std::unique_ptr<CMainItem> cue = CreateItemByCueType(CueTypeImage, false);
    auto& media = static_cast<CMediaItem&>(*cue);
    // Different bits are used for the cue and its layers, so a mask stored in the wrong place
    // would show: 1 and 32 make 33, 4 stands alone, and 1 and 64 make 65.
    cue->TemplateFlags = 1 | 32;
    media.Foreground.TemplateFlags = 4;
    media.Background.TemplateFlags = 1 | 64;
    TemplatePropertyLists lists = BuildTemplatePropertyLists(cue.get());
    EXPECT_EQ(CheckedTemplateMask(lists[kTemplateListOther]), 33u);
    EXPECT_EQ(CheckedTemplateMask(lists[kTemplateListForeground]), 4u);
    EXPECT_EQ(CheckedTemplateMask(lists[kTemplateListBackground]), 65u);
    lists[kTemplateListForeground].rows[0].checked = true;   // Content
    // The four masks go back in the order of the lists, since the position decides which part
    // receives which mask. The foreground had 4 and the Content row adds 1, which gives the 5
    // checked below.
    StoreTemplatePropertyMasks(*cue, {CheckedTemplateMask(lists[0]), CheckedTemplateMask(lists[1]),
                                      CheckedTemplateMask(lists[2]), CheckedTemplateMask(lists[3])});
    EXPECT_EQ(media.Foreground.TemplateFlags, 5);
    EXPECT_EQ(cue->TemplateFlags, 33u);
}

TEST(TemplateRules, GalleryRowsDefaultFirstOutdatedAndMissing)
{
    CCueTemplateStore store;
    // Rows come from the store's list; fill it by hand through a read-free path.
    CMainItemArray& list = const_cast<CMainItemArray&>(store.GetTemplates(CueTypeImage));
    // The names are added in alphabetical order with rising times. Beta is not the first of them,
    // so finding it in row 0 shows that the default was moved to the front.
    for (auto [name, time] : {std::pair{"Alpha", 10}, {"Beta", 20}, {"Gamma", 30}})
        list.Add(Template(CueTypeImage, name, time).release());
    // The lower case is deliberate: the gallery must find Beta as the default without regard to
    // case, while the Set as Default check further down compares exactly.
    store.DefaultTemplateNames()[CueTypeImage] = "beta";
    // An unselected row shows 1 for the default and 0 otherwise. A selected row whose template was
    // saved after the cue took it shows 2, or 3 for the default. For example, Beta was saved at
    // 20, so a cue that took it at 1 shows 3.
    const struct {
        const char* cueTemplate;
        int64_t taken;
        std::vector<int> images;      // per row
        int selection;
        int selectedImage;
    } cases[] = {
        {"Gamma", 30, {1, 0, 0}, 2, 0},
        {"gamma", 29, {1, 0, 0}, 2, 2},    // saved after the cue took it
        {"Beta", 20, {1, 0, 0}, 0, 1},
        {"BETA", 1, {1, 0, 0}, 0, 3},
        {"Gone", 0, {1, 0, 0, 4}, 3, 4},   // deleted template: extra row
        {"", 0, {1, 0, 0}, -1, -1},
    };
    for (const auto& c : cases) {
        std::unique_ptr<CMainItem> cue = CreateItemByCueType(CueTypeImage, false);
        cue->Template = c.cueTemplate;
        cue->TemplateModified = c.taken;
        const TemplateGalleryRows rows = BuildTemplateGalleryRows(cue.get(), store);
        ASSERT_EQ(rows.rows.size(), c.images.size()) << c.cueTemplate;
        EXPECT_EQ(rows.rows[0].name, "Beta");
        EXPECT_EQ(rows.rows[1].name, "Alpha");
        for (size_t i = 0; i < c.images.size(); ++i)
            EXPECT_EQ(rows.rows[i].image, c.images[i]) << c.cueTemplate << i;
        EXPECT_EQ(rows.selection, c.selection) << c.cueTemplate;
        // With no template named there is no selection, and -1 must not be used as an index into
        // the rows.
        if (c.selection >= 0) {
            EXPECT_EQ(rows.rows[static_cast<size_t>(c.selection)].selectedImage, c.selectedImage) << c.cueTemplate;
        }
        // The fourth row exists for the name the cue still carries. It has no template behind it,
        // so code that uses a row must check the pointer first.
        if (c.images.size() == 4) {
            EXPECT_EQ(rows.rows[3].templ, nullptr);
        }
    }
    EXPECT_TRUE(BuildTemplateGalleryRows(nullptr, store).rows.empty());

    // Set as Default: offered unless the row is the default name exactly (letter case counts).
    std::unique_ptr<CMainItem> cue = CreateItemByCueType(CueTypeImage, false);
    const TemplateGalleryRows rows = BuildTemplateGalleryRows(cue.get(), store);
    EXPECT_TRUE(CanSetAsDefaultTemplate(&rows.rows[0], cue.get(), store));   // "Beta" vs "beta"
    store.DefaultTemplateNames()[CueTypeImage] = "Beta";
    // The rows were built before the default changed and are used again here, so the answer
    // follows the store's present default and not the state at building.
    EXPECT_FALSE(CanSetAsDefaultTemplate(&rows.rows[0], cue.get(), store));
    EXPECT_TRUE(CanSetAsDefaultTemplate(&rows.rows[1], cue.get(), store));
    EXPECT_FALSE(CanSetAsDefaultTemplate(&rows.rows[1], nullptr, store));

    // Declining puts the cue's own row back; no row when it has none; the first without a cue.
    cue->Template = "ALPHA";
    // The cue's template name is matched without regard to case, so ALPHA finds the row Alpha,
    // which is second because the default precedes it.
    EXPECT_EQ(FindRowAfterDecline(rows.rows, cue.get()), 1);
    cue->Template = "Nope";
    EXPECT_EQ(FindRowAfterDecline(rows.rows, cue.get()), -1);
    EXPECT_EQ(FindRowAfterDecline(rows.rows, nullptr), 0);
}

TEST(TemplateRules, TemplateFromCueHasNoPagesAndTheSelectedProperties)
{
    std::unique_ptr<CMainItem> cue = CreateItemByCueType(CueTypeImage, false);
    auto& media = static_cast<CMediaItem&>(*cue);
    // The cue gets three pages so that the page count of 0 below shows them being dropped, not
    // merely absent from the start.
    media.Slides.SetSize(3);
    cue->Title = "Morning";
    cue->TemplateFlags = TemplateFlagTitle;
    cue->CurrentPage = -1;
    // The first argument is the cue the template is made from, and the second supplies the
    // selected properties. Passing the same cue twice copies its title, because the title flag is
    // set.
    std::unique_ptr<CMainItem> templ = CreateTemplateFromCue(cue.get(), cue.get(), 2);
    ASSERT_TRUE(templ);
    EXPECT_EQ(templ->GetCueType(), CueTypeImage);
    EXPECT_EQ(templ->GetPageCount(), 0);
    EXPECT_EQ(templ->Title, "Morning");
    EXPECT_EQ(templ->TemplateFlags, TemplateFlagTitle);

    // Without a second cue a template is still made, but the title is not taken over.
    std::unique_ptr<CMainItem> plain = CreateTemplateFromCue(cue.get(), nullptr, 2);
    ASSERT_TRUE(plain);
    EXPECT_NE(plain->Title, "Morning");
    EXPECT_EQ(CreateTemplateFromCue(nullptr, cue.get(), 2), nullptr);
}
