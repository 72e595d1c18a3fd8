// The template store over template files made in each test: macro rewriting, which
// files count as templates, the default names and their fallback, new cues and
// galleries.
#include "model/CueTemplates.h"
#include "model/ItemFactory.h"
#include "model/MacroReplacer.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Reads in binary so that comparisons see the exact bytes. A file that cannot be opened gives an
// empty string rather than an error, so a check that some text is absent needs a second check that
// other text is present.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the
// file, so its content is complete before the caller reads it or changes its times or mode.
void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The path's bytes are taken as UTF-8, which keeps the accented folder names of the fixture
// intact.
wxString U(const fs::path& path)
{
    return wxString::FromUTF8(path.string());
}

// A template file holding the given cues (each of its type, named by its template name).
struct CueSpec {
    int type;
    const char* name;
    // Used for media cues alone; null leaves the path the cue was created with.
    const char* mediaPath = nullptr;
    // Becomes the size of the cue's slide list, which the tests read back through GetPageCount.
    int pages = 0;
    int64_t modified = 1700000000;
};

// The ASSERT macros return from this helper, not from the calling test: after a failed save the
// test is marked as failed but goes on running.
void WriteScript(const fs::path& path, std::initializer_list<CueSpec> cues)
{
    CScriptDoc doc(true);
    for (const CueSpec& spec : cues) {
        // With false the cue does not pick up a default template, so a template file holds just
        // what its spec says. Tests of new cues pass true instead.
        std::unique_ptr<CMainItem> cue = CreateItemByCueType(spec.type, false);
        ASSERT_TRUE(cue) << spec.type;
        cue->Template = wxString::FromUTF8(spec.name);
        cue->ModificationTime = spec.modified;
        // Cue types that are not media items, such as script control, have neither a foreground
        // path nor slides and skip this block.
        if (auto* media = dynamic_cast<CMediaItem*>(cue.get())) {
            if (spec.mediaPath)
                media->Foreground.Path = wxString::FromUTF8(spec.mediaPath);
            media->Slides.SetSize(spec.pages);
        }
        // release() ends the unique_ptr's ownership; from here on the cue is in the hands of the
        // document's list.
        doc.Cues.Add(cue.release());
    }
    ASSERT_TRUE(doc.OnSaveDocument(U(path)));
}

// A store over its own temporary folder, with plain members standing behind the environment
// callbacks. The callbacks capture this, so a fixture must stay where it was built and not be
// copied or moved. The store is declared last and is therefore destroyed first, while the strings
// its callbacks return still exist.
struct StoreFixture {
    fs::path folder;
    wxString templatesFolder;
    wxString userData;
    // Starts at 1 so that a read which changes the setting and does not restore it leaves a
    // different value for the test to see.
    int synchronize = 1;
    CCueTemplateStore store;

    explicit StoreFixture(const std::string& hint)
    {
        const fs::path root = testsupport::MakeTempDir(hint);
        folder = root / "Cue Templates";
        fs::create_directories(folder);
        templatesFolder = U(folder);   // without its trailing separator on purpose
        // The accents check that the path survives as UTF-8 in cues and files. The final slash
        // matters too: "$(MyCanta)/Pictures/frame.png" has to become this folder plus
        // "Pictures/frame.png", with a single slash at the join.
        userData = U(root / "Mi Música Ñandú") + "/";
        CueTemplateEnvironment env;
        env.templatesFolder = [this] { return templatesFolder; };
        env.setTemplatesFolder = [this](const wxString& value) { templatesFolder = value; };
        env.userDataFolder = [this] { return userData; };
        // Stores the new value and returns the old one, which is what the caller needs to put the
        // setting back later.
        env.exchangeSynchronize = [this](int value) { return std::exchange(synchronize, value); };
        store.SetEnvironment(std::move(env));
    }
    fs::path File(const std::string& name) const { return folder / name; }
    // Gives the names in the order of the store's list, so comparisons check the sorting as well
    // as the content. The cast is unchecked and relies on template lists holding CMainItem
    // objects.
    std::vector<wxString> Names(int type) const
    {
        std::vector<wxString> names;
        for (CItem* item : store.GetTemplates(type))
            names.push_back(static_cast<CMainItem*>(item)->Template);
        return names;
    }
};

} // namespace

