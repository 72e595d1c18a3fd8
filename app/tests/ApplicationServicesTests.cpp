/*
 * Checks the free functions and small helpers that the application shares, from nested status
 * progress and unit conversion to folders, media layers and preview decks. Small fakes stand in
 * for the window, the layers, the decks and the panes: they hold plain values to answer with, or
 * record the calls they get, so a test compares a whole sequence of effects and not just a return
 * value. Most tests are tables of inputs with hand-worked results. The source of the control
 * screen's resolution is shared by the whole process, so the test that installs one takes it away
 * again.
 */
#include "app/ApplicationServices.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Records what the progress shows, in order.
class RecordingView : public IStatusProgressView {
public:
    // Each call becomes one line of text, so one comparison checks values, order and number of
    // calls together. The quotes around a status text keep an empty one visible as "text ''".
    void SetRange(int lower, int upper) override { log.push_back("range " + std::to_string(lower) + "-" + std::to_string(upper)); }
    void SetPosition(int position) override { log.push_back("pos " + std::to_string(position)); }
    void SetStatusText(const wxString& text) override { log.push_back("text '" + text.ToStdString() + "'"); }
    void PaintPending() override { log.push_back("paint"); }
    std::vector<std::string> log;
};

TEST(StatusProgress, InnerRunKeepsRangeAndTitleButItsEndClearsTheText)
{
    // The counter gets its view through a function and not as a pointer, so the view must outlive
    // the calls made on the counter.
    RecordingView view;
    CStatusProgressCounter counter;
    counter.SetViewSource([&view] { return &view; });
    // The return value is the depth after the call: 1 for the outermost run, 2 for a run inside
    // it.
    EXPECT_EQ(counter.BeginStatusProgress(0, 10, "Load cues"), 1);
    EXPECT_EQ(counter.BeginStatusProgress(5, 7, "Inner"), 2);
    counter.StepStatusProgress(6, true);
    // The second argument decides whether the position moves: the expected log holds "pos 6" but
    // no "pos 9".
    counter.StepStatusProgress(9, false);
    counter.EndStatusProgress(false);
    EXPECT_EQ(counter.GetDepth(), 1);
    counter.EndStatusProgress(true);
    EXPECT_EQ(counter.GetDepth(), 0);
    // The inner run leaves no "range 5-7" and no "text 'Inner'", because only the outermost run
    // sets range and title. The text is still cleared twice, once before the position goes back to
    // 0 and once at the very end. The repaints are part of the comparison too.
    const std::vector<std::string> expected{"range 0-10", "text 'Load cues'", "pos 6",  "paint", "paint",
                                            "paint",      "text ''",          "pos 0", "paint", "text ''"};
    EXPECT_EQ(view.log, expected);
}

TEST(StatusProgress, WithoutMainWindowOnlyTheDepthCountsAndNeverGoesNegative)
{
    RecordingView view;
    bool window = false;
    CStatusProgressCounter counter;
    // The lambda reads window by reference at the time it is called. Setting window to true later
    // is therefore enough to make the view appear, without installing a new source.
    counter.SetViewSource([&] { return window ? &view : nullptr; });
    counter.BeginStatusProgress(0, 3, "x");
    counter.StepStatusProgress(1, true);
    counter.EndStatusProgress(true);
    // One end more than there were begins. The depth has to stop at 0; at -1 the next begin would
    // return 0 instead of 1.
    counter.EndStatusProgress(true);
    EXPECT_EQ(counter.GetDepth(), 0);
    EXPECT_TRUE(view.log.empty());
    // The unmatched end above must not make the next outer run look nested.
    window = true;
    EXPECT_EQ(counter.BeginStatusProgress(0, 3, "y"), 1);
    ASSERT_FALSE(view.log.empty());
    // Only an outermost run sets a range, so this first entry shows that the run was not taken for
    // a nested one.
    EXPECT_EQ(view.log.front(), "range 0-3");
}

