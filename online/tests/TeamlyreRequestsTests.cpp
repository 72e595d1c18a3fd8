// The planning service's requests against a fake service over HTTPS on 127.0.0.1 that
// checks every request's form: the parameters in the body, form-encoded and in their
// order, and no password in a request line. Then the replies: result codes and their
// boxes, set listings and the second request, set items, groups, song downloads and
// their link with the song library.
#include "base/GlobalHelpers.h"
#include "library/tests/LibraryTestSupport.h"
#include "model/LyricItem.h"
#include "online/OnlineRetrieveProc.h"
#include "online/RemoteCertificate.h"
#include "online/TeamlyreData.h"
#include "online/TeamlyreDataManager.h"
#include "online/TeamlyreSettings.h"
#include "online/tests/FakeOnlineService.h"
#include "platform/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Form = std::vector<std::pair<std::string, std::string>>;

// Runs the manager's requests against a local HTTPS service and checks both what was sent and what
// the replies did to the data. Each test registers replies by function name with On, calls the
// manager, then looks at the recorded forms, the data tree and the message boxes. The service's
// handler parses each body with ParseForm, picks the reply by the parameter f and records the
// request under a mutex. Reply, SetElement and SongReply build the XML, so a test spells out only
// the part it is about.
std::string PercentDecode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A percent sign is decoded only if two characters follow it; otherwise it is copied as it
        // is. For "%26", i is 0 and 2 < 3 holds, so '&' is added and i moves past the digits. A
        // plus sign is left alone, so spaces must arrive as %20 to compare equal.
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Splits first and decodes afterwards, so an encoded '&' or '=' inside a value cannot be taken for
// a separator. The pairs keep their order and their duplicates, which lets tests compare the order
// of parameters.
Form ParseForm(const std::string& body)
{
    Form form;
    size_t start = 0;
    // The comparison includes the end, so an empty body gives one pair of empty strings, and a
    // trailing '&' gives one more such pair.
    while (start <= body.size()) {
        const size_t end = std::min(body.find('&', start), body.size());
        const std::string pair = body.substr(start, end - start);
        // Only the first '=' separates. Without one, the whole piece becomes the name and the
        // value is empty.
        const size_t equals = pair.find('=');
        form.emplace_back(PercentDecode(pair.substr(0, equals)),
                          equals == std::string::npos ? std::string() : PercentDecode(pair.substr(equals + 1)));
        start = end + 1;
    }
    return form;
}

std::string Value(const Form& form, const std::string& name)
{
    for (const auto& [key, value] : form)
        if (key == name)
            return value;
    return "<none>";
}

// The status text goes inside the Status element after the code, where a listing has its found
// count, while the payload follows as a sibling of Status. Both are inserted as they are, so they
// must already be well-formed XML.
std::string Reply(int code, const std::string& payload = std::string(), const std::string& status = std::string())
{
    return "<?xml version=\"1.0\"?><Response><Status><code>" + std::to_string(code) + "</code>" + status +
           "</Status>" + payload + "</Response>";
}

// Group 4 and team 8 are fixed, so the listing test can check that they arrive in the set's
// fields.
std::string SetElement(int id, const std::string& name)
{
    return "<Set id=\"" + std::to_string(id) + "\"><name>" + name +
           "</name><groupId>4</groupId><teamId>8</teamId><author>Leader</author><createDate>2026-12-01</createDate>"
           "<modifiedDate>2026-12-02</modifiedDate></Set>";
}

