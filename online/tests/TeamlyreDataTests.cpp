// The planning service's data tree and its cache file: copies by kind, the file's exact
// form, its older form mended on load, files that are refused, and a save killed
// half-way leaving the previous cache readable.
#include "model/CommentItem.h"
#include "model/LyricItem.h"
#include "online/TeamlyreData.h"
#include "online/TeamlyreDataManager.h"
#include "platform/AtomicFile.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Checks the cached tree of sets by building small sets in memory, copying them, writing them out
// and reading them back. The item builders feed MakeSet, whose three items recur in the copy,
// format and save tests. The fixture gives every load and save a manager of its own, so the file
// is all that passes from one to the other. A result of 1 stands for a complete load or save, 0
// for a file that gave nothing, and -1 for one whose sets are incomplete.
std::unique_ptr<CTeamlyreItemSong> SongItem(const wxString& name, int songId, int viewId, bool withCue)
{
    auto item = std::make_unique<CTeamlyreItemSong>();
    item->m_name = name;
    item->m_songId = songId;
    item->m_viewId = viewId;
    item->m_songState = 1;
    if (withCue) {
        item->m_lyric = std::make_unique<CLyricItem>();
        item->m_lyric->SongTitle = name;
        item->m_lyric->SetTitle(name);
    }
    return item;
}

// Name and text are filled in before MakeCue, so both are in place when the cue is made.
std::unique_ptr<CTeamlyreItemComment> CommentItem(const wxString& name, const wxString& text, bool withCue)
{
    auto item = std::make_unique<CTeamlyreItemComment>();
    item->m_name = name;
    item->m_text = text;
    if (withCue)
        item->MakeCue();
    return item;
}

// Tests rely on the order by index: item 0 is a song with a cue, item 1 a comment with a cue, item
// 2 a song without one. The ampersand in the comment's text makes the file need escaping, and
// m_songsCount is 2 because the comment is not counted.
CTeamlyreSet MakeSet(int id, const wxString& name)
{
    CTeamlyreSet set;
    set.m_setId = id;
    set.m_name = name;
    set.m_author = "Leader";
    set.m_createDate = "2026-12-06";
    set.m_groupId = 7;
    set.m_teamId = 9;
    set.m_items.Add(SongItem("Amazing Grace", 12, 3, true));
    set.m_items.Add(CommentItem("Welcome", "Greeting & news", true));
    set.m_items.Add(SongItem("Be Thou My Vision", 14, 0, false));
    set.m_songsCount = 2;
    return set;
}

// Load and Save attach the caller's data to a manager that lives only for the call, so the data
// always outlasts the manager that points to it.
class TeamlyreCacheTest : public ::testing::Test {
protected:
    void SetUp() override { dir = testsupport::MakeTempDir("tlcache"); }
    wxString Path() const { return wxString::FromUTF8(dir) + "/a/b/V4/Teamlyre/Teamlyre.xml"; }
    int Load(CTeamlyreData& data, const wxString& path)
    {
        CTeamlyreDataManager manager;
        manager.AttachData(&data);
        return manager.LoadCache(path);
    }
    int Save(CTeamlyreData& data, const wxString& path)
    {
        CTeamlyreDataManager manager;
        manager.AttachData(&data);
        return manager.SaveCache(path);
    }
    // EXPECT_TRUE is used because ASSERT_TRUE cannot stand in a function that returns a value.
    // Each call overwrites the same hand.xml, so a test must load one text before it writes the
    // next.
    wxString WriteFile(const std::string& bytes)
    {
        const wxString path = wxString::FromUTF8(dir) + "/hand.xml";
        EXPECT_TRUE(WriteFileAtomically(path, bytes));
        return path;
    }
    std::string dir;
};

