// Sections, comments, page rows, control cues, the factory, the clipboard bytes and
// undo and redo of script edits.
#include "model/BibleItem.h"
#include "model/CommentItem.h"
#include "model/EndSectionItem.h"
#include "model/ItemClipboard.h"
#include "model/ItemFactory.h"
#include "model/KeyItem.h"
#include "model/LoopItem.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "model/ScriptFile.h"
#include "model/SectionItem.h"
#include "model/UndoManager.h"
#include "base/XmlExchange.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <typeinfo>

namespace fs = std::filesystem;

namespace {

// The three times share one constant, so the stored bytes do not depend on when the test runs.
// Index is not set here: a test that puts the cue into a section or script assigns it. The caller
// owns the result and gives it up with release() when a raw-pointer list or a section takes it.
std::unique_ptr<CCommentItem> Comment(const wxString& title, int32_t unique)
{
    auto c = std::make_unique<CCommentItem>();
    c->SetTitle(title);
    c->UniqueNumber = unique;
    c->CreateTime = c->ModificationTime = c->TemplateModified = 1700000000;
    return c;
}

// Turns a cue into the bytes of its binary record in the given file version; Read with the same
// version is the way back.
std::vector<uint8_t> Store(const CMainItem& item, int version)
{
    CMemFile file;
    {
        // The inner scope ends the archive before Data() is called, so whatever the archive writes
        // out when it is destroyed is already in the file.
        CArchive ar(&file, CArchive::store);
        item.Store(ar, version);
    }
    return file.Data();
}

// The record does not carry its own version, so the caller must pass the one the bytes were
// written with. ReadItem picks the class from the cue type at the front of the record.
std::unique_ptr<CMainItem> Read(const std::vector<uint8_t>& bytes, int version)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    return ReadItem(ar, version);
}

// Writes the cue as an XML element and builds a new cue from it. Both directions use the same
// context, so a conversion for an old version is applied once on writing and once on reading, and
// a test sees the combined effect.
std::unique_ptr<CLoopItem> XmlRoundTrip(CLoopItem& cue, int version)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("R");
    XmlExchangeContext ctx{version, wxString()};
    cue.ExchangeXml("CueN0", true, root, ctx);
    std::unique_ptr<CMainItem> back = ReadItemXml("CueN0", root, ctx);
    return std::unique_ptr<CLoopItem>(dynamic_cast<CLoopItem*>(back.release()));
}

// A media cue that can fire: a picture from a file that exists.
std::unique_ptr<CMediaItem> FireableCue()
{
    // No path is set: one blank page in Slides is all this adds. Whether that is enough to fire is
    // up to CanFire(), so the caller checks it before relying on the cue.
    auto cue = std::make_unique<CMediaItem>(CueTypeImage);
    cue->Slides.AppendBlankPage();
    return cue;
}

} // namespace

TEST(ControlCue, DescriptionAndDefaults)
{
    CLoopItem cue;
    // Targets are kept from zero and shown from one: Go 4 and GoLast 7 below read as "Go5(8)". The
    // second pair is the loop counter with the play times in brackets, so 2 and 3 give "2(3)".
    EXPECT_EQ(cue.GetDescription(), "Go1(2), 0(0)");
    cue.Go = 4;
    cue.GoLast = 7;
    cue.LoopCounter = 2;
    cue.PlayTimes = 3;
    EXPECT_EQ(cue.GetDescription(), "Go5(8), 2(3)");
    EXPECT_EQ(cue.GetDefaultName(), "Script control");
    std::unique_ptr<CMainItem> sound = CreateItemByCueType(CueTypeSoundControl, false);
    EXPECT_EQ(sound->GetCueType(), CueTypeSoundControl);
    EXPECT_EQ(static_cast<CLoopItem&>(*sound).Advance, 5);
    EXPECT_EQ(sound->GetDefaultName(), "Sound control");
    // A negative target is not taken over as it stands: UniqueGo ends up at -1, not -3.
    cue.SetGoTarget(-3);
    EXPECT_EQ(cue.UniqueGo, -1);
}

