// The page windows and grids the cue properties box shows for a cue opened with Edit Cue:
// the control cues' grids, the Command page, the Data page's song fields and song groups,
// and the Cue page's transition and advance controls with the corrections of its
// duration field.
#include "cueeditor/box/tests/gui/CueBoxFixture.h"

#include "controls/gui/DialogHelpers.h"
#include "controls/gui/OtherListControls.h"
#include "cueeditor/box/gui/ContentToolBars.h"
#include "cueeditor/box/gui/CueComponents.h"
#include "cueeditor/box/gui/CueBoxConnections.h"
#include "cueeditor/box/gui/CuePageWnd.h"
#include "cueeditor/box/gui/CuePropertiesDialog.h"
#include "cueeditor/box/gui/DataPropertiesWnd.h"
#include "cueeditor/grid/GridHelpers.h"
#include "cueeditor/grid/gui/BGGridBuilder.h"
#include "cueeditor/grid/gui/ChoiceAdapters.h"
#include "cueeditor/grid/gui/CommandGridBuilder.h"
#include "cueeditor/grid/gui/CueGridBuilder.h"
#include "cueeditor/grid/gui/DataGridBuilder.h"
#include "cueeditor/grid/gui/FGGridBuilder.h"
#include "dialogs/firing/CuePropertiesPartPPT.h"
#include "model/BibleItem.h"
#include "model/CommentItem.h"
#include "model/KeyItem.h"
#include "model/LoopItem.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "model/SectionItem.h"
#include "model/TextItem.h"
#include "platform/MessageBox.h"
#include "testsupport/GtkWarnings.h"
#include "testsupport/WindowTexts.h"
#include "base/GlobalHelpers.h"

#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/odcombo.h>
#include <wx/propgrid/propgrid.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace scriptviewtest;

namespace {

struct CuePagesTest : cueboxtest::CueBoxHostTest {
    void Open(CMainItem* cue, int page = PageCue, int viewMode = ViewAdvanced)
    {
        Rebuild();
        ASSERT_TRUE(box->ShowCue(view->GetViewWindow(), cue, -1, page, false, -1, viewMode, false, false));
        Settle();
    }
    CPropertiesCue* CuePage()
    {
        auto* cue = dynamic_cast<CCueComponent*>(Component(ComponentCue));
        return cue ? cue->GetPageWindow() : nullptr;
    }
    static std::vector<wxString> Texts(const wxItemContainerImmutable* list)
    {
        std::vector<wxString> texts;
        for (unsigned i = 0; i < list->GetCount(); ++i)
            texts.push_back(list->GetString(i));
        return texts;
    }

};

} // namespace

TEST_F(CuePagesTest, ControlCuesShowTheirGridsOnTheControlPage)
{
    auto* script = Add(std::make_unique<CLoopItem>(ControlScript), 1);
    auto* sound = Add(std::make_unique<CLoopItem>(ControlSound), 2);
    Open(script);
    CBaseComponent* component = Component(ComponentScriptControl);
    ASSERT_NE(component, nullptr);
    ASSERT_NE(dynamic_cast<CPropertiesScriptControlGridBuilder*>(component->GetBuilder()), nullptr);
    wxPropertyGrid* grid = component->GetBuilder()->GetGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->IsShown());
    EXPECT_NE(CCuePropertiesGridBuilder::FindItemDeep(grid->GetRoot(), kCmdTimeOfDay), nullptr);

    Open(sound, PageBackground);
    component = Component(ComponentSoundControl);
    ASSERT_NE(component, nullptr);
    grid = component->GetBuilder() ? component->GetBuilder()->GetGrid() : nullptr;
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->IsShown());
    wxPGProperty* action = CCuePropertiesGridBuilder::FindItemDeep(grid->GetRoot(), kCmdAction);
    ASSERT_NE(action, nullptr);
    grid->ChangePropertyValue(action, wxVariant(4L));
    Settle();
    EXPECT_EQ(static_cast<CLoopItem*>(box->GetCopy())->Action, 4);
    EXPECT_TRUE(box->IsModified());
}

TEST_F(CuePagesTest, CommandPageShowsTheCuesScriptControl)
{
    CLyricItem* cue = Lyric(1);
    cue->LoopCommand.ControlType = ControlScript;
    Open(cue);
    box->SelectPage(PageCommand);
    Settle();
    CBaseComponent* component = Component(ComponentCommand);
    ASSERT_NE(component, nullptr);
    ASSERT_NE(component->GetBuilder(), nullptr);
    wxPropertyGrid* grid = component->GetBuilder()->GetGrid();
    EXPECT_TRUE(grid->IsShown());
    EXPECT_NE(CCuePropertiesGridBuilder::FindItemDeep(grid->GetRoot(), kCmdPlayTimes), nullptr);
}

TEST_F(CuePagesTest, DataPageShowsSongFieldsAndAnEmptyGroupListWithoutLibrary)
{
    CLyricItem* cue = Lyric(1);
    cue->SongTitle = "Be Thou My Vision";
    cue->Groups = {"Evening"};
    Open(cue);
    box->SelectPage(PageData);
    Settle();
    auto* data = dynamic_cast<CDataComponent*>(Component(ComponentData));
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->GetBuilder(), nullptr);
    wxPGProperty* title = CCuePropertiesGridBuilder::FindItemDeep(data->GetBuilder()->GetGrid()->GetRoot(), kDataTitle);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetValueAsString(), "Be Thou My Vision");
    CDataPropertiesWnd* page = data->GetPageWindow();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsShown());
    EXPECT_EQ(page->GetList()->GetItemCount(), 0);
    EXPECT_FALSE(box->IsModified());

    // Rows as a library fills them: loading ticks the cue's groups without a change,
    // ticking one marks the box modified.
    wxListCtrl* list = page->GetList();
    list->InsertItem(0, "Evening");
    list->InsertItem(1, "Morning");
    page->SetItem(static_cast<CLyricItem*>(box->GetCopy()));
    Settle();
    EXPECT_TRUE(list->IsItemChecked(0));
    EXPECT_FALSE(list->IsItemChecked(1));
    EXPECT_FALSE(box->IsModified());
    list->CheckItem(1, true);
    Settle();
    EXPECT_EQ(static_cast<CLyricItem*>(box->GetCopy())->Groups, (std::vector<wxString>{"Evening", "Morning"}));
    EXPECT_TRUE(box->IsModified());
    EXPECT_EQ(cue->Groups, (std::vector<wxString>{"Evening"}));
}