TEST(TeamlyreData, CopiesAreDeepAndByKind)
{
    CTeamlyreData data;
    data.m_sets.push_back(MakeSet(5, "Sunday"));
    data.m_groups.push_back({7, "Music", {{9, "Band"}}});
    // The copy is taken before anything in the source changes, so the later edits on either side
    // show whether the two still share something.
    CTeamlyreData copy(data);
    ASSERT_EQ(copy.m_sets.size(), 1u);
    const CTeamlyreItemArray& items = copy.m_sets[0].m_items;
    ASSERT_EQ(items.GetSize(), 3u);
    EXPECT_TRUE(items[0]->IsSong());
    EXPECT_TRUE(items[1]->IsComment());
    // The song's cue is copied, not shared.
    auto* song = static_cast<CTeamlyreItemSong*>(items[0]);
    auto* source = static_cast<CTeamlyreItemSong*>(data.m_sets[0].m_items[0]);
    ASSERT_TRUE(song->m_lyric);
    EXPECT_NE(song->m_lyric.get(), source->m_lyric.get());
    EXPECT_EQ(song->m_lyric->SongTitle, "Amazing Grace");
    // A copied comment item gets a new cue titled with its text.
    auto* sourceComment = static_cast<CTeamlyreItemComment*>(data.m_sets[0].m_items[1]);
    // The source cue is retitled after the copy was made. If the copy shared it, the title check
    // below would read the new words instead of the item's text.
    sourceComment->m_comment->SetTitle("changed in the source");
    auto* comment = static_cast<CTeamlyreItemComment*>(items[1]);
    ASSERT_TRUE(comment->m_comment);
    EXPECT_NE(comment->m_comment.get(), sourceComment->m_comment.get());
    EXPECT_EQ(comment->m_comment->Title, "Greeting & news");
    EXPECT_EQ(copy.m_groups[0].m_teams[0].m_name, "Band");

    // Cues handed out belong to the caller; a comment's is titled with its name when it
    // has no text.
    std::unique_ptr<CMainItem> cue = items[0]->CreateCue();
    ASSERT_TRUE(cue);
    EXPECT_EQ(cue->GetCueType(), CueTypeLyric);
    // Item 2 was built without a cue, so there is nothing to hand out, yet it still reports the
    // state 1 that SongItem gave it.
    EXPECT_EQ(items[2]->CreateCue(), nullptr);
    EXPECT_EQ(items[2]->GetSongState(), 1);
    // The stored cue is still titled with the old text here. Getting "Welcome" therefore shows
    // that the title is worked out when CreateCue is called, not taken over from the stored cue.
    comment->m_text.clear();
    EXPECT_EQ(comment->CreateCue()->Title, "Welcome");
    comment->DeleteCue();
    EXPECT_EQ(comment->CreateCue(), nullptr);
    // The base item is neither song nor comment, so it has no kind to copy and gives null.
    EXPECT_EQ(CTeamlyreItem().Clone(), nullptr);

    EXPECT_EQ(copy.m_sets.FindSetIndex(5), 0);
    EXPECT_EQ(copy.m_sets.FindSetIndex(6), -1);
    copy.ClearSets();
    EXPECT_TRUE(copy.m_sets.empty());
    EXPECT_EQ(data.m_sets.size(), 1u);
}