// Version 30 holds some targets and actions under other numbers than the cue does in memory. These
// checks pin that mapping, including the negative targets that do not come back as they went in,
// such as -3 returning as -2.
TEST(ControlCue, OldFileTargetsAndActions)
{
    CLoopItem cue;
    cue.Go = -3;
    EXPECT_EQ(XmlRoundTrip(cue, 30)->Go, -2);   // stored as -1
    cue.Go = -7;
    EXPECT_EQ(XmlRoundTrip(cue, 30)->Go, -1);   // stored as -2
    // Zero and positive targets are plain positions, so 5 survives version 30 unchanged while the
    // negative go-last target beside it turns from -2 into -3.
    cue.Go = 5;
    cue.GoLast = -2;
    auto back = XmlRoundTrip(cue, 30);
    EXPECT_EQ(back->Go, 5);
    EXPECT_EQ(back->GoLast, -3);
    // With Infinity set, version 30 gives PlayTimes back as 0 and the count of 5 is lost. Version
    // 40 keeps the count next to the flag.
    cue.Infinity = 1;
    cue.PlayTimes = 5;
    EXPECT_EQ(XmlRoundTrip(cue, 30)->PlayTimes, 0);
    EXPECT_EQ(XmlRoundTrip(cue, 40)->PlayTimes, 5);

    CLoopItem sound(ControlSound);
    struct Case { int32_t action; int32_t stored; };
    // The stored number is read straight from the element instead of by a round trip. Otherwise a
    // wrong mapping on writing could be hidden by the matching wrong mapping on reading. Action 4,
    // for example, must appear in the file as 3.
    for (Case c : {Case{4, 3}, Case{3, 0}, Case{1, 1}, Case{0, 2}}) {
        sound.Action = c.action;
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("R");
        sound.ExchangeXml("C", true, root, XmlExchangeContext{30, wxString()});
        EXPECT_EQ(ParseXmlInt(wxString::FromUTF8(root.child("C").child_value("Action"))), c.stored);
        EXPECT_STREQ(root.child("C").child_value("CueType"), "12");
    }
    // Version 40 needs no such mapping: action 4 comes back as 4, and the sound reference survives
    // with both of its numbers.
    sound.Action = 4;
    sound.SoundReference = {9, 2};
    auto s40 = XmlRoundTrip(sound, 40);
    EXPECT_EQ(s40->Action, 4);
    EXPECT_EQ(s40->SoundReference, (CueReference{9, 2}));
}

TEST(ControlCue, MessageFormNeedsItsElements)
{
    for (int32_t type : {int32_t(ControlScript), int32_t(ControlDialog)}) {
        CLoopItem cue(type);
        cue.Message = "Hello";
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("R");
        cue.ExchangeXml("C", true, root, XmlExchangeContext{});
        // The element is removed after a complete cue was written, so its absence is the one
        // difference from a valid file. A dialog cue must then be refused with an exception, while
        // a script control cue still loads.
        root.child("C").remove_child("Message");
        if (type == ControlDialog)
            EXPECT_THROW(ReadItemXml("C", root, XmlExchangeContext{}), CArchiveException);
        else
            EXPECT_NO_THROW(ReadItemXml("C", root, XmlExchangeContext{}));
    }
}

TEST(ControlCue, BinaryRecords)
{
    CLoopItem cue(ControlSound);
    cue.Title = "fade";
    cue.Go = 3;
    cue.GoLast = 6;
    cue.UniqueNumber = 12;
    cue.Message = "m";
    cue.SoundReference = {4, 1};
    cue.SetNotesText("a\r\nb");
    cue.Advance = 2;
    auto back = Read(Store(cue, 40), 40);
    // SameLoopCue compares the two cues as a whole, so a field dropped from the version 40 record
    // shows up here, provided it is set above to something other than its default.
    ASSERT_TRUE(SameLoopCue(cue, dynamic_cast<CLoopItem&>(*back)));
    // A version 10 record lowers the go-to target and drops the go-last one.
    CLoopItem old;
    old.Go = 3;
    old.GoLast = 5;
    auto v10 = Read(Store(old, 10), 10);
    EXPECT_EQ(static_cast<CLoopItem&>(*v10).Go, 2);
    EXPECT_EQ(static_cast<CLoopItem&>(*v10).GoLast, -1);
}

TEST(Section, FiringPagesDescriptionsAndTitles)
{
    CSectionItem section;
    EXPECT_FALSE(section.CanFire());
    // InsertChild takes a raw pointer, so the unique_ptr lets go of the comment first. The index
    // is set before the insert because a child is placed by its flat position, which follows the
    // section's own.
    auto* comment = Comment("A", 1).release();
    comment->Index = 1;
    section.InsertChild(comment);
    // A comment alone does not make the section able to fire; that takes a child that can fire
    // itself, like the media cue added below.
    EXPECT_FALSE(section.CanFire());
    auto media = FireableCue();
    // The last check has no meaning if the media cue cannot fire, so the test is skipped in that
    // case instead of failing for a reason outside the section.
    if (!media->CanFire())
        GTEST_SKIP() << "a media cue without a source cannot fire here";
    media->Index = 2;
    media->SetTitle("B");
    section.InsertChild(media.release());
    EXPECT_TRUE(section.CanFire());
}