TEST_F(CuePagesTest, CuePageDurationCorrectionsAndMultipleAdvances)
{
    auto text = std::make_unique<CTextItem>();
    text->Slides.RemoveAll();
    CVerse first(SlideVerse), second(SlideVerse);
    first.Advance = 0;
    second.Advance = 1;
    text->Slides.Add(first);
    text->Slides.Add(second);
    CTextItem* cue = Add(std::move(text), 1);
    Open(cue);
    CPropertiesCue* page = CuePage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsShown());
    ASSERT_GT(page->GetAdvanceList()->GetCount(), 0u);
    EXPECT_EQ(page->GetAdvanceList()->GetString(0), "(multiple)");
    EXPECT_EQ(page->GetAdvanceList()->GetSelection(), 0);
    EXPECT_FALSE(box->IsModified());

    // A real advance type goes to every page.
    page->GetAdvanceList()->SetSelection(2);   // "Timed" after "(multiple)" and "Manual"
    page->OnAdvanceChosen();
    Settle();
    auto* copy = static_cast<CTextItem*>(box->GetCopy());
    EXPECT_EQ(copy->Advance, 1);
    EXPECT_EQ(copy->Slides[0].Advance, 1);
    EXPECT_EQ(copy->Slides[1].Advance, 1);
    EXPECT_NE(page->GetAdvanceList()->GetString(0), "(multiple)");
    EXPECT_TRUE(box->IsModified());
    EXPECT_TRUE(page->GetDurationEdit()->IsEnabled());

    struct Case {
        const char* typed;
        const char* shown;
        bool beep;
        int32_t stored;
    } cases[] = {{"0.05", "0.1", true, 100}, {"12000", "9999.9", true, 9999900}, {"2.5", "2.5", false, 2500},
                 {"2.5s", "0", true, 2500}, {"1,5", "0", true, 2500}};
    for (const Case& c : cases) {
        const int beeps = CueEditorBeepCount();
        page->GetDurationEdit()->SetValue(c.typed);
        EXPECT_EQ(page->GetDurationEdit()->GetValue(), c.shown) << c.typed;
        EXPECT_EQ(CueEditorBeepCount() - beeps, c.beep ? 1 : 0) << c.typed;
        EXPECT_EQ(copy->AdvanceTime, c.stored) << c.typed;
        EXPECT_EQ(copy->Slides[1].AdvanceTime, c.stored) << c.typed;
    }
}

TEST_F(CuePagesTest, CuePageShowsWhatTheCueKindHas)
{
    auto* comment = Add(std::make_unique<CCommentItem>(), 1);
    auto* animation = Add(std::make_unique<CMediaItem>(CueTypeAnimation), 2);
    auto* show = Add(std::make_unique<CPresentationItem>(CueTypePowerPoint), 3);
    Open(comment);
    ASSERT_NE(CuePage(), nullptr);
    EXPECT_FALSE(CuePage()->GetAdvanceList()->IsShown());
    EXPECT_FALSE(CuePage()->GetDurationEdit()->IsShown());

    Open(animation);
    ASSERT_NE(CuePage(), nullptr);
    EXPECT_TRUE(CuePage()->GetAdvanceList()->IsShown());
    CSeparatorComboBox* effects = CuePage()->GetEffectList();
    EXPECT_TRUE(effects->IsShown());
    EXPECT_EQ(Texts(effects), (std::vector<wxString>{"cut"}));
    EXPECT_FALSE(effects->IsEnabled());

    // The balloon tips of the icons.
    EXPECT_EQ(CPropertiesCue::BalloonTipId(CPropertiesCue::IDC_ICON_EFFECT), 709u);
    EXPECT_EQ(CPropertiesCue::BalloonTipId(CPropertiesCue::IDC_ICON_DURATION), 712u);
    EXPECT_EQ(CPropertiesCue::BalloonTipId(CPropertiesCue::IDC_ICON_ADVANCE), 0u);

    Open(show);
    ASSERT_NE(CuePage(), nullptr);
    EXPECT_FALSE(CuePage()->GetEffectList()->IsShown());
    ASSERT_NE(CuePage()->GetSlideShowPart(), nullptr);
    EXPECT_TRUE(CuePage()->GetSlideShowPart()->IsShown());
}

