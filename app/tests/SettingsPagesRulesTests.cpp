// The rules of the Script Pane, Screens, Files and Applications settings pages.
#include "app/AppOptions.h"
#include "app/SettingsPagesRules.h"
#include "output/MonitorConfig.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filename.h>

namespace {

void Touch(const wxString& path)
{
    // Opening for writing is enough to create an empty file. A failed ASSERT_TRUE leaves only this
    // helper, and the calling test goes on.
    wxFFile file(path, "w");
    ASSERT_TRUE(file.IsOpened()) << path;
}

} // namespace

TEST(SettingsPagesRules, PlaySettingsStayInsideTheirSpinRanges)
{
    // Durations are held to 0 to 60 and the time apart to 0 to 3000. A typed 61 therefore becomes
    // 60 for the first and stays 61 for the second.
    const struct {
        int typed, duration, apart;
    } cases[] = {{-5, 0, 0}, {0, 0, 0}, {60, 60, 60}, {61, 60, 61}, {3000, 60, 3000}, {9999, 60, 3000}};
    for (const auto& c : cases) {
        EXPECT_EQ(ClampCuesDuration(c.typed), c.duration) << c.typed;
        EXPECT_EQ(ClampDurationApart(c.typed), c.apart) << c.typed;
    }
}

TEST(SettingsPagesRules, APickedColourGoesToTheFocusedRowOnly)
{
    CAppOptions options;
    // The state colours are the page's own copy, while cue type colours are written straight to
    // the options; the checks below keep the two apart.
    StateColours states = StateColoursOf(options);
    const CAppOptions before(options);
    // No focused row, or one past the list: nothing changes.
    for (int row : {-1, 17, 40}) {
        // Row 16 is the last one, so 17 is the first row past the end.
        EXPECT_FALSE(ApplyPickedRowColour(row, 0x123456, states, options)) << row;
        EXPECT_EQ(states, StateColoursOf(before));
        EXPECT_EQ(options.CueColor, before.CueColor);
    }
    // The state rows change the page's colours, not the options.
    EXPECT_TRUE(ApplyPickedRowColour(1, 0xFF123456, states, options));
    // The top byte of the picked value is dropped: 0xFF123456 is kept as 0x123456.
    EXPECT_EQ(states.skipped, 0x123456u);
    EXPECT_EQ(options.SkippedCueColor, before.SkippedCueColor);
    // Row 3 is the first cue type of the list (Lyric, 5); row 16 the last (Comment, 6).
    EXPECT_TRUE(ApplyPickedRowColour(3, 0x00AA00, states, options));
    // The colour array is indexed by cue type, not by row: row 3 writes element 5.
    EXPECT_EQ(options.CueColor[5], 0x00AA00u);
    EXPECT_TRUE(ApplyPickedRowColour(16, 0x0000BB, states, options));
    EXPECT_EQ(options.CueColor[6], 0x0000BBu);
    // Reading follows the same split as writing: row 16 comes from the options, row 1 from the
    // page's colours.
    EXPECT_EQ(RowColour(16, states, options), 0x0000BBu);
    EXPECT_EQ(RowColour(1, states, options), 0x123456u);
}

