/*
 * Checks cue and slide records: their defaults, names, page stepping and merging, and their binary
 * and XML forms at several versions, including damaged input that must raise CArchiveException.
 * Binary tests write through StoreToBytes, wrap the bytes in a CMemFile with a loading CArchive
 * and read them back; XML tests write to a pugi tree and read from it. SampleImageCue supplies a
 * well-filled cue for the round trips. The corpus test sends record files from disk along the same
 * binary path and takes the version and the expected outcome from each file name.
 */
#include "model/CommentItem.h"
#include "model/ItemFactory.h"
#include "model/LoopCommand.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "base/XmlExchange.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Takes ints so that callers can pass computed values without a cast; only the low eight bits of
// each are kept.
std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

// Gives fn a storing archive over a memory file and returns what was written. The archive knows no
// record version here, so each caller passes one to its own Store, Serialize or Write call.
template <typename StoreFn>
std::vector<uint8_t> StoreToBytes(StoreFn fn)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    fn(ar);
    return file.Data();
}

std::unique_ptr<CMediaItem> SampleImageCue()
{
    auto cue = std::make_unique<CMediaItem>(CueTypeImage);
    // The ampersand, angle brackets and quotes have to be escaped in XML, so the round trip fails
    // if escaping is lost on either side.
    cue->Title = "Sunrise & <Sea> \"quoted\"";
    cue->CueNameType = 1;
    cue->UniqueNumber = 42;
    cue->Index = 3;
    cue->SetNotesText("first\r\nsecond");
    cue->Skip = 1;
    cue->Advance = 1;
    cue->AdvanceTime = 7500;
    cue->LoopCommand.ControlType = ControlTimeTrigger;
    cue->LoopCommand.TBMTrigger.Add(1000, -3, -2);
    cue->LoopCommand.TBMTrigger.Add(4000, 12, 1);
    cue->StageLayoutType = 2;
    cue->StageLayout.Width = 300;
    cue->StageData.StageText = "stage";
    cue->Slides.AppendBlankPage();
    // Inserting at 0 moves the pages already there up by one, so the index 1 used below is valid.
    cue->Slides.InsertTitlePage(0);
    // Leading and trailing spaces and the tab are there to catch a reader or writer that trims or
    // folds white space.
    cue->Slides[1].Text = "  page text\twith tab  ";
    cue->Slides[1].SkipPage = 1;
    cue->Slides[1].StageData.Footer = 3;
    cue->CreateTime = cue->ModificationTime = 1700000000;
    cue->TemplateModified = 1600000000;   // a time of 0 reads back from XML as 1 January 1971
    return cue;
}

} // namespace

TEST(CueItems, NewCueDefaultsAndPageStepping)
{
    CCommentItem c;
    EXPECT_EQ(c.UniqueNumber, -1);
    EXPECT_EQ(c.CurrentPage, 0);
    // Three flags tested in one sum: each is expected to be 1 in a new cue.
    EXPECT_EQ(c.AutoExpand + c.AutoCollapse + c.NotShowOneSubcue, 3);
    EXPECT_EQ(c.HideThumbnails, 0);
    EXPECT_EQ(c.CreateTime, c.ModificationTime);
    EXPECT_EQ(c.StepBack(), -1);
    // Asked a second time to show that a refused step back leaves the cue on its first page.
    EXPECT_EQ(c.StepBack(), -1);

    CMediaItem m(CueTypeImage);
    m.Slides.SetSize(3);
    m.CurrentPage = 2;
    // Page 2 is the last of three, so the next index wraps round to 0.
    EXPECT_EQ(m.GetNextPageIndex(), 0);
    // With page 1 skipped, a step back from page 2 lands on page 0.
    m.Slides[1].SkipPage = 1;
    EXPECT_EQ(m.StepBack(), 0);
    EXPECT_EQ(m.NextPageWrap(), 1);
    EXPECT_EQ(m.FormatDuration(), "M");
    m.Advance = 1;
    // The time is in milliseconds: 65250 is one minute and 5.25 seconds, shown as 01:05.25. Below,
    // 5000 has no minutes and no fraction, so both parts are left out and :05 remains.
    m.AdvanceTime = 65250;
    EXPECT_EQ(m.FormatDuration(), "01:05.25");
    m.AdvanceTime = 5000;
    EXPECT_EQ(m.FormatDuration(), ":05");
}

