// Viewer records: the label rule, source matching, presets, active flags and the stored
// settings per workspace, read from hand-made sections and written back in order.
#include "output/ViewerProperties.h"

#include "platform/Profile.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The registry profile stood in for by a settings file of its own.
class FileSettingsStore : public IViewerSettingsStore {
public:
    explicit FileSettingsStore(const wxString& path) : m_file(path) {}
    // Counts visits so that a test can show the store was never reached. DeleteSection bypasses
    // the counter, so a count of 0 rules out reads and writes through Access but says nothing
    // about deletions.
    void Access(const std::function<void(IProfileValues& profile)>& work) override
    {
        ++accesses;
        work(m_file);
    }
    void DeleteSection(const wxString& section) override { m_file.DeleteSection(section); }
    CProfileFile& File() { return m_file; }
    int accesses = 0;

private:
    CProfileFile m_file;
};

// Tests share the one manager behind GetViewerManager(), so each starts by installing its own
// store and workspace name, and TearDown takes both out again. Records made in a test body are
// destroyed before TearDown runs, which means their save on destruction still finds the store.
class ViewerRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Deck names are empty until this runs, and default labels such as "Songs" for deck 5013
        // are built from them, so it has to come before a record or source is made.
        GetViewerManager().LoadNames();
        m_dir = fs::path(testsupport::MakeTempDir("viewers"));
        UseStore(false);
        Workspace("Standard");
    }
    void TearDown() override
    {
        GetViewerManager().SetSettingsStore(nullptr);
        GetViewerManager().SetWorkspaceNameSource(nullptr);
    }
    // A fresh store; with the fixture, a copy of the hand-made sections.
    void UseStore(bool fixture)
    {
        const fs::path path = m_dir / (fixture ? "fixture.ini" : "empty.ini");
        // Records write themselves back when destroyed, so they must work on a copy or a test run
        // would change the shared test data. The two file names keep the copy apart from the empty
        // store that SetUp has already installed.
        if (fixture)
            fs::copy_file(fs::path(CANTIVO_TEST_DATA) / "viewer-settings.ini", path,
                          fs::copy_options::overwrite_existing);
        // The manager and the fixture both hold the store. A test can therefore look into the file
        // behind the records' backs, and can still read the access counter after the manager has
        // let go of it.
        m_store = std::make_shared<FileSettingsStore>(wxString::FromUTF8(path.string()));
        GetViewerManager().SetSettingsStore(m_store);
    }
    void Workspace(const wxString& name)
    {
        // The name is captured by value because the manager calls the function later, when the
        // parameter no longer exists.
        GetViewerManager().SetWorkspaceNameSource([name] { return name; });
    }

    fs::path m_dir;
    std::shared_ptr<FileSettingsStore> m_store;
};

// Source ids whose flag is set.
std::set<int> Active(const CViewerProperties& record)
{
    std::set<int> ids;
    for (const auto& [id, source] : record.GetSources())
        if (source->IsActive())
            ids.insert(id);
    return ids;
}

// Sets both flags on all four sources, so nothing from the record's preset remains. The two sets
// are independent: a source may be given as active without being enabled, a state the normalizing
// cases rely on.
void SetFlags(CViewerProperties& record, std::set<int> enabled, std::set<int> active)
{
    for (int id = 1; id <= 4; ++id) {
        record.GetSource(id)->SetEnabled(enabled.count(id) != 0);
        record.GetSource(id)->SetActive(active.count(id) != 0);
    }
}

} // namespace