TEST(DpiScaling, ScaledValuesAndIconSizes)
{
    struct Case {
        int value, dpi, scaled, icon;
    };
    // Scaling is value × dpi / 96, rounded: 16 × 110 / 96 = 18.33 gives 18, and -3 × 144 / 96 =
    // -4.5 gives -5. The icon size is chosen from the scaled value: 18 falls back to 16, and
    // values below 16, even negative ones, give 16.
    const Case cases[] = {{16, 96, 16, 16}, {16, 120, 20, 20}, {16, 144, 24, 24}, {16, 110, 18, 16},
                          {-3, 144, -5, 16} /* half away from zero */, {1, 144, 2, 16}};
    for (const Case& c : cases) {
        EXPECT_EQ(ScaleByDpiAt(c.value, c.dpi), c.scaled) << c.value << " at " << c.dpi;
        EXPECT_EQ(DpiIconSizeForScaled(ScaleByDpiAt(c.value, c.dpi)), c.icon) << c.value << " at " << c.dpi;
    }
}

TEST(Twips, ConversionsRoundLikeWindowsAndKeepUnsetSides)
{
    // The two resolutions differ so that a mix-up of the axes shows. With 1440 twips to the inch,
    // 100 pixels are 100 × 1440 / 96 = 1500 across and 100 × 1440 / 120 = 1200 down.
    const ScreenDpi dpi{96, 120};
    EXPECT_EQ(OutputPixelsToTwips(PixelPoint{100, 100}, dpi), (PixelPoint{1500, 1200}));
    EXPECT_EQ(TwipsToOutputPixels(PixelPoint{1500, 1200}, dpi), (PixelPoint{100, 100}));
    // 7 × 96 / 1440 = 0.4667 rounds to 0, 11 × 96 / 1440 = 0.733 to 1; negative halves away from zero.
    EXPECT_EQ(TwipsToOutputPixels(PixelPoint{7, 11}, ScreenDpi{96, 96}), (PixelPoint{0, 1}));
    // At 48 dpi, 15 twips are exactly half a pixel (15 × 48 / 1440 = 0.5), so this pins the
    // rounding of halves on both sides of zero.
    EXPECT_EQ(TwipsToOutputPixels(PixelPoint{-15, 15}, ScreenDpi{48, 48}), (PixelPoint{-1, 1}));

    // An unset side is a marker and not a length, so it must come through both directions
    // unchanged. The set sides use the resolution of their own axis: top 1440 × 120 / 1440 = 120,
    // right 2880 × 96 / 1440 = 192.
    const MonitorRect twips{UnsetCoordinate, 1440, 2880, UnsetCoordinate};
    const MonitorRect pixels = TwipsRectToOutputPixels(twips, dpi);
    EXPECT_EQ(pixels, (MonitorRect{UnsetCoordinate, 120, 192, UnsetCoordinate}));
    // The way back is exact only because both sides are whole pixels; a rounded value would not
    // return to the same twips.
    EXPECT_EQ(OutputPixelsRectToTwips(pixels, dpi), twips);
    // A display without a resolution gives 0, never a division fault.
    EXPECT_EQ(OutputPixelsToTwips(PixelPoint{5, UnsetCoordinate}, ScreenDpi{0, 0}), (PixelPoint{0, UnsetCoordinate}));
}

TEST(Twips, ConversionsWithoutDpiAskTheInstalledControlScreen)
{
    // The forms without a resolution argument ask this source. 144 pixels at 144 dpi and 120
    // pixels at 120 dpi are both one inch, hence 1440 twips each way.
    SetControlScreenDpiSource([] { return ScreenDpi{144, 120}; });
    EXPECT_EQ(OutputPixelsToTwips(PixelPoint{144, 120}), (PixelPoint{1440, 1440}));
    EXPECT_EQ(TwipsRectToOutputPixels(MonitorRect{1440, 1440, UnsetCoordinate, 0}),
              (MonitorRect{144, 120, UnsetCoordinate, 0}));
    // The source would otherwise stay in place for later tests. Without one the conversion gives
    // 0, the same result as for a resolution of 0.
    SetControlScreenDpiSource(nullptr);
    EXPECT_EQ(OutputPixelsToTwips(PixelPoint{144, 120}), (PixelPoint{0, 0}));
}