// Compares two ways to the same bytes: FormatCache on one side, and on the other the whole tree
// put into one document by ExchangeXml and saved by pugixml.
TEST(TeamlyreData, TheCacheWrittenSetBySetHasTheBytesOfTheWholeTreeSaved)
{
    // pugixml may hand over its output in several pieces, so each call appends to out rather than
    // replacing it.
    struct Writer : pugi::xml_writer {
        std::string out;
        void write(const void* bytes, size_t size) override { out.append(static_cast<const char*>(bytes), size); }
    };
    CTeamlyreSet empty;
    empty.m_setId = 3;
    empty.m_name = wxString::FromUTF8("Día <de> \"fiesta\" & más");
    // Sets are made on several cores: enough of them, each different, that they meet.
    std::vector<CTeamlyreSet> many;
    // Indexes 2, 7, 12, 17 and 22 are the empty set; the other nineteen have ids 100 + i and their
    // own names. A set written out of its place would therefore change the bytes.
    for (int i = 0; i < 24; ++i)
        many.push_back(i % 5 == 2 ? empty : MakeSet(100 + i, wxString::Format("Set %d", i)));
    // The cases are no set at all, a single one, an empty set between two filled ones, and the 24
    // made above.
    const std::vector<std::vector<CTeamlyreSet>> cases{
        {}, {MakeSet(5, "Sunday")}, {MakeSet(5, "A"), empty, MakeSet(6, "B")}, many};
    for (const std::vector<CTeamlyreSet>& sets : cases) {
        CTeamlyreData data;
        for (const CTeamlyreSet& set : sets)
            data.m_sets.push_back(set);
        // Each case that has sets starts with one from MakeSet, so item 0 of set 0 is a song with
        // a cue. The cast and the dereference below depend on that.
        if (!data.m_sets.empty()) {
            // A song as downloaded: stanzas with their text, in the slides and the content
            // list, and texts that need every kind of escaping.
            CLyricItem& lyric = *static_cast<CTeamlyreItemSong*>(data.m_sets[0].m_items[0])->m_lyric;
            // The stanza at index 1 is the chorus and carries accents and a form feed; the other
            // three are verses with a plain line break. Each is put in both lists, so the same
            // text is written twice.
            for (int v = 0; v < 4; ++v) {
                CVerse slide(v == 1 ? SlideChorus : SlideVerse);
                slide.Number = v + 1;
                slide.Text = v == 1 ? wxString::FromUTF8("Gloria\r\nal Señor\f") : wxString("Line one\r\nLine two");
                lyric.Slides.Add(slide);
                CVerse10WithText entry(v + 1, slide.SlideType);
                entry.Text = slide.Text;
                lyric.Content.push_back(entry);
            }
            lyric.Author = wxString::FromUTF8("José & \"Ana\" <O'Neil>\v");
            lyric.Info = "<p>Key: D</p>\x01";
            lyric.Groups = {"Verse 1", "Chorus", ""};
        }
        pugi::xml_document doc;
        data.ExchangeXml(true, doc.append_child("Teamlyre_Document"), "C:\\", 40);
        Writer whole;
        // The declaration is put in first by hand, because the save below is told to leave out its
        // own.
        whole.out = kTeamlyreCacheDeclaration;
        // The empty indent and format_raw keep pugixml from adding white space between elements,
        // which would make the comparison fail.
        doc.save(whole, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
        EXPECT_EQ(CTeamlyreDataManager::FormatCache(data), whole.out) << sets.size() << " sets";
        // The second argument, here twice the length of the output, must not change a byte of the
        // result.
        EXPECT_EQ(CTeamlyreDataManager::FormatCache(data, whole.out.size() * 2), whole.out);
    }
}

// Pins the element names and their order in the saved file, then loads it and compares the fields
// one by one.
TEST_F(TeamlyreCacheTest, SavedFileHasTheExactFormAndLoadsBackInOrder)
{
    CTeamlyreData data;
    data.m_sets.push_back(MakeSet(5, "Sunday"));
    data.m_sets.push_back(MakeSet(6, "Wednesday"));
    data.m_groups.push_back({7, "Music", {}});
    ASSERT_EQ(Save(data, Path()), 1);   // every missing folder is made

    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(Path(), bytes));
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // beginning of the file and nothing further in.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Teamlyre_Document><SetsArray><ArraySize>2<", 0),
              0u);
    for (const char* part : {"<Set0>", "<Set1>", "<SongsArray><ArraySize>3</ArraySize><Song0><Type>5</Type><Name>",
                             "<SongExist>1</SongExist><Lyric>", "<CommentExist>1</CommentExist><Comment>",
                             "<Song2><Type>5</Type>", "<SongExist>0</SongExist></Song2>"})
        EXPECT_NE(bytes.find(part), std::string::npos) << part;
    // A song without cue writes no Lyric element.
    const size_t song2 = bytes.find("<Song2>");
    // From the first Song2 on, the next Lyric must come after that song's closing tag; it belongs
    // to the second set. Had there been none, npos would also be greater, so the check holds
    // either way.
    EXPECT_GT(bytes.find("<Lyric>", song2), bytes.find("</Song2>", song2));

    CTeamlyreData loaded;
    ASSERT_EQ(Load(loaded, Path()), 1);
    ASSERT_EQ(loaded.m_sets.size(), 2u);
    EXPECT_EQ(loaded.m_sets[0].m_name, "Sunday");
    EXPECT_EQ(loaded.m_sets[1].m_name, "Wednesday");
    EXPECT_EQ(loaded.m_sets[1].m_createDate, "2026-12-06");
    EXPECT_EQ(loaded.m_sets[1].m_groupId, 7);
    EXPECT_EQ(loaded.m_sets[1].m_teamId, 9);
    EXPECT_TRUE(loaded.m_groups.empty());   // groups are not cached
    const CTeamlyreItemArray& items = loaded.m_sets[0].m_items;
    ASSERT_EQ(items.GetSize(), 3u);
    EXPECT_EQ(items[0]->m_name, "Amazing Grace");
    EXPECT_EQ(items[0]->m_songId, 12);
    EXPECT_EQ(items[0]->m_viewId, 3);
    ASSERT_TRUE(static_cast<CTeamlyreItemSong*>(items[0])->m_lyric);
    EXPECT_EQ(static_cast<CTeamlyreItemSong*>(items[0])->m_lyric->SongTitle, "Amazing Grace");
    EXPECT_EQ(items[1]->m_text, "Greeting & news");
    EXPECT_TRUE(static_cast<CTeamlyreItemComment*>(items[1])->m_comment);
    // SongExist 0: no cue, the state kept.
    EXPECT_FALSE(static_cast<CTeamlyreItemSong*>(items[2])->m_lyric);
    EXPECT_EQ(items[2]->GetSongState(), 1);

    // Loading adds to the sets held.
    ASSERT_EQ(Load(loaded, Path()), 1);
    // Two sets were held and the same two are read again, which makes four; nothing is merged by
    // set id.
    EXPECT_EQ(loaded.m_sets.size(), 4u);
}