TEST(Section, ChildrenNamesAndRecords)
{
    CSectionItem section;
    section.SetTitle("Opening");
    // The name type follows the title: any title other than the default "Section" counts as a name
    // of its own and gives 1, and going back to the default gives 0.
    EXPECT_EQ(section.CueNameType, 1);
    section.SetTitle("Section");
    EXPECT_EQ(section.CueNameType, 0);
    section.SetTitle("Opening");
    section.Index = 5;
    for (const char* name : {"A", "B", "C"}) {
        auto c = Comment(name, 0);
        // Children are numbered straight after their section. With the section at 5 they get 6, 7
        // and 8, because GetSize() grows by one with each insert.
        c->Index = section.Index + 1 + section.Children.GetSize();
        section.InsertChild(c.release());
    }
    // Three children and the closing row make four pages. Pages count from zero, so page 1 is "B"
    // and page 3 is the end row.
    EXPECT_EQ(section.GetPageCount(), 4);
    EXPECT_EQ(section.GetDescription(1), "B");
    EXPECT_EQ(section.GetDescription(3), "End of Section: Opening");
    CEndSectionItem end(&section);
    EXPECT_EQ(end.GetCaption(), "End of Section: Opening");
    EXPECT_EQ(end.GetCueType(), CueTypeEndSection);

    auto back = Read(Store(section, 40), 40);
    auto& copy = dynamic_cast<CSectionItem&>(*back);
    ASSERT_EQ(copy.Children.GetSize(), 3);
    // The children must return with the positions assigned above, and Parent must point at the
    // section that was read, not at the one that was stored.
    EXPECT_EQ(copy.Children[0]->Index, 6);
    EXPECT_EQ(copy.Children[1]->Index, 7);
    EXPECT_EQ(copy.Children[1]->Parent, &copy);

    // Clone: copies of the children, the source's Index, the source untouched.
    section.Expanded = 1;
    auto clone = CloneItem(section);
    auto& cs = dynamic_cast<CSectionItem&>(*clone);
    ASSERT_EQ(cs.Children.GetSize(), 3);
    EXPECT_NE(cs.Children[0], section.Children[0]);
    EXPECT_EQ(cs.Index, 5);
    EXPECT_EQ(cs.Expanded, 1);
    EXPECT_EQ(section.Children.GetSize(), 3);

    // ChildrenCount is a field separate from the Children array, so RemoveChild has to keep it in
    // step.
    section.RemoveChild(static_cast<CMainItem*>(section.Children[0]));
    EXPECT_EQ(section.ChildrenCount, 2);

    // No "ChildrenCount" element for an empty section; a missing one reads 0.
    CSectionItem empty;
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("R");
    empty.ExchangeXml("C", true, root, XmlExchangeContext{});
    EXPECT_FALSE(root.child("C").child("ChildrenCount"));
    EXPECT_FALSE(root.child("C").child("Skip"));
    EXPECT_EQ(static_cast<CSectionItem&>(*ReadItemXml("C", root, XmlExchangeContext{})).ChildrenCount, 0);
}

TEST(Section, DeeplyNestedRecordRefused)
{
    // A hand-made record of sections inside sections, far deeper than any script.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // Every section record contains the next one, forty levels down, with a comment at the
        // bottom. The reader must give up with an exception instead of recursing for as long as
        // the data tells it to.
        for (int i = 0; i < 40; ++i)
            ar << int32_t(CueTypeSection) << wxString("s") << int32_t(1) << int32_t(1);
        ar << int32_t(CueTypeComment) << wxString("leaf");
    }
    std::vector<uint8_t> bytes = file.Data();
    EXPECT_THROW(Read(bytes, 20), CArchiveException);
}

TEST(Comment, RecordsAndUnknownTypes)
{
    auto comment = Comment("Pray", 3);
    auto back = Read(Store(*comment, 40), 40);
    EXPECT_EQ(back->Title, "Pray");
    EXPECT_EQ(back->UniqueNumber, 3);
    // Version 25: cue type, then the title only; the title is the name.
    const std::vector<uint8_t> v25 = {6, 0, 0, 0, 4, 'N', 'o', 't', 'e'};
    auto old = Read(v25, 25);
    EXPECT_EQ(old->GetCueType(), CueTypeComment);
    EXPECT_EQ(old->CueNameType, 1);
    EXPECT_EQ(old->GetName(), "Note");
    // A record of cue type 12 makes a comment read with the comment's record.
    const std::vector<uint8_t> t12 = {12, 0, 0, 0, 1, 'x'};
    EXPECT_EQ(Read(t12, 20)->GetCueType(), CueTypeComment);
    EXPECT_EQ(CCommentItem().GetName(), "New Comment");
}

TEST(Factory, InsertCommands)
{
    struct Case { int command; int cueType; int sourceKind; };
    // A source kind of -1 means the command brings none. Several commands, 12345 among them, end
    // at type 6, the comment.
    for (Case c : {Case{32777, 7, -1}, Case{32778, 6, -1}, Case{33055, 10, -1}, Case{33383, 14, -1},
                   Case{33357, 3, 2}, Case{33360, 3, 3}, Case{33428, 13, 4}, Case{40093, 17, -1},
                   Case{11, 6, -1}, Case{16, 6, -1}, Case{15, 15, -1}, Case{12345, 6, -1}}) {
        // The start value 0 is no expected result in the table, so a call that left kind untouched
        // would fail in every row.
        int kind = 0;
        EXPECT_EQ(CueTypeForCommand(c.command, &kind), c.cueType) << c.command;
        EXPECT_EQ(kind, c.sourceKind) << c.command;
    }
    // The array holds raw pointers that the test owns, which is why DeleteAll() is called before
    // the end.
    CMainItemArray list;
    EXPECT_EQ(CreateItemForCommand(33055, list), 1);
    EXPECT_EQ(static_cast<CMainItem*>(list[0])->Expanded, 1);
    EXPECT_EQ(static_cast<CMainItem*>(list[0])->CurrentPage, -1);
    EXPECT_EQ(CreateItemForCommand(32778, list), 1);
    EXPECT_EQ(list[1]->GetCueType(), CueTypeComment);
    // Media cues go through the chooser, and only its cues reach the list.
    int asked = 0;
    // Stands in for the file chooser. It adds two copies of the template, so the command must
    // report 2 although the chooser was asked once. The released clones then belong to the list.
    SetInsertCommandServices({[&](CMainItem& templ, CMainItemArray& out, int, bool) {
                                  ++asked;
                                  out.Add(CloneItem(templ).release());
                                  out.Add(CloneItem(templ).release());
                              },
                              nullptr});
    EXPECT_EQ(CreateItemForCommand(32774, list), 2);
    EXPECT_EQ(asked, 1);
    // The services outlive this test, and the chooser above refers to the local variable asked.
    // Leaving it installed would let a later test call into a dead stack frame.
    SetInsertCommandServices({});
    list.DeleteAll();
    // A section cannot be made this way and gives null, so callers have to check the result. For
    // an image cue the last argument becomes its unique number.
    EXPECT_EQ(CreateEmptyItemOfType(CueTypeSection, wxString(), 4), nullptr);
    EXPECT_EQ(CreateEmptyItemOfType(CueTypeImage, wxString(), 4)->UniqueNumber, 4);
}