TEST(ViewerManager, NamesOfLayoutsAndDecksFromTheStringTables)
{
    // A manager of its own rather than the shared one, on which the fixture has already loaded the
    // names; the state before LoadNames can only be seen here.
    CViewerManager manager;
    EXPECT_EQ(manager.GetPendingViewerType(), -1);
    EXPECT_TRUE(manager.GetDeckNames().empty());
    manager.LoadNames();
    EXPECT_EQ(manager.GetLayoutName(0), "Solo");
    EXPECT_EQ(manager.GetLayoutName(1), "Deuce");
    EXPECT_EQ(manager.GetLayoutName(2), "Quad");
    EXPECT_EQ(manager.GetLayoutName(3), "");
    const std::vector<std::pair<int32_t, wxString>> decks{
        {-1, "Choose deck..."}, {5005, "Text"}, {5013, "Songs"},   {5014, "Bibles"},
        {5015, "Files"},        {5016, "Cues"}, {5018, "Web"},     {62000, "Presentation"}};
    // Copied to a vector so that the comparison covers the order as well as the content: ascending
    // ids, with -1, the id of a source without a deck, in front.
    std::vector<std::pair<int32_t, wxString>> listed(manager.GetDeckNames().begin(), manager.GetDeckNames().end());
    EXPECT_EQ(listed, decks);
    EXPECT_TRUE(manager.HasDeck(5016));
    EXPECT_FALSE(manager.HasDeck(5017));
    EXPECT_EQ(manager.GetDeckName(5017), "");
    // Nothing installed: no dialog, no open decks, no workspace.
    CViewerProperties record(-1, wxString(), wxString());
    EXPECT_FALSE(manager.ShowPropertiesDialog(nullptr, record));
    EXPECT_FALSE(manager.IsDeckOpen(5013));
    EXPECT_EQ(manager.GetWorkspaceName(), "");
}

TEST_F(ViewerRecordTest, LabelRule)
{
    struct Case {
        int32_t type, deck, display;
        const char* typed;
        const char* label;
    };
    // A typed label wins once its outer blanks are trimmed; "   " trims to nothing and counts as
    // untyped. Otherwise type 1 goes by the display alone, while types 2 and 4 use the deck's name
    // if a deck is set and the display if it is -1. Type 4 adds " N" to the deck's name, so deck
    // 5014 gives "Bibles N" and the nameless deck 4242 leaves just " N".
    const Case cases[] = {
        {2, -1, 2, "", "Preview"},
        {4, -1, 2, "", "Next"},
        {2, -1, 4, "", "Stage Pre"},
        {4, -1, 4, "", "Stage Next"},
        {1, -1, 2, "", "Program"},
        {1, -1, 4, "", "Stage"},
        {1, 5013, 2, "", "Program"},      // a program source ignores its deck
        {1, 5013, 4, "", "Stage"},
        {2, 5013, 2, "", "Songs"},
        {2, 5013, 4, "", "Songs"},
        {4, 5014, 4, "", "Bibles N"},
        {4, 62000, 2, "", "Presentation N"},
        {2, 4242, 2, "", ""},              // unknown deck
        {4, 4242, 2, "", " N"},
        {2, -1, 7, "", ""},                // no such display
        {1, -1, 7, "", ""},
        {3, -1, 2, "", ""},                // no such type
        {2, -1, 2, "  Cam 2 \t", "Cam 2"},
        {1, 5013, 4, "   ", "Stage"},
    };
    for (const Case& c : cases) {
        CViewerSource source(3, c.type, c.deck, c.display, false, true);
        source.SetLabel(wxString::FromUTF8(c.typed));
        EXPECT_EQ(source.GetLabel(), wxString::FromUTF8(c.label))
            << "type " << c.type << " deck " << c.deck << " display " << c.display << " typed '" << c.typed << "'";
        // The full constructor already fills in the default label; no SetLabel call is needed to
        // get it.
        EXPECT_EQ(CViewerSource(3, c.type, c.deck, c.display, false, true).GetLabel(),
                  CViewerSource::DefaultLabel(c.type, c.deck, c.display));
    }
    // The setters keep the label as it was.
    CViewerSource source(1, 2, -1, 2, false, true);
    // With display 4 and deck 5013 the default would now be "Songs". The label stays what the
    // constructor worked out, so code that changes these fields has to see to the label itself.
    source.SetDisplay(4);
    source.SetDeckId(5013);
    EXPECT_EQ(source.GetLabel(), "Preview");
    // A plain new source has no label.
    const CViewerSource plain(2);
    // The constructor taking only an id does not apply the label rule: type 1 on display 2 would
    // otherwise read "Program".
    EXPECT_EQ(plain.GetLabel(), "");
    EXPECT_EQ(plain.GetType(), 1);
    EXPECT_EQ(plain.GetDeckId(), -1);
    EXPECT_EQ(plain.GetDisplay(), 2);
    EXPECT_FALSE(plain.IsActive() || plain.IsEnabled() || plain.IsDualPlay());
}

