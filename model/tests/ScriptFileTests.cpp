// Script files: both forms, the script document's list operations and saving rules.
#include "model/CommentItem.h"
#include "model/ItemFactory.h"
#include "model/LoopItem.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "model/ScriptFile.h"
#include "model/SectionItem.h"
#include "model/StatusProgress.h"
#include "base/XmlExchange.h"
#include "base/XmlReadIndex.h"
#include "platform/AtomicFile.h"
#include "model/tests/helpers/RecordingProgress.h"
#include "platform/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <utility>

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& p)
{
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(wxString(p.string()), bytes)) << p;
    return bytes;
}

void WriteBytes(const fs::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

template <typename T>
T* AddCue(CMainItemArray& list, std::unique_ptr<T> cue)
{
    T* raw = cue.get();
    list.Add(cue.release());
    return raw;
}

std::unique_ptr<CCommentItem> Comment(const wxString& title, int32_t unique)
{
    auto c = std::make_unique<CCommentItem>();
    c->SetTitle(title);
    c->UniqueNumber = unique;
    c->CreateTime = c->ModificationTime = c->TemplateModified = 1700000000;
    return c;
}

// A section with two comment children, nested as the document keeps it.
CSectionItem* AddSectionWithTwoChildren(CScriptDoc& doc)
{
    auto section = std::make_unique<CSectionItem>();
    section->UniqueNumber = 1;
    section->CreateTime = section->ModificationTime = section->TemplateModified = 1700000000;
    CSectionItem* s = AddCue(doc.Cues, std::move(section));
    for (int i = 0; i < 2; ++i) {
        auto child = Comment(wxString::Format("child %d", i), 10 + i);
        child->Index = s->Index + 1 + i;
        s->InsertChild(child.release());
    }
    return s;
}

pugi::xml_node Root(pugi::xml_document& doc, const std::string& bytes)
{
    EXPECT_TRUE(ParseXmlDocument(doc, bytes.data(), bytes.size()));
    return doc.child("Cantivo_Document");
}

struct MessageBoxes {
    MessageBoxes()
    {
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
    }
    std::vector<wxString> Texts() const
    {
        std::vector<wxString> out;
        for (const auto& r : MessageBoxTestMode::Shown())
            out.push_back(r.text);
        return out;
    }
};

// An XML save that breaks off after part of the script was written.
class FaultyCue : public CCommentItem {
public:
    pugi::xml_node ExchangeXml(const std::string& name, bool save, pugi::xml_node parent,
                               const XmlExchangeContext& ctx) override
    {
        if (save)
            throw CArchiveException(CArchiveException::genericException);
        return CCommentItem::ExchangeXml(name, save, parent, ctx);
    }
};

} // namespace

TEST(ScriptXml, HeaderAndSectionsAtBothVersions)
{
    CScriptDoc doc;
    AddSectionWithTwoChildren(doc);
    const std::string v40 = WriteScriptXml(doc.Cues, 40, 0, 0);
    ASSERT_EQ(v40.compare(0, 38, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), 0);
    EXPECT_EQ(v40.substr(38, 38), "<Cantivo_Document><Version>40</Version");
    pugi::xml_document x40;
    pugi::xml_node r40 = Root(x40, v40);
    EXPECT_STREQ(r40.child_value("TotalCues"), "3");
    EXPECT_STREQ(r40.child("CueN0").child_value("CueType"), "10");
    EXPECT_STREQ(r40.child("CueN0").child_value("ChildrenCount"), "2");
    EXPECT_STREQ(r40.child("CueN1").child_value("Title"), "child 0");
    EXPECT_STREQ(r40.child("CueN2").child_value("Title"), "child 1");

    const std::string v30 = WriteScriptXml(doc.Cues, 30, 0, 0);
    pugi::xml_document x30;
    pugi::xml_node r30 = Root(x30, v30);
    EXPECT_STREQ(r30.child_value("TotalCues"), "2");
    EXPECT_STREQ(r30.child("CueN0").child_value("Title"), "child 0");
    EXPECT_STREQ(r30.child("CueN1").child_value("Title"), "child 1");
    EXPECT_FALSE(r30.child("CueN2"));
}

TEST(ScriptXml, WebCueLeftOutOfOldFileOnlyAtTopLevel)
{
    CScriptDoc doc;
    AddCue(doc.Cues, std::make_unique<CMediaItem>(CueTypeWeb));
    CSectionItem* s = AddSectionWithTwoChildren(doc);
    s->Index = 1;
    auto web = std::make_unique<CMediaItem>(CueTypeWeb);
    web->Index = 4;
    s->InsertChild(web.release());
    pugi::xml_document x;
    pugi::xml_node r = Root(x, WriteScriptXml(doc.Cues, 30, 0, 0));
    EXPECT_STREQ(r.child_value("TotalCues"), "3");
    EXPECT_STREQ(r.child("CueN2").child_value("CueType"), "13");
    pugi::xml_document x4;
    EXPECT_STREQ(Root(x4, WriteScriptXml(doc.Cues, 40, 0, 0)).child_value("TotalCues"), "5");
}

TEST(ScriptXml, HandMadeVersion40FileNestsSectionAndConvertsNothing)
{
    CMainScriptDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(CANTIVO_TEST_DATA "/scripts/sections_v40.cvk"));
    EXPECT_EQ(doc.Version, 40);
    EXPECT_FALSE(doc.IsModified());
    ASSERT_EQ(doc.Cues.GetSize(), 3);
    auto* section = dynamic_cast<CSectionItem*>(doc.CueAt(0));
    ASSERT_NE(section, nullptr);
    ASSERT_EQ(section->Children.GetSize(), 2);
    EXPECT_EQ(section->Children[0]->Index, 1);
    EXPECT_EQ(section->Children[1]->Parent, section);
    EXPECT_EQ(doc.CueAt(1)->Title, wxString::FromUTF8("Canción de cierre — fin"));
    auto* sound = dynamic_cast<CLoopItem*>(doc.CueAt(2));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetCueType(), CueTypeSoundControl);
    EXPECT_EQ(sound->SoundReference.UniqueNumber, 2);   // named by unique number, kept
    EXPECT_EQ(sound->Action, 1);
    auto* loop = dynamic_cast<CLoopItem*>(section->Children[1]);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->NotesLines.front(), "note & more");
    EXPECT_EQ(doc.NextUniqueNumber, 6);
    EXPECT_EQ(doc.GetTitle(), "sections_v40.cvk");
}

TEST(ScriptXml, HandMadeVersion30FileConvertsPositions)
{
    CMainScriptDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(CANTIVO_TEST_DATA "/scripts/locked_v30.cvk"));
    EXPECT_EQ(doc.Version, 30);
    EXPECT_EQ(doc.Locked, 1);
    EXPECT_EQ(doc.Packed, 0);
    EXPECT_TRUE(doc.GetTitle().EndsWith(" (Locked)"));
    ASSERT_EQ(doc.Cues.GetSize(), 4);
    // Unique numbers were all -1 in the old file and are handed out in order.
    auto* loop = dynamic_cast<CLoopItem*>(doc.CueAt(1));
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->Go, doc.CueAt(0)->UniqueNumber);
    EXPECT_EQ(loop->GoLast, -3);   // -1 in a 3.5 file
    EXPECT_EQ(loop->PlayTimes, 2);
    auto* sound = dynamic_cast<CLoopItem*>(doc.CueAt(3));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetCueType(), CueTypeSoundControl);   // "CueType" 12
    EXPECT_EQ(sound->Action, 4);                             // 3 in a 3.5 file
    EXPECT_EQ(sound->SoundReference.UniqueNumber, doc.CueAt(0)->UniqueNumber);
}