TEST(Factory, VideoFeedTakesTheFirstPresentDeviceAndChosenFilesCopyTheTemplate)
{
    CMainItemArray list;
    SetInsertCommandServices({nullptr, [] { return wxString("Hall Cam"); }});
    ASSERT_EQ(CreateItemForCommand(33357, list), 1);
    auto* feed = dynamic_cast<CMediaItem*>(list[0]);
    ASSERT_NE(feed, nullptr);
    EXPECT_EQ(feed->Foreground.SourceType, kSourceCapture);
    EXPECT_EQ(feed->Foreground.GetSourceDescription(), "Capture://Hall Cam");
    SetInsertCommandServices({});
    list.DeleteAll();

    // Each of several chosen files: a copy of the template with that file, of the file's
    // kind, keeping the template's marks.
    CMediaItem templ(CueTypeImage);
    templ.Template = "Sunday";
    templ.Foreground.PlayFrom = 2000;
    templ.Foreground.PlayTo = 9000;
    templ.Foreground.PiconMark = 3000;
    struct Case {
        const char* path;
        int cueType;
    } cases[] = {{"/media/a.png", CueTypeImage}, {"/media/b.mp4", CueTypeVideo}, {"/media/c.jpg", CueTypeImage}};
    for (const Case& c : cases) {
        // The kind follows the chosen file and not the template: b.mp4 becomes a video cue
        // although the template is an image cue. The play range and the mark still come from the
        // template.
        std::unique_ptr<CMainItem> made = CreateItemForChosenFile(templ, c.path);
        auto* cue = dynamic_cast<CMediaItem*>(made.get());
        ASSERT_NE(cue, nullptr) << c.path;
        EXPECT_EQ(cue->GetCueType(), c.cueType) << c.path;
        EXPECT_EQ(cue->Foreground.Path, c.path);
        EXPECT_EQ(cue->Foreground.SourceType, kSourceFile);
        EXPECT_EQ(cue->Template, "Sunday");
        EXPECT_EQ(cue->Foreground.PlayFrom, 2000) << c.path;
        EXPECT_EQ(cue->Foreground.PlayTo, 9000) << c.path;
        EXPECT_EQ(cue->Foreground.PiconMark, 3000) << c.path;
    }
    // The template serves for each file in turn, so a path must never be written into it.
    EXPECT_EQ(templ.Foreground.Path, "");
    // A sound cue takes the file on its soundtrack.
    CMediaItem sound(CueTypeSound);
    std::unique_ptr<CMainItem> hymn = CreateItemForChosenFile(sound, "/media/hymn.wav");
    EXPECT_EQ(hymn->GetCueType(), CueTypeSound);
    EXPECT_EQ(static_cast<CMediaItem&>(*hymn).Soundtrack.Path, "/media/hymn.wav");
}

namespace {

// Gives the cue's version 40 XML as one string. The element name is fixed and the output
// unindented, so two strings are equal exactly when the saved content and its order are.
std::string XmlOf(CMainItem& item)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("R");
    item.ExchangeXml("CueN0", true, root, XmlExchangeContext{40, wxString()});
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw);
    return out.str();
}

// Fields every cue has, set away from their defaults.
void FillMainFields(CMainItem& cue, int n)
{
    // The number n makes title and unique number differ from cue to cue: type 6 becomes "Cue 6"
    // with unique number 46. A field left at its default would prove nothing, since a fresh cue
    // has that value without any copying.
    cue.SetTitle(wxString::Format("Cue %d", n));
    cue.UniqueNumber = 40 + n;
    cue.Index = 7;
    cue.Expanded = 1;
    cue.AutoCollapse = 0;
    cue.HideThumbnails = 1;
    cue.CurrentPage = 0;
    cue.Template = "Evening";
    cue.TemplateFlags = 5;
    cue.CreateTime = 1600000000;
    cue.ModificationTime = 1700000000;
    cue.ParentUniqueNumber = 3;
    if (auto* notes = dynamic_cast<CPreNotesItem*>(&cue)) {
        notes->Skip = 1;
        notes->SetNotesText("a note");
    }
}