TEST_F(ViewerRecordTest, SameSourceAndMatches)
{
    const CViewerSource base(1, 2, 5013, 2, true, true);
    CViewerSource other(4, 2, 5013, 2, false, false);
    other.SetLabel("Other");
    EXPECT_TRUE(base.IsSameSource(&other));   // id, label and flags do not count
    EXPECT_FALSE(base.IsSameSource(nullptr));
    // Dual play is part of what makes two sources the same, unlike the enabled and active flags.
    other.SetDualPlay(true);
    EXPECT_FALSE(base.IsSameSource(&other));
    // Each of these three differs from the base in a single field: type, display, then deck. In
    // this comparison deck -1 is a plain value and equals only another -1, whereas in Matches
    // below it accepts whichever deck is asked for.
    const CViewerSource next(1, 4, 5013, 2, true, true);
    const CViewerSource stage(1, 2, 5013, 4, true, true);
    const CViewerSource anyDeck(1, 2, -1, 2, true, true);
    EXPECT_FALSE(base.IsSameSource(&next));
    EXPECT_FALSE(base.IsSameSource(&stage));
    EXPECT_FALSE(base.IsSameSource(&anyDeck));

    struct Key {
        int32_t Kind, Mask, SourceId, Owner;
    };
    struct Case {
        int32_t deck, display, mask, keyDeck;
        bool matches;
    };
    // The display is tested as a bit of the mask, and the deck must be equal unless the source's
    // is -1. Display 4 against mask 6 passes (4 & 6 = 4) but against mask 2 fails (4 & 2 = 0),
    // even with the same deck. A mask of 0 matches nothing.
    const Case cases[] = {
        {-1, 2, 2, 5013, true},   {-1, 2, 6, 62000, true}, {-1, 2, 4, 5013, false}, {-1, 4, 6, 5005, true},
        {5013, 2, 2, 5013, true}, {5013, 2, 2, 5014, false}, {5013, 4, 2, 5013, false}, {5013, 4, 6, 5013, true},
        {-1, 2, 0, 5013, false},
    };
    for (const Case& c : cases) {
        const CViewerSource source(1, 2, c.deck, c.display, true, true);
        const Key key{0, c.mask, c.keyDeck, 0};
        EXPECT_EQ(source.Matches(&key), c.matches) << c.deck << " " << c.display << " " << c.mask << " " << c.keyDeck;
        EXPECT_EQ(source.Matches(c.mask, c.keyDeck), c.matches);
    }
    // A null key is no match, even for a source that takes any deck.
    EXPECT_FALSE(anyDeck.Matches(static_cast<const Key*>(nullptr)));
}