// Every control of the Cue page as large as the desktop draws it, none over another, each
// icon with its picture, and no complaint of the toolkit while the box opens on it.
TEST_F(CuePagesTest, CuePageControlsHaveTheirPicturesAndTheirNaturalSizes)
{
    auto* text = Add(std::make_unique<CTextItem>(), 1);
    testsupport::GtkWarnings warnings;
    Open(text, PageCue, ViewSimple);
    CPropertiesCue* page = CuePage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->IsShown());
    EXPECT_TRUE(warnings.Messages().empty()) << warnings.Text();

    for (int icon : {660, 661, 662, 663, 664})
        EXPECT_TRUE(LoadEditorIcon(icon).IsOk()) << icon;
    std::vector<wxWindow*> shown;
    for (wxWindow* child : page->GetChildren()) {
        if (!child->IsShown() || dynamic_cast<CBaseBar*>(child))
            continue;
        // Never below what the desktop needs to draw it at all...
        GtkRequisition least{};
        gtk_widget_get_preferred_size(GTK_WIDGET(child->GetHandle()), &least, nullptr);
        EXPECT_GE(child->GetSize().x, least.width) << child->GetClassInfo()->GetClassName() << " " << child->GetLabel();
        EXPECT_GE(child->GetSize().y, least.height) << child->GetClassInfo()->GetClassName() << " " << child->GetLabel();
        // ...and the texts of labels and lists whole.
        if (dynamic_cast<wxStaticText*>(child) || dynamic_cast<wxItemContainerImmutable*>(child)) {
            EXPECT_GE(child->GetSize().x, child->GetBestSize().x) << child->GetClassInfo()->GetClassName() << " "
                                                                  << child->GetLabel();
        }
        if (!dynamic_cast<wxStaticBox*>(child))
            shown.push_back(child);
    }
    EXPECT_GE(shown.size(), 13u);
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(shown[i]->GetRect().Intersects(shown[j]->GetRect()))
                << shown[i]->GetClassInfo()->GetClassName() << " " << shown[i]->GetLabel() << " and "
                << shown[j]->GetClassInfo()->GetClassName() << " " << shown[j]->GetLabel();
    // The groups hold their controls, the duration's spin button among them.
    const wxRect spin = page->GetDurationSpin()->GetRect();
    bool held = false;
    for (wxWindow* child : page->GetChildren())
        if (auto* group = dynamic_cast<wxStaticBox*>(child); group && group->GetRect().Contains(spin))
            held = true;
    EXPECT_TRUE(held);
}

TEST_F(CuePagesTest, CuePageBarsFollowTheCueKind)
{
    auto* image = Add(std::make_unique<CMediaItem>(CueTypeImage), 1);
    auto* sound = Add(std::make_unique<CMediaItem>(CueTypeSound), 2);
    Open(image);
    ASSERT_NE(CuePage(), nullptr);
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_NE(CuePage()->GetLayerBar(slot), nullptr) << slot;
    ASSERT_NE(CuePage()->GetControlBar(), nullptr);
    EXPECT_EQ(CuePage()->GetLayerBar(1)->GetCaption(), "Background");

    // The command kind chosen on the Cue page reaches the copy and the Command page.
    wxComboBox* kinds = CuePage()->GetControlBar()->GetKindCombo();
    kinds->SetSelection(1);
    CuePage()->GetControlBar()->OnKindChosen();
    Settle();
    EXPECT_EQ(box->GetCopy()->LoopCommand.ControlType, ControlScript);
    EXPECT_TRUE(box->IsModified());
    box->SelectPage(PageCommand);
    Settle();
    CBaseComponent* command = Component(ComponentCommand);
    ASSERT_NE(command->GetBuilder(), nullptr);
    EXPECT_NE(CCuePropertiesGridBuilder::FindItemDeep(command->GetBuilder()->GetGrid()->GetRoot(), kCmdScheduled), nullptr);

    MessageBoxTestMode::QueueAnswer(IDNO);
    Open(sound);
    ASSERT_NE(CuePage(), nullptr);
    EXPECT_EQ(CuePage()->GetLayerBar(0), nullptr);
    EXPECT_EQ(CuePage()->GetLayerBar(1), nullptr);
    EXPECT_NE(CuePage()->GetLayerBar(2), nullptr);
    EXPECT_NE(CuePage()->GetControlBar(), nullptr);
}

// The box keeps its pages' windows from cue to cue: the next cue's tabs, grids, bars and
// page windows are those windows again, showing only what that cue has.
TEST_F(CuePagesTest, TheNextCueShowsOnlyItsOwnPagesAndValuesOverTheKeptWindows)
{
    CLyricItem* song = Lyric(1);
    song->Skip = 1;
    auto* sound = Add(std::make_unique<CMediaItem>(CueTypeSound), 2);
    CLyricItem* second = Lyric(3);
    Open(song);
    const auto skipShown = [this] {
        CBaseComponent* cue = Component(ComponentCue);
        wxPGProperty* skip = cue && cue->GetBuilder()
                                 ? CCuePropertiesGridBuilder::FindItemDeep(cue->GetBuilder()->GetGrid()->GetRoot(),
                                                                           kCueItemSkip)
                                 : nullptr;
        return skip ? skip->GetValue().GetBool() : false;
    };
    ASSERT_NE(Component(ComponentCue)->GetBuilder(), nullptr);
    wxPropertyGrid* grid = Component(ComponentCue)->GetBuilder()->GetGrid();
    CTabButton* dataTab = Component(ComponentData)->GetTabButton();
    CPropertiesCue* page = CuePage();
    ASSERT_NE(dataTab, nullptr);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(dataTab->IsShown());
    EXPECT_TRUE(skipShown());
    CContentToolBar* foregroundBar = page->GetLayerBar(0);
    ASSERT_NE(foregroundBar, nullptr);

    Open(sound);
    ASSERT_NE(Component(ComponentCue)->GetBuilder(), nullptr);
    EXPECT_EQ(Component(ComponentCue)->GetBuilder()->GetGrid(), grid) << "the grid window is kept";
    EXPECT_FALSE(skipShown()) << "the sound cue's own value";
    EXPECT_EQ(Component(ComponentData)->GetTabButton(), nullptr) << "a sound cue has no Data page";
    EXPECT_FALSE(dataTab->IsShown());
    EXPECT_EQ(Component(ComponentForeground)->GetTabButton(), nullptr);
    EXPECT_EQ(CuePage(), page);
    EXPECT_EQ(page->GetLayerBar(0), nullptr);
    EXPECT_FALSE(foregroundBar->IsShown()) << "the kept bar of a layer the cue lacks is hidden";
    for (wxWindow* child : box->GetChildren()) {
        auto* other = dynamic_cast<wxPropertyGrid*>(child);
        if (other && other != grid) {
            EXPECT_FALSE(other->IsShown()) << "only the current page's grid shows";
        }
    }

    Open(second);
    EXPECT_EQ(Component(ComponentData)->GetTabButton(), dataTab);
    EXPECT_TRUE(dataTab->IsShown());
    EXPECT_FALSE(skipShown());
    EXPECT_EQ(page->GetLayerBar(0), foregroundBar);
    EXPECT_TRUE(foregroundBar->IsShown());
    EXPECT_EQ(foregroundBar->GetPathCombo()->GetValue(), second->GetDefaultName());
}