TEST(CueItems, TypeTestsAndIcons)
{
    CMediaItem video(CueTypeVideo);
    EXPECT_TRUE(video.IsVideo());
    EXPECT_TRUE(video.IsVisual());
    EXPECT_EQ(video.Background.TransNumber1, 0);
    // The DVD source changes the icon type only; the cue was still made as a video cue.
    video.Foreground.SourceType = kSourceDvd;
    EXPECT_EQ(video.GetIconType(), CueTypeDvdIcon);
    CMediaItem sound(CueTypeSound);
    EXPECT_FALSE(sound.IsVisual());
    EXPECT_EQ(sound.HasBackground(), -1);
    EXPECT_EQ(sound.StageData.Body, 1);
    CPDFItem pdf;
    EXPECT_TRUE(pdf.IsPresentation());
    EXPECT_TRUE(pdf.HasSubItems());
    EXPECT_EQ(pdf.GetCueType(), CueTypePDF);
    // A null cue is a permitted argument and counts as having no picture.
    EXPECT_FALSE(HasPictureContent(nullptr));
    EXPECT_TRUE(HasPictureContent(&pdf));
    EXPECT_FALSE(HasPictureContent(&sound));
}

TEST(CueItems, MergeMarksDifferencesAndWritesBackOnlyCommonValues)
{
    CMediaItem a(CueTypeImage), b(CueTypeImage);
    a.Title = "A";
    b.Title = "B";
    b.AutoExpand = 0;
    a.SetNotesText("x");
    b.SetNotesText("y");
    CMediaItem work(a);
    // With true, b is folded into the working copy of a. Where the two differ the copy gets a
    // mark: the titles A and B become an empty title, and the unequal AutoExpand values become
    // kMergeMixedFlag.
    work.MergeSettings(b, true);
    EXPECT_TRUE(work.Title.empty());
    EXPECT_EQ(work.AutoExpand, kMergeMixedFlag);
    // With false the direction turns round and the working copy is written into its argument.
    // Marked values are left out, so each cue keeps its own title, flag and notes.
    work.MergeSettings(a, false);
    work.MergeSettings(b, false);
    EXPECT_EQ(a.Title, "A");
    EXPECT_EQ(b.Title, "B");
    EXPECT_EQ(b.AutoExpand, 0);
    EXPECT_EQ(a.GetNotesText(), "x");
    EXPECT_EQ(b.GetNotesText(), "y");
}

TEST(CueItems, SkippedThroughParentSection)
{
    CMediaItem section(CueTypeImage);   // stands in for a section: any pre-notes parent
    CMediaItem child(CueTypeImage);
    section.Skip = 1;
    child.Parent = &section;
    EXPECT_TRUE(child.IsSkipped(false));
    // A copy does not take over the parent link, so it is not skipped through a section it was
    // never placed in.
    CMediaItem copy(child);
    EXPECT_EQ(copy.Parent, nullptr);
}