TEST(ControlScreen, RectangleOfTheMonitorHoldingTheControlRole)
{
    // The control role on the second display: display settings open there, not on the
    // primary display.
    CMonitorConfig config;
    CMonitorConfigHooks hooks;
    // The hooks replace the machine's real displays and stored options, so the result does not
    // depend on where the test runs. They are set before Refresh so that the configuration is
    // built from them.
    hooks.listDisplays = [] {
        std::vector<CDisplayDescription> list(2);
        list[0].geometry = list[0].workArea = MonitorRect{0, 0, 1920, 1080};
        list[0].primary = true;
        // This display differs from the primary one in origin and size, so the wrong rectangle
        // cannot pass by chance.
        list[1].geometry = list[1].workArea = MonitorRect{1920, 0, 3200, 1024};
        return list;
    };
    hooks.reloadOptions = [](CDisplayOptions& options) {
        options.MainEnable = 1;
        options.MonitorRole = {2, 1, 0, 0, 0, 0, 0, 0, 0};
    };
    config.SetHooks(hooks);
    config.Refresh();
    MonitorRect rect;
    ASSERT_TRUE(GetControlScreenRect(config, rect));
    EXPECT_EQ(rect, (MonitorRect{1920, 0, 3200, 1024}));
}

TEST(PrintMargins, RectangleFromMarginsOffsetAndPaper)
{
    struct Case {
        PrintDeviceMetrics device;
        PrintMargins margins;
        MonitorRect expected;
    };
    // Margins are in thousandths of an inch, in the order left, top, right, bottom, and an empty
    // set means 500 each. In the first case 500 at 600 dpi is 300 pixels, less the offset of 100
    // gives a left edge of 200, and the right edge is 200 + 5100 - 600 = 4700. In the second case
    // 100 at 300 dpi is 30 pixels, so left is 30 - 60 = -30, while the width loses the larger
    // offset of 60 on that side.
    const Case cases[] = {
        // 600 dpi, offset 100: the 300-pixel margins start 200 into the printable area.
        {{600, 600, 5100, 6600, 100, 100}, {}, {200, 200, 200 + 5100 - 300 - 300, 200 + 6600 - 300 - 300}},
        // A margin smaller than the offset: the offset bounds the rectangle.
        {{300, 300, 2550, 3300, 60, 90}, {100, 100, 100, 100}, {-30, -60, -30 + 2550 - 60 - 30, -60 + 3300 - 90 - 30}},
        // Different resolutions across and down.
        {{600, 300, 5100, 3300, 0, 0}, {1000, 1000, 500, 500}, {600, 300, 600 + 5100 - 600 - 300, 300 + 3300 - 300 - 150}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPrintMarginRect(c.device, c.margins), c.expected);
}

TEST(Folders, FixedSubfoldersOfTheUserDataFolder)
{
    // The root already ends with a slash and the subfolder is simply joined to it. Two of the
    // results end with a slash and three do not, which matters to code that appends a file name.
    const wxString root = "/home/u/My Canta/";
    EXPECT_EQ(GetUserSettingsFolder(root), root + "V4/User Settings/");
    EXPECT_EQ(GetDictionariesFolder(root), root + "V4/Plugins/Dictionaries/");
    EXPECT_EQ(GetThumbnailsFolder(root), root + "V4/Thumbnails");
    EXPECT_EQ(GetLibrarySoundsFolder(root), root + "Cantable Library/Velmora/Sounds");
    EXPECT_EQ(GetLibraryGraphicsFolder(root), root + "Cantable Library/Velmora/Graphics");
    // The letters outside ASCII show that whole characters are joined, not single bytes of their
    // UTF-8 form.
    EXPECT_EQ(AppendCharW(wxString::FromUTF8("año"), 'x'), wxString::FromUTF8("añox"));
    EXPECT_EQ(PrependCharW("ab", wxUniChar(0x00E9)), wxString::FromUTF8("éab"));
}

struct FakeLayer : IMediaLayerState {
    bool live = false, fading = false, playing = false, dvd = false;
    int64_t position = 0, startMark = 0;
    bool lastFadeFlag = false;
    bool IsLiveCapture() const override { return live; }
    int64_t GetMediaPosition() const override { return position; }
    int64_t GetStartMark() const override { return startMark; }
    // A running fade is reported only to a caller that asks with the flag set, so a test can tell
    // whether the flag was passed on.
    bool IsAudioFadeRunning(bool withFade) const override { return withFade && fading; }
    bool IsPlaying() const override { return playing; }
    bool IsPlayingDvd() const override { return dvd; }
    bool IsFinished(bool) const override { return !playing; }
    bool IsAudioLoaded() const override { return false; }
};

TEST(MediaLayers, ProgressAndDvdQuestions)
{
    FakeLayer layer;
    // Live capture counts as progress by itself: the fake is neither playing nor past its start
    // mark here.
    layer.live = true;
    EXPECT_TRUE(CheckMediaLayerProgress(layer, true));
    layer.live = false;
    layer.position = 10;
    layer.startMark = 10;
    EXPECT_FALSE(CheckMediaLayerProgress(layer, false));   // not past its start mark
    layer.position = 11;
    EXPECT_TRUE(CheckMediaLayerProgress(layer, false));
    EXPECT_FALSE(CheckMediaLayerProgress(layer, true));    // with the flag it must play
    layer.playing = true;
    EXPECT_TRUE(CheckMediaLayerProgress(layer, true));
    // The layer still plays and is past its start mark, so the fade alone turns the answer to
    // false.
    layer.fading = true;
    EXPECT_FALSE(CheckMediaLayerProgress(layer, true));

    FakeLayer background, own;
    EXPECT_FALSE(IsDvdPlayingOnOutput(&background, &own));
    own.dvd = true;
    EXPECT_TRUE(IsDvdPlayingOnOutput(&background, &own));
    // Either layer may be null, and the other one then decides alone.
    EXPECT_TRUE(IsDvdPlayingOnOutput(nullptr, &own));
    own.dvd = false;
    background.dvd = true;
    EXPECT_TRUE(IsDvdPlayingOnOutput(&background, nullptr));
}

} // namespace