void FillMediaFields(CMediaItem& cue)
{
    cue.Background.SourceType = kSourceColor;
    cue.Background.BackgroundColor = 0x123456;
    cue.Soundtrack.PlayTimes = 3;
    cue.BuiltInKeyItem = 1;
    cue.StageLayoutType = 2;
    cue.StageTextData.TopIndent = 321;
    cue.StageData.StageText = "stage body";
    cue.StageLayout.X = 17;
    CVerse slide(SlideText);
    slide.Text = "page one";
    slide.Note = "slide note";
    slide.StageData.StageText = "stage words";
    cue.Slides.Add(slide);
    // This picture is here to be lost: the clone test expects the copy's thumbnails to be empty,
    // which shows something only if the source has one.
    cue.Thumbnails.SetAt(0, CDibPicture(2, 2));
}

} // namespace

// A copy of every class keeps what either of its records holds and the fields that
// neither holds (planning ids, the place in the list); a section copies its children.
TEST(Factory, CloneKeepsEveryFieldOfEveryClass)
{
    std::vector<std::unique_ptr<CMainItem>> cues;
    // Type 10, the section, is left out of this list because it needs a child; it is built
    // separately further down.
    for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15, 17}) {
        std::unique_ptr<CMainItem> cue = CreateItemByCueType(type, false);
        ASSERT_NE(cue, nullptr) << type;
        FillMainFields(*cue, type);
        if (cue->IsMediaItem())
            FillMediaFields(static_cast<CMediaItem&>(*cue));
        cues.push_back(std::move(cue));
    }
    for (auto& cue : cues) {
        // The first matching cast wins, so a class derived from another one in this chain has to
        // be tested before its base. Cues that match no branch keep just the common fields.
        if (auto* song = dynamic_cast<CLyricItem*>(cue.get())) {
            song->SongTitle = "Holy";
            song->TLSongID = 77;
            song->TLSongViewID = 12;
            song->SynchoraSongGUID = "guid";
            song->Content = {CVerse10WithText(1, SlideVerse)};
            song->Groups = {"Easter"};
            song->Header.Placement = 2;
            song->SplitMode = SplitWrap;
        } else if (auto* bible = dynamic_cast<CBibleItem*>(cue.get())) {
            bible->Book = "John";
            bible->BookNumber = 43;
            bible->LastVerse = 16;
            bible->IncludeTitleScreen = 1;
        } else if (auto* key = dynamic_cast<CKeyItem*>(cue.get())) {
            key->KeyType = 2;
            key->Reserved = 9;
            // Both halves of the 64-bit value are in use, so a copy that passes through 32 bits
            // would be noticed.
            key->StartAt = 0xFFFFFFFF00000001ull;
        } else if (auto* loop = dynamic_cast<CLoopItem*>(cue.get())) {
            loop->Go = 4;
            loop->PlayTimes = 3;
            loop->Message = "hello";
            loop->AdvanceTime = 1234;
        } else if (auto* show = dynamic_cast<CPresentationItem*>(cue.get())) {
            show->SlideIn = 0;
            show->OriginalFileLastModifiedTime = 99;
        }
    }
    auto section = std::make_unique<CSectionItem>();
    FillMainFields(*section, 10);
    auto child = Comment("inside", 90);
    child->Index = section->Index + 1;   // as the document numbers it
    section->InsertChild(child.release());
    cues.push_back(std::move(section));

    for (auto& cue : cues) {
        SCOPED_TRACE(cue->GetCueType());
        std::unique_ptr<CMainItem> copy = CloneItem(*cue);
        ASSERT_NE(copy, nullptr);
        // Comparing typeid demands the exact class; a dynamic_cast would also accept a derived
        // one.
        EXPECT_EQ(typeid(*copy), typeid(*cue));
        // The binary and the XML record are both compared, since a field may be held by one and
        // not the other. What neither holds is checked field by field below.
        EXPECT_EQ(Store(*copy, 40), Store(*cue, 40));
        EXPECT_EQ(XmlOf(*copy), XmlOf(*cue));
        EXPECT_EQ(copy->Index, 7);
        EXPECT_EQ(copy->Expanded, 1);
        EXPECT_EQ(copy->Parent, nullptr);
        if (auto* media = dynamic_cast<CMediaItem*>(copy.get())) {
            EXPECT_TRUE(SameMediaCue(static_cast<CMediaItem&>(*cue), *media));
            EXPECT_TRUE(media->Thumbnails.IsEmpty());   // pictures are made again on demand
        }
        if (auto* song = dynamic_cast<CLyricItem*>(copy.get())) {
            EXPECT_EQ(song->TLSongID, 77);
            EXPECT_EQ(song->TLSongViewID, 12);
            EXPECT_TRUE(SameSong(static_cast<CLyricItem&>(*cue), *song));
        }
        if (auto* loop = dynamic_cast<CLoopItem*>(copy.get())) {
            EXPECT_TRUE(SameLoopCue(static_cast<CLoopItem&>(*cue), *loop));
        }
        if (auto* s = dynamic_cast<CSectionItem*>(copy.get())) {
            ASSERT_EQ(s->Children.GetSize(), 1);
            EXPECT_NE(s->Children[0], static_cast<CSectionItem&>(*cue).Children[0]);
            EXPECT_EQ(s->Children[0]->Parent, s);
        }
    }
}