TEST(ScriptXml, RoundTripAtBothVersionsIsStable)
{
    const fs::path dir = testsupport::MakeTempDir("xmlrt");
    for (const char* name : {"sections_v40.cvk", "locked_v30.cvk"}) {
        CScriptDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(wxString(CANTIVO_TEST_DATA "/scripts/") + name));
        const fs::path first = dir / (std::string("a_") + name);
        const fs::path second = dir / (std::string("b_") + name);
        ASSERT_TRUE(doc.OnSaveDocument(first.string()));
        CScriptDoc again;
        ASSERT_TRUE(again.OnOpenDocument(first.string()));
        EXPECT_EQ(again.Version, doc.Version);
        ASSERT_TRUE(again.OnSaveDocument(second.string()));
        EXPECT_EQ(ReadBytes(first), ReadBytes(second)) << name;
    }
}

// A script is printed straight to the file while its cues are written: the bytes must be
// those the XML library prints for a document of the same cues, for every kind of cue,
// nested sections and titles that need escaping, at both versions, and the saved file
// must hold them whole.
TEST(ScriptXml, PrintedStraightAsTheLibraryPrintsItsDocument)
{
    MessageBoxes boxes;
    const fs::path dir = testsupport::MakeTempDir("straight");
    CScriptDoc doc;
    for (const char* record : {"bible-cue", "comment", "image-cue", "key-cue", "loop-cue", "lyric-cue", "section",
                               "sound-cue", "text-cue", "video-cue"}) {
        pugi::xml_document in;
        const std::string bytes = ReadBytes(std::string(CANTIVO_TEST_DATA "/records/") + record + ".v40.xml");
        ASSERT_TRUE(ParseXmlDocument(in, bytes.data(), bytes.size())) << record;
        XmlExchangeContext ctx;
        ctx.version = 40;
        std::unique_ptr<CMainItem> cue = ReadItemXml("CueN0", in.child("Cantivo_Document"), ctx);
        ASSERT_TRUE(cue) << record;
        doc.Cues.Add(cue.release());
    }
    AddSectionWithTwoChildren(doc);
    AddCue(doc.Cues, Comment(wxString::FromUTF8("Tom & \"Jerry\" <'x'> \f\v\x01\t A\u00f1o \u2014 \U0001F3B5"), 30));
    for (int32_t version : {40, 30}) {
        pugi::xml_document tree;
        tree.append_child("Cantivo_Document");
        int32_t v = version, locked = 1, packed = 0;
        ExchangeCueListXml(tree, true, doc.Cues, v, locked, packed, wxString());
        struct Writer : pugi::xml_writer {
            std::string out;
            void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
        } printed;
        tree.save(printed, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
        const std::string expected = kScriptXmlDeclaration + printed.out + "\r\n";
        EXPECT_GT(expected.size(), 80000u);   // more than one piece of the writer
        EXPECT_EQ(WriteScriptXml(doc.Cues, version, 1, 0), expected) << version;

        doc.Version = version;
        doc.Locked = 1;
        const fs::path saved = dir / ("v" + std::to_string(version) + ".cvk");
        ASSERT_TRUE(doc.OnSaveDocument(saved.string()));
        EXPECT_EQ(ReadBytes(saved), expected) << version;
    }
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

// A script is parsed in the bytes read, each element's leading text held in the element
// itself; a file laid out with line breaks and indents, whose long texts mix text and
// markup, must read as the usual parse of the same bytes reads it.
TEST(ScriptXml, LaidOutFileWithMarkupInTextsReadsAsTheUsualParse)
{
    MessageBoxes boxes;
    const fs::path dir = testsupport::MakeTempDir("mixed");
    std::string bytes = ReadBytes(CANTIVO_TEST_DATA "/records/lyric-cue.v40.xml");
    const auto replace = [&](const std::string& from, const std::string& to) {
        const size_t at = bytes.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        bytes.replace(at, from.size(), to);
    };
    replace("<Version>40</Version>", "<Version>40</Version>\n  <Locked>0</Locked>\n  <TotalCues>1</TotalCues>");
    replace("<strText>Amazing grace how sweet</strText>",
            "<strText>Amazing <b>grace &amp;amp;<i> how</i></b> sweet<br/></strText>");
    replace("<Info>info", "<Info><p>Notes</p>\n info");
    const fs::path path = dir / "laid-out.cvk";
    WriteBytes(path, bytes);

    CScriptDoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(path.string()));
    pugi::xml_document usual;
    ASSERT_TRUE(ParseScriptXml(bytes, usual));
    CMainItemArray cues;
    int32_t version = 0, locked = 0, packed = 0;
    ExchangeCueListXml(usual, false, cues, version, locked, packed, wxString());
    const std::string expected = WriteScriptXml(cues, 40, 0, 0);
    cues.DeleteAll();
    EXPECT_EQ(WriteScriptXml(opened.Cues, 40, 0, 0), expected);
    EXPECT_NE(expected.find("<strText>Amazing &amp;lt;b&amp;gt;grace &amp;amp;&amp;lt;i&amp;gt; how"),
              std::string::npos);
    EXPECT_NE(expected.find("<Info>&amp;lt;p&amp;gt;Notes&amp;lt;/p&amp;gt;\n info"), std::string::npos);
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST(ScriptXml, StrayControlByteRecoveredOnlyInVersion4Files)
{
    MessageBoxes boxes;
    const fs::path dir = testsupport::MakeTempDir("stray");
    CScriptDoc doc;
    AddCue(doc.Cues, Comment(wxString::FromUTF8("Año nuevo"), 1));
    for (int version : {40, 30}) {
        std::string bytes = WriteScriptXml(doc.Cues, version, 0, 0);
        const size_t at = bytes.find("nuevo");
        ASSERT_NE(at, std::string::npos);
        bytes.insert(at, "\x0C");
        const fs::path p = dir / wxString::Format("v%d.cvk", version).ToStdString();
        WriteBytes(p, bytes);
        CScriptDoc back;
        const bool ok = back.OnOpenDocument(p.string());
        if (version == 40) {
            ASSERT_TRUE(ok);
            ASSERT_EQ(back.Cues.GetSize(), 1);
            EXPECT_EQ(back.CueAt(0)->Title, wxString::FromUTF8("Año  nuevo"));
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(back.Cues.GetSize(), 0);
        }
    }
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_TRUE(boxes.Texts()[0].StartsWith("Failed to open document: "));
}

TEST(ScriptXml, ByteScreeningAtEveryOffset)
{
    // What the reader lets through to the XML parser and what sends a file to the
    // recovery (which refuses anything but a version 4 script), wherever in the
    // text the bytes fall: UTF-8 as the framework's converter takes it, overlong
    // three-byte forms included, and no control bytes but tab and line ends.
    struct Case { const char* bytes; bool parsed; };
    const Case cases[] = {
        {"\t\r\n", true},         {"\xC3\xA9", true},     {"\xE2\x82\xAC", true},
        {"\xF0\x9F\x8E\xB5", true}, {"\xE0\x80\xA1", true}, {"\x01", false},
        {"\x1F", false},             {"\xC0\xA1", false},    {"\xC3(", false},
        {"\xE2\x82", false},        {"\xF5\x80\x80\x80", false}, {"\xFF", false},
    };
    for (const Case& c : cases) {
        for (size_t pad = 0; pad < 17; ++pad) {
            const std::string text = "<Other>" + std::string(pad, 'x') + c.bytes + "</Other>";
            pugi::xml_document doc;
            EXPECT_EQ(ParseScriptXml(text, doc), c.parsed) << testing::PrintToString(c.bytes) << " after " << pad;
            // Broken UTF-8 at the very end of the file.
            pugi::xml_document tail;
            if (!c.parsed) {
                EXPECT_FALSE(ParseScriptXml("<Other/>" + std::string(pad, ' ') + c.bytes, tail));
            }
        }
    }
}

TEST(ScriptXml, OldVersionOrMissingElementsRefused)
{
    MessageBoxes boxes;
    const fs::path dir = testsupport::MakeTempDir("refuse");
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Cantivo_Document>";
    const std::vector<std::string> bodies = {
        "<Version>25</Version><Locked>0</Locked><TotalCues>0</TotalCues></Cantivo_Document>",
        "<Version>40</Version><Locked>0</Locked><TotalCues>2</TotalCues><CueN0><CueType>6</CueType></CueN0></Cantivo_Document>",
        "<Version>40</Version><TotalCues>0</TotalCues></Cantivo_Document>",
    };
    for (size_t i = 0; i < bodies.size(); ++i) {
        const fs::path p = dir / ("r" + std::to_string(i) + ".cvk");
        WriteBytes(p, head + bodies[i]);
        CScriptDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(p.string())) << i;
        EXPECT_EQ(doc.Cues.GetSize(), 0);
    }
    EXPECT_EQ(boxes.Texts().size(), bodies.size());
    // A file without "Packed" reads as unpacked; the quiet carrier reports nothing.
    const fs::path p = dir / "nopacked.cvk";
    WriteBytes(p, head + "<Version>40</Version><Locked>0</Locked><TotalCues>0</TotalCues></Cantivo_Document>");
    CScriptDoc quiet(true);
    EXPECT_TRUE(quiet.OnOpenDocument(p.string()));
    EXPECT_EQ(quiet.Packed, 0);
}

TEST(ScriptBinary, HandMadeFilesRead)
{
    CMainScriptDoc cvm;
    ASSERT_TRUE(cvm.OnOpenDocument(CANTIVO_TEST_DATA "/scripts/old_binary.cvm"));
    EXPECT_EQ(cvm.Version, 25);
    ASSERT_EQ(cvm.Cues.GetSize(), 3);
    EXPECT_EQ(cvm.CueAt(0)->Title, "Call to worship");
    EXPECT_EQ(cvm.CueAt(0)->CueNameType, 1);   // an old comment's title is its name
    auto* loop = dynamic_cast<CLoopItem*>(cvm.CueAt(1));
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->PlayTimes, 2);
    auto* section = dynamic_cast<CSectionItem*>(cvm.CueAt(2));
    ASSERT_NE(section, nullptr);
    ASSERT_EQ(section->Children.GetSize(), 1);
    EXPECT_EQ(section->Children[0]->Index, 3);

    CScriptDoc box;
    ASSERT_TRUE(box.OnOpenDocument(CANTIVO_TEST_DATA "/scripts/old_box.box"));
    EXPECT_EQ(box.Version, 20);   // "QLB3" and no name string
    ASSERT_EQ(box.Cues.GetSize(), 2);
    EXPECT_EQ(box.CueAt(1)->Title, wxString::FromUTF8("Zweite Zeile ä"));

    CScriptDoc empty;
    ASSERT_TRUE(empty.OnOpenDocument(CANTIVO_TEST_DATA "/scripts/empty.cvm"));
    EXPECT_EQ(empty.Cues.GetSize(), 0);
    EXPECT_FALSE(empty.IsModified());
}