TEST(MacroReplacer, TokensOfTheTableAreReplacedAndOthersStay)
{
    CMacroReplacer macros;
    macros.SetMacro("$(MyCanta)", wxString::FromUTF8("/home/ana/Mi Música"));
    macros.SetMacro("$(ABCDEFGHIJKLMN)", "14");
    macros.SetMacro("$(ABCDEFGHIJKLMNO)", "15");
    // A macro with an empty value counts as unknown: its token stays in the text and the result is
    // false.
    macros.SetMacro("$(Empty)", "");
    // The flag turns true as soon as one token is replaced, even if others stay. In "$$(MyCanta)"
    // the first dollar is copied as text and the second still opens the token.
    const struct {
        std::string in;
        std::string out;
        bool replaced;
    } cases[] = {
        {"<Path>$(MyCanta)/Pictures/a.jpg</Path>", "<Path>/home/ana/Mi Música/Pictures/a.jpg</Path>", true},
        {"$(MyCanta)$(MyCanta)", "/home/ana/Mi Música/home/ana/Mi Música", true},
        {"$(Other)/x $(MyCanta)", "$(Other)/x /home/ana/Mi Música", true},   // another macro stays
        {"$(Other)", "$(Other)", false},
        {"$(Empty)", "$(Empty)", false},
        {"$(ABCDEFGHIJKLMN)", "14", true},                                    // 14 bytes: a macro
        {"$(ABCDEFGHIJKLMNO)", "$(ABCDEFGHIJKLMNO)", false},                  // 15 bytes: text
        {"$$(MyCanta)", "$/home/ana/Mi Música", true},
        {"$ (MyCanta) 5$", "$ (MyCanta) 5$", false},
        {"cost $(MyCan", "cost $(MyCan", false},                              // unfinished at the end
        {"", "", false},
        {"plain text", "plain text", false},
    };
    for (const auto& c : cases) {
        std::string out;
        // The output is a full copy whether or not anything was replaced: "$(Other)" returns
        // false, yet out holds "$(Other)".
        EXPECT_EQ(macros.CopyReplacing(c.in, out), c.replaced) << c.in;
        EXPECT_EQ(out, c.out) << c.in;
    }
    // A token across the 4096-byte blocks of the reader.
    const std::string padding(4090, 'x');
    std::string out;
    // The token is 10 bytes long and starts at offset 4090, so "$(MyCa" ends the first block and
    // "nta)" begins the second. A reader that matched tokens inside one block would miss it.
    EXPECT_TRUE(macros.CopyReplacing(padding + "$(MyCanta)!", out));
    EXPECT_EQ(out, padding + "/home/ana/Mi Música!");
}