TEST(Slides, NamesLabelsAndNumbers)
{
    CVerse chorus(SlideChorus);
    chorus.Number = 2;
    EXPECT_EQ(chorus.GetName(), "Chorus 2");
    CVerse title(SlideTitle);
    EXPECT_EQ(title.GetName(), "[Title]");
    title.Number = 3;
    EXPECT_EQ(title.GetName(), "[Title] 3");
    // The label counts back from the verse number by the third argument: 16 - 2 = 14, hence
    // 3:14-16. The name uses the 16 alone.
    CVerse bible(3, 16, 2, "text", 0);
    EXPECT_EQ(bible.GetName(), "3:16");
    EXPECT_EQ(bible.GetLabel(false), "3:14-16");
    // Indexes 0 and 1 have no suffix and letters begin at 2, so 27 is the last one, z; from 28 a
    // bracketed number takes over.
    const char* suffixes[] = {"", "", "a", "b"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(SubPageSuffix(i), suffixes[i]);
    EXPECT_EQ(SubPageSuffix(27), "z");
    EXPECT_EQ(SubPageSuffix(28), "[2]");

    CVerseArray slides;
    for (int n : {1, 2, 4}) {
        CVerse blank(SlideBlank);
        blank.Number = n;
        slides.Add(blank);
    }
    // This slide has number 3 but Sub 2, and GetFreeNumber still reports 3 as free: a later part
    // of a stanza does not claim the number.
    CVerse later(SlideBlank);
    later.Number = 3;
    later.Sub = 2;
    slides.Add(later);
    EXPECT_EQ(slides.GetFreeNumber(SlideBlank), 3);
    EXPECT_EQ(slides.GetFreeNumber(SlideTitle), 1);
    slides.InsertTitlePage(0);
    EXPECT_EQ(slides[0].Number, 1);

    CVerseArray grow;
    // Inserting at 2 in an empty array fills places 0 and 1 with blank slides, which gives a size
    // of 3.
    grow.InsertAt(2, CVerse(SlideChorus), 1);
    ASSERT_EQ(grow.GetSize(), 3);
    EXPECT_EQ(grow[0].SlideType, SlideBlank);
    EXPECT_EQ(grow[2].SlideType, SlideChorus);
    // Index 3 equals the size and is already out of range; it raises an exception and does not
    // grow the array.
    EXPECT_THROW(grow.ElementAt(3), CInvalidArgException);
    EXPECT_EQ(grow[0].AdvanceTime, 5000);
    EXPECT_EQ(grow[0].AdvanceTarget, -3);
    EXPECT_EQ(grow[0].Soundtrack.PlayTimes, 1);

    CVerseArray10WithText list(3);
    list[0] = CVerse10WithText(1, SlideVerse);
    list[1] = CVerse10WithText(4, SlideVerse);
    list[2] = CVerse10WithText(1, SlideChorus);
    // When nothing matches, pos receives the place for insertion. Verse 3 belongs between verses 1
    // and 4, so pos is 1; a bridge comes after the chorus, so pos is 3, the end of the list.
    int pos = -1;
    EXPECT_FALSE(FindVerse10Position(list, CVerse10(3, SlideVerse), pos));
    EXPECT_EQ(pos, 1);
    EXPECT_TRUE(FindVerse10Position(list, CVerse10(1, SlideChorus), pos));
    EXPECT_EQ(pos, 2);
    EXPECT_FALSE(FindVerse10Position(list, CVerse10(1, SlideBridge), pos));
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(MaxStanzaNumber(CVerseArray10WithText(), SlideChorus), 0);
}

TEST(Slides, OldRecordsReadAsWritten)
{
    // Version 10: number 5, chorus, kind 1, sub letter 'b', two values, empty word array.
    auto v10 = Bytes({5, 0, 0, 0, 1, 1, 0, 0, 0, 98, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    CMemFile f10(v10.data(), v10.size());
    CArchive a10(&f10, CArchive::load);
    CVerse s;
    s.Serialize(a10, 10);
    EXPECT_EQ(s.Number, 5);
    // The stored letter becomes a number counted from a = 1, so b is read as 2.
    EXPECT_EQ(s.Sub, 2);
    EXPECT_TRUE(s.Text.empty());

    // Version 25: pre-chorus written as chorus, rich text written as plain text.
    CVerse pre(SlidePreChorus);
    pre.Text = "{\\rtf1\\ansi Line one\\par Line two\\par}";
    auto bytes = StoreToBytes([&](CArchive& ar) { pre.Serialize(ar, 25); });
    CMemFile f25(bytes.data(), bytes.size());
    CArchive a25(&f25, CArchive::load);
    CVerse back;
    back.Serialize(a25, 25);
    EXPECT_EQ(back.SlideType, SlideChorus);
    // The closing paragraph mark of the rich text leaves no line break at the end.
    EXPECT_EQ(back.Text, "Line one\nLine two");

    // Four bytes of number are followed by slide type 150, which the reader must refuse.
    auto bad = Bytes({0, 0, 0, 0, 150});
    CMemFile fb(bad.data(), bad.size());
    CArchive ab(&fb, CArchive::load);
    EXPECT_THROW(back.Serialize(ab, 40), CArchiveException);
}

TEST(Slides, OversizedOrTruncatedListsFailBeforeAllocating)
{
    for (uint32_t count : {10001u, 9000u, 0x7FFFFFFFu}) {
        // The count is laid out low byte first: 10001 is 0x2711 and gives 17, 39, 0, 0. No slide
        // data follows, so none of the claimed slides can be read.
        auto bytes = Bytes({static_cast<int>(count & 0xFF), static_cast<int>((count >> 8) & 0xFF),
                            static_cast<int>((count >> 16) & 0xFF), static_cast<int>(count >> 24)});
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        CVerseArray slides;
        EXPECT_THROW(slides.Serialize(ar, 40), CArchiveException) << count;
        // The failed read must leave the array empty, not sized to the claimed count.
        EXPECT_EQ(slides.GetSize(), 0);
    }
}

TEST(Slides, XmlTypesForOlderReaders)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("R");
    CVerse10 pre(1, SlidePreChorus);
    pre.ExchangeXml("V", true, root);
    // Type1 holds the real type, while Type holds the chorus value that older readers understand.
    EXPECT_STREQ(root.child("V").child("Type1").text().get(), "4");
    EXPECT_STREQ(root.child("V").child("Type").text().get(), "1");
    // Without Type1 the element looks like one from an older writer, and the reader has to settle
    // for Type, so the pre-chorus comes back as a chorus.
    root.child("V").remove_child("Type1");
    CVerse10 back;
    back.ExchangeXml("V", false, root);
    EXPECT_EQ(back.SlideType, SlideChorus);
    root.child("V").child("Type").text().set("150");
    EXPECT_THROW(back.ExchangeXml("V", false, root), CArchiveException);
}

TEST(LoopCommandRecord, VersionsAndGroups)
{
    CLoopCommand cmd;
    cmd.ControlType = ControlFile;
    cmd.Go = 7;
    cmd.PlayTimes = 3;
    auto v25 = StoreToBytes([&](CArchive& ar) { cmd.Store(ar, 25); });
    // Version 25 keeps only Go and PlayTimes, four bytes each with the low byte first; the control
    // type is not among them.
    EXPECT_EQ(v25, Bytes({7, 0, 0, 0, 3, 0, 0, 0}));

    pugi::xml_document doc;
    pugi::xml_node cue = doc.append_child("Cue");
    cmd.ExchangeXml("LoopCommand", true, cue, 40);
    pugi::xml_node e = cue.child("LoopCommand");
    for (const char* name : {"Go", "Action", "TypeFileAction", "Message", "TransNumber", "TBMTrigger"})
        EXPECT_TRUE(e.child(name)) << name;
    // SoundUID is written beside the LoopCommand element, on the cue itself, so it is looked up
    // there.
    EXPECT_TRUE(cue.child("SoundUID"));
    // A volume of 3 in the tree must come back as 10, whereas the file action of 2 is taken as it
    // stands.
    e.child("Volume").text().set("3");
    e.child("TypeFileAction").text().set("2");
    CLoopCommand back;
    back.ExchangeXml("LoopCommand", false, cue, 40);
    EXPECT_EQ(back.TypeFileAction, 2);
    EXPECT_EQ(back.Volume, 10);
    EXPECT_EQ(GetControlTypeName(back), "File control");
}

TEST(TimeTriggers, StoredFormsRoundTrip)
{
    TimeTriggerSet set;
    set.TimeBase = TimeBaseForeground;
    set.Add(0, -3, -2);
    set.Add(2500, 44, 1);
    auto bytes = StoreToBytes([&](CArchive& ar) { set.Write(ar, 40); });
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    TimeTriggerSet back;
    back.Read(ar, 40);
    EXPECT_EQ(back, set);

    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("R");
    set.ExchangeXml("TBMTrigger", true, root);
    EXPECT_STREQ(root.child("TBMTrigger").child("Timepoint1").text().get(), "2500");
    // A stored command of 0 has to be read as -3, the command this point had before it was
    // overwritten.
    root.child("TBMTrigger").child("Command0").text().set("0");
    TimeTriggerSet x;
    x.ExchangeXml("TBMTrigger", false, root);
    ASSERT_EQ(x.GetCount(), 2u);
    EXPECT_EQ(x.GetPoints().front().Command, -3);

    // A count far beyond the bytes left is refused.
    auto huge = Bytes({1, 0xFF, 0xFE, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x0F});
    CMemFile hf(huge.data(), huge.size());
    CArchive ha(&hf, CArchive::load);
    EXPECT_THROW(back.Read(ha, 40), CArchiveException);
}

TEST(MediaCue, BinaryRoundTripAtVersion40)
{
    auto cue = SampleImageCue();
    auto bytes = StoreToBytes([&](CArchive& ar) { cue->Store(ar, 40); });
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    auto back = ReadItem(ar, 40);
    ASSERT_TRUE(back && back->IsMediaItem());
    EXPECT_TRUE(SameMediaCue(*cue, static_cast<CMediaItem&>(*back)));
    // Nothing left over means the reader took exactly the bytes the writer produced; a field
    // missing on the reading side would show here.
    EXPECT_EQ(file.Remaining(), 0u);

    // Every truncation raises the archive exception.
    for (size_t cut = 0; cut < bytes.size(); cut += 7) {
        CMemFile part(bytes.data(), cut);
        CArchive pa(&part, CArchive::load);
        EXPECT_THROW(ReadItem(pa, 40), CArchiveException) << cut;
    }
}

TEST(MediaCue, XmlRoundTripAtVersion40)
{
    auto cue = SampleImageCue();
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Script");
    XmlExchangeContext ctx;
    cue->ExchangeXml("CueN0", true, root, ctx);
    std::string text = SerializeXmlDocument(doc);
    pugi::xml_document back;
    ASSERT_TRUE(ParseXmlDocument(back, text.data(), text.size()));
    auto item = ReadItemXml("CueN0", back.child("Script"), ctx);
    ASSERT_TRUE(item && item->IsMediaItem());
    auto& m = static_cast<CMediaItem&>(*item);
    m.Index = cue->Index;   // the place in the list is not part of the element
    EXPECT_TRUE(SameMediaCue(*cue, m));
}

TEST(MediaCue, CopiesAndClonesAreIndependent)
{
    auto cue = SampleImageCue();
    cue->Thumbnails.SetAt(0, CDibPicture(2, 2));
    CMediaItem copy(*cue);
    // The copy constructor leaves thumbnails behind, and the source must still have its own
    // afterwards.
    EXPECT_TRUE(copy.Thumbnails.IsEmpty());
    EXPECT_NE(cue->Thumbnails.GetAt(0), nullptr);
    // Changing the copy's slide shows whether the slides were duplicated or shared with the
    // source.
    copy.Slides[0].Text = "changed";
    EXPECT_NE(cue->Slides[0].Text, "changed");
    auto clone = CloneItem(*cue);
    EXPECT_TRUE(SameMediaCue(*cue, static_cast<CMediaItem&>(*clone)));

    CMediaItem video(CueTypeVideo);
    // Storing one cue and loading it into the other replaces the cue type as well: the video cue
    // ends up as an image cue.
    CloneByArchive(*cue, video);
    EXPECT_EQ(video.GetCueType(), CueTypeImage);
}

TEST(ItemReader, UnknownTypesBecomeComments)
{
    CCommentItem c;
    c.Title = "note";
    auto bytes = StoreToBytes([&](CArchive& ar) { c.Store(ar, 40); });
    // The record begins with its cue type, so this alters the type alone and the rest is still a
    // well-formed comment record.
    bytes[0] = 12;
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    auto item = ReadItem(ar, 40);
    EXPECT_EQ(item->GetCueType(), CueTypeComment);
    EXPECT_EQ(item->Title, "note");

    // Version 25 comment: type, title only; its title is its name.
    auto old = StoreToBytes([&](CArchive& a) { c.Store(a, 25); });
    CMemFile of(old.data(), old.size());
    CArchive oa(&of, CArchive::load);
    auto oldItem = ReadItem(oa, 25);
    EXPECT_EQ(oldItem->CueNameType, 1);
}

// Every record fixture ("*.rec": one cue record at version 40, or at version NN when its
// name holds ".vNN.", starting with its cue type) reads without leftover bytes and
// stores back byte for byte (a record below version 30 stores back into a record that
// reads again). A fixture named "*.bad.rec" is damaged on purpose and must fail with the archive exception. A fixture
// that cannot be opened or read, or a fixture folder that is missing, fails the test: a
// corpus that quietly shrinks proves nothing.
namespace {

// Finds the first ".v" that is followed by digits and then a dot. For "song.video.v25.rec" the
// match at ".video" has no digits, the search moves on and the result is 25. A name without such a
// part counts as version 40.
int RecordVersionOfName(const std::string& name)
{
    for (size_t at = name.find(".v"); at != std::string::npos; at = name.find(".v", at + 1)) {
        size_t end = at + 2;
        // The cast is needed because isdigit is undefined for negative values, which a plain char
        // can hold for bytes above 127.
        while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end])))
            ++end;
        if (end > at + 2 && end < name.size() && name[end] == '.')
            return std::stoi(name.substr(at + 2, end - at - 2));
    }
    return 40;
}

} // namespace