// Starts a service with a fresh certificate for each test and points the manager at it. The
// transport options and the message box mode are shared by the whole process, so they are set anew
// here rather than taken over from an earlier test.
class TeamlyreRequestsTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        const std::string certificate = testsupport::MakeTempDir("tlcert") + "/service.pem";
        wxString error;
        ASSERT_TRUE(EnsureRemoteCertificate(wxString::FromUTF8(certificate), "testhost", {"127.0.0.1"}, &error))
            << error;
        ASSERT_TRUE(service.Start(certificate));
        // The options are put back to their defaults before caFile is set, so nothing left by
        // another test takes part.
        GetOnlineTransportOptions() = OnlineTransportOptions();
        GetOnlineTransportOptions().caFile = certificate;
        settings.m_url = service.Host();
        settings.m_userName = "choir leader";
        // The password contains '&', '=' and spaces, the characters that would split or alter a
        // form if they were sent without encoding.
        settings.m_password = "p&ss= w=rd";
        manager.SetSettings(&settings);
        manager.AttachData(&data);
        // The reply function runs while the mutex is held. It must not call On or Forms, which
        // lock the same non-recursive mutex.
        service.AnswerWith([this](const SeenRequest& request) {
            std::lock_guard lock(mutex);
            seen.push_back(request);
            const Form form = ParseForm(request.body);
            forms.push_back(form);
            const std::string function = Value(form, "f");
            auto found = replies.find(function);
            // A function with no registered reply gets code 303, so an unexpected request shows up
            // as a failing result.
            return found == replies.end() ? FakeReply{200, Reply(303)} : found->second(form);
        });
    }
    void TearDown() override
    {
        // The service is stopped while the members its handler uses still exist. They are declared
        // after it and would otherwise be destroyed first.
        service.Stop();
        GetOnlineTransportOptions() = OnlineTransportOptions();
        LibraryTest::TearDown();
    }
    // A later call for the same function replaces the earlier reply, which is how a test changes
    // the service's answer between two steps.
    void On(const std::string& function, std::function<FakeReply(const Form&)> reply)
    {
        std::lock_guard lock(mutex);
        replies[function] = std::move(reply);
    }
    void On(const std::string& function, const std::string& body)
    {
        // The body is captured by value, because the reply is used long after the caller's string
        // may be gone.
        On(function, [body](const Form&) { return FakeReply{200, body}; });
    }
    // Returns a copy taken under the lock, so the caller can go through it while further requests
    // are recorded.
    std::vector<Form> Forms()
    {
        std::lock_guard lock(mutex);
        return forms;
    }
    std::vector<MessageBoxRequest> Boxes() { return MessageBoxTestMode::Shown(); }

    FakeOnlineService service;
    CTeamlyreSettings settings;
    CTeamlyreData data;
    CTeamlyreDataManager manager;
    std::mutex mutex;
    std::map<std::string, std::function<FakeReply(const Form&)>> replies;
    std::vector<SeenRequest> seen;
    std::vector<Form> forms;
};