TEST_F(TeamlyreCacheTest, HandMadeFilesReadByTheElementTable)
{
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // Optional elements missing keep their defaults; any type but 5 is a comment item.
    CTeamlyreData data;
    ASSERT_EQ(Load(data, WriteFile(decl + "<Teamlyre_Document><SetsArray><ArraySize>1</ArraySize><Set0>"
                                          "<SetID>44</SetID><SongsArray><ArraySize>2</ArraySize>"
                                          "<Song0><Type>5</Type><Name>Song</Name><SongState>2</SongState></Song0>"
                                          "<Song1><Name>Note</Name></Song1>"
                                          "</SongsArray></Set0></SetsArray></Teamlyre_Document>")),
              1);
    ASSERT_EQ(data.m_sets.size(), 1u);
    EXPECT_EQ(data.m_sets[0].m_setId, 44);
    EXPECT_TRUE(data.m_sets[0].m_name.empty());
    ASSERT_EQ(data.m_sets[0].m_items.GetSize(), 2u);
    EXPECT_EQ(data.m_sets[0].m_items[0]->GetSongState(), 2);
    EXPECT_TRUE(data.m_sets[0].m_items[1]->IsComment());

    // The result and the number of sets kept are separate expectations, as a load that gives -1
    // can still leave the sets read before the damage in the data.
    struct Case {
        const char* what;
        std::string text;
        int result;
        size_t sets;
    };
    // The rows with -1 are well-formed but lack something the count or a set calls for, and the
    // sets before the gap stay. With ArraySize 2 and only Set0 present, for example, one set is
    // kept. The rows with 0 give no sets at all.
    const Case cases[] = {
        {"no ArraySize under SetsArray", decl + "<Teamlyre_Document><SetsArray><Set0/></SetsArray></Teamlyre_Document>",
         -1, 0},
        {"a set missing", decl + "<Teamlyre_Document><SetsArray><ArraySize>2</ArraySize><Set0><SongsArray>"
                                 "<ArraySize>0</ArraySize></SongsArray></Set0></SetsArray></Teamlyre_Document>",
         -1, 1},
        // Sets are read side by side; those after a damaged one are left out all the same.
        {"the middle of three sets damaged",
         decl + "<Teamlyre_Document><SetsArray><ArraySize>3</ArraySize><Set0><SongsArray><ArraySize>0</ArraySize>"
                "</SongsArray></Set0><Set1><Name>no songs</Name></Set1><Set2><SongsArray><ArraySize>0</ArraySize>"
                "</SongsArray></Set2></SetsArray></Teamlyre_Document>",
         -1, 1},
        {"a count far beyond the sets",
         decl + "<Teamlyre_Document><SetsArray><ArraySize>2000000000</ArraySize><Set0><SongsArray><ArraySize>0"
                "</ArraySize></SongsArray></Set0></SetsArray></Teamlyre_Document>",
         -1, 1},
        {"a stray control character in the written form",
         decl + "<Teamlyre_Document><SetsArray><ArraySize>1</ArraySize><Set0><Name>a\x01b</Name><SongsArray>"
                "<ArraySize>0</ArraySize></SongsArray></Set0></SetsArray></Teamlyre_Document>",
         0, 0},
        {"not XML", "<?xml version=\"1.0\"?><Teamlyre_Document><SetsArray>", 0, 0},
        {"another root", decl + "<Other/>", 0, 0},
        {"empty file", "", 0, 0},
    };
    // Each case gets fresh data, since a load adds to the sets already held and the counts would
    // otherwise run together.
    for (const Case& c : cases) {
        CTeamlyreData refused;
        EXPECT_EQ(Load(refused, WriteFile(c.text)), c.result) << c.what;
        EXPECT_EQ(refused.m_sets.size(), c.sets) << c.what;
    }
    CTeamlyreData none;
    EXPECT_EQ(Load(none, wxString::FromUTF8(dir) + "/missing.xml"), 0);

    // A set's closing tag inside a CDATA section does not end the set.
    CTeamlyreData cdata;
    // The name holds both a closing and an opening set tag as plain text. A reader that looked for
    // those tags without regard to CDATA would cut Set0 short and find Set1 in the wrong place.
    ASSERT_EQ(Load(cdata, WriteFile(decl + "<Teamlyre_Document><SetsArray><ArraySize>2</ArraySize><Set0><Name>"
                                           "<![CDATA[a</Set0><Set1>b]]></Name><SongsArray><ArraySize>0</ArraySize>"
                                           "</SongsArray></Set0><Set1><SongsArray><ArraySize>0</ArraySize>"
                                           "</SongsArray></Set1></SetsArray></Teamlyre_Document>")),
              1);
    ASSERT_EQ(cdata.m_sets.size(), 2u);
    EXPECT_EQ(cdata.m_sets[0].m_name, "a</Set0><Set1>b");
}