TEST(SettingsPagesRules, RoleAssignmentSwapsWithTheMonitorThatHadIt)
{
    const struct {
        // One value per monitor, by position: 1 is the control screen, 2 the main display, 4 the
        // stage, and 0 no role. In the first case monitor 0 takes the 2 and monitor 1, which had
        // it, gets the 1 in exchange.
        MonitorRoles before;
        int role, selection;
        // The expected return value: true only if the table was altered.
        bool changed;
        MonitorRoles after;
    } cases[] = {
        // The control screen's monitor chosen for the main display: the two swap.
        {{1, 2, 4}, ROLE_MAIN, 0, true, {2, 1, 4}},
        // The monitor that already has the role: nothing.
        {{1, 2, 4}, ROLE_MAIN, 1, false, {1, 2, 4}},
        // No selection: nothing.
        {{1, 2, 4}, ROLE_STAGE, -1, false, {1, 2, 4}},
        {{1, 2, 0}, ROLE_STAGE, -1, false, {1, 2, 0}},
        // Nobody had the role: the chosen monitor takes it and drops its own.
        {{1, 2, 0}, ROLE_STAGE, 2, true, {1, 2, 4}},
        {{1, 2, 0}, ROLE_STAGE, 1, true, {1, 4, 0}},
        // A selection outside the table: nothing.
        {{1, 2, 4}, ROLE_MAIN, 9, false, {1, 2, 4}},
    };
    for (const auto& c : cases) {
        // Each case works on a copy, because the roles are changed in place.
        MonitorRoles roles = c.before;
        EXPECT_EQ(AssignRole(roles, c.role, c.selection), c.changed) << c.role << " " << c.selection;
        EXPECT_EQ(roles, c.after) << c.role << " " << c.selection;
    }
    // The answer is a zero-based position in the table, or -1 when no monitor has the role.
    EXPECT_EQ(FindMonitorByRole({0, 0, 1}, ROLE_CONTROL), 2);
    EXPECT_EQ(FindMonitorByRole({0, 0, 1}, ROLE_STAGE), -1);
}

TEST(SettingsPagesRules, MonitorTexts)
{
    // The position counts from zero but the text from one, so monitor 1 reads "2.". With an empty
    // name the " on " goes too, leaving just the last argument.
    EXPECT_EQ(MonitorEntryText(1, "DELL U2412M", "HDMI-1"), "2. DELL U2412M on HDMI-1");
    EXPECT_EQ(MonitorEntryText(0, "", "screen"), "1. screen");
    EXPECT_EQ(ResolutionText(1920, 1080), "1920 x 1080");
    // Three depths have names of their own; another one, such as 24, gets the general wording with
    // its number.
    const struct {
        int bits;
        const char* text;
    } depths[] = {{32, "Highest (32 bit)"}, {16, "Medium (16 bit)"}, {8, "Low (8 bit)"}, {24, "Color Depth (24 bit)"}};
    for (const auto& d : depths)
        EXPECT_EQ(ColourDepthText(d.bits), d.text);
}

TEST(SettingsPagesRules, TypedSizesAreCorrectedSilently)
{
    EXPECT_EQ(ReadSizeNumber("1024"), 1024);
    // Text that is no number reads as 0, which the size correction below then raises to the
    // minimum.
    EXPECT_EQ(ReadSizeNumber("abc"), 0);
    EXPECT_EQ(ReadSizeNumber(""), 0);
    // A size is corrected as a pair, not side by side. In 800 x 100 only the height is too small,
    // yet the result is the full minimum, 400 x 225; in 9000 x 5000 only the width is too large,
    // and both sides go to the maximum, 8000 x 6000.
    const struct {
        MonitorSize typed, intended;
    } cases[] = {{{100, 100}, {400, 225}}, {{9000, 5000}, {8000, 6000}}, {{1280, 720}, {1280, 720}},
                 {{0, 0}, {400, 225}},     {{800, 100}, {400, 225}},    {{800, 7000}, {8000, 6000}}};
    for (const auto& c : cases)
        EXPECT_EQ(CorrectIntendedSize(c.typed), c.intended) << c.typed.cx << "x" << c.typed.cy;

    // The overlay is held inside the control screen's monitor.
    CMonitorConfig config;
    CDisplayDescription display;
    display.geometry = display.workArea = {0, 0, 1600, 900};
    display.primary = true;
    // The only display is also the primary one, so its 1600 x 900 is the upper limit for the
    // overlay.
    config.EnumerateMonitors({display});
    EXPECT_EQ(CorrectOverlaySize(config, {100, 100}), (MonitorSize{400, 225}));
    // The pair rule holds here too: 800 would fit the height, but the width of 2000 turns the
    // whole size into the monitor's.
    EXPECT_EQ(CorrectOverlaySize(config, {2000, 800}), (MonitorSize{1600, 900}));
    EXPECT_EQ(CorrectOverlaySize(config, {1024, 768}), (MonitorSize{1024, 768}));
}