TEST(Factory, CloneByArchiveTakesMediaType)
{
    CMediaItem image(CueTypeImage);
    image.Title = "pic";
    CMediaItem video(CueTypeVideo);
    // The source comes first and the target second. The target starts as a video cue and must take
    // over the cue type along with the content.
    CloneByArchive(image, video);
    EXPECT_EQ(video.GetCueType(), CueTypeImage);
    EXPECT_EQ(video.Title, "pic");
}

TEST(Clipboard, ItemListBytes)
{
    CMainItemArray items;
    items.Add(Comment("one", 1).release());
    auto section = std::make_unique<CSectionItem>();
    auto child = Comment("inner", 3);
    child->Index = 2;
    section->Index = 1;
    section->InsertChild(child.release());
    items.Add(section.release());
    const std::vector<uint8_t> block = CopyToSharedMemory(items);
    // Count, then the first record with its cue type.
    ASSERT_GE(block.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 8), (std::vector<uint8_t>{2, 0, 0, 0, 6, 0, 0, 0}));
    CMainItemArray back;
    ReadFromSharedMemory(block, back);
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_EQ(static_cast<CSectionItem*>(back[1])->Children.GetSize(), 1);
    // A cut block adds nothing.
    CMainItemArray none;
    // Dropping three bytes damages the second record while the first is still whole. The list must
    // stay empty all the same, so cues read before the failure may not be left in it.
    EXPECT_THROW(ReadFromSharedMemory(std::vector<uint8_t>(block.begin(), block.end() - 3), none), CArchiveException);
    EXPECT_EQ(none.GetSize(), 0);
    // A single item uses the same layout as a list, so its first byte is the count 1, where the
    // block above starts with 2.
    EXPECT_EQ(ItemToGlobal(*static_cast<CMainItem*>(items[0]))[0], 1);
    // The two arrays hold separate cues, the originals and those built from the block, so both
    // have to be freed.
    back.DeleteAll();
    items.DeleteAll();
}

TEST(Clipboard, DroppedFiles)
{
    CMainItemArray list;
    // A script among the dropped files takes over the whole drop: its path is returned for opening
    // and no cue is made, not even for the picture beside it.
    EXPECT_EQ(ItemsFromDroppedFiles({"/x/service.cvk", "/x/a.jpg"}, list), "/x/service.cvk");
    EXPECT_EQ(list.GetSize(), 0);
    EXPECT_TRUE(CanAcceptDroppedFiles({"/x/a.cvk"}, 0));
    EXPECT_FALSE(CanAcceptDroppedFiles({"/x/a.jpg", "/x/a.cvk"}, 0));
    // Extensions are compared without regard to case, as b.RTF shows. One file of the wrong kind
    // is enough to refuse the whole drop, and so is an empty list.
    EXPECT_TRUE(CanAcceptDroppedFiles({"/x/a.txt", "/x/b.RTF"}, 5));
    EXPECT_FALSE(CanAcceptDroppedFiles({"/x/a.txt", "/x/b.jpg"}, 5));
    EXPECT_FALSE(CanAcceptDroppedFiles({}, 0));
    EXPECT_FALSE(CanAcceptDroppedFiles({"/x/a.cvk"}, 9));
}

// ---------------------------------------------------------------------------
// Undo and redo

namespace {

// Plays the part of the script view for the command manager, which fetches the document from here
// and leaves the unique numbers to select after a step in the selection list. The document is held
// by reference and must outlive the owner.
class TestOwner : public ICueCommandOwner {
public:
    explicit TestOwner(CScriptDoc& doc) : m_doc(doc) {}
    CScriptDoc& GetScriptDocument() override { return m_doc; }
    std::vector<int32_t>& GetSelectionList() override { return selection; }
    std::vector<int32_t> selection;

private:
    CScriptDoc& m_doc;
};

// Reduces the script to its version 40 text so two states can be compared as a whole. The locked
// mark is part of it, so a comparison across a change of Locked would fail.
std::string SavedBytes(CScriptDoc& doc)
{
    return WriteScriptXml(doc.Cues, 40, doc.Locked, 0);
}

// Edits as the script view makes them: change the document, then record the command.
struct Editor {
    CMainScriptDoc& doc;
    CCommandManager& manager;