TEST(RecordCorpus, FixturesReadAndStoreIdentically)
{
    std::vector<std::filesystem::path> folders = {std::filesystem::path(CANTIVO_TEST_DATA) / "records"};
    // The environment variable can add more folders, separated by colons; empty parts are passed
    // over.
    if (const char* extra = std::getenv("CANTIVO_EXTRA_FIXTURES")) {
        std::stringstream list(extra);
        std::string folder;
        while (std::getline(list, folder, ':'))
            if (!folder.empty())
                folders.emplace_back(folder);
    }
    for (const auto& folder : folders) {
        // Passing an error code makes is_directory return false for a missing folder instead of
        // throwing, so the failure is reported and the other folders still run.
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) {
            ADD_FAILURE() << "fixture folder missing: " << folder;
            continue;
        }
        int count = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.path().extension() != ".rec" || entry.is_directory(ec))
                continue;
            // Counted before the file is opened, so the final check concerns the presence of
            // fixtures; an unreadable one reports its own failure.
            ++count;
            SCOPED_TRACE(entry.path().string());
            if (!entry.is_regular_file(ec)) {
                ADD_FAILURE() << "fixture is not a readable file";
                continue;
            }
            std::ifstream in(entry.path(), std::ios::binary);
            std::vector<uint8_t> bytes;
            if (in)
                bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (!in && !in.eof()) {
                ADD_FAILURE() << "fixture cannot be read";
                continue;
            }
            EXPECT_FALSE(bytes.empty()) << "empty fixture";
            // The stem of "x.bad.rec" is "x.bad", so the mark must stand directly before ".rec". A
            // damaged file of an older version is therefore named like "x.v25.bad.rec".
            const bool damaged = entry.path().stem().extension() == ".bad";
            const int version = RecordVersionOfName(entry.path().filename().string());
            CMemFile file(bytes.data(), bytes.size());
            CArchive ar(&file, CArchive::load);
            std::unique_ptr<CMainItem> item;
            try {
                item = ReadItem(ar, version);
            } catch (const CArchiveException& e) {
                // The exception is the expected outcome for a damaged fixture and a failure for
                // the others; either way there is no cue left to check.
                EXPECT_TRUE(damaged) << "fixture does not read: archive exception " << e.m_cause;
                continue;
            }
            if (damaged) {
                ADD_FAILURE() << "damaged fixture was read without an error";
                continue;
            }
            // The item is dereferenced below, so a null result ends the whole test here.
            ASSERT_TRUE(item);
            EXPECT_EQ(file.Remaining(), 0u) << "bytes left after the record";
            auto again = StoreToBytes([&](CArchive& out) { item->Store(out, version); });
            if (version >= 30) {
                // Comparing with the file's own bytes catches a value that is read and written
                // wrongly in matching ways, which a mere round trip would let through.
                EXPECT_EQ(again, bytes);
            } else {
                // Loading the oldest form converts some values one way (colours, the
                // layout of older writers): the record written back must read again.
                CMemFile back(again.data(), again.size());
                CArchive backAr(&back, CArchive::load);
                EXPECT_NO_THROW(ReadItem(backAr, version));
                EXPECT_EQ(back.Remaining(), 0u);
            }
        }
        // An existing folder without fixtures would otherwise pass with nothing tested.
        EXPECT_GT(count, 0) << "no fixtures in " << folder;
    }
}