TEST(MacroReplacer, RewriteKeepsUntouchedFilesAndLeavesNoTemporaryFile)
{
    const fs::path folder = testsupport::MakeTempDir("macros");
    CMacroReplacer macros;
    macros.SetMacro("$(MyCanta)", "/data");

    const fs::path plain = folder / "plain.cvt";
    WriteBytes(plain, "no token $(Other) here");
    // An old time makes any write visible, since writing the file would set its modification time
    // to the present.
    struct utimbuf old {1000000000, 1000000000};
    ASSERT_EQ(::utime(plain.c_str(), &old), 0);
    // True here means that the file was handled without error, not that something was replaced;
    // CopyReplacing returns false for the same text.
    EXPECT_TRUE(macros.RewriteFile(U(plain)));
    struct stat info {};
    ASSERT_EQ(::stat(plain.c_str(), &info), 0);
    EXPECT_EQ(info.st_mtime, 1000000000);
    EXPECT_EQ(ReadBytes(plain), "no token $(Other) here");

    const fs::path withToken = folder / "token.cvt";
    WriteBytes(withToken, "<P>$(MyCanta)/a.png</P>");
    ::chmod(withToken.c_str(), 0640);
    // The mode set just before must outlive the rewrite. Content that goes through a new file
    // would otherwise end up with that file's own permissions.
    EXPECT_TRUE(macros.RewriteFile(U(withToken)));
    EXPECT_EQ(ReadBytes(withToken), "<P>/data/a.png</P>");
    ASSERT_EQ(::stat(withToken.c_str(), &info), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++entries;
    EXPECT_EQ(entries, 2);   // no temporary file left behind

    // A missing input is reported by an exception, not by a false result. The exact message is
    // compared, so changing its wording breaks this test.
    try {
        macros.RewriteFile(U(folder / "missing.cvt"));
        ADD_FAILURE() << "a missing file was rewritten";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Can not open input file.");
    }
}

// Feeds the names to the rule one by one, as a read of the folder would meet them. In these cases
// the first name becomes the candidate, and a later one replaces it if the candidate contains
// "standard" or "normal" and the newcomer contains neither. So "normal" gives way to "Hymn" but
// not to "standard x".
TEST(CueTemplates, CandidateRuleOverReadOrders)
{
    const struct {
        std::vector<const char*> names;
        const char* result;
    } cases[] = {
        {{"standard", "Hymn"}, "Hymn"},
        {{"normal", "standard x"}, "normal"},
        {{"normal", "Hymn"}, "Hymn"},
        {{"Hymn", "standard"}, "Hymn"},
        {{"Standard Lyrics", "Hymn"}, "Standard Lyrics"},   // the searches are case-sensitive
        {{"normal", "normal 2"}, "normal"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        // Starts empty for each case, which is how the rule knows that there is no candidate yet;
        // with no names it stays empty.
        wxString candidate;
        for (const char* name : c.names)
            ApplyDefaultCandidateRule(candidate, name);
        // The condition keeps front() from being called on the empty list of the last case.
        EXPECT_EQ(candidate, c.result) << (c.names.empty() ? "" : c.names.front());
    }
}

TEST(CueTemplates, ReadingTheFolder)
{
    StoreFixture f("templates-read");
    WriteScript(f.File("Lyric - b hymn.cvt"), {{CueTypeLyric, "b hymn"}});
    // The type prefix and the extension are written in another case than in the other files, and
    // the template must still be listed.
    WriteScript(f.File("lyric - A Hymn.CVT"), {{CueTypeLyric, "A Hymn"}});
    WriteScript(f.File("Lyric - C.cvt"), {{CueTypeLyric, "C"}});
    // A lyric-named file whose cue is a text cue is listed nowhere.
    WriteScript(f.File("Lyric - Wrong.cvt"), {{CueTypeText, "Wrong"}});
    // A template file must hold one cue: with two in it, neither "Two" nor "Three" is listed.
    WriteScript(f.File("Text - Two.cvt"), {{CueTypeText, "Two"}, {CueTypeText, "Three"}});
    // An unreadable script is passed over without ending the read, since "Plain" is still expected
    // in the same list.
    WriteBytes(f.File("Text - Junk.cvt"), "this is no script");
    WriteScript(f.File("Text - Plain.cvt"), {{CueTypeText, "Plain"}});
    WriteScript(f.File(" - Pdf Look.cvt"), {{CueTypePDF, "Pdf Look"}});
    WriteScript(f.File("Sound Control - Fade.cvt"), {{CueTypeSoundControl, "Fade"}});
    WriteScript(f.File("Graphic - Framed.cvt"),
                {{CueTypeImage, "Framed", "$(MyCanta)/Pictures/frame.png", 2}});
    // A folder with a fitting name is no template; the text list below has no entry for it.
    fs::create_directories(f.File("Text - Folder.cvt"));
    {
        // Proves that the two pages really were saved. Without this, the page count of 0 at the
        // end could come from a file that never had pages. The braces close this document before
        // the store reads the file.
        CScriptDoc before(true);
        ASSERT_TRUE(before.OnOpenDocument(U(f.File("Graphic - Framed.cvt"))));
        ASSERT_EQ(before.CueAt(0)->GetPageCount(), 2);
    }
    // Both names must be set before the read, because the read checks them against the templates
    // it finds. "c" matches "C" and is kept as typed, while "Gone" matches nothing and is replaced
    // by "Plain".
    f.store.DefaultTemplateNames()[CueTypeLyric] = "c";   // names a template (any case)
    f.store.DefaultTemplateNames()[CueTypeText] = "Gone";

    f.store.ReadTemplates();

    EXPECT_EQ(f.templatesFolder, U(f.folder) + "/");   // the corrected value stays
    EXPECT_EQ(f.synchronize, 1);                       // put back after the read
    // The order ignores case. Sorted by bytes, the files would give "C", "b hymn", "A Hymn", as
    // capitals come before small letters.
    EXPECT_EQ(f.Names(CueTypeLyric), (std::vector<wxString>{"A Hymn", "b hymn", "C"}));
    EXPECT_EQ(f.Names(CueTypeText), (std::vector<wxString>{"Plain"}));
    EXPECT_EQ(f.Names(CueTypePDF), (std::vector<wxString>{"Pdf Look"}));
    EXPECT_EQ(f.Names(CueTypeSound), (std::vector<wxString>{}));     // not "Sound Control - "
    EXPECT_EQ(f.Names(CueTypeSoundControl), (std::vector<wxString>{"Fade"}));
    EXPECT_EQ(f.store.DefaultTemplateNames()[CueTypeLyric], "c");
    EXPECT_EQ(f.store.DefaultTemplateNames()[CueTypeText], "Plain");  // the fallback
    EXPECT_EQ(f.store.DefaultTemplateNames()[CueTypeVideo], "");      // no template
    EXPECT_EQ(f.store.GetDefaultTemplate(CueTypeLyric)->Template, "C");

    // The user data folder replaces the macro in the cue and in the file (UTF-8), and
    // the template's pages are gone from both.
    CMainItem* framed = f.store.FindTemplate(CueTypeImage, "FRAMED");
    // Fatal on purpose, as the next lines use the pointer. The lookup asked for "FRAMED" and finds
    // "Framed", so it ignores case.
    ASSERT_NE(framed, nullptr);
    EXPECT_EQ(static_cast<CMediaItem*>(framed)->Foreground.Path, f.userData + "Pictures/frame.png");
    EXPECT_EQ(framed->GetPageCount(), 0);
    // The raw bytes show that the read changed the file itself, not just the cue in memory: the
    // full path is there and the macro is gone.
    const std::string bytes = ReadBytes(f.File("Graphic - Framed.cvt"));
    EXPECT_NE(bytes.find((f.userData + "Pictures/frame.png").utf8_string()), std::string::npos);
    EXPECT_EQ(bytes.find("$(MyCanta)"), std::string::npos);
    CScriptDoc again(true);
    // The page count cannot be seen from a text search, so the saved file is opened again as a
    // script.
    ASSERT_TRUE(again.OnOpenDocument(U(f.File("Graphic - Framed.cvt"))));
    EXPECT_EQ(again.CueAt(0)->GetPageCount(), 0);
}

TEST(CueTemplates, LookupsAndOutdatedCues)
{
    StoreFixture f("templates-lookup");
    WriteScript(f.File("Lyric - Hymn.cvt"), {{CueTypeLyric, "Hymn", nullptr, 0, 1700000500}});
    // Also puts the trailing separator on f.templatesFolder through the environment's setter; the
    // file name expected further down relies on it.
    f.store.ReadTemplates();
    EXPECT_EQ(f.store.DefaultTemplateNames()[CueTypeLyric], "Hymn");

    std::unique_ptr<CMainItem> cue = CreateItemByCueType(CueTypeLyric, false);
    EXPECT_FALSE(f.store.IsDefaultTemplate(nullptr));
    EXPECT_TRUE(f.store.IsTemplateOutdated(cue.get()));   // no template of its name
    cue->Template = "hymn";
    // Equal to the template's modification time, so the cue is up to date. One second less,
    // 1700000499, makes it outdated.
    cue->TemplateModified = 1700000500;
    EXPECT_TRUE(f.store.IsDefaultTemplate(cue.get()));
    EXPECT_FALSE(f.store.IsTemplateOutdated(cue.get()));
    cue->TemplateModified = 1700000499;
    EXPECT_TRUE(f.store.IsTemplateOutdated(cue.get()));
    // A lookup stays within the given type: the name exists, but as a lyric template.
    EXPECT_EQ(f.store.FindTemplate(CueTypeText, "Hymn"), nullptr);
    // Characters unfit for a file name are swapped for others: the colon becomes "#" and the
    // question mark "$", so "a:b?" gives "a#b$".
    EXPECT_EQ(f.store.GetTemplateFileName(CueTypeScriptControl, "a:b?"),
              f.templatesFolder + "Script Control - a#b$.cvt");
    // The result keeps its final separator, and a bare file name gives an empty folder.
    EXPECT_EQ(GetFolderOfPath("/a/b/c.cvt"), "/a/b/");
    EXPECT_EQ(GetFolderOfPath("c.cvt"), "");
}

namespace {
// Counts the store's calls. The two counters are separate because a reload refills a gallery
// without telling it that the templates were refreshed.
struct FakeGallery : ITemplateGallery {
    int type = -1;
    int refills = 0;
    int refreshed = 0;
    int GetAttachedCueType() const override { return type; }
    void RefillTemplates() override { ++refills; }
    void OnTemplatesRefreshed() override { ++refreshed; }
};
} // namespace

TEST(CueTemplates, ReloadRefillsEveryOpenGallery)
{
    StoreFixture f("templates-galleries");
    WriteScript(f.File("Text - One.cvt"), {{CueTypeText, "One"}});
    FakeGallery text, lyric, closed;
    text.type = CueTypeText;
    lyric.type = CueTypeLyric;
    f.store.RegisterGallery(&text);
    f.store.RegisterGallery(&lyric);
    f.store.RegisterGallery(&closed);
    // Registered and then removed, so its count must stay at 0 through the reload.
    f.store.UnregisterGallery(&closed);

    std::unique_ptr<CMainItem> templ = CreateItemByCueType(CueTypeText, false);
    templ->Template = "Two";
    // Nothing has called ReadTemplates in this test, so "One" can enter the list only through the
    // reload that this call makes after writing "Two". That same reload accounts for the single
    // refill of each open gallery.
    ASSERT_TRUE(f.store.WriteTemplateFile(*templ, true));
    EXPECT_EQ(f.Names(CueTypeText), (std::vector<wxString>{"One", "Two"}));
    // A gallery of another type is refilled too: it held the deleted template cues.
    EXPECT_EQ(text.refills, 1);
    EXPECT_EQ(lyric.refills, 1);
    EXPECT_EQ(closed.refills, 0);

    // Refills once more, giving 2, and then notifies. The refreshed count of 1 shows that the
    // earlier reload sent no such notice.
    f.store.RefreshOpenTemplateGalleries();
    EXPECT_EQ(lyric.refills, 2);
    EXPECT_EQ(lyric.refreshed, 1);
}

TEST(CueTemplates, NewCuesTakeTheDefaultTemplate)
{
    StoreFixture f("templates-new");
    // The creation and apply functions take no store argument and work on this shared one, so the
    // fixture lends just its folder and strings, not its own store.
    CCueTemplateStore& store = TheCueTemplates();
    // Callbacks left empty are allowed: the read works without them. The others refer to f, so the
    // environment has to be reset before f goes out of scope.
    store.SetEnvironment({[&f] { return f.templatesFolder; }, {}, [&f] { return f.userData; }, {}, {}});
    WriteScript(f.File("Lyric - Hymn.cvt"), {{CueTypeLyric, "Hymn", nullptr, 0, 1700000777}});
    // Drops whatever an earlier test left in the shared store, so the default found is the one
    // written here.
    store.Clear();
    store.ReadTemplates();
    InstallDefaultTemplateLookup();

    std::unique_ptr<CMainItem> cue = CreateItemByCueType(CueTypeLyric, true);
    ASSERT_TRUE(cue);
    EXPECT_EQ(cue->Template, "Hymn");
    EXPECT_EQ(cue->TemplateModified, 1700000777);

    std::unique_ptr<CMainItem> other = CreateItemByCueType(CueTypeLyric, false);
    // A name without a template leaves the cue as it was, with an empty template name.
    ApplyTemplateByName(other.get(), "nothing", true);
    EXPECT_EQ(other->Template, "");
    ApplyDefaultTemplate(other.get());
    EXPECT_EQ(other->Template, "Hymn");

    // The lookup and the store outlive this test. Undoing both keeps later tests from getting this
    // template and from calling lambdas that refer to a destroyed fixture.
    SetDefaultTemplateLookup(nullptr);
    store.Clear();
    store.SetEnvironment({});
}

TEST(CueTemplates, DefaultTemplatesOfANewUserDataFolder)
{
    const fs::path root = testsupport::MakeTempDir("templates-defaults");
    const wxString userData = U(root) + "/";
    // Returns how many files it wrote, which is compared below with the number of types that have
    // templates after a read.
    const int written = WriteDefaultTemplates(userData);
    EXPECT_GT(written, 0);
    EXPECT_EQ(WriteDefaultTemplates(userData), 0);   // files already there are kept

    CCueTemplateStore store;
    store.SetEnvironment({[&] { return userData + "V4/Plugins/Cue Templates/"; }, {}, [&] { return userData; }, {}, {}});
    store.ReadTemplates();
    int types = 0;
    for (int t = 0; t < kCueTypeCount; ++t) {
        if (store.GetTemplates(t).IsEmpty())
            continue;
        ++types;
        EXPECT_TRUE(CueTypeHasTemplates(t)) << t;
        EXPECT_EQ(store.DefaultTemplateNames()[t], "Default") << t;
    }
    // Equal counts mean that each written file was read back and that no two of them ended in the
    // list of one type.
    EXPECT_EQ(types, written);
    EXPECT_NE(store.GetDefaultTemplate(CueTypeLyric), nullptr);
    // The PDF type has an empty name, so its file name begins with " - ", and it is read back.
    EXPECT_TRUE(fs::exists(root / "V4/Plugins/Cue Templates/ - Default.cvt"));
    ASSERT_NE(store.GetDefaultTemplate(CueTypePDF), nullptr);
    EXPECT_EQ(store.GetDefaultTemplate(CueTypePDF)->GetCueType(), CueTypePDF);
    // The casts give the list a single element type, int, so that the enumerators and the plain
    // number can stand side by side.
    for (int t : {int(CueTypeComment), int(CueTypeSection), int(CueTypeKey), 16})
        EXPECT_TRUE(store.GetTemplates(t).IsEmpty()) << t;
}

// Words are sung and read from the back of the room: new lyric and Bible cues of a new
// user folder take a format that centres them on the output, large; other cues keep the
// format every new text layout starts with.
TEST(CueTemplates, DefaultTemplatesCentreLyricAndBibleWords)
{
    const fs::path root = testsupport::MakeTempDir("templates-words");
    const wxString userData = U(root) + "/";
    ASSERT_GT(WriteDefaultTemplates(userData), 0);
    CCueTemplateStore& store = TheCueTemplates();
    store.SetEnvironment({[&] { return userData + "V4/Plugins/Cue Templates/"; }, {}, [&] { return userData; }, {}, {}});
    store.Clear();
    store.ReadTemplates();
    InstallDefaultTemplateLookup();

    // A freshly made format serves as the yardstick, so the test follows the real starting values
    // instead of repeating them.
    const TextFormat bare;
    struct Case {
        int cueType;
        bool words;
    } cases[] = {{CueTypeLyric, true}, {CueTypeBible, true}, {CueTypeText, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cueType);
        std::unique_ptr<CMainItem> cue = CreateItemByCueType(c.cueType, true);
        // The check comes before the static_cast to CMediaItem below, which does no checking of
        // its own.
        ASSERT_TRUE(cue && cue->IsMediaItem());
        EXPECT_EQ(cue->Template, "Default");
        const TextFormat& layout = static_cast<CMediaItem&>(*cue).TextData;
        EXPECT_EQ(layout.cf.yHeight, c.words ? kDefaultWordsHeight : bare.cf.yHeight);
        EXPECT_EQ(layout.pf.wAlignment, c.words ? PFA_CENTER : bare.pf.wAlignment);
        EXPECT_EQ(layout.AlignmentVert, c.words ? kDefaultWordsAlignmentVert : bare.AlignmentVert);
        // The face, colour and margins stay those of any new text.
        EXPECT_EQ(std::u16string(layout.cf.szFaceName), std::u16string(bare.cf.szFaceName));
        EXPECT_EQ(layout.cf.crTextColor, bare.cf.crTextColor);
        EXPECT_EQ(layout.LeftIndent, bare.LeftIndent);
    }

    // The environment's lambdas refer to the local userData, so the shared store must let go of
    // them before this test returns.
    SetDefaultTemplateLookup(nullptr);
    store.Clear();
    store.SetEnvironment({});
}

TEST(CueTemplates, MergeAppliesTheChosenTemplateByName)
{
    StoreFixture f("templates-merge");
    CCueTemplateStore& store = TheCueTemplates();
    store.SetEnvironment({[&f] { return f.templatesFolder; }, {}, [&f] { return f.userData; }, {}, {}});
    WriteScript(f.File("Lyric - Hymn.cvt"), {{CueTypeLyric, "Hymn", nullptr, 0, 1700000999}});
    store.Clear();
    store.ReadTemplates();

    // The working cue of a multiple selection names the template the user picked.
    std::unique_ptr<CMainItem> collector = CreateItemByCueType(CueTypeLyric, false);
    std::unique_ptr<CMainItem> other = CreateItemByCueType(CueTypeLyric, false);
    collector->Template = "Hymn";
    other->Template = "Old";
    // Differs from the template's own time, so a merge that copied the name alone would leave 5
    // here and be noticed.
    other->TemplateModified = 5;
    // Settings flow from the object the method is called on into its argument: it is other that
    // changes.
    collector->MergeSettings(*other, false, 1);
    EXPECT_EQ(other->Template, "Hymn");
    EXPECT_EQ(other->TemplateModified, 1700000999);   // applied, not only renamed

    store.Clear();
    store.SetEnvironment({});
}

namespace {
// Answers the media search of a read from a script: which templates it replaces media
// of, which the user asks to leave out, and where the user stops the search.
struct ScriptedMediaCheck : ITemplateMediaCheck {
    // Points to the test's own list, because the store owns the check itself. It must be set
    // before the first Check, which uses it without testing for null.
    std::vector<wxString>* seen = nullptr;
    bool Check(CMediaItem& templ) override
    {
        seen->push_back(templ.Template);
        if (templ.Template == "Moved") {
            templ.Foreground.Path = "/found/again.png";
            return true;
        }
        // Both flags are set afresh on each call, so the answer for "Drop" does not carry over to
        // the next template. A plain false with neither flag set leaves the template as it is.
        DeleteTemplate = templ.Template == "Drop";
        Cancelled = templ.Template == "Stop";
        return false;
    }
};
} // namespace

TEST(CueTemplates, MissingMediaSearchDuringARead)
{
    StoreFixture f("templates-media");
    std::vector<wxString> seen;
    wxString searchedFolder;
    // Replaces the fixture's whole environment, leaving out the user data folder; the media paths
    // below contain no macro and do not need it.
    CueTemplateEnvironment env;
    env.templatesFolder = [&f] { return f.templatesFolder; };
    env.makeMediaCheck = [&](const wxString& folder) -> std::unique_ptr<ITemplateMediaCheck> {
        searchedFolder = folder;
        auto check = std::make_unique<ScriptedMediaCheck>();
        check->seen = &seen;
        return check;
    };
    f.store.SetEnvironment(std::move(env));
    // The letters A to D in the file names fix the order of the read, which goes by file name and
    // not by template name. Sorted by template name, "After" would come first and be searched
    // before "Stop" could end the search.
    WriteScript(f.File("Graphic - A Moved.cvt"), {{CueTypeImage, "Moved", "/old/again.png"}});
    WriteScript(f.File("Graphic - B Drop.cvt"), {{CueTypeImage, "Drop", "/old/drop.png"}});
    WriteScript(f.File("Graphic - C Stop.cvt"), {{CueTypeImage, "Stop", "/old/stop.png"}});
    WriteScript(f.File("Graphic - D After.cvt"), {{CueTypeImage, "After", "/old/after.png"}});
    WriteScript(f.File("Script Control - Loop.cvt"), {{CueTypeScriptControl, "Loop"}});

    f.store.ReadTemplates();
    // The check receives the folder with its trailing separator, although the environment returns
    // it without one.
    EXPECT_EQ(searchedFolder, U(f.folder) + "/");
    // Once stopped, no further template is searched; control cues never are.
    EXPECT_EQ(seen, (std::vector<wxString>{"Moved", "Drop", "Stop"}));
    // A template the user chose to leave out is not listed; its file stays.
    EXPECT_EQ(f.Names(CueTypeImage), (std::vector<wxString>{"Moved", "Stop", "After"}));
    EXPECT_TRUE(fs::exists(f.File("Graphic - B Drop.cvt")));
    // A replaced media path is saved back into the template's file.
    EXPECT_NE(ReadBytes(f.File("Graphic - A Moved.cvt")).find("/found/again.png"), std::string::npos);
    EXPECT_EQ(f.Names(CueTypeScriptControl), (std::vector<wxString>{"Loop"}));
}