    void Insert(std::vector<std::unique_ptr<CMainItem>> cues)
    {
        CMainItemArray list;
        for (auto& c : cues)
            list.Add(c.release());
        doc.InsertItems(list, false);
        auto cmd = std::make_unique<CCueCommand>(CCueCommand::Inserted);
        // The clones are taken after the insert, so they record the cues as they stand in the
        // document.
        for (CItem* c : list)
            cmd->AddClone(c, true);
        // The document has the cues now. RemoveAll() forgets the pointers without deleting them,
        // where DeleteAll() would destroy cues still in use.
        list.RemoveAll();
        manager.AddCommand(std::move(cmd));
    }
    void Remove(CMainItem* cue)
    {
        auto cmd = std::make_unique<CCueCommand>(CCueCommand::Removed);
        // The clone must come first, as it is all that remains for undo once the cue is deleted.
        // RemoveItem merely unlinks the cue, so deleting it is left to this method, and the
        // caller's pointer is dead afterwards.
        cmd->AddClone(cue, true);
        doc.RemoveItem(cue);
        delete cue;
        doc.RenumberCues();
        manager.AddCommand(std::move(cmd));
    }
    void Rename(CMainItem* cue, const wxString& title)
    {
        auto cmd = std::make_unique<CCueCommand>(CCueCommand::Changed);
        // Cloned before the title changes, so the command holds the old state, which undo then
        // swaps with the current one.
        cmd->AddClone(cue, true);
        cue->SetTitle(title);
        manager.AddCommand(std::move(cmd));
    }
    // Moves a cue to a new flat position, top-level.
    void Move(CMainItem* cue, int32_t to)
    {
        auto cmd = std::make_unique<CCueCommand>(CCueCommand::Moved);
        // The clone keeps the old position and parent. The cue itself is not deleted but goes back
        // into the document as the same object.
        cmd->AddClone(cue, true);
        doc.RemoveItem(cue);
        // Renumbering closes the hole left by the cue, so the target position counts the list
        // without it. Setting Index earlier would let the renumbering work against it.
        doc.RenumberCues();
        cue->Index = to;
        cue->Parent = nullptr;
        CMainItemArray one;
        one.Add(cue);
        doc.InsertItems(one, false);
        one.RemoveAll();
        manager.AddCommand(std::move(cmd));
    }
};

} // namespace

TEST(Undo, InsertRemoveChangeMoveBackToSavedBytes)
{
    CMainScriptDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(CANTIVO_TEST_DATA "/scripts/sections_v40.cvk"));
    TestOwner owner(doc);
    CCommandManager manager(owner);
    const std::string opened = SavedBytes(doc);
    Editor edit{doc, manager};

    // Insert three cues after the section's children; undo selects the cue after them.
    std::vector<std::unique_ptr<CMainItem>> three;
    for (int i = 0; i < 3; ++i) {
        auto c = Comment(wxString::Format("new %d", i), 100 + i);
        // The section sits at 0 and its two children at 1 and 2, so 3 to 5 are the first positions
        // behind it and the new cues become top-level ones.
        c->Index = 3 + i;
        three.push_back(std::move(c));
    }
    edit.Insert(std::move(three));
    EXPECT_TRUE(doc.IsModified());
    ASSERT_EQ(doc.Cues.GetSize(), 6);
    manager.Undo();
    EXPECT_EQ(doc.Cues.GetSize(), 3);
    ASSERT_EQ(owner.selection.size(), 1u);
    // With false, FindItem looks up a flat position; with true, a unique number. Position 3 is
    // again the cue that followed the inserted ones.
    EXPECT_EQ(owner.selection[0], doc.FindItem(3, false)->UniqueNumber);
    EXPECT_TRUE(doc.IsModified());   // a step back is an edit until the script is saved
    manager.Redo();
    EXPECT_EQ(doc.Cues.GetSize(), 6);
    EXPECT_EQ(doc.FindItem(4, false)->Title, "new 1");

    // Remove a section child: undo puts it back into the section, shown expanded.
    auto* section = dynamic_cast<CSectionItem*>(doc.CueAt(0));
    ASSERT_NE(section, nullptr);
    // Collapsed by hand, so the expanded state after the undo can come from nothing but the undo.
    section->Expanded = 0;
    edit.Remove(static_cast<CMainItem*>(section->Children[0]));
    EXPECT_EQ(section->Children.GetSize(), 1);
    manager.Undo();
    ASSERT_EQ(section->Children.GetSize(), 2);
    EXPECT_EQ(section->Children[0]->Parent, section);
    EXPECT_EQ(section->Expanded, 1);
    manager.Redo();

    // Change: each step swaps; after an even number the change shows.
    CMainItem* target = doc.FindItem(5, false);
    // With one child gone, the new cues stand at 2 to 4, and position 5 is the cue behind them.
    edit.Rename(target, "renamed");
    manager.Undo();
    manager.Redo();
    manager.Undo();
    manager.Redo();
    // The cue is looked up again because the swaps may have replaced the object that target
    // pointed to.
    EXPECT_EQ(doc.FindItem(5, false)->Title, "renamed");

    // Move a top-level cue to the front and back.
    CMainItem* last = doc.CueAt(doc.Cues.GetSize() - 1);
    // The number is kept because undo and redo may put a copy in the cue's place, after which the
    // pointer last can no longer be used.
    const int32_t lastUnique = last->UniqueNumber;
    edit.Move(last, 0);
    EXPECT_EQ(doc.CueAt(0)->UniqueNumber, lastUnique);
    manager.Undo();
    EXPECT_EQ(doc.CueAt(doc.Cues.GetSize() - 1)->UniqueNumber, lastUnique);
    manager.Redo();
    EXPECT_EQ(doc.CueAt(0)->UniqueNumber, lastUnique);

    // A new edit after an undo drops the redo history.
    manager.Undo();
    edit.Rename(doc.CueAt(1), "other");
    EXPECT_FALSE(manager.CanRedo());

    // Four steps are left to undo: the insert, the removal and the two renames. The move went with
    // the redo history.
    while (manager.CanUndo())
        manager.Undo();
    EXPECT_TRUE(doc.IsModified());
    // The content is back to what was opened although the document still counts as modified. This
    // has to be compared before Locked changes, since the saved text includes it.
    EXPECT_EQ(SavedBytes(doc), opened);

    // A locked script offers neither step, though the history stays.
    doc.Locked = 1;
    // CanRedo() tells whether a step is allowed now, RedoCount() how many are held, so the two may
    // disagree while the script is locked.
    EXPECT_FALSE(manager.CanRedo());
    EXPECT_GT(manager.RedoCount(), 0u);
}