TEST_F(ViewerRecordTest, Presets)
{
    struct Src {
        int32_t type, display;
        bool active, enabled;
        const char* label;
    };
    struct Case {
        int preset;
        int32_t layout;
        Src s[4];
    };
    const Src previewMain{2, 2, true, true, "Preview"};
    // The preset number is not the layout number: -1 and 1 to 3 give layout 0, 4 gives layout 1
    // and 5 gives layout 2. Preset -1 equals preset 2, and 3 differs from 2 only in enabling
    // sources 3 and 4. Presets 4 and 5 swap the middle two sources, so that each pair holds a main
    // and a stage display.
    const Case cases[] = {
        {-1, 0, {previewMain, {4, 2, false, true, "Next"}, {2, 4, false, false, "Stage Pre"}, {4, 4, false, false, "Stage Next"}}},
        {1, 0, {{1, 2, true, true, "Program"}, {2, 2, false, false, "Preview"}, {4, 2, false, false, "Next"}, {2, 4, false, false, "Stage Pre"}}},
        {2, 0, {previewMain, {4, 2, false, true, "Next"}, {2, 4, false, false, "Stage Pre"}, {4, 4, false, false, "Stage Next"}}},
        {3, 0, {previewMain, {4, 2, false, true, "Next"}, {2, 4, false, true, "Stage Pre"}, {4, 4, false, true, "Stage Next"}}},
        {4, 1, {previewMain, {2, 4, false, true, "Stage Pre"}, {4, 2, true, true, "Next"}, {4, 4, false, true, "Stage Next"}}},
        {5, 2, {previewMain, {2, 4, true, true, "Stage Pre"}, {4, 2, true, true, "Next"}, {4, 4, true, true, "Stage Next"}}},
    };
    for (const Case& c : cases) {
        CViewerProperties record(c.preset, wxString(), wxString());
        // Applied over a changed record, too: every field is set again.
        CViewerProperties changed(5, wxString(), wxString());
        // Every preset must bring these three back to deck -1, no dual play and the default label.
        // Starting from preset 5, where all four sources are active and enabled, also shows up a
        // preset that fails to clear a flag.
        for (int id = 1; id <= 4; ++id) {
            CViewerSource* source = changed.GetSource(id);
            source->SetDeckId(5013);
            source->SetDualPlay(true);
            source->SetLabel("Mine");
        }
        changed.ApplyPreset(c.preset);
        for (CViewerProperties* r : {&record, &changed}) {
            EXPECT_EQ(r->GetType(), c.layout) << "preset " << c.preset;
            // Stops the test here if a source is missing, since the loop below dereferences
            // GetSource without a check.
            ASSERT_EQ(r->GetSources().size(), 4u);
            for (int id = 1; id <= 4; ++id) {
                const CViewerSource& s = *r->GetSource(id);
                const Src& want = c.s[id - 1];
                EXPECT_EQ(s.GetId(), id);
                EXPECT_EQ(s.GetType(), want.type) << "preset " << c.preset << " source " << id;
                EXPECT_EQ(s.GetDisplay(), want.display) << "preset " << c.preset << " source " << id;
                EXPECT_EQ(s.IsActive(), want.active) << "preset " << c.preset << " source " << id;
                EXPECT_EQ(s.IsEnabled(), want.enabled) << "preset " << c.preset << " source " << id;
                EXPECT_EQ(s.GetLabel(), want.label) << "preset " << c.preset << " source " << id;
                EXPECT_EQ(s.GetDeckId(), -1);
                EXPECT_FALSE(s.IsDualPlay());
            }
        }
    }
    // 0 and unknown presets leave the record as it is.
    for (int preset : {0, 6, -2, 100}) {
        // Preset 4 has layout 1, so a fall back to layout 0 would be noticed. -1 is not among the
        // ignored numbers because it is a working preset.
        CViewerProperties record(4, wxString(), wxString());
        record.GetSource(2)->SetLabel("Kept");
        record.GetSource(3)->SetDeckId(5005);
        record.ApplyPreset(preset);
        EXPECT_EQ(record.GetType(), 1) << preset;
        EXPECT_EQ(record.GetSource(2)->GetLabel(), "Kept") << preset;
        EXPECT_EQ(record.GetSource(3)->GetDeckId(), 5005) << preset;
    }
    // Preset 0 at creation: a plain record.
    CViewerProperties plain(0, "Viewer1", "Viewer 1");
    EXPECT_EQ(plain.GetType(), 0);
    EXPECT_EQ(plain.GetSource(1)->GetLabel(), "");
    // An id past the four sources yields null, so a caller with an id from elsewhere must check
    // the result.
    EXPECT_EQ(plain.GetSource(5), nullptr);
}