TEST(ScriptBinary, TagFollowsExtensionAndRoundTrips)
{
    const fs::path dir = testsupport::MakeTempDir("bin");
    CScriptDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(CANTIVO_TEST_DATA "/scripts/old_binary.cvm"));
    struct Case { const char* file; const char* tag; };
    for (Case c : {Case{"UPPER.BOX", "QLB4"}, Case{"lower.box", "QLB4"}, Case{"plain.cvm", "QLS4"}}) {
        const fs::path p = dir / c.file;
        ASSERT_TRUE(doc.OnSaveDocument(p.string()));
        const std::string bytes = ReadBytes(p);
        EXPECT_EQ(bytes.substr(0, 4), c.tag) << c.file;
        if (c.tag[2] == 'S') {
            EXPECT_EQ(bytes.substr(4, 4), std::string("\xFF\xFE\xFF\x00", 4));   // empty name
        }
        CScriptDoc back;
        ASSERT_TRUE(back.OnOpenDocument(p.string()));
        EXPECT_EQ(back.Version, 25);
        ASSERT_EQ(back.Cues.GetSize(), 3);
        EXPECT_EQ(back.CueAt(2)->GetCueType(), CueTypeSection);
    }
}

namespace {

// A video cue with the short record of the old files: title and soundtrack source.
class OldVideoCue : public CMediaItem {
public:
    OldVideoCue() : CMediaItem(CueTypeVideo) {}
    void Store(CArchive& ar, int) const override
    {
        ar << int32_t(CueTypeVideo) << Title << Soundtrack.SourceType;
    }
    void Load(CArchive& ar, int) override { ar >> Title >> Soundtrack.SourceType; }
};

} // namespace

TEST(ScriptBinary, VideoWithSoundtrackFileCountsTwice)
{
    ItemCreatorFn previous = SetItemCreator(CueTypeVideo, [] { return std::make_unique<OldVideoCue>(); });
    const fs::path p = fs::path(testsupport::MakeTempDir("video")) / "v.cvm";
    {
        CScriptDoc doc;
        doc.Version = 25;
        auto video = std::make_unique<OldVideoCue>();
        video->Title = "clip";
        video->Soundtrack.SourceType = kSourceFile;
        AddCue(doc.Cues, std::move(video));
        ASSERT_TRUE(doc.OnSaveDocument(p.string()));
    }
    const std::string bytes = ReadBytes(p);
    EXPECT_EQ(bytes.substr(8, 4), std::string("\x02\x00\x00\x00", 4));
    CScriptDoc back;
    EXPECT_TRUE(back.OnOpenDocument(p.string()));
    EXPECT_EQ(back.Cues.GetSize(), 1);
    SetItemCreator(CueTypeVideo, previous);
}

TEST(ScriptFiles, DamagedInputsRefusedCleanly)
{
    MessageBoxes boxes;
    const fs::path dir = testsupport::MakeTempDir("damaged");
    std::vector<std::string> sources = {ReadBytes(CANTIVO_TEST_DATA "/scripts/sections_v40.cvk"),
                                        ReadBytes(CANTIVO_TEST_DATA "/scripts/old_binary.cvm")};
    int refused = 0, cases = 0;
    for (const std::string& good : sources) {
        std::vector<std::string> variants;
        for (size_t cut : {size_t(3), size_t(4), size_t(9), good.size() / 3, good.size() / 2, good.size() - 20})
            variants.push_back(good.substr(0, cut));
        for (size_t at : {size_t(2), size_t(8), good.size() / 2, good.size() - 30}) {
            std::string flipped = good;
            flipped[at] = static_cast<char>(flipped[at] ^ 0x5A);
            variants.push_back(flipped);
        }
        std::string huge = good;
        if (good.compare(0, 4, "QLS4") == 0)
            huge.replace(12, 4, std::string("\xFF\xFF\xFF\x7F", 4));   // a cue count far past the end
        variants.push_back(huge);
        variants.push_back(std::string("not a script at all"));
        for (const std::string& bytes : variants) {
            const fs::path p = dir / ("d" + std::to_string(cases++) + ".cvk");
            WriteBytes(p, bytes);
            CMainScriptDoc doc;
            if (!doc.OnOpenDocument(p.string())) {
                ++refused;
                EXPECT_EQ(doc.Cues.GetSize(), 0);
            }
        }
    }
    EXPECT_GT(refused, cases / 2);
    EXPECT_EQ(boxes.Texts().size(), static_cast<size_t>(refused));
    for (const wxString& text : boxes.Texts())
        EXPECT_TRUE(text.StartsWith("Failed to open document: ")) << text;
    CScriptDoc missing;
    EXPECT_FALSE(missing.OnOpenDocument((dir / "nothing-here.cvk").string()));
}