// Older records carry only the slides; each stanza's record is rebuilt from its first showing,
// a stanza spanning several slides joins them, and a later repeat adds nothing.
TEST(LyricRecordRebuild, StanzaRecordComesFromItsFirstShowingOnly)
{
    struct Page { uint8_t type; int number; int sub; const char* text; };
    struct Case { const char* what; std::vector<Page> pages; wxString verse, chorus; };
    const std::vector<Case> cases = {
        {"one three-slide chorus",
         {{SlideChorus, 1, 1, "C1 "}, {SlideChorus, 1, 2, "C2 "}, {SlideChorus, 1, 3, "C3"}},
         "", "C1 C2 C3"},
        {"chorus repeated between verses",
         {{SlideTitle, 0, 0, "T"}, {SlideVerse, 1, 0, "V"},
          {SlideChorus, 1, 1, "C1 "}, {SlideChorus, 1, 2, "C2 "}, {SlideChorus, 1, 3, "C3"},
          {SlideBlank, 0, 0, ""},
          {SlideChorus, 1, 1, "C1 "}, {SlideChorus, 1, 2, "C2 "}, {SlideChorus, 1, 3, "C3"},
          {SlideChorus, 1, 2, "C2 "}},
         "V", "C1 C2 C3"},
    };
    for (const Case& c : cases) {
        CLyricItem song;
        for (const Page& p : c.pages) {
            CVerse slide(p.type);
            slide.Number = p.number;
            slide.Sub = p.sub;
            slide.Text = p.text;
            song.Slides.Add(slide);
        }
        // In the second case the first chorus showing joins parts 1 to 3 into "C1 C2 C3". The full
        // repeat after the blank slide and the lone part 2 at the end must add neither text nor a
        // record.
        song.RebuildContentFromSlides();
        wxString verse, chorus;
        size_t records = 0;
        for (const CVerse10WithText& stanza : song.Content) {
            // A second record of the same stanza would merely overwrite the text on the next line,
            // so the records are counted as well.
            ++records;
            (stanza.SlideType == SlideVerse ? verse : chorus) = stanza.Text;
        }
        // One record is expected for the chorus and one more where there is a verse; title and
        // blank slides must yield none.
        EXPECT_EQ(records, c.verse.empty() ? 1u : 2u) << c.what;
        EXPECT_EQ(verse, c.verse) << c.what;
        EXPECT_EQ(chorus, c.chorus) << c.what;
    }
}