TEST_F(TeamlyreRequestsTest, EveryParameterTravelsFormEncodedInTheBodyAndThePasswordArrivesIntact)
{
    On("checkCredentials", Reply(1));
    EXPECT_EQ(manager.CheckCredentials(), 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/api/interface.php");
    EXPECT_EQ(seen[0].query, "");
    EXPECT_NE(seen[0].contentType.find("application/x-www-form-urlencoded"), std::string::npos);
    // These four pairs open each request here, and comparing whole vectors checks their order as
    // well as their values.
    const Form expected{{"app_key", kTeamlyreAppKey},
                        {"username", "choir leader"},
                        {"password", "p&ss= w=rd"},
                        {"f", "checkCredentials"}};
    EXPECT_EQ(ParseForm(seen[0].body), expected);
    // The raw text must not contain "p&ss": the decoded password matched above, so the '&' must
    // have travelled encoded.
    EXPECT_EQ(seen[0].body.find("p&ss"), std::string::npos);

    // The function's own parameters follow in their order; an empty team is left out.
    On("setListing", Reply(1, "", "<found>0</found>"));
    EXPECT_EQ(manager.ListSets("4", "8", false), 1);
    EXPECT_EQ(manager.ListSets("4", "", false), 1);
    const std::vector<Form> all = Forms();
    ASSERT_EQ(all.size(), 3u);
    // Skips the four common pairs checked above and leaves just the parameters of the listing.
    // Entry 0 is the credentials request, so the listings are entries 1 and 2.
    const Form withTeam(all[1].begin() + 4, all[1].end());
    EXPECT_EQ(withTeam, (Form{{"group_id", "4"}, {"team_id", "8"}, {"type", "1"}, {"limit", "25"}}));
    const Form withoutTeam(all[2].begin() + 4, all[2].end());
    EXPECT_EQ(withoutTeam, (Form{{"group_id", "4"}, {"type", "1"}, {"limit", "25"}}));
    for (const SeenRequest& request : service.Requests())
        EXPECT_EQ(request.query.find("password"), std::string::npos);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(TeamlyreRequestsTest, ResultCodesGiveTheirTextsAndBoxes)
{
    struct Case {
        const char* what;
        std::string reply;
        int code;
        const char* box;       // empty: no box
        const char* caption;
    };
    const Case cases[] = {
        {"success", Reply(1), 1, "", ""},
        {"bad password", Reply(201), 201, "Invalid username and/or password. Please try again.",
         "Unable to Connect to Teamlyre"},
        {"no user name", Reply(200), 200, "Parameter username and password required.", "Teamlyre"},
        {"no box", Reply(101), 101, "", ""},
        {"unknown code", Reply(999), 999, "", ""},
        {"no code element", "<Response><Status/></Response>", -1, "", ""},
        {"not XML", "<Response><Status><code>1", 12, "", "Unable to Connect to Teamlyre"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MessageBoxTestMode::Clear();
        On("checkCredentials", c.reply);
        EXPECT_EQ(manager.CheckCredentials(), c.code);
        // The caption decides whether a box is expected. The row "not XML" has a caption but no
        // text, so its box must appear while its wording is left unchecked.
        if (!*c.caption) {
            EXPECT_TRUE(Boxes().empty());
            continue;
        }
        ASSERT_EQ(Boxes().size(), 1u);
        if (*c.box) {
            EXPECT_EQ(Boxes()[0].text, c.box);
        }
        EXPECT_EQ(Boxes()[0].caption, c.caption);
    }
    EXPECT_EQ(CTeamlyreDataManager::GetResultText(13, false), "Unknown error.");
    EXPECT_EQ(CTeamlyreDataManager::GetResultText(-1, true), "Teamlyre manager error occured.");

    // No service at the address: 10 without a box.
    MessageBoxTestMode::Clear();
    // Works on a copy, so the fixture's settings keep their address. The copy is declared before
    // the manager that points to it and so outlives it.
    CTeamlyreSettings nowhere = settings;
    nowhere.m_url.clear();
    CTeamlyreDataManager other;
    other.SetSettings(&nowhere);
    EXPECT_EQ(other.CheckCredentials(), 10);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(TeamlyreRequestsTest, SetListingAsksAgainOnlyWhenMoreSetsWereFound)
{
    // The first request asks for 25 and is told that 30 exist, but gets no sets. Only a second
    // request with limit 30 receives them, so 30 sets in the data prove that it was made and its
    // reply used.
    On("setListing", [](const Form& form) {
        const int limit = std::stoi(Value(form, "limit"));
        if (limit < 30)
            return FakeReply{200, Reply(1, "", "<found>30</found>")};
        std::string sets;
        for (int id = 1; id <= 30; ++id)
            sets += SetElement(id, "Set " + std::to_string(id));
        return FakeReply{200, Reply(1, sets, "<found>30</found>")};
    });
    EXPECT_EQ(manager.ListSets("4", "", false), 1);
    ASSERT_EQ(Forms().size(), 2u);
    EXPECT_EQ(Value(Forms()[1], "limit"), "30");
    ASSERT_EQ(data.m_sets.size(), 30u);
    EXPECT_EQ(data.m_sets[29].m_setId, 30);
    EXPECT_EQ(data.m_sets[0].m_name, "Set 1");
    EXPECT_EQ(data.m_sets[0].m_groupId, 4);
    EXPECT_EQ(data.m_sets[0].m_teamId, 8);
    EXPECT_EQ(data.m_sets[0].m_modifiedDate, "2026-12-02");
    // The raised limit stays with the manager after the listing.
    EXPECT_EQ(manager.GetSetLimit(), 30);

    // Exactly the limit: one request.
    manager.ResetListing();
    EXPECT_TRUE(data.m_sets.empty());
    std::string sets;
    for (int id = 1; id <= 25; ++id)
        sets += SetElement(id, "S");
    On("setListing", Reply(1, sets, "<found>25</found>"));
    // The recorded forms add up over the whole test, so the number of new requests is found by
    // comparing with the count before.
    const size_t before = Forms().size();
    EXPECT_EQ(manager.ListSets("4", "", false), 1);
    EXPECT_EQ(Forms().size(), before + 1);
    EXPECT_EQ(data.m_sets.size(), 25u);

    // Code 1 without sets; a failing listing gives 14; a set without a required element
    // leaves the data as it was.
    manager.ResetListing();
    On("setListing", Reply(1, "", "<found>0</found>"));
    EXPECT_EQ(manager.ListSets("4", "", false), 1);
    EXPECT_TRUE(data.m_sets.empty());
    On("setListing", Reply(301));
    // ListSets turns the service's 301 into its own 14, whereas ListGroups passes a 301 on
    // unchanged.
    EXPECT_EQ(manager.ListSets("4", "", false), 14);
    On("setListing", Reply(1, "<Set id=\"3\"><name>No author</name></Set>", "<found>1</found>"));
    // The set has a name but no group, team, author or dates. The reply is refused with 12, and no
    // half-filled set is added.
    EXPECT_EQ(manager.ListSets("4", "", false), 12);
    EXPECT_TRUE(data.m_sets.empty());
    // Ids that are no numbers read 0.
    On("setListing", Reply(1, "<Set id=\"x7\"><name>N</name><groupId>g</groupId><teamId>8</teamId><author/>"
                              "<createDate/><modifiedDate/></Set>",
                           "<found>one</found>"));
    // "x7" gives 0, not 7, and the group "g" gives 0 too. The empty author and dates are accepted:
    // those elements have to be present, but they may be empty.
    EXPECT_EQ(manager.ListSets("4", "", false), 1);
    ASSERT_EQ(data.m_sets.size(), 1u);
    EXPECT_EQ(data.m_sets[0].m_setId, 0);
    EXPECT_EQ(data.m_sets[0].m_groupId, 0);
}

TEST_F(TeamlyreRequestsTest, ASetWhoseItemsFailIsRemovedAfterOneBox)
{
    // The failing set is the middle one of three, so the test also shows that removing it does not
    // make the loop pass over set 3.
    for (int id : {1, 2, 3}) {
        CTeamlyreSet set;
        set.m_setId = id;
        set.m_name = "Set " + std::to_string(id);
        data.m_sets.push_back(set);
    }
    On("listSetItems", [](const Form& form) {
        // Only set 2 gets a failing code; the other sets share one reply with three items.
        if (Value(form, "set_id") == "2")
            return FakeReply{200, Reply(304)};
        return FakeReply{200, Reply(1, "<Set><Items>"
                                       "<Item><type>Song</type><name>Amazing Grace</name><songId>12</songId>"
                                       "<viewId>3</viewId><text/><file>ag.txt</file><notes>Key G</notes></Item>"
                                       "<Item><type>song</type><name>Lower case</name><text>t</text><file/>"
                                       "<notes/></Item>"
                                       "<Item><type>Comment</type><name>Welcome</name><text>Hello</text><file/>"
                                       "<notes/></Item>"
                                       "</Items></Set>")};
    });
    // The result is -1 although two of the three sets were read; the failure is reported without
    // stopping the rest.
    EXPECT_EQ(manager.ReadSetItems(false), -1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Couldn't download song: Set 2, ID 2.");
    // The box type combines several flags, so the mask picks out the icon bits before they are
    // compared.
    EXPECT_EQ(Boxes()[0].type & MB_ICONMASK, unsigned(MB_ICONERROR));
    ASSERT_EQ(data.m_sets.size(), 2u);
    EXPECT_EQ(data.m_sets[1].m_setId, 3);
    // The reference is taken after the failed set was removed, since erasing from a vector can
    // move the sets.
    const CTeamlyreItemArray& items = data.m_sets[0].m_items;
    ASSERT_EQ(items.GetSize(), 3u);
    EXPECT_TRUE(items[0]->IsSong());
    EXPECT_EQ(items[0]->m_songId, 12);
    EXPECT_EQ(items[0]->m_viewId, 3);
    // State 3 is what a song has when its items were read without fetching. After a fetch the
    // tests below see 1 for a song linked with the library and 2 for one that is not.
    EXPECT_EQ(items[0]->GetSongState(), 3);
    EXPECT_EQ(items[0]->m_file, "ag.txt");
    EXPECT_EQ(items[0]->m_notes, "Key G");
    // "song" in lower case is no song.
    EXPECT_TRUE(items[1]->IsComment());
    // This item came without songId and viewId and was still accepted, with its id left at 0.
    EXPECT_EQ(items[1]->m_songId, 0);
    EXPECT_TRUE(items[2]->IsComment());
    EXPECT_EQ(items[2]->m_type, TeamlyreItemComment);
    EXPECT_EQ(items[2]->CreateCue(), nullptr);   // no cue without fetching

    // An item without a required element: the set keeps its items.
    On("listSetItems", Reply(1, "<Set><Items><Item><type>Song</type><name>N</name></Item></Items></Set>"));
    // The item lacks its text, file and notes elements. The three items from before are still
    // there, so the old list is not given up until the new one has been read.
    EXPECT_EQ(manager.ListSetItems(1, false), 12);
    EXPECT_EQ(data.m_sets[0].m_items.GetSize(), 3u);
}

TEST_F(TeamlyreRequestsTest, GroupsWithTheirTeams)
{
    // The reply mixes full and bare elements: team 9 has no name, group 5 has neither name nor
    // teams, and Other has to be passed over. Bare groups and teams are kept with empty names.
    On("groupListing", Reply(1, "<Group id=\"4\"><groupName>Music</groupName><Team id=\"8\"><teamName>Band</teamName>"
                                "</Team><Team id=\"9\"/></Group><Other/><Group id=\"5\"/>"));
    EXPECT_EQ(manager.ListGroups(), 1);
    ASSERT_EQ(data.m_groups.size(), 2u);
    EXPECT_EQ(data.m_groups[0].m_groupId, 4);
    EXPECT_EQ(data.m_groups[0].m_name, "Music");
    ASSERT_EQ(data.m_groups[0].m_teams.size(), 2u);
    EXPECT_EQ(data.m_groups[0].m_teams[0].m_name, "Band");
    EXPECT_EQ(data.m_groups[0].m_teams[1].m_teamId, 9);
    EXPECT_TRUE(data.m_groups[1].m_name.empty());

    On("groupListing", Reply(1));
    // A successful code without any group gives -1 and empties the list, unlike the failing code
    // below, which leaves it alone.
    EXPECT_EQ(manager.ListGroups(), -1);
    EXPECT_TRUE(data.m_groups.empty());
    // A failing code leaves the groups as they were.
    data.m_groups.push_back({1, "Kept", {}});
    On("groupListing", Reply(301));
    EXPECT_EQ(manager.ListGroups(), 301);
    EXPECT_EQ(data.m_groups.size(), 1u);
}

// One author between the two others is empty, to show that it leaves no extra separator. The
// segments are inserted as given, so an empty string makes a song without stanzas.
std::string SongReply(const std::string& segments)
{
    return Reply(1, "<Song CCLI=\"22025\" title=\"Amazing Grace\"><Authors><a>John Newton</a><a/><a>Edwin Excell</a>"
                    "</Authors><Segments>" + segments + "</Segments><copyright>Public Domain</copyright></Song>");
}

TEST_F(TeamlyreRequestsTest, AFetchedSongBecomesALyricCue)
{
    OpenNewLibrary();
    On("fetchSong", [](const Form& form) {
        // These checks run inside the handler, so they look at the ids at the moment the song is
        // asked for.
        EXPECT_EQ(Value(form, "song_id"), "12");
        EXPECT_EQ(Value(form, "view_id"), "3");
        return FakeReply{200, SongReply("<Segment type=\"verse\" typeCount=\"1\"><l>Amazing grace</l><l/>"
                                        "<l>how sweet</l></Segment>"
                                        "<Segment type=\"chorus\"><l>Refrain</l></Segment>"
                                        "<Segment type=\"Coda\" typeCount=\"2\"><l>End</l></Segment>")};
    });
    CTeamlyreItemSong item;
    item.m_name = "Opening song";
    item.m_songId = 12;
    item.m_viewId = 3;
    item.m_notes = "Key G\r\nSlow";
    EXPECT_EQ(manager.FetchSong(item), 1);
    EXPECT_TRUE(Boxes().empty());
    ASSERT_TRUE(item.m_lyric);
    const CLyricItem& cue = *item.m_lyric;
    EXPECT_EQ(item.GetSongState(), 2);   // the library has no such song
    // Title is the name the item has in the set, while SongTitle is the title in the service's
    // reply.
    EXPECT_EQ(cue.Title, "Opening song");
    EXPECT_EQ(cue.SongTitle, "Amazing Grace");
    // The id is put together from both numbers: song 12 and view 3 give "TL-12-3". Two
    // arrangements of one song therefore get different ids.
    EXPECT_EQ(cue.SongID, "TL-12-3");
    EXPECT_EQ(cue.CCLI, "22025");
    EXPECT_EQ(cue.Copyright, "Public Domain");
    EXPECT_EQ(cue.Author, "John Newton, Edwin Excell");
    EXPECT_EQ(cue.TLSongID, 12);
    EXPECT_EQ(cue.TLSongViewID, 3);
    // The notes are split at the line break, so "Key G\r\nSlow" becomes two lines.
    EXPECT_EQ(cue.NotesLines, (std::vector<wxString>{"Key G", "Slow"}));
    ASSERT_EQ(cue.Slides.GetSize(), 3);
    // The empty line between the two is dropped, just as the empty author is above.
    EXPECT_EQ(cue.Slides[0].Text, "Amazing grace\r\nhow sweet");
    EXPECT_EQ(cue.Slides[0].SlideType, SlideVerse);
    EXPECT_EQ(cue.Slides[1].SlideType, SlideChorus);
    EXPECT_EQ(cue.Slides[1].Number, 1);   // no typeCount: the previous number
    EXPECT_EQ(cue.Slides[2].SlideType, SlideVerse);   // Coda is no stanza name
    EXPECT_EQ(cue.Slides[2].Number, 2);
    ASSERT_EQ(cue.Content.size(), 3u);
    EXPECT_EQ(cue.Content[1].Text, "Refrain");
}

// English names count under both languages and letter case is ignored, but Spanish names count
// only under the Spanish interface. "Coro" is thus a verse in English and a chorus in Spanish, and
// "Coda" changes from verse to tag. Unknown and empty names fall back to verse.
TEST(TeamlyreStanzaTypes, NamesOfTheInterfaceLanguageAndTheServicesEnglishNamesBothCount)
{
    struct Case {
        const char* name;
        int english;   // the type under the English interface
        int spanish;   // under the Spanish one
    };
    const Case cases[] = {
        {"Chorus", SlideChorus, SlideChorus}, {"chorus", SlideChorus, SlideChorus},
        {"Coro", SlideVerse, SlideChorus},    {"PRE-CHORUS", SlidePreChorus, SlidePreChorus},
        {"Interludio", SlideVerse, SlideInterlude}, {"Interlude", SlideInterlude, SlideInterlude},
        {"Alt Ending", SlideAltEnding, SlideAltEnding}, {"Coda", SlideVerse, SlideTag}, {"Nada", SlideVerse, SlideVerse},
        {"", SlideVerse, SlideVerse},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTeamlyreDataManager::GetStanzaType(wxString::FromUTF8(c.name)), c.english) << c.name;
    ASSERT_EQ(SelectProgramLanguage(LANGUAGE_SPANISH), LANGUAGE_SPANISH);
    for (const Case& c : cases)
        EXPECT_EQ(CTeamlyreDataManager::GetStanzaType(wxString::FromUTF8(c.name)), c.spanish) << c.name;
    // The language applies to the whole program, so it is set back to English. Otherwise a later
    // test would get Spanish stanza names, and its "Coda" would be a tag.
    SelectProgramLanguage(LANGUAGE_ENGLISH);
}

TEST_F(TeamlyreRequestsTest, JoinedAuthorsAndLinesKeepASeparatorForALeadingEmptyOne)
{
    On("fetchSong", Reply(1, "<Song><Authors><a/><a>B</a></Authors><Segments><s><l/><l>B</l></s></Segments>"
                             "<copyright/></Song>"));
    CTeamlyreItemSong item;
    EXPECT_EQ(manager.FetchSong(item), 1);
    ASSERT_TRUE(item.m_lyric);
    EXPECT_EQ(item.m_lyric->Author, ", B");
    EXPECT_EQ(item.m_lyric->Slides[0].Text, "\r\nB");
}

TEST_F(TeamlyreRequestsTest, ASongWithoutSegmentsIsReportedAndLeavesNoCue)
{
    On("fetchSong", SongReply(""));
    CTeamlyreItemSong item;
    item.m_name = "Empty";
    item.m_songId = 77;
    // The item starts with a cue, so the check below shows that a failed fetch removes it and does
    // not merely fail to make one.
    item.m_lyric = std::make_unique<CLyricItem>();
    EXPECT_EQ(manager.FetchSong(item), -1);
    EXPECT_FALSE(item.m_lyric);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Couldn't download song: Empty, ID 77.");

    // No copyright: no song, the data as it was.
    MessageBoxTestMode::Clear();
    On("fetchSong", Reply(1, "<Song><Segments><s><l>x</l></s></Segments></Song>"));
    EXPECT_EQ(manager.FetchSong(item), 12);
    EXPECT_FALSE(item.m_lyric);
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(TeamlyreRequestsTest, FetchedSongsAreMatchedWithTheLibrary)
{
    OpenNewLibrary();
    // The library gets one song whose ids match song 12, view 3. Its words differ from the
    // service's, so the text of a cue tells which of the two it came from.
    CLyricItem stored;
    stored.SetTitle("Library Grace");
    stored.SongTitle = "Library Grace";
    stored.SongID = "LG";
    stored.TLSongID = 12;
    stored.TLSongViewID = 3;
    CVerse10WithText stanza(1, SlideVerse);
    stanza.Text = "Library words";
    stored.Content.push_back(stanza);
    CVerse slide(SlideVerse);
    slide.Number = 1;
    slide.Text = stanza.Text;
    stored.Slides.Add(slide);
    ASSERT_TRUE(SaveSongToLibrary(stored, true));
    // The record's number is kept, to show at the end that adding a second arrangement did not
    // disturb this one.
    const int before = FindSongRecordByTLSongId(12);
    ASSERT_GE(before, 0);

    On("fetchSong", [](const Form& form) {
        return FakeReply{200, Reply(1, "<Song title=\"Downloaded\"><Segments><s><l>Downloaded words " +
                                           Value(form, "view_id") + "</l></s></Segments><copyright/></Song>")};
    });
    // The same arrangement: the library's version, the library not written.
    const int64_t songs = CountRows(Lib(), "SELECT COUNT(*) FROM Songs");
    // Songs and verses are counted before the fetch, because a changed verse row would not show in
    // the number of songs alone.
    const int64_t verses = CountRows(Lib(), "SELECT COUNT(*) FROM Verses");
    CTeamlyreItemSong same;
    same.m_songId = 12;
    same.m_viewId = 3;
    EXPECT_EQ(manager.FetchSong(same), 1);
    ASSERT_TRUE(same.m_lyric);
    EXPECT_EQ(same.GetSongState(), 1);
    EXPECT_EQ(same.m_lyric->SongTitle, "Library Grace");
    ASSERT_EQ(same.m_lyric->Slides.GetSize(), 1);
    EXPECT_EQ(same.m_lyric->Slides[0].Text, "Library words");
    // View 4 must still be unknown here, or finding it after the next fetch would prove nothing.
    EXPECT_EQ(FindSongRecordByTLIds(12, 4), -1);
    EXPECT_EQ(CountRows(Lib(), "SELECT COUNT(*) FROM Songs"), songs);
    EXPECT_EQ(CountRows(Lib(), "SELECT COUNT(*) FROM Verses"), verses);

    // Another arrangement of the song joins the library.
    CTeamlyreItemSong other;
    other.m_songId = 12;
    other.m_viewId = 4;
    // Song 12 is known but its view 4 is not, so the fetch saves the arrangement as a new record
    // and links the item to it with state 1. The record for view 3 keeps its number.
    EXPECT_EQ(manager.FetchSong(other), 1);
    EXPECT_EQ(other.GetSongState(), 1);
    EXPECT_GE(FindSongRecordByTLIds(12, 4), 0);
    EXPECT_EQ(FindSongRecordByTLIds(12, 3), before);

    // A song the library does not know stays unlinked.
    CTeamlyreItemSong unknown;
    unknown.m_songId = 99;
    EXPECT_EQ(manager.FetchSong(unknown), 1);
    // No record has song id 99, so the downloaded song stays out of the library and gets state 2.
    EXPECT_EQ(unknown.GetSongState(), 2);
}

TEST_F(TeamlyreRequestsTest, ItemsReadWithSongsGetTheirCues)
{
    CTeamlyreSet set;
    set.m_setId = 5;
    data.m_sets.push_back(set);
    // The second item's type is "Note", which is treated as a comment. Its text is empty, so its
    // cue has to take the name as its title.
    On("listSetItems", Reply(1, "<Set><Items><Item><type>Song</type><name>S</name><songId>1</songId><viewId>1</viewId>"
                                "<text/><file/><notes/></Item><Item><type>Note</type><name>N</name><text/><file/>"
                                "<notes/></Item></Items></Set>"));
    On("fetchSong", SongReply("<s><l>x</l></s>"));
    // With true, the songs are fetched and comments get cues in the same call, whereas the earlier
    // test with false left both without.
    EXPECT_EQ(manager.ReadSetItems(true), 1);
    const CTeamlyreItemArray& items = data.m_sets[0].m_items;
    ASSERT_EQ(items.GetSize(), 2u);
    EXPECT_EQ(items[0]->GetSongState(), 2);
    // Each CreateCue call hands a new cue to the caller, so the two temporaries here are freed at
    // the end of their statements.
    ASSERT_TRUE(items[1]->CreateCue());
    EXPECT_EQ(items[1]->CreateCue()->Title, "N");
}

} // namespace