TEST_F(ViewerRecordTest, NormalizeActive)
{
    struct Case {
        int32_t layout;
        std::set<int> enabled, active, expected;
    };
    // Flags of disabled sources are dropped first, then each group keeps its lowest active id or
    // else takes its lowest enabled one. Layout 0 has one group, layout 1 has the pairs 1-2 and
    // 3-4. With 1 and 2 enabled and 2 and 4 active, 4 loses its flag, 2 stays, and the second pair
    // ends with none because neither 3 nor 4 is enabled. Layout 2 ignores the enabled flags.
    const Case cases[] = {
        // Solo: one active source, else the first enabled one.
        {0, {1, 2, 3, 4}, {}, {1}},
        {0, {2, 3}, {}, {2}},
        {0, {1, 2, 3, 4}, {1, 3}, {1}},
        {0, {1, 2, 3, 4}, {2, 4}, {2}},
        {0, {3}, {1}, {3}},               // a disabled source loses its flag first
        {0, {}, {1, 2}, {}},
        {0, {4}, {4}, {4}},
        // Deuce: each pair alike.
        {1, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 3}},
        {1, {1, 2, 3, 4}, {2, 4}, {2, 4}},
        {1, {1, 2, 3, 4}, {}, {1, 3}},
        {1, {2, 4}, {}, {2, 4}},
        {1, {}, {1, 3}, {}},
        {1, {3}, {4}, {3}},
        {1, {1, 2}, {2, 4}, {2}},
        // Quad: all four, disabled ones too.
        {2, {}, {}, {1, 2, 3, 4}},
        {2, {1}, {2}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        CViewerProperties record(0, wxString(), wxString());
        record.SetType(c.layout);
        SetFlags(record, c.enabled, c.active);
        record.NormalizeActive();
        EXPECT_EQ(Active(record), c.expected) << "layout " << c.layout << " case " << (&c - cases);
    }
}

TEST_F(ViewerRecordTest, ReadsHandMadeSections)
{
    UseStore(true);
    {
        CViewerProperties record(3, "Viewer1", "Viewer 1");
        ASSERT_TRUE(record.Load());
        EXPECT_EQ(record.GetName(), "Stage watch");
        EXPECT_EQ(record.GetType(), 1);
        struct Src {
            bool enabled, active;
            int32_t type, deck, display;
            const char* label;
            bool dual;
        };
        // Keys that are not stored get the load defaults, not the preset's values: preset 3 had
        // source 4 enabled with type 4 on display 4, yet it comes back disabled with type 2 on
        // display 2.
        const Src want[4] = {
            {true, true, 1, -1, 4, "Stage", false},
            {true, false, 4, 5013, 2, "Coming up", false},   // its pair's first is active
            {true, true, 2, 5014, 2, "Bibles", false},       // no ".Type": preview
            {false, false, 2, -1, 2, "Preview", false},      // nothing stored
        };
        for (int id = 1; id <= 4; ++id) {
            const CViewerSource& s = *record.GetSource(id);
            const Src& w = want[id - 1];
            EXPECT_EQ(s.IsEnabled(), w.enabled) << id;
            EXPECT_EQ(s.IsActive(), w.active) << id;
            EXPECT_EQ(s.GetType(), w.type) << id;
            EXPECT_EQ(s.GetDeckId(), w.deck) << id;
            EXPECT_EQ(s.GetDisplay(), w.display) << id;
            EXPECT_EQ(s.GetLabel(), w.label) << id;
            EXPECT_EQ(s.IsDualPlay(), w.dual) << id;
        }
        // Also switches off the save on destruction, so leaving the block does not write the
        // section again.
        record.DeleteSettings();
    }
    {
        // Values edited by hand outside their range load as their defaults.
        CViewerProperties record(5, "Viewer2", "Viewer 2");
        ASSERT_TRUE(record.Load());
        EXPECT_EQ(record.GetName(), "Hand edited");
        // Preset 5 had set layout 2; a bad stored value gives 0 instead of leaving the preset's
        // layout.
        EXPECT_EQ(record.GetType(), 0);
        const CViewerSource& s1 = *record.GetSource(1);
        EXPECT_FALSE(s1.IsEnabled());
        EXPECT_FALSE(s1.IsActive());
        EXPECT_EQ(s1.GetType(), 2);
        EXPECT_EQ(s1.GetDeckId(), -1);
        EXPECT_EQ(s1.GetDisplay(), 2);
        EXPECT_EQ(s1.GetLabel(), "Preview");
        EXPECT_TRUE(s1.IsDualPlay());
        const CViewerSource& s2 = *record.GetSource(2);
        EXPECT_TRUE(s2.IsEnabled());
        EXPECT_TRUE(s2.IsActive());   // the first enabled one
        // A deck id without a name is kept as stored, not turned into -1, so a loaded record can
        // refer to a deck the manager cannot name.
        EXPECT_EQ(s2.GetDeckId(), 4242);
        EXPECT_EQ(s2.GetLabel(), "Program");
        const CViewerSource& s3 = *record.GetSource(3);
        EXPECT_EQ(s3.GetDeckId(), 4242);
        EXPECT_EQ(s3.GetLabel(), "");   // unknown deck
        EXPECT_FALSE(s3.IsActive());
    }
    {
        // A section without a name loads nothing: the preset stays.
        Workspace("Simple");
        CViewerProperties record(4, "Viewer1", "Viewer 1");
        // The stored name serves as the mark of a saved record. After a false result the record is
        // still usable, with the layout, name and sources it was created with.
        EXPECT_FALSE(record.Load());
        EXPECT_EQ(record.GetType(), 1);
        EXPECT_EQ(record.GetName(), "Viewer 1");
        EXPECT_EQ(record.GetSource(2)->GetDisplay(), 4);
        record.DeleteSettings();
    }
}