// A page's grid window, kept between tab switches, shows what the copy became elsewhere:
// the Command page follows a command kind chosen on the Cue page.
TEST_F(CuePagesTest, AKeptGridIsBuiltAgainAfterTheCopyChanged)
{
    auto* image = Add(std::make_unique<CMediaItem>(CueTypeImage), 1);
    Open(image);
    box->SelectPage(PageCommand);
    Settle();
    CBaseComponent* command = Component(ComponentCommand);
    ASSERT_NE(command->GetBuilder(), nullptr);
    wxPropertyGrid* grid = command->GetBuilder()->GetGrid();
    EXPECT_EQ(CCuePropertiesGridBuilder::FindItemDeep(grid->GetRoot(), kCmdScheduled), nullptr);
    box->SelectPage(PageCue);
    Settle();
    box->SelectPage(PageCommand);
    Settle();
    EXPECT_EQ(CCuePropertiesGridBuilder::FindItemDeep(grid->GetRoot(), kCmdScheduled), nullptr);

    box->SelectPage(PageCue);
    Settle();
    ASSERT_NE(CuePage(), nullptr);
    wxComboBox* kinds = CuePage()->GetControlBar()->GetKindCombo();
    kinds->SetSelection(1);
    CuePage()->GetControlBar()->OnKindChosen();
    Settle();
    box->SelectPage(PageCommand);
    Settle();
    EXPECT_NE(CCuePropertiesGridBuilder::FindItemDeep(grid->GetRoot(), kCmdScheduled), nullptr)
        << "the script control's items";
}

// The Data grid handed to the next lyric cue limits its fields once, for that cue.
TEST_F(CuePagesTest, TheNextSongsDataGridCutsTheCCLIOnce)
{
    CLyricItem* first = Lyric(1);
    CLyricItem* second = Lyric(2);
    for (CLyricItem* song : {first, second}) {
        Open(song, PageData);
        auto* data = Component(ComponentData);
        ASSERT_NE(data->GetBuilder(), nullptr);
        wxPropertyGrid* grid = data->GetBuilder()->GetGrid();
        wxPGProperty* ccli = CCuePropertiesGridBuilder::FindItemDeep(grid->GetRoot(), kDataCCLI);
        ASSERT_NE(ccli, nullptr);
        grid->SelectProperty(ccli, true);
        wxPropertyGridEvent selected(wxEVT_PG_SELECTED, grid->GetId());
        selected.SetEventObject(grid);
        selected.SetProperty(ccli);
        selected.SetPropertyGrid(grid);
        grid->GetEventHandler()->ProcessEvent(selected);
        Settle();
        auto* edit = dynamic_cast<wxTextCtrl*>(grid->GetEditorControl());
        ASSERT_NE(edit, nullptr);
        const int beeps = CueEditorBeepCount();
        edit->SetValue(wxString('1', 51));
        EXPECT_EQ(edit->GetValue().length(), 50u);
        EXPECT_EQ(CueEditorBeepCount() - beeps, 1);
        grid->ClearSelection();
        MessageBoxTestMode::QueueAnswer(IDNO);
    }
}

// The grids' lists of the script's cues (advance targets, sounds) follow the script while
// the box stays open: a cue added, one renamed and one deleted show at the next tab switch.
namespace {

enum class ScriptList { Advance, Sound };

struct ScriptListCase {
    const char* name;
    int page;
    unsigned item;
    ScriptList list;
    CMainItem* (*make)(cueboxtest::CueBoxHostTest&);
};

struct ScriptListsTest : CuePagesTest, ::testing::WithParamInterface<ScriptListCase> {
    // A cue listed by both kinds of list: by its title, and by its soundtrack file's name.
    CLyricItem* Listed(int32_t uid, const wxString& title)
    {
        CLyricItem* cue = Lyric(uid);
        Rename(*cue, title);
        return cue;
    }
    static void Rename(CLyricItem& cue, const wxString& title)
    {
        cue.Title = title;
        cue.Soundtrack.SourceType = kSourceFile;
        cue.Soundtrack.Path = "/nonexistent/" + title + ".ogg";
    }
    static wxString Entry(const CItem& cue, const wxString& title, ScriptList list)
    {
        return wxString::Format("%d. %s", cue.Index + 1, list == ScriptList::Sound ? title + ".ogg" : title);
    }
    std::vector<wxString> Shown(const ScriptListCase& c)
    {
        CBaseComponent* component = Component(KindOfPage(c.page));
        if (!component || !component->GetBuilder() || !component->GetBuilder()->GetGrid())
            return {};
        wxPGProperty* item = CCuePropertiesGridBuilder::FindItemDeep(component->GetBuilder()->GetGrid()->GetRoot(), c.item);
        if (!item)
            return {};
        const wxArrayString labels = item->GetChoices().GetLabels();
        return {labels.begin(), labels.end()};
    }
};

CMainItem* TextWithoutPages(cueboxtest::CueBoxHostTest& test)
{
    auto text = std::make_unique<CTextItem>();
    text->Slides.RemoveAll();
    return test.Add(std::move(text), 1);
}

CMainItem* ImageFile(cueboxtest::CueBoxHostTest& test)
{
    auto image = std::make_unique<CMediaItem>(CueTypeImage);
    image->Foreground.SourceType = kSourceFile;
    image->Foreground.Path = "/nonexistent/picture.png";
    return test.Add(std::move(image), 1);
}

template <int Control>
CMainItem* CommandOfKind(cueboxtest::CueBoxHostTest& test)
{
    auto image = std::make_unique<CMediaItem>(CueTypeImage);
    image->LoopCommand.ControlType = Control;
    return test.Add(std::move(image), 1);
}

CMainItem* SoundControlCue(cueboxtest::CueBoxHostTest& test)
{
    return test.Add(std::make_unique<CLoopItem>(ControlSound), 1);
}

} // namespace