TEST_F(TeamlyreCacheTest, TheOlderFormIsMendedOnLoad)
{
    // The name traces the mending: \x0b becomes a line feed, and \x01 and \x0c each become a
    // space. That is why the expected name ends in a space.
    const std::string older = "<?XML version=\"1.0\" encoding=\"UTF-8\"?><Teamlyre_Document><Version>40</Version>"
                              "<SetsArray><ArraySize>1</ArraySize><Set0><Name>Line\x0b"
                              "Two\x01Three\x0c</Name><SongsArray><ArraySize>0</ArraySize></SongsArray></Set0>"
                              "</SetsArray></Teamlyre_Document>";
    CTeamlyreData data;
    ASSERT_EQ(Load(data, WriteFile(older)), 1);
    ASSERT_EQ(data.m_sets.size(), 1u);
    EXPECT_EQ(data.m_sets[0].m_name, "Line\nTwo Three ");

    // Without the older header the same characters refuse the file.
    CTeamlyreData refused;
    std::string plain = older;
    // The removed element is 21 characters long: 9 for the opening tag, 2 for the number and 10
    // for the closing tag. The declaration in capitals stays, so the Version element alone decides
    // between mending and refusing.
    plain.replace(plain.find("<Version>40</Version>"), 21, "");
    EXPECT_EQ(Load(refused, WriteFile(plain)), 0);
    EXPECT_TRUE(refused.m_sets.empty());
}

TEST_F(TeamlyreCacheTest, ASaveKilledHalfWayLeavesThePreviousCacheReadable)
{
    CTeamlyreData data;
    data.m_sets.push_back(MakeSet(5, "Sunday"));
    ASSERT_EQ(Save(data, Path()), 1);

    CTeamlyreData big;
    // With 400 sets the second save has far more to write than the first, which gives the kill a
    // chance to land in the middle of it.
    for (int set = 0; set < 400; ++set)
        big.m_sets.push_back(MakeSet(set, "Big"));
    // The child gets its own copy of memory, so it can save big without the parent's help, while
    // the file system is shared between them.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CTeamlyreDataManager manager;
        manager.AttachData(&big);
        manager.SaveCache(Path());
        // _exit ends the child at once, without running exit handlers or going on into the rest of
        // the test program.
        _exit(0);
    }
    // Two milliseconds is no fixed point in the save: the kill may come before it, during it or
    // after it.
    usleep(2000);
    kill(child, SIGKILL);
    int status = 0;
    // Waiting makes sure the child is gone, and can no longer touch the file, before the cache is
    // loaded.
    waitpid(child, &status, 0);

    CTeamlyreData loaded;
    ASSERT_EQ(Load(loaded, Path()), 1);
    // Both outcomes are right because the moment of the kill varies: 1 is the old cache, 400 the
    // finished new one. Any other count would mean a mixture.
    EXPECT_TRUE(loaded.m_sets.size() == 1u || loaded.m_sets.size() == 400u) << loaded.m_sets.size();
}

} // namespace