namespace {

struct LinkDeck : IPreviewLinkDeck {
    std::vector<bool> calls;
    void SetPreviewLink(bool on) override { calls.push_back(on); }
};

TEST(PreviewDecks, TheDeckAnItemCameFromStopsFollowingTheOutput)
{
    struct Case {
        int origin;
        std::vector<bool> cue, file;
    };
    // Both decks are first told to follow the output, then the deck the item came from is told to
    // stop: 2003 adds a false to the file deck, 2004 to the cue deck, and 0 to neither. The
    // recorded order matters, because the last call is the one that holds.
    const Case cases[] = {{0, {true}, {true}}, {2003, {true}, {true, false}}, {2004, {true, false}, {true}}};
    for (const Case& c : cases) {
        LinkDeck cue, file;
        SelectPreviewDeck(c.origin, &cue, &file);
        EXPECT_EQ(cue.calls, c.cue) << c.origin;
        EXPECT_EQ(file.calls, c.file) << c.origin;
    }
    LinkDeck file;
    SelectPreviewDeck(2004, nullptr, &file);   // no cue deck: nothing breaks
    EXPECT_EQ(file.calls, (std::vector<bool>{true}));
}

struct LyricsPane : IQuickLyricsPane {
    int refreshed = 0;
    std::vector<wxString> selected;
    void RefreshSongList() override { ++refreshed; }
    void SelectEntry(const wxString& entry) override { selected.push_back(entry); }
};

TEST(QuickLyricsPanes, OnlyLyricCuesReachThePanesThatExist)
{
    LyricsPane a, b;
    // The null entry is a pane that does not exist. It sits in the middle so that the loop has to
    // pass over it and still reach b.
    const std::vector<IQuickLyricsPane*> panes{&a, nullptr, &b};
    RefreshVerselPanes(0, panes);
    SelectInVerselPanes(1, "x", panes);
    EXPECT_EQ(a.refreshed + b.refreshed, 0);
    RefreshVerselPanes(5, panes);
    SelectInVerselPanes(5, "Amazing Grace", panes);
    EXPECT_EQ(a.refreshed, 1);
    EXPECT_EQ(b.refreshed, 1);
    // Exactly one entry also proves that the earlier call with type 1 selected nothing.
    EXPECT_EQ(b.selected, (std::vector<wxString>{"Amazing Grace"}));
}

} // namespace