TEST(SettingsPagesRules, ScreenControlStatesFollowTheMonitorCount)
{
    // One monitor: neither display can be enabled; two: no stage.
    for (int count : {1, 2, 3}) {
        const ScreenControlStates s = EvaluateScreenControls(count, false, true, true, true, true, false);
        EXPECT_EQ(s.mainEnableAvailable, count > 1) << count;
        EXPECT_EQ(s.stageEnableAvailable, count >= 3) << count;
    }
    // Three monitors allow both displays, so whatever is off here is off because of the switches
    // passed in, not the count.
    const ScreenControlStates s = EvaluateScreenControls(3, true, true, false, false, true, true);
    EXPECT_TRUE(s.overlaySizeEditable);
    EXPECT_TRUE(s.mainGroup);
    EXPECT_FALSE(s.stageGroup);
    EXPECT_FALSE(s.pointerExceptions);   // the pointer is not hidden
    EXPECT_TRUE(s.mainPercent);
    EXPECT_FALSE(s.stagePercent);        // the stage is off
    // The first flag counts 2 and the second adds 1 to it, so both together give 3.
    EXPECT_EQ(DisplayModeFor(true, true), 3);
    EXPECT_EQ(DisplayModeFor(true, false), 2);
    EXPECT_EQ(DisplayModeFor(false, false), 0);
}

TEST(SettingsPagesRules, DictionariesAreHunspellPairsNamedByLanguage)
{
    const wxString folder = wxString::FromUTF8(testsupport::MakeTempDir("dictionaries"));
    // Only en_US and es_ES have both files. de_DE lacks its affix file, fr_FR its word list, and
    // the text file is neither.
    for (const char* name : {"en_US.dic", "en_US.aff", "es_ES.dic", "es_ES.aff", "de_DE.dic", "readme.txt", "fr_FR.aff"})
        Touch(folder + "/" + name);
    const std::vector<DictionaryEntry> list = ListDictionaries(folder);
    // A word list without its affix file is left out.
    ASSERT_EQ(list.size(), 2u);
    // The list needs an order of its own, English before Spanish here, since reading a folder
    // promises none.
    EXPECT_EQ(list[0].fileName, "en_US.dic");
    EXPECT_EQ(list[0].language, "English (United States)");
    EXPECT_EQ(list[1].fileName, "es_ES.dic");
    EXPECT_EQ(FindDictionaryByLanguage(list, "English (United States)"), "en_US.dic");
    EXPECT_EQ(FindDictionaryByLanguage(list, "Klingon"), "");
    EXPECT_EQ(LanguageOfDictionary(list, "es_ES.dic"), list[1].language);
    // File names are matched with their letter case, and an unknown one gives an empty language.
    EXPECT_EQ(LanguageOfDictionary(list, "ES_es.dic"), "");
    EXPECT_TRUE(ListDictionaries(folder + "/missing").empty());
    // A code without a known language name is shown as it is.
    EXPECT_EQ(DictionaryLanguageName("qq_QQ"), "qq_QQ");
}

TEST(SettingsPagesRules, FolderChangesAreExact)
{
    CAppOptions live, working;
    live.MyCantaFolder = working.MyCantaFolder = "/home/u/My Canta/";
    live.TemplatesFolder = working.TemplatesFolder = "/t/";
    // The edited options go first and the live ones second; equal folders report no change.
    FilesChanges c = CompareFilesFolders(working, live);
    EXPECT_FALSE(c.userDataFolder);
    EXPECT_FALSE(c.templatesFolder);
    // A missing separator is the same folder; another letter case is another folder.
    working.MyCantaFolder = "/home/u/My Canta";
    EXPECT_FALSE(CompareFilesFolders(working, live).userDataFolder);
    // The separator is back, so letter case is the only difference left in this path.
    working.MyCantaFolder = "/home/u/my canta/";
    working.TemplatesFolder = "/T/";
    c = CompareFilesFolders(working, live);
    EXPECT_TRUE(c.userDataFolder);
    EXPECT_TRUE(c.templatesFolder);
}