TEST_F(ViewerRecordTest, SavesValuesInOrderAndLoadsThemBack)
{
    {
        CViewerProperties record(4, "Viewer3", "Lobby");
        CViewerSource* s2 = record.GetSource(2);
        s2->SetDeckId(5013);
        s2->SetDualPlay(true);
        s2->SetLabel("Songs now");
        // An empty label asks for the default, so it is cleared after the type has been changed.
        record.GetSource(3)->SetType(1);
        record.GetSource(3)->SetLabel(wxString());
        record.Save();
    }   // saved again when destroyed
    // Sections are named workspace~id. The record has been saved twice by now, and the exact match
    // with 2 + 4 * 7 = 30 keys shows that the second save replaced the values instead of adding to
    // them.
    const std::vector<std::pair<wxString, wxString>> entries = m_store->File().GetEntries("Standard~Viewer3");
    std::vector<wxString> keys;
    for (const auto& [key, value] : entries)
        keys.push_back(key);
    std::vector<wxString> expected{"Name", "Type"};
    for (int id = 1; id <= 4; ++id)
        for (const char* v : {"Enabled", "Active", "Type", "DeckId", "Display", "Label", "DualPlay"})
            expected.push_back(wxString::Format("ViewMode%02d.%s", id, v));
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(m_store->File().GetString("Standard~Viewer3", "ViewMode02.Label"), "Songs now");
    EXPECT_EQ(m_store->File().GetString("Standard~Viewer3", "ViewMode02.DeckId"), "5013");
    EXPECT_EQ(m_store->File().GetString("Standard~Viewer3", "ViewMode04.Type"), "4");

    // Created from preset 1, which differs from the saved preset 4 in layout and sources, so a
    // value that was not loaded would stand out.
    CViewerProperties loaded(1, "Viewer3", "Viewer 3");
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(loaded.GetName(), "Lobby");
    EXPECT_EQ(loaded.GetType(), 1);
    // Has no id and is therefore never stored; it repeats the changes made above for comparison.
    CViewerProperties reference(4, wxString(), wxString());
    reference.GetSource(2)->SetDeckId(5013);
    reference.GetSource(2)->SetDualPlay(true);
    reference.GetSource(2)->SetLabel("Songs now");
    reference.GetSource(3)->SetType(1);
    reference.GetSource(3)->SetLabel(wxString());
    for (int id = 1; id <= 4; ++id)
        EXPECT_EQ(*loaded.GetSource(id), *reference.GetSource(id)) << id;

    // Without an id nothing is written.
    const size_t sections = m_store->File().GetSectionNames().size();
    { CViewerProperties(3, wxString(), "Nameless").Save(); }
    // Both the explicit Save and the destruction have happened by now, and neither added a
    // section.
    EXPECT_EQ(m_store->File().GetSectionNames().size(), sections);
}