TEST(ScriptFiles, FailedSaveKeepsOldFileByteForByte)
{
    MessageBoxes boxes;
    const fs::path dir = testsupport::MakeTempDir("failsave");
    const fs::path target = dir / "service.cvk";
    CScriptDoc doc;
    AddCue(doc.Cues, Comment("first", 1));
    ASSERT_TRUE(doc.OnSaveDocument(target.string()));
    const std::string before = ReadBytes(target);

    // The writer breaks off midway through the cues.
    AddCue(doc.Cues, Comment("second", 2));
    AddCue(doc.Cues, std::make_unique<FaultyCue>());
    doc.SetModifiedFlag(true);
    EXPECT_FALSE(doc.OnSaveDocument(target.string()));
    EXPECT_EQ(ReadBytes(target), before);
    EXPECT_TRUE(doc.IsModified());

    // The file cannot be replaced: the name is taken by a folder.
    doc.Cues.RemoveAt(2);
    fs::create_directory(dir / "taken.cvk");
    EXPECT_FALSE(doc.OnSaveDocument((dir / "taken.cvk").string()));

    ASSERT_EQ(boxes.Texts().size(), 2u);
    EXPECT_EQ(boxes.Texts()[0], "Failed to save document: " + target.string());
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);   // no temporary file left behind
}

TEST(ScriptDocument, SaveAsksForNameForOlderFormats)
{
    MessageBoxes boxes;
    const fs::path dir = testsupport::MakeTempDir("saveas");
    std::vector<wxString> offered;
    std::vector<int> answers;
    CScriptDoc::SetSaveNameChooser([&](wxString& name, int& filter) {
        offered.push_back(name);
        if (answers.empty())
            return false;
        filter = answers.front();
        answers.erase(answers.begin());
        name = (dir / "chosen").string();
        return true;
    });
    CMainScriptDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(CANTIVO_TEST_DATA "/scripts/locked_v30.cvk"));
    const wxString path = doc.GetPathName();
    // A 3.5 script always asks; cancelling leaves version 4.
    EXPECT_FALSE(doc.DoSave(path, true));
    EXPECT_EQ(doc.Version, 40);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_TRUE(offered[0].EndsWith("locked_v30"));

    // The 3.5 entry, declined, asks again with the chosen name; accepted, writes 3.5.
    answers = {1, 1};
    MessageBoxTestMode::QueueAnswer(IDNO);
    MessageBoxTestMode::QueueAnswer(IDYES);
    offered.clear();
    EXPECT_TRUE(doc.DoSave(wxString(), true));
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[1], (dir / "chosen").string());
    EXPECT_EQ(doc.Version, 30);
    EXPECT_EQ(doc.GetPathName(), (dir / "chosen.cvk").string());
    EXPECT_TRUE(ReadBytes(dir / "chosen.cvk").find("<Version>30</Version>") != std::string::npos);

    // A new script titled "Evening #2" offers "Evening ".
    CMainScriptDoc fresh;
    fresh.OnNewDocument();
    fresh.SetTitle("Evening #2");
    offered.clear();
    EXPECT_FALSE(fresh.DoSave(wxString(), true));
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0], "Evening ");
    CScriptDoc::SetSaveNameChooser(nullptr);
}

TEST(ScriptDocument, SaveModifiedAsksByPlace)
{
    MessageBoxes boxes;
    CMainScriptDoc main;
    main.OnNewDocument();
    main.SetModifiedFlag(true);
    MessageBoxTestMode::QueueAnswer(IDNO);
    EXPECT_TRUE(main.SaveModified());
    CScriptDoc deck;
    deck.SetPathName("/tmp/deck.cvk", false);
    deck.SetModifiedFlag(true);
    MessageBoxTestMode::QueueAnswer(IDCANCEL);
    EXPECT_FALSE(deck.SaveModified());
    ASSERT_EQ(boxes.Texts().size(), 2u);
    EXPECT_EQ(boxes.Texts()[0], "Save changes to Script pane: New Script?");
    EXPECT_EQ(boxes.Texts()[1], "Save changes to Cue Deck: deck.cvk?");
}

TEST(ScriptDocument, NestingNumbersAndUniqueNumbers)
{
    CMainScriptDoc doc;
    auto section = std::make_unique<CSectionItem>();
    section->ChildrenCount = 2;
    AddCue(doc.Cues, std::move(section));
    for (int i = 0; i < 3; ++i)
        AddCue(doc.Cues, Comment(wxString::Format("c%d", i), i == 2 ? 7 : -1));
    doc.NestAndNumberCues();
    ASSERT_EQ(doc.Cues.GetSize(), 2);   // the third cue stays top-level
    auto* s = dynamic_cast<CSectionItem*>(doc.CueAt(0));
    ASSERT_EQ(s->Children.GetSize(), 2);
    EXPECT_EQ(doc.CueAt(1)->Index, 3);
    EXPECT_EQ(doc.FindItem(2, false)->Title, "c1");
    EXPECT_EQ(doc.FindItem(7, true), doc.CueAt(1));
    EXPECT_EQ(doc.NextUniqueNumber, 8);

    std::vector<CMainItem*> flat;
    doc.FillItemList(flat);
    ASSERT_EQ(flat.size(), 3u);
    EXPECT_EQ(flat[0]->Title, "c0");

    // Two cues sharing a number: the second gets the next free one.
    doc.SetModifiedFlag(false);
    doc.CueAt(1)->UniqueNumber = static_cast<CMainItem*>(s->Children[0])->UniqueNumber;
    doc.ComputeNextUniqueNumber();
    const int32_t next = doc.NextUniqueNumber;
    doc.MakeUniqueNumbersDistinct();
    EXPECT_EQ(doc.CueAt(1)->UniqueNumber, next);
    EXPECT_TRUE(doc.IsModified());

    // A cue whose Index lies past the end is appended.
    CMainItemArray list;
    AddCue(list, Comment("late", 50))->Index = 99;
    doc.InsertItems(list, false);
    list.RemoveAll();
    EXPECT_EQ(doc.CueAt(doc.Cues.GetSize() - 1)->Title, "late");
    EXPECT_EQ(doc.CueAt(doc.Cues.GetSize() - 1)->Index, 4);
}