TEST_P(ScriptListsTest, FollowTheScriptAtTheNextTabSwitch)
{
    const ScriptListCase& c = GetParam();
    CMainItem* opened = c.make(*this);
    CLyricItem* kept = Listed(2, "Kept");
    CLyricItem* renamed = Listed(3, "Before");
    CLyricItem* deleted = Listed(4, "Deleted");
    Open(opened, c.page);
    ASSERT_EQ(box->GetCurrentPage(), c.page);
    const auto holds = [](const std::vector<wxString>& list, const wxString& entry) {
        return std::find(list.begin(), list.end(), entry) != list.end();
    };
    std::vector<wxString> shown = Shown(c);
    ASSERT_TRUE(holds(shown, Entry(*kept, "Kept", c.list))) << "the list shows the script's cues";
    EXPECT_TRUE(holds(shown, Entry(*renamed, "Before", c.list)));
    EXPECT_TRUE(holds(shown, Entry(*deleted, "Deleted", c.list)));

    CLyricItem* added = Listed(5, "Added");
    Rename(*renamed, "After");
    const int index = deleted->Index;
    doc->Cues.RemoveAt(index);
    delete deleted;
    doc->RenumberCues();
    Rebuild();
    box->SelectPage(PageCue);
    Settle();
    box->SelectPage(c.page);
    Settle();

    shown = Shown(c);
    EXPECT_TRUE(holds(shown, Entry(*added, "Added", c.list)));
    EXPECT_TRUE(holds(shown, Entry(*renamed, "After", c.list)));
    EXPECT_TRUE(holds(shown, Entry(*kept, "Kept", c.list)));
    for (const wxString& entry : shown) {
        EXPECT_FALSE(entry.Contains("Before")) << entry;
        EXPECT_FALSE(entry.Contains("Deleted")) << entry;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Grids, ScriptListsTest,
    ::testing::Values(
        ScriptListCase{"TextForeground", PageForeground, kFGAdvanceTarget, ScriptList::Advance, TextWithoutPages},
        ScriptListCase{"ImageForeground", PageForeground, kBGAdvanceTarget, ScriptList::Advance, ImageFile},
        ScriptListCase{"ScriptControlCommand", PageCommand, kCmdAdvanceTarget, ScriptList::Advance,
                       CommandOfKind<ControlScript>},
        ScriptListCase{"SoundControlCommand", PageCommand, kCmdSound, ScriptList::Sound, CommandOfKind<ControlSound>},
        ScriptListCase{"SoundControlCue", PageControl, kCmdSound, ScriptList::Sound, SoundControlCue}),
    [](const ::testing::TestParamInfo<ScriptListCase>& info) { return std::string(info.param.name); });

namespace {
// A control drawn smaller than it needs, or reaching past the pane that holds it.
std::vector<wxString> CutControls(wxWindow* box)
{
    std::vector<wxString> cut;
    const auto name = [](wxWindow* w) {
        return wxString::Format("%s \"%s\" %dx%d at %d,%d", w->GetClassInfo()->GetClassName(), w->GetLabel(),
                                w->GetSize().x, w->GetSize().y, w->GetPosition().x, w->GetPosition().y);
    };
    testsupport::ForEachShownControl(box, [&](wxControl* control) {
        for (wxWindow* up = control->GetParent(); up && up != box; up = up->GetParent())
            if (dynamic_cast<wxPropertyGrid*>(up))
                return;
        // Never below what the desktop needs to draw it at all, and texts and lists whole.
        GtkRequisition least{};
        gtk_widget_get_preferred_size(GTK_WIDGET(control->GetHandle()), &least, nullptr);
        if (control->GetSize().x < least.width)
            cut.push_back("narrow: " + name(control) + wxString::Format(" least %d", least.width));
        if (auto* fonts = dynamic_cast<wxOwnerDrawnComboBox*>(control)) {
            // A list of the desktop's fonts: the chosen one shows whole.
            const int needed = fonts->GetSizeFromTextSize(fonts->GetTextExtent(fonts->GetValue()).x).x;
            if (control->GetSize().x < needed)
                cut.push_back("narrow: " + name(control) + wxString::Format(" needs %d", needed));
        } else if (dynamic_cast<wxStaticText*>(control) || dynamic_cast<wxItemContainerImmutable*>(control)) {
            if (control->GetSize().x < control->GetBestSize().x)
                cut.push_back("narrow: " + name(control) + wxString::Format(" best %d", control->GetBestSize().x));
        }
        if (auto* edit = dynamic_cast<wxTextCtrl*>(control); edit && !edit->IsMultiLine()) {
            const int needed = edit->GetSizeFromTextSize(edit->GetTextExtent(edit->GetValue()).x).x;
            if (edit->GetSize().x < needed)
                cut.push_back("narrow text: " + name(control) + wxString::Format(" needs %d", needed));
        }
        const wxRect inside(wxPoint(0, 0), control->GetParent()->GetClientSize());
        if (!inside.Contains(control->GetRect()))
            cut.push_back("outside: " + name(control) + " of " + name(control->GetParent()));
    });
    return cut;
}
} // namespace

// Every control of the box's pages shows whole in English and in Spanish: the picture
// bar's combos, the bars over the preview and the bottom row's buttons keep their natural
// sizes, and the preview's column is as wide as its widest bar.
TEST_F(CuePagesTest, NoControlOfThePagesIsCutInEitherLanguage)
{
    auto* text = Add(std::make_unique<CTextItem>(), 1);
    auto* image = Add(std::make_unique<CMediaItem>(CueTypeImage), 2);
    auto* video = Add(std::make_unique<CMediaItem>(CueTypeVideo), 3);
    auto* sound = Add(std::make_unique<CMediaItem>(CueTypeSound), 4);
    // A video from a file: its Foreground page shows the play controls and time fields.
    video->Foreground.SourceType = kSourceFile;
    for (int language : {LANGUAGE_ENGLISH, LANGUAGE_SPANISH}) {
        ASSERT_EQ(SelectProgramLanguage(language), language);
        box->Destroy();
        Settle();
        box = new CCuePropertiesDialog2(frame);
        ConnectScriptViewToCueBox(*view, [this] { return box.get(); }, [] { return false; });
        box->Show();
        for (CMainItem* cue : std::initializer_list<CMainItem*>{text, image, video, sound})
            for (int page : {PageCue, PageForeground, PageBackground}) {
                if (cue == sound && page != PageCue)
                    continue;
                MessageBoxTestMode::QueueAnswer(IDNO);
                Open(cue, page, ViewAdvanced);
                Settle();
                const std::vector<wxString> cut = CutControls(box);
                EXPECT_TRUE(cut.empty()) << "language " << language << ", cue type " << cue->GetCueType() << ", page "
                                         << page << ":\n" << wxJoin(wxArrayString(cut.size(), cut.data()), '\n');
            }
    }
    SelectProgramLanguage(LANGUAGE_ENGLISH);
}

// The song library's state under the left column reads in the program's language, and
// the two labels, which a locked library without synchronisation shows together, stand
// apart however long the language makes the first.
TEST_F(CuePagesTest, TheSongLibraryLabelsSpeakTheProgramLanguageSideBySide)
{
    const struct {
        int language;
        const char* noSync;
        const char* locked;
    } cases[] = {{LANGUAGE_ENGLISH, "No sync", "Locked"}, {LANGUAGE_SPANISH, "Sin sincronizar", "Bloqueada"}};
    for (const auto& c : cases) {
        ASSERT_EQ(SelectProgramLanguage(c.language), c.language);
        box->Destroy();
        Settle();
        box = new CCuePropertiesDialog2(frame);
        auto* noSync = dynamic_cast<wxStaticText*>(box->FindWindow(kBoxNoSync));
        auto* locked = dynamic_cast<wxStaticText*>(box->FindWindow(kBoxLocked));
        ASSERT_NE(noSync, nullptr);
        ASSERT_NE(locked, nullptr);
        EXPECT_EQ(noSync->GetLabel(), wxString::FromUTF8(c.noSync)) << c.language;
        EXPECT_EQ(locked->GetLabel(), wxString::FromUTF8(c.locked)) << c.language;
        EXPECT_FALSE(wxRect(noSync->GetPosition(), noSync->GetBestSize()).Intersects(locked->GetRect())) << c.language;
    }
    SelectProgramLanguage(LANGUAGE_ENGLISH);
}

// No page of the box, for no kind of cue, makes the toolkit complain while it opens: a
// control laid out below the size the desktop draws it at, a widget shown before its
// parent is, a negative size. Every page is asked for in the advanced view, so those only
// the advanced view has open too; a page a cue does not have leaves the box on its own.
TEST_F(CuePagesTest, NoPageOfAnyCueKindRaisesToolkitWarnings)
{
    const auto video = [](int source) {
        auto cue = std::make_unique<CMediaItem>(CueTypeVideo);
        cue->Foreground.SourceType = source;
        return cue;
    };
    const struct {
        const char* kind;
        CMainItem* cue;
    } cues[] = {
        {"text", Add(std::make_unique<CTextItem>(), 1)},
        {"lyric", Add(std::make_unique<CLyricItem>(), 2)},
        {"Bible", Add(std::make_unique<CBibleItem>(), 3)},
        {"picture", Add(std::make_unique<CMediaItem>(CueTypeImage), 4)},
        {"animation", Add(std::make_unique<CMediaItem>(CueTypeAnimation), 5)},
        {"video file", Add(video(kSourceFile), 6)},
        {"DVD", Add(video(kSourceDvd), 7)},
        {"camera", Add(video(kSourceCapture), 8)},
        {"sound", Add(std::make_unique<CMediaItem>(CueTypeSound), 9)},
        {"slide show", Add(std::make_unique<CPresentationItem>(CueTypePowerPoint), 10)},
        {"PDF", Add(std::make_unique<CPDFItem>(), 11)},
        {"web", Add(std::make_unique<CMediaItem>(CueTypeWeb), 12)},
        {"section", Add(std::make_unique<CSectionItem>(), 13)},
        {"comment", Add(std::make_unique<CCommentItem>(), 14)},
        {"key", Add(std::make_unique<CKeyItem>(), 15)},
        {"script control", Add(std::make_unique<CLoopItem>(ControlScript), 16)},
        {"sound control", Add(std::make_unique<CLoopItem>(ControlSound), 17)},
    };
    Rebuild();
    for (const auto& c : cues)
        for (int page : {PageControl, PageCue, PageForeground, PageStage, PageBackground, PageSoundtrack, PageCommand,
                         PageData}) {
            // A box that asks whether to keep the previous cue's edits is answered No.
            MessageBoxTestMode::QueueAnswer(IDNO);
            testsupport::GtkWarnings warnings;
            EXPECT_TRUE(box->ShowCue(view->GetViewWindow(), c.cue, -1, page, false, -1, ViewAdvanced, false, false))
                << c.kind << ", page " << page;
            Settle();
            EXPECT_TRUE(warnings.Messages().empty()) << c.kind << ", page " << page << ":\n" << warnings.Text();
            MessageBoxTestMode::Clear();
        }
}

// The Cue page is kept from cue to cue and filled once per cue: a second cue of another
// kind, opened on another page, shows its own advance on the Cue page (hidden, and when its
// tab is chosen), not the first cue's, and so does the first cue opened again.
TEST_F(CuePagesTest, CuePageShowsEachOpenedCuesOwnValues)
{
    auto mixed = std::make_unique<CTextItem>();
    mixed->Slides.RemoveAll();
    CVerse first(SlideVerse), second(SlideVerse);
    first.Advance = AdvanceManual;
    second.Advance = AdvanceTimed;
    mixed->Slides.Add(first);
    mixed->Slides.Add(second);
    CTextItem* text = Add(std::move(mixed), 1);
    CLyricItem* song = Lyric(2);
    song->Advance = AdvanceTimed;
    song->AdvanceTime = 7000;
    for (int i = 0; i < song->Slides.GetSize(); ++i) {
        song->Slides[i].Advance = AdvanceTimed;
        song->Slides[i].AdvanceTime = 7000;
    }
    const auto expectMixed = [this] {
        CPropertiesCue* page = CuePage();
        ASSERT_NE(page, nullptr);
        ASSERT_GT(page->GetAdvanceList()->GetCount(), 0u);
        EXPECT_EQ(page->GetAdvanceList()->GetString(0), "(multiple)");
        EXPECT_EQ(page->GetAdvanceList()->GetSelection(), 0);
        EXPECT_FALSE(page->GetDurationEdit()->IsEnabled());
    };
    const auto expectTimed = [this] {
        CPropertiesCue* page = CuePage();
        ASSERT_NE(page, nullptr);
        ASSERT_GT(page->GetAdvanceList()->GetCount(), 0u);
        EXPECT_NE(page->GetAdvanceList()->GetString(0), "(multiple)");
        EXPECT_EQ(ComboGetSelectedData(page->GetAdvanceList()), AdvanceTimed);
        EXPECT_TRUE(page->GetDurationEdit()->IsEnabled());
        EXPECT_TRUE(page->GetDurationEdit()->GetValue().StartsWith("7")) << page->GetDurationEdit()->GetValue();
    };
    Open(text);
    expectMixed();
    Open(song, PageForeground);
    EXPECT_FALSE(CuePage()->IsShown());
    expectTimed();
    box->SelectPage(PageCue);
    Settle();
    EXPECT_TRUE(CuePage()->IsShown());
    expectTimed();
    EXPECT_FALSE(box->IsModified());
    Open(text);
    expectMixed();
    EXPECT_FALSE(box->IsModified());
}

namespace {

// Every row of a grid: its label and the value it shows, in order.
std::vector<std::string> GridRows(wxPropertyGrid* grid)
{
    std::vector<std::string> rows;
    for (wxPropertyGridIterator it = grid->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
        rows.push_back(((*it)->GetLabel() + " = " + (*it)->GetValueAsString()).ToStdString());
    return rows;
}

} // namespace

// A page's grid gets its categories when the page is first shown for the cue: the
// Foreground grid of a text cue opened after a song of six pages shown on that page holds,
// when its tab is chosen, the rows it holds when the text cue is the first cue opened, in
// the same order, with the text cue's own values.
TEST_F(CuePagesTest, AGridFilledWhenItsTabIsChosenShowsTheCuesOwnRows)
{
    auto made = std::make_unique<CTextItem>();
    made->Slides.RemoveAll();
    CVerse page(SlideVerse);
    page.Text = "only page";
    made->Slides.Add(page);
    made->Advance = AdvanceTimed;
    made->AdvanceTime = 4000;
    CTextItem* text = Add(std::move(made), 1);
    CLyricItem* song = Lyric(2);
    for (int i = 1; i < 6; ++i)
        song->Slides.Add(CVerse(SlideVerse));
    const auto foregroundRows = [this] {
        CBaseComponent* foreground = Component(ComponentForeground);
        return foreground && foreground->GetBuilder() && foreground->GetBuilder()->GetGrid()
                   ? GridRows(foreground->GetBuilder()->GetGrid())
                   : std::vector<std::string>{};
    };

    Open(text, PageCue);
    box->SelectPage(PageForeground);
    Settle();
    const std::vector<std::string> direct = foregroundRows();
    ASSERT_FALSE(direct.empty());
    box->CloseBox(true);
    Settle();

    Open(song, PageForeground);
    const std::vector<std::string> songRows = foregroundRows();
    EXPECT_NE(songRows, direct);
    Open(text, PageCue);
    box->SelectPage(PageForeground);
    Settle();
    EXPECT_EQ(foregroundRows(), direct);
    EXPECT_FALSE(box->IsModified());
}

// A box closed (or prepared at start) leaves its windows as they show for the next cue,
// which changes only what differs: the next cue shows what a box never used shows for it,
// each window on screen in its place, taking input or not, each tab chosen or not.
namespace {

struct ReopenCase {
    const char* name;
    CMainItem* (*first)(cueboxtest::CueBoxHostTest&);   // none: the box prepared at start
    CMainItem* (*next)(cueboxtest::CueBoxHostTest&);
    int viewMode;
};

template <int Uid>
CMainItem* Song(cueboxtest::CueBoxHostTest& test)
{
    return test.Lyric(Uid);
}

template <int Type, int Uid>
CMainItem* MediaCue(cueboxtest::CueBoxHostTest& test)
{
    return test.Add(std::make_unique<CMediaItem>(Type), Uid);
}

template <int Uid>
CMainItem* Comment(cueboxtest::CueBoxHostTest& test)
{
    return test.Add(std::make_unique<CCommentItem>(), Uid);
}

template <int Uid>
CMainItem* ScriptControl(cueboxtest::CueBoxHostTest& test)
{
    return test.Add(std::make_unique<CLoopItem>(ControlScript), Uid);
}

template <int Uid>
CMainItem* Text(cueboxtest::CueBoxHostTest& test)
{
    return test.Add(std::make_unique<CTextItem>(), Uid);
}

// Each window on screen in the box: its kind, the id the program gave it, its place in the
// box, whether it takes input, and a tab's choice. A tab's width (and so the left of the
// tabs after it) is measured in the weight it had when it was first placed, which a box's
// earlier cues decide: tabs are placed by their row only.
std::vector<std::string> WindowsOnScreen(wxWindow* box)
{
    std::vector<std::string> shown;
    const std::function<void(wxWindow*, wxPoint)> visit = [&](wxWindow* parent, wxPoint origin) {
        for (wxWindow* window : parent->GetChildren()) {
            if (window->IsTopLevel() || !window->IsShownOnScreen())
                continue;
            const wxRect rect(origin + window->GetPosition(), window->GetSize());
            auto* tab = dynamic_cast<CTabButton*>(window);
            const wxString place = tab ? wxString::Format(" tab row %d %d", rect.y, rect.height)
                                       : wxString::Format(" %d,%d %dx%d", rect.x, rect.y, rect.width, rect.height);
            shown.push_back(std::string(wxString(window->GetClassInfo()->GetClassName()).utf8_str()) + " " +
                            (window->GetId() >= 0 ? std::to_string(window->GetId()) : std::string("-")) +
                            place.ToStdString() + (window->IsEnabled() ? "" : " disabled") +
                            (tab && tab->IsChecked() ? " chosen" : ""));
            visit(window, rect.GetPosition() + window->GetClientAreaOrigin());
        }
    };
    visit(box, wxPoint());
    std::sort(shown.begin(), shown.end());
    return shown;
}

struct ReopenTest : CuePagesTest, ::testing::WithParamInterface<ReopenCase> {};

} // namespace

TEST_P(ReopenTest, TheNextCueShowsWhatAnUnusedBoxShowsForIt)
{
    const ReopenCase& c = GetParam();
    CMainItem* first = c.first ? c.first(*this) : nullptr;
    CMainItem* next = c.next(*this);
    Rebuild();
    if (first) {
        ASSERT_TRUE(box->ShowCue(view->GetViewWindow(), first, -1, PageCue, false, -1, c.viewMode, false, false));
        Settle();
        box->CloseForDocument(nullptr, nullptr);
    } else {
        box->PrepareFirstOpen();
    }
    Settle();
    ASSERT_FALSE(box->IsShown());
    ASSERT_TRUE(box->ShowCue(view->GetViewWindow(), next, -1, PageCue, false, -1, c.viewMode, false, false));
    Settle();

    wxWeakRef<CCuePropertiesDialog2> unused(new CCuePropertiesDialog2(frame));
    ASSERT_TRUE(unused->ShowCue(view->GetViewWindow(), next, -1, PageCue, false, -1, c.viewMode, false, false));
    Settle();
    EXPECT_EQ(WindowsOnScreen(box), WindowsOnScreen(unused));
    unused->CloseForDocument(nullptr, nullptr);
    unused->Destroy();
    Settle();
}

INSTANTIATE_TEST_SUITE_P(
    Cues, ReopenTest,
    ::testing::Values(ReopenCase{"PreparedThenSong", nullptr, Song<2>, ViewStandard},
                      ReopenCase{"SongThenSound", Song<1>, MediaCue<CueTypeSound, 2>, ViewAdvanced},
                      ReopenCase{"SoundThenSong", MediaCue<CueTypeSound, 1>, Song<2>, ViewAdvanced},
                      ReopenCase{"SongThenComment", Song<1>, Comment<2>, ViewAdvanced},
                      ReopenCase{"CommentThenSong", Comment<1>, Song<2>, ViewStandard},
                      ReopenCase{"ScriptControlThenSong", ScriptControl<1>, Song<2>, ViewAdvanced},
                      ReopenCase{"SongThenScriptControl", Song<1>, ScriptControl<2>, ViewAdvanced},
                      ReopenCase{"TextThenImage", Text<1>, MediaCue<CueTypeImage, 2>, ViewAdvanced},
                      ReopenCase{"ImageThenText", MediaCue<CueTypeImage, 1>, Text<2>, ViewStandard},
                      ReopenCase{"SongThenSong", Song<1>, Song<2>, ViewStandard}),
    [](const ::testing::TestParamInfo<ReopenCase>& info) { return std::string(info.param.name); });