TEST_F(ViewerRecordTest, EachWorkspaceKeepsItsOwnViewers)
{
    // The unnamed records below are destroyed at the end of their own statement, and that
    // destruction is what saves them, so the workspace must be set beforehand.
    Workspace("Simple");
    { CViewerProperties(4, "Viewer1", "Simple one"); }
    Workspace("Standard");
    { CViewerProperties(5, "Viewer1", "Standard one"); }
    EXPECT_TRUE(m_store->File().HasSection("Simple~Viewer1"));
    EXPECT_TRUE(m_store->File().HasSection("Standard~Viewer1"));

    Workspace("Simple");
    CViewerProperties simple(1, "Viewer1", "Viewer 1");
    ASSERT_TRUE(simple.Load());
    EXPECT_EQ(simple.GetName(), "Simple one");
    EXPECT_EQ(simple.GetType(), 1);
    Workspace("Standard");
    CViewerProperties standard(1, "Viewer1", "Viewer 1");
    ASSERT_TRUE(standard.Load());
    EXPECT_EQ(standard.GetName(), "Standard one");
    EXPECT_EQ(standard.GetType(), 2);
    Workspace("Mine");
    CViewerProperties other(1, "Viewer1", "Viewer 1");
    EXPECT_FALSE(other.Load());
    // Keeps the record from being saved on destruction as a viewer this workspace never had.
    other.DeleteSettings();
}

TEST_F(ViewerRecordTest, DeletedSettingsStayDeleted)
{
    { CViewerProperties(5, "Viewer2", "Doomed"); }
    {
        CViewerProperties closing(1, "Viewer2", "Viewer 2");
        ASSERT_TRUE(closing.Load());
        EXPECT_TRUE(closing.SavesOnDestroy());
        // Removes the section at once and cancels the save on destruction. Without the second
        // part, closing a deleted viewer would bring its settings back.
        closing.DeleteSettings();
        EXPECT_FALSE(closing.SavesOnDestroy());
        EXPECT_FALSE(m_store->File().HasSection("Standard~Viewer2"));
    }   // not saved again when destroyed
    CViewerProperties reopened(1, "Viewer2", "Viewer 2");
    EXPECT_FALSE(reopened.Load());
    EXPECT_EQ(reopened.GetName(), "Viewer 2");
    // Type 1 comes from preset 1; the deleted record, made from preset 5, had type 2 here.
    EXPECT_EQ(reopened.GetSource(1)->GetType(), 1);
    // A failed load must not leave keys behind, or the deleted viewer would seem to exist again.
    EXPECT_TRUE(m_store->File().GetKeyNames("Standard~Viewer2").empty());
    reopened.DeleteSettings();

    // Deleting in one workspace leaves the other's viewer.
    Workspace("Simple");
    { CViewerProperties(4, "Viewer2", "Simple two"); }
    Workspace("Standard");
    {
        CViewerProperties standard(4, "Viewer2", "Standard two");
        // Saved explicitly because the section would otherwise not exist until destruction,
        // leaving nothing to delete.
        standard.Save();
        standard.DeleteSettings();
    }
    EXPECT_FALSE(m_store->File().HasSection("Standard~Viewer2"));
    Workspace("Simple");
    CViewerProperties simple(1, "Viewer2", "Viewer 2");
    EXPECT_TRUE(simple.Load());
}

TEST_F(ViewerRecordTest, WithoutStoreNothingLoadsOrSaves)
{
    GetViewerManager().SetSettingsStore(nullptr);
    CViewerProperties record(4, "Viewer1", "Viewer 1");
    record.Save();
    EXPECT_FALSE(record.Load());
    record.DeleteSettings();
    // The fixture still holds the store that was taken from the manager, so its counter would
    // reveal a record that had kept hold of it.
    EXPECT_EQ(m_store->accesses, 0);
}