// Several cues inserted at once land where inserting them one after another puts them,
// a child placed by its section's number after an insertion above the section included.
TEST(ScriptDocument, InsertingSeveralCuesPlacesThemAsOneByOne)
{
    struct NewCue {
        const char* title;
        int32_t index;
        bool intoSection;
    };
    const std::vector<std::vector<NewCue>> lists = {
        {{"above", 0, false}, {"inside", 3, true}},
        {{"inside", 2, true}, {"below", 5, false}},
        {{"last", 4, false}, {"first", 0, false}, {"inside", 2, true}},
    };
    const auto layout = [](const std::vector<NewCue>& cues, bool together) {
        CMainScriptDoc doc;
        CSectionItem* section = AddSectionWithTwoChildren(doc);
        AddCue(doc.Cues, Comment("after", 2));
        doc.RenumberCues();
        CMainItemArray list;
        for (const NewCue& c : cues) {
            CCommentItem* cue = AddCue(list, Comment(c.title, -1));
            cue->Index = c.index;
            cue->Parent = c.intoSection ? section : nullptr;
            if (!together) {
                doc.InsertItems(list, false);
                list.RemoveAll();
            }
        }
        doc.InsertItems(list, false);
        list.RemoveAll();
        std::vector<CMainItem*> flat;
        doc.FillItemList(flat);
        wxString text;
        for (CMainItem* cue : flat)
            text += wxString::Format("%s@%d%s ", cue->GetName(), cue->Index, cue->Parent ? "^" : "");
        return text;
    };
    for (const auto& cues : lists)
        EXPECT_EQ(layout(cues, true), layout(cues, false)) << cues[0].title;
}

TEST(ScriptDocument, ColorCues)
{
    CMainScriptDoc doc;
    auto black = doc.CreateColorCue(33315);
    auto& media = static_cast<CMediaItem&>(*black);
    EXPECT_EQ(media.GetCueType(), CueTypeImage);
    EXPECT_EQ(media.Background.SourceType, kSourceColor);
    EXPECT_EQ(media.GetName(), "Black");
    EXPECT_EQ(static_cast<CMediaItem&>(*doc.CreateColorCue(33316)).Background.BackgroundColor, 0xFFFFFF);
}

// Every script of the fixture folders (and of CANTIVO_EXTRA_FIXTURES) opens or is refused
// without a crash; XML scripts re-saved at their version read back to the same file.
TEST(ScriptFiles, Corpus)
{
    MessageBoxes boxes;
    std::vector<fs::path> folders = {fs::path(CANTIVO_TEST_DATA) / "scripts"};
    if (const char* extra = std::getenv("CANTIVO_EXTRA_FIXTURES")) {
        std::string list = extra;
        size_t start = 0;
        while (start <= list.size()) {
            const size_t colon = list.find(':', start);
            const std::string part = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
            if (!part.empty())
                folders.emplace_back(part);
            if (colon == std::string::npos)
                break;
            start = colon + 1;
        }
    }
    const fs::path out = testsupport::MakeTempDir("corpus");
    int opened = 0, n = 0;
    for (const fs::path& folder : folders) {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::string ext = it->path().extension().string();
            for (char& c : ext)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (!it->is_regular_file() || (ext != ".cvk" && ext != ".cvm" && ext != ".box"))
                continue;
            CMainScriptDoc doc;
            if (!doc.OnOpenDocument(it->path().string()))
                continue;
            ++opened;
            if (ReadBytes(it->path()).compare(0, 5, "<?xml") != 0)
                continue;
            const fs::path a = out / ("a" + std::to_string(n) + ".cvk");
            const fs::path b = out / ("b" + std::to_string(n++) + ".cvk");
            ASSERT_TRUE(doc.OnSaveDocument(a.string())) << it->path();
            CMainScriptDoc again;
            ASSERT_TRUE(again.OnOpenDocument(a.string())) << it->path();
            ASSERT_TRUE(again.OnSaveDocument(b.string()));
            EXPECT_EQ(ReadBytes(a), ReadBytes(b)) << it->path();
        }
    }
    EXPECT_GE(opened, 5);
}

// ---------------------------------------------------------------------------
// What an old binary script may make

namespace {

// Little-endian bytes of the framework archive, written by hand.
struct Bytes {
    std::string out;
    Bytes& I32(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
        return *this;
    }
    Bytes& U16(uint16_t v)
    {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>(v >> 8);
        return *this;
    }
    Bytes& U8(uint8_t v)
    {
        out += static_cast<char>(v);
        return *this;
    }
    // The 8-bit string form: one length byte below 255, then the bytes.
    Bytes& Str(const std::string& s)
    {
        U8(static_cast<uint8_t>(s.size()));
        out += s;
        return *this;
    }
    Bytes& Zeros(int count)
    {
        for (int i = 0; i < count; ++i)
            I32(0);
        return *this;
    }
};

// One text cue record of a version 1.0/1.1 script (archive version 10 or 11): the old
// media record, the old text part and a page count, with no page text at all.
void AppendOldTextCue(Bytes& b, const std::string& title, int32_t pages)
{
    b.I32(CueTypeText);
    b.Str(title);                 // pre-notes part: the title only
    b.Str("");                    // foreground path
    b.I32(0).I32(5000).I32(0).I32(1).I32(-1).I32(0).I32(0);   // advance, time, skip, play times, unique, loop, reserved
    b.U16(0).U16(0);              // volume, mute
    b.Str("");                    // notes
    b.I32(0);                     // background layout kind
    b.I32(1).Zeros(2).I32(1).I32(1).I32(0).I32(0).I32(0).I32(0);   // picture layout with two old values
    b.I32(0);                     // background colour
    b.Zeros(4);                   // play, reserved, no soundtrack file, reserved
    b.I32(0).I32(0);              // transition, grain
    b.Str("");                    // soundtrack path
    b.Zeros(5);                   // loop, step delay, sub-transition, two reserved
    b.Str("");                    // background path
    b.I32(0);                     // top indent
    b.Str("Arial").I32(0).I32(480).I32(0).I32(0).U8(0).U8(0);   // character format, old form
    b.U16(0).I32(0).I32(0).I32(0).U16(1);                         // paragraph format, old form
    b.I32(pages).Zeros(3);        // page count and three ignored values
    b.I32(0).I32(35 | (35 << 16)).Zeros(3);                       // text effect, old form
}

std::string OldTextScript(const char* tag, int cues, int32_t pages)
{
    Bytes b;
    b.out = tag;
    if (tag[2] == 'S')
        b.Str("");
    b.I32(cues);
    for (int i = 0; i < cues; ++i)
        AppendOldTextCue(b, "Page " + std::to_string(i), pages);
    return b.out;
}

} // namespace

TEST(ScriptBinary, OldTextCuesMakeTheirPages)
{
    const fs::path dir = testsupport::MakeTempDir("oldtext");
    // The last case is one cue of the most pages its file may stand for: one a byte.
    struct Case { const char* tag; const char* file; int cues; int32_t pages; int made; };
    const int32_t most = int32_t(OldTextScript("QLS2", 1, 0).size());
    for (Case c : {Case{"QLS1", "a.cvm", 2, 3, 3}, Case{"QLB2", "b.box", 2, 0, 1},
                   Case{"QLS2", "c.cvm", 1, most, most}}) {
        const fs::path p = dir / c.file;
        WriteBytes(p, OldTextScript(c.tag, c.cues, c.pages));
        CMainScriptDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(p.string())) << c.file;
        ASSERT_EQ(doc.Cues.GetSize(), c.cues);
        EXPECT_EQ(doc.CueAt(c.cues - 1)->Title, "Page " + std::to_string(c.cues - 1));
        EXPECT_EQ(doc.CueAt(c.cues - 1)->GetPageCount(), c.made) << c.file;
        EXPECT_EQ(doc.Version, c.tag[3] == '1' ? 10 : 11);
    }
}