TEST(SettingsPagesRules, EditorRowsShowTheNameAfterTheTab)
{
    // The text is cut at the first tab, so later tabs stay in the name. Without a tab the result
    // is empty, not the whole text.
    EXPECT_EQ(TextAfterTab("gimp %1\tGIMP"), "GIMP");
    EXPECT_EQ(TextAfterTab("/usr/bin/gimp"), "");
    EXPECT_EQ(TextAfterTab("a\tb\tc"), "b\tc");
    // The value comes from the stored field alone. The choice is that same name if there is one,
    // else the name of the first suggestion, else empty: a stored GIMP wins over a suggested
    // LibreOffice, while a bare path gives way to it.
    const struct {
        const char* field;
        std::vector<wxString> suggestions;
        const char* value;
        const char* choice;
    } cases[] = {
        {"gimp\tGIMP", {"lo\tLibreOffice"}, "GIMP", "GIMP"},
        // No tab: the stored text is never shown.
        {"/usr/bin/gimp", {}, "", ""},
        {"/usr/bin/gimp", {"lo\tLibreOffice"}, "", "LibreOffice"},
        {"", {}, "", ""},
    };
    for (const auto& c : cases) {
        const EditorRowContent content = EditorRowFor(c.field, c.suggestions);
        EXPECT_EQ(content.value, c.value) << c.field;
        EXPECT_EQ(content.choice, c.choice) << c.field;
    }
    // An assertion that ends the test, because rows up to index 7 are read next.
    ASSERT_EQ(EditorRows().size(), 8u);
    EXPECT_STREQ(EditorRows()[0].extension, "rtf");
    // A row names its setting by a pointer to member, so the same table serves any options object,
    // live or edited.
    EXPECT_EQ(EditorRows()[5].field, &CAppOptions::PDFEditor);
    EXPECT_STREQ(EditorRows()[7].extension, "wav");
}

TEST(SettingsPagesRules, CaptureDeviceLookups)
{
    // Two windows stand for the owners; only their addresses matter.
    auto* mainWindow = reinterpret_cast<IMediaLayerOwner*>(uintptr_t{0x1000});
    auto* preview = reinterpret_cast<IMediaLayerOwner*>(uintptr_t{0x2000});
    const CDeviceInfoArray empty;
    EXPECT_EQ(empty.GetFirstPresentName(), "");
    EXPECT_EQ(empty.FindByName("Camera"), -1);
    EXPECT_EQ(empty.GetValue("Camera"), nullptr);
    EXPECT_FALSE(empty.HasDifferentValue("Camera", mainWindow));

    // The flag marks a device as present. The first entry has it off, so the first present name is
    // the second entry's.
    const CDeviceInfoArray devices{{"USB Camera", false, nullptr}, {"usb camera", true, mainWindow}, {"Capture", true, nullptr}};
    EXPECT_EQ(devices.GetFirstPresentName(), "usb camera");
    const struct {
        const char* name;
        int index;
        IMediaLayerOwner* owner;
        bool otherThanPreview;
        bool otherThanMain;
    } cases[] = {
        {"USB Camera", 0, nullptr, false, false},   // free
        {"usb camera", 1, mainWindow, true, false}, // letter case makes another device
        {"USB CAMERA", -1, nullptr, false, false},
        {"Capture", 2, nullptr, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(devices.FindByName(c.name), c.index) << c.name;
        EXPECT_EQ(devices.GetValue(c.name), c.owner) << c.name;
        // True needs an owner that is not the one asked about. A free device and an unknown name
        // both give false, so neither counts as taken by someone else.
        EXPECT_EQ(devices.HasDifferentValue(c.name, preview), c.otherThanPreview) << c.name;
        EXPECT_EQ(devices.HasDifferentValue(c.name, mainWindow), c.otherThanMain) << c.name;
    }

    // An entry's owner stays where a layer holds it while devices are added.
    CDeviceInfoArray growing{{"Cam", true, nullptr}};
    // The held address must outlive the hundred additions below. A container that moved its
    // entries while growing would leave it dangling, and the owner written through it would not
    // reach the entry.
    IMediaLayerOwner** held = &growing[0].m_pOwner;
    for (int i = 0; i < 100; ++i)
        growing.push_back({wxString::Format("Cam (%d)", i + 2), true, nullptr});
    *held = preview;
    EXPECT_EQ(growing.GetValue("Cam"), preview);
}