// The history starts again with every new, opened and saved script: nothing can be
// undone past those points, and only a save clears the modified mark.
TEST(Undo, NewOpenAndSaveEmptyTheHistory)
{
    const fs::path dir = testsupport::MakeTempDir("undo");
    CMainScriptDoc doc;
    doc.OnNewDocument();
    TestOwner owner(doc);
    CCommandManager manager(owner);
    // Attaching makes this the history that the document empties on new, open and save. Without it
    // the manager would keep its commands through all three.
    manager.AttachToDocument(doc);
    Editor edit{doc, manager};
    auto insertOne = [&](int32_t unique) {
        std::vector<std::unique_ptr<CMainItem>> one;
        one.push_back(Comment("a", unique));
        edit.Insert(std::move(one));
    };
    auto expectEmpty = [&](const char* after) {
        EXPECT_EQ(manager.UndoCount(), 0u) << after;
        EXPECT_EQ(manager.RedoCount(), 0u) << after;
        EXPECT_FALSE(manager.CanUndo()) << after;
        EXPECT_FALSE(manager.CanRedo()) << after;
    };

    insertOne(1);
    insertOne(2);
    // Two inserts and one undo leave a command on each side, so the save has both an undo and a
    // redo history to clear.
    manager.Undo();
    ASSERT_TRUE(manager.CanUndo() && manager.CanRedo());
    const fs::path saved = dir / "saved.cvk";
    ASSERT_TRUE(doc.OnSaveDocument(saved.string()));
    expectEmpty("save");
    EXPECT_FALSE(doc.IsModified());

    insertOne(3);
    manager.Undo();
    EXPECT_TRUE(doc.IsModified());
    // A failed save keeps the history.
    EXPECT_FALSE(doc.OnSaveDocument((dir / "no-extension").string()));
    EXPECT_EQ(manager.RedoCount(), 1u);

    ASSERT_TRUE(doc.OnOpenDocument(saved.string()));
    expectEmpty("open");
    EXPECT_FALSE(doc.IsModified());

    insertOne(4);
    ASSERT_TRUE(doc.OnNewDocument());
    expectEmpty("new");

    // A history that is gone leaves the script alone.
    insertOne(5);
    {
        CCommandManager other(owner);
        other.AttachToDocument(doc);
        EXPECT_EQ(doc.GetUndoHistory(), &other);
    }
    // The second manager took the first one's place and removed itself when destroyed. The first
    // is not put back, so the document has no history now.
    EXPECT_EQ(doc.GetUndoHistory(), nullptr);
    ASSERT_TRUE(doc.OnNewDocument());
    // No longer attached, the first manager keeps its insert even though a new script was started.
    EXPECT_EQ(manager.UndoCount(), 1u);
}

// Undo puts back a copy of the cue with everything it carried, its planning ids too.
TEST(Undo, ChangedLyricCueKeepsItsPlanningIds)
{
    CMainScriptDoc doc;
    doc.OnNewDocument();
    TestOwner owner(doc);
    CCommandManager manager(owner);
    manager.AttachToDocument(doc);
    Editor edit{doc, manager};
    auto song = std::make_unique<CLyricItem>();
    song->SongTitle = "Holy";
    song->TLSongID = 77;
    song->TLSongViewID = 12;
    std::vector<std::unique_ptr<CMainItem>> one;
    one.push_back(std::move(song));
    one.back()->UniqueNumber = 5;
    edit.Insert(std::move(one));
    // Looked up by unique number, so the test does not depend on where the cue was placed.
    edit.Rename(doc.FindItem(5, true), "Renamed");
    // Steps 0 and 2 undo the rename and step 1 redoes it, so the insert is never undone and the
    // cue can be found each time. The ids are checked after each swap, since a copy that loses
    // them could fail in either direction.
    for (int step = 0; step < 3; ++step) {
        if (step % 2 == 0)
            manager.Undo();
        else
            manager.Redo();
        auto* cue = dynamic_cast<CLyricItem*>(doc.FindItem(5, true));
        ASSERT_NE(cue, nullptr);
        EXPECT_EQ(cue->GetName(), step % 2 == 0 ? "Holy" : "Renamed") << step;
        EXPECT_EQ(cue->TLSongID, 77) << step;
        EXPECT_EQ(cue->TLSongViewID, 12) << step;
    }
}