// Every cue of a small file claims the most pages an old record may, or one cue a page
// more than its file has bytes: the file is refused as a whole before it can grow into
// a million slides, or its pages take seconds to lay out.
TEST(ScriptBinary, PageClaimsBeyondTheFileRefused)
{
    MessageBoxes boxes;
    const fs::path dir = testsupport::MakeTempDir("amplify");
    struct Case { const char* tag; int cues; int32_t pages; };
    const int32_t bytesOfOne = int32_t(OldTextScript("QLS2", 1, 0).size());
    for (Case c : {Case{"QLB1", 120, 10000}, Case{"QLS2", 120, 10000}, Case{"QLS2", 1, 10000},
                   Case{"QLS2", 1, bytesOfOne + 1}}) {
        const fs::path p = dir / (std::string(c.tag) + "-" + std::to_string(c.cues) + "-" + std::to_string(c.pages) + ".box");
        const std::string bytes = OldTextScript(c.tag, c.cues, c.pages);
        ASSERT_LT(bytes.size(), 30000u);
        WriteBytes(p, bytes);
        CMainScriptDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(p.string())) << p;
        EXPECT_EQ(doc.Cues.GetSize(), 0);
    }
    ASSERT_EQ(boxes.Texts().size(), 4u);
    for (const wxString& text : boxes.Texts())
        EXPECT_TRUE(text.StartsWith("Failed to open document: ")) << text;
}

// Pages that no bytes stand for are bounded per file however large the file is: a
// megabyte of such claims made a quarter of a million slides. Both files are large
// enough for their cues and pages by size; only the pages without bytes differ.
TEST(ScriptBinary, PagesWithoutBytesHaveAFixedBoundPerFile)
{
    MessageBoxes boxes;
    const fs::path dir = testsupport::MakeTempDir("unbacked");
    struct Case { int pagedCues; bool opens; };
    for (Case c : {Case{400, true}, Case{600, false}}) {
        Bytes b;
        b.out = "QLS2";
        b.Str("");
        const int cues = 3000;
        b.I32(cues);
        for (int i = 0; i < cues; ++i)
            AppendOldTextCue(b, "Page " + std::to_string(i), i < c.pagedCues ? 100 : 0);
        ASSERT_GT(b.out.size(), 480000u);
        const fs::path p = dir / ("old" + std::to_string(c.pagedCues) + ".box");
        WriteBytes(p, b.out);
        CMainScriptDoc doc;
        EXPECT_EQ(doc.OnOpenDocument(p.string()), c.opens) << c.pagedCues;
        EXPECT_EQ(doc.Cues.GetSize(), c.opens ? cues : 0);
    }
    EXPECT_EQ(boxes.Texts().size(), 1u);
}

// ---------------------------------------------------------------------------
// Status progress of the cue-list exchanges

TEST(ScriptFiles, CueListExchangesShowTheStatusProgress)
{
    const fs::path dir = testsupport::MakeTempDir("progress");
    RecordingProgress progress;

    // XML: five cue elements from three top-level entries (a section with two children).
    CScriptDoc doc;
    AddCue(doc.Cues, Comment("first", 1));
    auto* section = AddSectionWithTwoChildren(doc);
    ASSERT_EQ(section->Children.GetSize(), 2);
    AddCue(doc.Cues, Comment("last", 9));
    ASSERT_EQ(doc.Cues.GetSize(), 3);
    const fs::path xml = dir / "five.cvk";
    ASSERT_TRUE(doc.OnSaveDocument(xml.string()));
    EXPECT_EQ(progress.Take(), ProgressRun("Save cues", 5, 3));
    CScriptDoc back;
    ASSERT_TRUE(back.OnOpenDocument(xml.string()));
    EXPECT_EQ(progress.Take(), ProgressRun("Load cues", 5, 5));

    // A single cue element shows no progress.
    CScriptDoc single;
    AddCue(single.Cues, Comment("only", 1));
    const fs::path one = dir / "one.cvk";
    ASSERT_TRUE(single.OnSaveDocument(one.string()));
    ASSERT_TRUE(back.OnOpenDocument(one.string()));
    EXPECT_TRUE(progress.Take().empty());

    // Binary: one step per top-level record, in both directions.
    CScriptDoc old;
    ASSERT_TRUE(old.OnOpenDocument(CANTIVO_TEST_DATA "/scripts/old_binary.cvm"));
    EXPECT_EQ(progress.Take(), ProgressRun("Load cues", 3, 3));
    const fs::path cvm = dir / "old.cvm";
    ASSERT_TRUE(old.OnSaveDocument(cvm.string()));
    EXPECT_EQ(progress.Take(), ProgressRun("Save cues", 3, 3));

    // A file refused part-way still closes the progress.
    MessageBoxes boxes;
    const fs::path cut = dir / "cut.cvm";
    const std::string bytes = ReadBytes(cvm);
    WriteBytes(cut, bytes.substr(0, bytes.size() - 10));
    EXPECT_FALSE(back.OnOpenDocument(cut.string()));
    const std::vector<std::string> refused = progress.Take();
    ASSERT_FALSE(refused.empty());
    EXPECT_EQ(refused.front(), "Begin 0 2 Load cues");
    EXPECT_EQ(refused.back(), "End");
}

// Binary scripts of the older forms (a deck of version 2 cues here) were saved with the
// newest tag but their cues in the form they were read from, so the saved file no longer
// opened. Saved again, each opens with the same cues.
TEST(OlderBinaryScripts, SavedAgainTheyOpenWithTheSameCues)
{
    const fs::path folder = testsupport::MakeTempDir("older-binary");
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(CANTIVO_TEST_DATA) / "deck-overflow")) {
        SCOPED_TRACE(entry.path().filename().string());
        CScriptDoc doc(true);
        if (!doc.OnOpenDocument(wxString::FromUTF8(entry.path().string())))
            continue;
        std::vector<CMainItem*> cues;
        doc.FillItemList(cues);
        const wxString saved = wxString::FromUTF8((folder / entry.path().filename()).string());
        ASSERT_TRUE(doc.OnSaveDocument(saved));
        CScriptDoc again(true);
        ASSERT_TRUE(again.OnOpenDocument(saved));
        std::vector<CMainItem*> reread;
        again.FillItemList(reread);
        ASSERT_EQ(reread.size(), cues.size());
        for (size_t i = 0; i < cues.size(); ++i) {
            EXPECT_EQ(reread[i]->GetCueType(), cues[i]->GetCueType()) << i;
            EXPECT_EQ(reread[i]->Title, cues[i]->Title) << i;
        }
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// Ending on a termination request: a changed script is saved with no question, to its own
// file when it may be written, else to a new file beside the user's scripts that takes
// no other file's place; the script's own file is left as it was.
TEST(ScriptFiles, EndingUnaskedSavesAChangedScriptWithoutTakingAnyFilesPlace)
{
    const fs::path dir = testsupport::MakeTempDir("unattended");
    const fs::path scripts = dir / "scripts";
    fs::create_directories(scripts);
    MessageBoxes boxes;
    struct Case {
        const char* name;
        const char* file;   // in dir; none for a new script
        int version;
        bool readOnly;
        const char* savedAs;   // relative to dir
    } cases[] = {
        {"own file", "own.cvk", 40, false, "own.cvk"},
        {"new script", nullptr, 40, false, "scripts/New Script.cvk"},
        {"second new script", nullptr, 40, false, "scripts/New Script (2).cvk"},
        {"read-only file", "fixed.cvk", 40, true, "scripts/fixed.cvk"},
        {"older format", "old.cvk", 30, false, "scripts/old.cvk"},
    };
    CScriptDoc::SetUnattendedSave(true, scripts.string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string before;
        CMainScriptDoc doc;
        if (c.file) {
            CScriptDoc original;
            original.Version = c.version;
            AddCue(original.Cues, Comment("first", 1));
            ASSERT_TRUE(original.OnSaveDocument((dir / c.file).string()));
            before = ReadBytes(dir / c.file);
            ASSERT_TRUE(doc.OnOpenDocument((dir / c.file).string()));
            doc.ReadOnly = c.readOnly ? 1 : 0;
        } else {
            doc.OnNewDocument();
        }
        AddCue(doc.Cues, Comment("added", 99));
        doc.SetModifiedFlag(true);
        EXPECT_TRUE(doc.SaveModified());
        EXPECT_FALSE(doc.IsModified());
        CScriptDoc back;
        ASSERT_TRUE(back.OnOpenDocument((dir / c.savedAs).string()));
        ASSERT_GT(back.Cues.GetSize(), 0);
        EXPECT_EQ(back.CueAt(back.Cues.GetSize() - 1)->Title, "added");
        if (c.file && dir / c.file != dir / c.savedAs) {
            EXPECT_EQ(ReadBytes(dir / c.file), before) << "the script's own file changed";
        }
    }
    // Without the scripts folder the script's own folder takes the copy.
    CScriptDoc::SetUnattendedSave(true, (dir / "gone").string());
    CMainScriptDoc fixed;
    ASSERT_TRUE(fixed.OnOpenDocument((dir / "fixed.cvk").string()));
    fixed.ReadOnly = 1;
    fixed.SetModifiedFlag(true);
    EXPECT_TRUE(fixed.SaveModified());
    EXPECT_TRUE(fs::exists(dir / "fixed (2).cvk"));
    CScriptDoc::SetUnattendedSave(false);
    EXPECT_TRUE(boxes.Texts().empty());
}

// A slide's layer that is as a new slide has it is not written to a current file, and
// the slide reads back the same; a layer that differs is written, and a slide with an
// advance of its own keeps all three. Files of the older format keep every layer.
TEST(ScriptXml, SlideLayersAsNewAreLeftOutOfCurrentFiles)
{
    std::unique_ptr<CMainItem> cue = CreateItemByCueType(CueTypeText, true);
    ASSERT_TRUE(cue);
    auto& text = static_cast<CMediaItem&>(*cue);
    text.Slides.RemoveAll();
    struct Case {
        const char* written;   // the layer elements the slide's element holds
        std::function<void(CVerse&)> change;
    };
    const std::vector<Case> cases = {
        {"", [](CVerse&) {}},
        {"B", [](CVerse& s) { s.Background.SourceType = kSourceColor; s.Background.BackgroundColor = 0x336699; }},
        {"FBS", [](CVerse& s) { s.Advance = 3; s.AdvanceTime = 2500; }},
        {"F", [](CVerse& s) { s.Foreground.PiconMark = 40; }},
        {"S", [](CVerse& s) { s.Soundtrack.PlayTimes = 2; }},
    };
    for (const Case& c : cases) {
        CVerse slide(SlideText);
        slide.Text = "page";
        c.change(slide);
        text.Slides.Add(slide);
    }
    for (int32_t version : {40, 30}) {
        CMainItemArray list;
        list.Add(cue.get());
        pugi::xml_document tree;
        tree.append_child("Cantivo_Document");
        int32_t v = version, locked = 0, packed = 0;
        ExchangeCueListXml(tree, true, list, v, locked, packed, wxString());
        list.RemoveAll();
        const pugi::xml_node slides = tree.child("Cantivo_Document").child("CueN0").child("PlayOrder");
        for (size_t i = 0; i < cases.size(); ++i) {
            const pugi::xml_node slide = slides.child(("Element" + std::to_string(i)).c_str());
            std::string written;
            for (const char* layer : {"Foreground", "Background", "Soundtrack"})
                if (slide.child(layer))
                    written += layer[0];
            EXPECT_EQ(written, version >= 40 ? std::string(cases[i].written) : "FBS") << version << " slide " << i;
        }
        if (version < 40)
            continue;
        CMainItemArray back;
        v = 0;
        ExchangeCueListXml(tree, false, back, v, locked, packed, wxString());
        ASSERT_EQ(back.GetSize(), 1);
        const auto& read = static_cast<CMediaItem&>(*back[0]);
        ASSERT_EQ(read.Slides.GetSize(), text.Slides.GetSize());
        for (int i = 0; i < read.Slides.GetSize(); ++i)
            EXPECT_TRUE(SameSlide(read.Slides[i], text.Slides[i])) << "slide " << i;
        back.DeleteAll();
    }
}

// The program reads a script once to see that it opens before letting the open one go;
// the open that follows takes those cues instead of reading the file again, but only for
// the same file unchanged, and only the very next read may take them.
TEST(ScriptDocument, AKeptReadServesOnlyTheNextOpenOfTheSameUnchangedFile)
{
    const fs::path dir = testsupport::MakeTempDir("keptread");
    const auto write = [&](const fs::path& path, const wxString& title) {
        CScriptDoc doc;
        AddCue(doc.Cues, Comment(title, 1));
        ASSERT_TRUE(doc.OnSaveDocument(path.string()));
    };
    const auto keep = [](const fs::path& path) {
        CScriptDoc probe;
        ASSERT_TRUE(probe.OnOpenDocument(path.string()));
        CScriptDoc::KeepReadForNextOpen(probe, path.string());
        EXPECT_TRUE(probe.Cues.IsEmpty());   // the kept cues left the probe
    };
    const auto titleOpened = [](const fs::path& path) {
        CMainScriptDoc doc;
        EXPECT_TRUE(doc.OnOpenDocument(path.string()));
        EXPECT_FALSE(doc.IsModified());
        return doc.Cues.GetSize() == 1 ? doc.CueAt(0)->Title : wxString("(none)");
    };
    const fs::path a = dir / "a.cvk", b = dir / "b.cvk";
    write(a, "first");
    write(b, "other");

    keep(a);
    EXPECT_EQ(titleOpened(a), "first");

    // Written again after the read (a longer title: another size): the file is read anew.
    keep(a);
    write(a, "second, longer");
    EXPECT_EQ(titleOpened(a), "second, longer");

    // Another file read first takes nothing, and the kept read is gone after it.
    keep(a);
    EXPECT_EQ(titleOpened(b), "other");
    write(a, "third");
    EXPECT_EQ(titleOpened(a), "third");
}

// What the read a piece at a time leaves to the whole-file reads: a byte an XML file may
// not hold (which those reads clean), and a file that cannot be read to its end.
TEST(ScriptXml, ReadInPiecesLeavesFaultsFoundLateToTheWholeRead)
{
    CScriptDoc written;
    AddSectionWithTwoChildren(written);
    written.RenumberCues();
    const std::string plain = WriteScriptXml(written.Cues, 40, 0, 0);
    std::string control = plain;
    control.insert(control.rfind("</Title>"), "\x01");
    const struct {
        const char* what;
        std::string bytes;
        ptrdiff_t failAt;   // the read fails once this much is read; -1 never
    } cases[] = {
        {"a control byte in the last cue", control, -1},
        {"the read failing in the last cue", plain, ptrdiff_t(plain.rfind("</Title>"))},
        {"the read failing after the root", plain, ptrdiff_t(plain.size()) - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        size_t at = 0;
        const FilePieceReader source = [&](char* to, size_t most) -> ptrdiff_t {
            if (c.failAt >= 0 && at >= size_t(c.failAt))
                return -1;
            size_t n = std::min<size_t>(most, c.bytes.size() - at);
            if (c.failAt >= 0)
                n = std::min(n, size_t(c.failAt) - at);
            std::memcpy(to, c.bytes.data() + at, n);
            at += n;
            return ptrdiff_t(n);
        };
        CMainItemArray cues;
        int32_t version = 7, locked = 7, packed = 7;
        EXPECT_FALSE(ReadCueListXmlInPieces(source, cues, version, locked, packed, wxString(), 64));
        EXPECT_TRUE(cues.IsEmpty());
        EXPECT_EQ(version, 7);
    }
}

TEST(ScriptXml, ReadByElementGivesTheWholeParsesCuesOrLeavesTheFile)
{
    MessageBoxes boxes;
    CScriptDoc written;
    AddSectionWithTwoChildren(written);
    AddCue(written.Cues, Comment("after <the> \"section\" & all", 20));
    written.RenumberCues();
    const std::string plain = WriteScriptXml(written.Cues, 40, 1, 0);
    std::string lyric = ReadBytes(CANTIVO_TEST_DATA "/records/lyric-cue.v40.xml");
    lyric.replace(lyric.find("<Version>40</Version>"), 21,
                  "<Version>40</Version>\n  <Locked>0</Locked>\n  <TotalCues>1</TotalCues>");
    const auto edited = [](std::string bytes, std::vector<std::pair<std::string, std::string>> edits) {
        for (const auto& [from, to] : edits) {
            const size_t at = bytes.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos)
                bytes.replace(at, from.size(), to);
        }
        return bytes;
    };
    const auto cueText = [&](int n) {
        const std::string open = "<CueN" + std::to_string(n) + ">", close = "</CueN" + std::to_string(n) + ">";
        const size_t at = plain.find(open);
        return plain.substr(at, plain.find(close) + close.size() - at);
    };
    const struct {
        const char* what;
        std::string bytes;
        bool byElement;
        // The read a piece of the file at a time: as the read by element unless told.
        int inPieces = -1;
    } cases[] = {
        {"as saved", plain, true},
        {"a lyric cue laid out", lyric, true},
        {"laid out, comments and instructions around and between",
         edited(plain, {{"<Cantivo_Document>", "<!-- made by hand -->\n<Cantivo_Document>\n <?note x?>"},
                        {"<CueN1>", "\n  <!-- a > b -->\n  <CueN1>"},
                        {"</Cantivo_Document>", "\n</Cantivo_Document >\n<!-- end -->\n"}}),
         true},
        {"cues out of order", edited(plain, {{cueText(0), ""}, {cueText(3), cueText(3) + cueText(0)}}), true},
        {"a name twice: the first counts", edited(plain, {{cueText(3), cueText(3) + edited(cueText(3), {{"after", "later"}})}}),
         true},
        {"CDATA, quoted '>' and an empty element inside a cue",
         edited(plain, {{"<Title>child 0</Title>", "<Title><![CDATA[child </Title> 0]]></Title><X a=\"1>2\" b='/>'/>"}}),
         true},
        {"a root with attributes", edited(plain, {{"<Cantivo_Document>", "<Cantivo_Document a=\"1\">"}}), false},
        {"a doctype", edited(plain, {{"<Cantivo_Document>", "<!DOCTYPE x><Cantivo_Document>"}}), false},
        {"text beside the elements", edited(plain, {{"<CueN1>", "stray<CueN1>"}}), false},
        {"a cue missing", edited(plain, {{cueText(2), ""}}), false},
        {"an end tag of another name", edited(plain, {{"</Title>", "</Titel>"}}), false},
        {"another root", edited(plain, {{"Cantivo_Document>", "Other>"}, {"/Cantivo_Document>", "/Other>"}}), false},
        {"bytes after the root", plain + "<more/>", false},
        {"cut short", plain.substr(0, plain.size() / 2), false},
        {"a head element after the cues", edited(plain, {{"<Locked>1</Locked>", ""}, {"</Cantivo_Document>", "<Locked>1</Locked></Cantivo_Document>"}}),
         true, false},
        {"an older binary file", std::string("QLS4\x01\x02") + plain, false},
        {"a byte-order mark first", "\xEF\xBB\xBF" + plain, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMainItemArray cues;
        cues.Add(Comment("there before", 99).release());
        int32_t version = 7, locked = 7, packed = 7;
        const bool read = ReadCueListXmlByElement(c.bytes, cues, version, locked, packed, wxString());
        EXPECT_EQ(read, c.byElement);
        // The same read a piece of the file at a time, pieces that cut every tag and
        // character, and pieces of the whole file at once.
        for (const size_t piece : {size_t(1), size_t(7), size_t(64), size_t(1) << 20}) {
            SCOPED_TRACE(piece);
            size_t at = 0;
            const FilePieceReader source = [&](char* to, size_t most) {
                const size_t n = std::min({most, piece, c.bytes.size() - at});
                std::memcpy(to, c.bytes.data() + at, n);
                at += n;
                return static_cast<ptrdiff_t>(n);
            };
            CMainItemArray inPieces;
            inPieces.Add(Comment("there before", 99).release());
            int32_t pieceVersion = 7, pieceLocked = 7, piecePacked = 7;
            const bool pieced =
                ReadCueListXmlInPieces(source, inPieces, pieceVersion, pieceLocked, piecePacked, wxString(), piece);
            EXPECT_EQ(pieced, c.inPieces < 0 ? c.byElement : c.inPieces != 0);
            if (pieced && read) {
                EXPECT_EQ(pieceVersion, version);
                EXPECT_EQ(pieceLocked, locked);
                EXPECT_EQ(piecePacked, packed);
                EXPECT_EQ(WriteScriptXml(inPieces, 40, 0, 0), WriteScriptXml(cues, 40, 0, 0));
            } else if (!pieced) {
                EXPECT_EQ(inPieces.GetSize(), 1);
                EXPECT_EQ(pieceVersion, 7);
            }
            inPieces.DeleteAll();
        }
        if (!read) {
            // Nothing added, nothing set.
            EXPECT_EQ(cues.GetSize(), 1);
            EXPECT_EQ(version, 7);
            cues.DeleteAll();
            continue;
        }
        pugi::xml_document whole;
        ASSERT_TRUE(ParseScriptXml(c.bytes, whole));
        CMainItemArray usual;
        int32_t usualVersion = 0, usualLocked = 0, usualPacked = 0;
        ExchangeCueListXml(whole, false, usual, usualVersion, usualLocked, usualPacked, wxString());
        EXPECT_EQ(version, usualVersion);
        EXPECT_EQ(locked, usualLocked);
        EXPECT_EQ(packed, usualPacked);
        ASSERT_EQ(cues.GetSize(), usual.GetSize() + 1);
        delete cues[0];
        cues.RemoveAt(0);
        EXPECT_EQ(WriteScriptXml(cues, 40, 0, 0), WriteScriptXml(usual, 40, 0, 0));
        cues.DeleteAll();
        usual.DeleteAll();
    }
    // Inside another read's index scope the nodes of one cue would be taken for the next's.
    {
        XmlReadIndexScope outer;
        CMainItemArray cues;
        int32_t version = 0, locked = 0, packed = 0;
        EXPECT_FALSE(ReadCueListXmlByElement(plain, cues, version, locked, packed, wxString()));
        EXPECT_TRUE(cues.IsEmpty());
    }
    EXPECT_TRUE(boxes.Texts().empty());
}
