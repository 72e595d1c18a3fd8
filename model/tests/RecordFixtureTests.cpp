// Version-40 cue records written byte by byte by data/records/make_v40.py from the
// record layouts, not by this program: each is read into its cue, its fields are
// checked against the values the generator wrote, and it is stored back unchanged (but
// for the slide layers a current file leaves out where they are as a new slide has them).
#include "model/BibleItem.h"
#include "model/CommentItem.h"
#include "model/ItemFactory.h"
#include "model/KeyItem.h"
#include "model/LoopItem.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "model/SectionItem.h"
#include "model/TextItem.h"

#include "base/XmlExchange.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace {

// Gives the whole file as raw bytes, which serve twice in a test: as the input to read and as the
// expected result of storing. A file that cannot be opened is recorded as a failure but does not
// stop the test. The result is then an empty vector.
std::vector<uint8_t> FixtureBytes(const char* name)
{
    const auto path = std::filesystem::path(CANTIVO_TEST_DATA) / "records" / name;
    // Binary mode matters on Windows, where text mode would turn CR LF pairs into LF and shift the
    // bytes that follow. The notes in several records hold such line ends.
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot open " << path;
    // Stream buffer iterators take the bytes as they are. Formatted input iterators would skip
    // those that look like white space.
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The item as its class, or a failure naming what came instead.
template <typename T>
std::unique_ptr<T> TakeAs(std::unique_ptr<CMainItem> item, int cueType)
{
    // The cue type is checked as well as the class because image, video and sound cues share
    // CMediaItem, so a cast alone could not tell them apart. A null item is caught first and shown
    // as -100 in the message.
    if (!item || item->GetCueType() != cueType) {
        ADD_FAILURE() << "cue type " << (item ? item->GetCueType() : -100) << ", wanted " << cueType;
        return nullptr;
    }
    // The cast works on the raw pointer while item still owns the object, so on a failed cast the
    // early return deletes it.
    T* typed = dynamic_cast<T*>(item.get());
    if (!typed) {
        ADD_FAILURE() << "item of an unexpected class";
        return nullptr;
    }
    // Ownership is given up only after the cast has succeeded, and before the typed pointer takes
    // over. Without this call two unique pointers would delete the same object. The object itself
    // does not move, so pointers to it, such as a child's Parent, stay valid.
    item.release();
    return std::unique_ptr<T>(typed);
}

// Reads the fixture as one item record; the whole file must be used.
template <typename T>
std::unique_ptr<T> ReadFixture(const std::vector<uint8_t>& bytes, int cueType)
{
    // The memory file is built on the caller's bytes, and 40 is passed as the record version, as
    // ExpectStoresBack does when it writes. Reading and storing with different versions would make
    // the byte comparison meaningless.
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    std::unique_ptr<CMainItem> item = ReadItem(ar, 40);
    // This runs before the type check, so a reader that stops short is reported even when the item
    // turns out to be of another type. It does not end the test.
    EXPECT_EQ(file.Remaining(), 0u) << "bytes left after the record";
    return TakeAs<T>(std::move(item), cueType);
}

// Stores the item into an empty memory file and compares the complete contents, length included.
// This also covers fields that no test line names. The checks on single fields are still needed: a
// reader and a writer that swap the same two fields would give equal bytes.
void ExpectStoresBack(const CMainItem& item, const std::vector<uint8_t>& bytes)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    item.Store(ar, 40);
    EXPECT_EQ(file.Data(), bytes);
}

// The head every fixture shares (see common() in make_v40.py).
void ExpectCommonHead(const CMainItem& item, const char* title, int unique, int index = 4, int page = 1)
{
    EXPECT_EQ(item.Title, wxString::FromUTF8(title));
    // The defaults, index 4 and page 1, fit the fixtures with a single cue. Only the section test
    // passes its own values, 2 and 0.
    EXPECT_EQ(item.Index, index);
    EXPECT_EQ(item.UniqueNumber, unique);
    EXPECT_EQ(item.CurrentPage, page);
    EXPECT_EQ(item.NotShowOneSubcue, 0);
    EXPECT_EQ(item.AutoExpand, 1);
    EXPECT_EQ(item.AutoCollapse, 0);
    // These are seconds since 1970 in UTC: 1700000000 is 14 November 2023, 22:13:20. They do not
    // depend on the time zone of the machine, unlike the times in the XML fixtures.
    EXPECT_EQ(item.CreateTime, 1700000000);
    EXPECT_EQ(item.ModificationTime, 1700000600);
    EXPECT_EQ(item.TemplateModified, 1600000000);
    EXPECT_EQ(item.Template, "Hymn template");
    EXPECT_EQ(item.HideThumbnails, 1);
    EXPECT_EQ(item.CueNameType, 1);
    EXPECT_EQ(item.TemplateFlags, 0x0Bu);
    EXPECT_EQ(item.TemplateDescription, "Big text");
}

// Checks the part that items based on CPreNotesItem have after the common head. The notes type is
// 2 wherever this is called, while the skip flag is a parameter because the binary section has 0
// there. The expected notes are given as UTF-8, with CR LF between lines.
void ExpectPreNotes(const CPreNotesItem& item, const char* notes, int skip = 1)
{
    EXPECT_EQ(item.Skip, skip);
    EXPECT_EQ(item.NotesType, 2);
    EXPECT_EQ(item.GetNotesText(), wxString::FromUTF8(notes));
}

// Makes the fixed-size face name comparable with a plain literal by cutting each UTF-16 unit down
// to one char. That is lossless below 0x80 only, so a fixture with another kind of face name would
// need a real conversion here.
wxString Face(const CHARFORMAT2W& cf)
{
    // Built from a pointer, the string ends at the first zero unit, so whatever follows the
    // terminator in the fixed array does not take part in the comparison.
    std::u16string face(cf.szFaceName);
    return wxString::FromUTF8(std::string(face.begin(), face.end()));   // ASCII faces only
}

// Checks a text layout whose height, top indent and bottom indent vary while the rest is fixed.
// The height of a CHARFORMAT2W is in twentieths of a point, so the 720 passed by the image cue
// test means 36 point.
void ExpectDefaultLayout(const TextFormat& t, int height, int top, int bottom)
{
    EXPECT_EQ(Face(t.cf), "Arial");
    EXPECT_EQ(t.cf.yHeight, height);
    EXPECT_EQ(t.cf.dwMask, 0xE000000Fu);
    EXPECT_EQ(t.cf.crTextColor, 0xFFFFFFu);
    EXPECT_EQ(t.cf.bUnderlineType, 255);
    EXPECT_EQ(t.pf.dwMask, 0x800001CFu);
    EXPECT_EQ(t.pf.wAlignment, 1);
    EXPECT_EQ(t.GridLines, 1);
    EXPECT_EQ(t.LeftIndent, 600);
    EXPECT_EQ(t.TopIndent, top);
    EXPECT_EQ(t.RightIndent, 600);
    EXPECT_EQ(t.BottomIndent, bottom);
    EXPECT_EQ(t.Effect.ShadowX, 2);
    EXPECT_EQ(t.Effect.ShadowY, -2);
    EXPECT_EQ(t.Effect.ShadowOpacity, 50);
    EXPECT_EQ(t.Effect.OutlineOpacity, 100);
}

// --- XML element form -------------------------------------------------------------------

struct XmlFixture {
    pugi::xml_document doc;
    // A pugixml node is only a handle into its document. It owns nothing and is valid only as long
    // as doc lives, which is why the two are kept together.
    pugi::xml_node cue;
};

// Loads the document and finds its cue element. The fixture is returned by pointer because an
// xml_document cannot be copied. Failures are recorded without stopping: looking up children in a
// document that did not load gives null nodes, so the check for the cue element then fails as
// well.
std::unique_ptr<XmlFixture> LoadXmlFixture(const char* name)
{
    auto fixture = std::make_unique<XmlFixture>();
    const auto path = std::filesystem::path(CANTIVO_TEST_DATA) / "records" / name;
    const pugi::xml_parse_result parsed = fixture->doc.load_file(path.c_str());
    EXPECT_TRUE(parsed) << path << ": " << parsed.description();
    fixture->cue = fixture->doc.child("Cantivo_Document").child("CueN0");
    EXPECT_TRUE(fixture->cue) << path;
    return fixture;
}

// Finds the cue by its element name below the document element and reads it, then leaves the type
// check to TakeAs as the binary reader does. There is no counterpart to the check for leftover
// bytes: an element the reader passes over can show up only later, when ExpectSavesBack compares
// the written element with the fixture.
template <typename T>
std::unique_ptr<T> ReadXmlFixture(const XmlFixture& fixture, int cueType)
{
    XmlExchangeContext ctx;
    // The version travels in the context here, not as an argument. ExpectSavesBack sets the same
    // number before writing, so both directions use the same format.
    ctx.version = 40;
    std::unique_ptr<CMainItem> item = ReadItemXml("CueN0", fixture.doc.child("Cantivo_Document"), ctx);
    return TakeAs<T>(std::move(item), cueType);
}

// The program keeps the picture effects of a media layer in current files too (so a
// script saved as XML does not lose them); the fixtures, written to the file format, do
// not hold them.
bool WrittenInAddition(pugi::xml_node written)
{
    // These names are skipped only directly below one of the three layers, so an element called
    // Opacity elsewhere is still compared. The skip applies to the written side alone: a fixture
    // that did hold one of them in a layer would be reported as different.
    static const std::set<std::string> effects = {"IsSolar", "Solar", "IsOil", "Oil", "IsPoster", "Poster", "IsMosaic",
                                                  "Mosaic", "IsNoise", "Noise", "Opacity", "Contrast", "Sharp", "Hue",
                                                  "Sat", "Lum", "Invert", "Emboss", "BW", "WinLottery"};
    const std::string layer = written.parent().name();
    return (layer == "Foreground" || layer == "Background" || layer == "Soundtrack") && effects.count(written.name());
}

// Whether the fixture's element may be missing from what the program wrote: a slide's
// layer that the program leaves out of a current file when the slide has it as a new
// slide does; the fixture's slide must then read the same without that element.
using LeftOutCheck = std::function<bool(pugi::xml_node)>;

// Builds the check that CompareElements calls for a fixture element that has no match in the
// written one. The returned function refers to the item without owning it, so it must not outlive
// the item. ExpectSavesBack uses it within a single call.
LeftOutCheck SlideLayerLeftOut(CMainItem& item)
{
    return [&item](pugi::xml_node layer) {
        const std::string name = layer.name();
        const pugi::xml_node slide = layer.parent();
        // Only a layer of a slide, two levels below PlayOrder, can be excused. The layers of the
        // cue itself have the same names but another grandparent, so a missing one remains a
        // difference.
        if ((name != "Foreground" && name != "Background" && name != "Soundtrack") ||
            std::string(slide.parent().name()) != "PlayOrder")
            return false;
        // The slide is copied into a scratch document and the layer removed from the copy. The
        // fixture is still being walked by CompareElements and must stay as it is.
        pugi::xml_document without;
        pugi::xml_node copy = without.append_copy(slide);
        copy.remove_child(name.c_str());
        CVerse whole, rest;
        // Both slides are fresh and are read with the same item and version, false meaning read.
        // The first is looked up by name below its real parent. The second is looked up in the
        // scratch document, which takes the parent's place because the copy was added directly to
        // it.
        whole.ExchangeXml(&item, slide.name(), false, slide.parent(), wxString(), 40);
        rest.ExchangeXml(&item, slide.name(), false, without, wxString(), 40);
        // Equal slides mean that the layer said nothing a new slide does not already have. If the
        // layer carried a value of its own, rest would lack it, and the missing element counts as
        // a difference.
        return SameSlide(whole, rest);
    };
}

// Compares two elements child by child, in order, and names the first difference.
void CompareElements(pugi::xml_node want, pugi::xml_node got, const std::string& path, std::vector<std::string>& diffs,
                     const LeftOutCheck& leftOut)
{
    // Two cursors move through the children in step, w in the fixture and g in the written
    // element. Element names, their order and their text count; attributes are not looked at.
    // Moving on from a null pugixml node gives a null node again, so one side may end before the
    // other.
    pugi::xml_node w = want.first_child(), g = got.first_child();
    for (; w || g; w = w.next_sibling(), g = g.next_sibling()) {
        while (w && w.type() != pugi::node_element)
            w = w.next_sibling();
        // The written side is brought to its next comparable element first, because the step after
        // this one decides by comparing w with that element.
        while (g && (g.type() != pugi::node_element || WrittenInAddition(g)))
            g = g.next_sibling();
        // A fixture element is dropped only when it does not match the written one and the check
        // allows it. Take a fixture slide with Foreground then Background, and a written one with
        // Background alone. Foreground is tested and skipped, then the two Background elements
        // meet and are compared. The check comes last in the condition because it reads the slide
        // twice.
        while (w && (!g || std::string(w.name()) != g.name()) && leftOut(w))
            w = w.next_sibling();
        // The skipping above can use up both sides although the loop condition still held, for
        // instance when only added effects were left. That is a match, not a difference.
        if (!w && !g)
            break;
        const std::string at = path + "/" + (w ? w.name() : g.name());
        // Either the names differ or one side has run out. The null tests come first, and the
        // message shows the side that ended as "nothing".
        if (!w || !g || std::string(w.name()) != g.name()) {
            diffs.push_back(at + ": wanted <" + (w ? w.name() : "nothing") + ">, written <" +
                            (g ? g.name() : "nothing") + ">");
            return;   // the rest is out of step
        }
        // An element counts as a container if its first child on either side is an element, so
        // children present on one side only are reported by the recursive call. Otherwise the text
        // is compared, and an element without text equals one with empty text. A text difference
        // does not end the walk, so one run can list several.
        if (w.first_child().type() == pugi::node_element || g.first_child().type() == pugi::node_element)
            CompareElements(w, g, at, diffs, leftOut);
        else if (std::string(w.child_value()) != g.child_value())
            diffs.push_back(at + ": wanted \"" + w.child_value() + "\", written \"" + g.child_value() + "\"");
    }
}

// Writes the item as a version-40 element and compares it with the fixture's element.
void ExpectSavesBack(CMainItem& item, const XmlFixture& fixture)
{
    // The item is written into a new document that has the same document element as the fixtures,
    // so the cue ends up under the same path.
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Cantivo_Document");
    XmlExchangeContext ctx;
    ctx.version = 40;
    // Here true means write. The item is not const because this same call, and the slide check
    // further down, need it as a changeable object.
    item.ExchangeXml("CueN0", true, root, ctx);
    std::vector<std::string> diffs;
    // If nothing was written under that name, the lookup gives a null node. The first fixture
    // child is then reported as missing instead of the comparison passing unnoticed.
    CompareElements(fixture.cue, root.child("CueN0"), "CueN0", diffs, SlideLayerLeftOut(item));
    std::ostringstream all;
    for (const std::string& d : diffs)
        all << "\n  " << d;
    EXPECT_TRUE(diffs.empty()) << all.str();
}

// Turns calendar parts into seconds since 1970 in the time zone of the machine running the test.
// Expected values are worked out this way because a fixed number would be right in one zone only.
// Months count from 1 and years are given in full.
int64_t LocalTime(int second, int minute, int hour, int day, int month, int year)
{
    std::tm t{};
    t.tm_sec = second;
    t.tm_min = minute;
    t.tm_hour = hour;
    t.tm_mday = day;
    // The C library counts months from 0 and years from 1900, so November 2023 becomes month 10 of
    // year 123.
    t.tm_mon = month - 1;
    t.tm_year = year - 1900;
    // A negative value makes mktime find out whether summer time applies on that date. With 0, the
    // September date in the common head would be an hour off in zones that have summer time then.
    t.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&t));
}

// The head of every XML fixture: the binary head with its times as local-time parts.
void ExpectCommonXmlHead(const CMainItem& item, const char* title, int unique)
{
    // Index and CurrentPage, which the binary head checks, are not compared here.
    EXPECT_EQ(item.Title, wxString::FromUTF8(title));
    EXPECT_EQ(item.UniqueNumber, unique);
    EXPECT_EQ(item.NotShowOneSubcue, 0);
    EXPECT_EQ(item.AutoExpand, 1);
    EXPECT_EQ(item.AutoCollapse, 0);
    // The parts run from second to year: 22:13:20 on 14 November 2023. These are the UTC parts of
    // the binary fixture's 1700000000, but taken as local time, so the resulting number differs
    // from it unless the machine runs on UTC.
    EXPECT_EQ(item.CreateTime, LocalTime(20, 13, 22, 14, 11, 2023));
    EXPECT_EQ(item.ModificationTime, LocalTime(0, 23, 22, 14, 11, 2023));
    EXPECT_EQ(item.TemplateModified, LocalTime(40, 26, 12, 13, 9, 2020));
    EXPECT_EQ(item.Template, "Hymn template");
    EXPECT_EQ(item.HideThumbnails, 1);
    EXPECT_EQ(item.CueNameType, 1);
    EXPECT_EQ(item.TemplateFlags, 0x0Bu);
    EXPECT_EQ(item.TemplateDescription, "Big text");
}

} // namespace

TEST(RecordFixtures, ImageCue)
{
    const auto bytes = FixtureBytes("image-cue.v40.rec");
    auto cue = ReadFixture<CMediaItem>(bytes, CueTypeImage);
    // A failed read has been reported already, but it leaves a null pointer. ASSERT ends the test
    // here, where EXPECT would go on and dereference it. The other tests do the same after each
    // read.
    ASSERT_TRUE(cue);
    ExpectCommonHead(*cue, "Sunrise & <Sea>", 42);
    ExpectPreNotes(*cue, "first note\r\nsecond note");
    EXPECT_EQ(cue->StoredCueType, CueTypeImage);
    EXPECT_EQ(cue->Advance, 1);
    EXPECT_EQ(cue->AdvanceTime, 7500);
    EXPECT_EQ(cue->AdvanceTarget, -3);
    EXPECT_EQ(cue->AdvanceTargetUnique, -3);

    const CMediaData& fg = cue->Foreground;
    EXPECT_EQ(fg.SourceType, 0);
    EXPECT_EQ(fg.TemplateFlags, 5);
    EXPECT_EQ(fg.TransNumber1, 5);
    EXPECT_EQ(fg.SubTrans, 2);
    EXPECT_EQ(fg.TransitionName, "Wipe");
    EXPECT_EQ(fg.SubTransitionName, "Left");
    EXPECT_EQ(fg.Grain, 4);
    EXPECT_EQ(fg.StepDelay, 20);
    EXPECT_EQ(fg.Path, "/media/sunrise.jpg");
    EXPECT_EQ(fg.LayoutType2, 7);
    EXPECT_EQ(fg.Layout.KeepRatio, 0);
    EXPECT_EQ(fg.Layout.HorzPos, 2);
    EXPECT_EQ(fg.Layout.VertPos, 3);
    EXPECT_EQ(fg.Layout.Height, 480);
    EXPECT_EQ(fg.Layout.Width, 640);
    EXPECT_EQ(fg.Layout.X, 10);
    EXPECT_EQ(fg.Layout.Y, 20);
    EXPECT_EQ(fg.sizeX, 1920);
    EXPECT_EQ(fg.sizeY, 1080);
    EXPECT_EQ(fg.PiconMark, 2000);
    EXPECT_EQ(fg.RotateAngle, 90);
    EXPECT_EQ(fg.FlipHorz, 1);
    EXPECT_EQ(fg.FlipVert, 0);
    EXPECT_EQ(fg.IsSolar, 1);
    EXPECT_EQ(fg.Solar, 30);
    EXPECT_EQ(fg.Opacity, 80);
    EXPECT_EQ(fg.Contrast, 0);
    EXPECT_EQ(fg.BW, 0);

    EXPECT_EQ(cue->Background.SourceType, 7);
    EXPECT_EQ(cue->Background.BackgroundColor, 0x00112233);
    const CMediaData& st = cue->Soundtrack;
    EXPECT_EQ(st.SourceType, 0);
    EXPECT_EQ(st.Path, "/media/organ.ogg");
    EXPECT_EQ(st.PlayTimes, 2);
    EXPECT_EQ(st.SoundVolume, 7);
    EXPECT_EQ(st.FadeIn, 1500);
    EXPECT_EQ(st.FadeOut, 2500);
    EXPECT_EQ(st.NeedFadeIn, 1);
    EXPECT_EQ(st.NeedFadeOut, 1);
    EXPECT_EQ(st.Duration, 61000);
    EXPECT_EQ(st.EndsWithCue, 1);

    EXPECT_EQ(cue->LoopCommand.ControlType, ControlTimeTrigger);
    EXPECT_EQ(cue->LoopCommand.TBMTrigger.TimeBase, 1);
    // The count must be asserted before front() and back() are used, since both are undefined on
    // an empty container.
    ASSERT_EQ(cue->LoopCommand.TBMTrigger.GetCount(), 2u);
    const auto& first = cue->LoopCommand.TBMTrigger.GetPoints().front();
    const auto& second = cue->LoopCommand.TBMTrigger.GetPoints().back();
    EXPECT_EQ(first.StartTime, 1000);   // stored as the time since the previous point
    EXPECT_EQ(first.Command, -3);
    EXPECT_EQ(first.Page, -2);
    EXPECT_EQ(second.StartTime, 4000);
    EXPECT_EQ(second.Command, 12);
    EXPECT_EQ(second.Page, 1);

    EXPECT_EQ(cue->StageLayoutType, 2);
    EXPECT_EQ(cue->StageLayout.Width, 300);
    ExpectDefaultLayout(cue->StageTextData, 720, 800, 800);
    EXPECT_EQ(cue->StageData.Header, 1);
    EXPECT_EQ(cue->StageData.Footer, 1);
    EXPECT_EQ(cue->StageData.Body, 1);
    EXPECT_EQ(cue->StageData.StageText, "stage text");
    EXPECT_EQ(cue->StageData.HFFontSize, 640);

    // The size is asserted, not just expected, because the next line indexes the first slide.
    ASSERT_EQ(cue->Slides.GetSize(), 1);
    const CVerse& blank = cue->Slides[0];
    EXPECT_EQ(blank.SlideType, SlideBlank);
    EXPECT_EQ(blank.Number, 1);
    EXPECT_EQ(blank.NoteType, 0);
    EXPECT_EQ(blank.AdvanceTime, 5000);
    EXPECT_EQ(blank.Background.SourceType, kSourceInheritCue);
    EXPECT_EQ(blank.Foreground.SourceType, 1);
    EXPECT_EQ(blank.Soundtrack.PlayTimes, 1);
    EXPECT_EQ(blank.StageData.Footer, 3);
    ExpectStoresBack(*cue, bytes);
}

// Reads into the same class as the image cue, but with other parts filled in: the DVD title and
// chapter, bookmarks and a play range. The cue has no slides, so none is indexed.
TEST(RecordFixtures, VideoCueFromDvdWithSoundControl)
{
    const auto bytes = FixtureBytes("video-cue.v40.rec");
    auto cue = ReadFixture<CMediaItem>(bytes, CueTypeVideo);
    ASSERT_TRUE(cue);
    ExpectCommonHead(*cue, "Clip", 43);
    ExpectPreNotes(*cue, "");
    const CMediaData& fg = cue->Foreground;
    EXPECT_EQ(fg.SourceType, 3);
    EXPECT_EQ(fg.Path, "D:\\VIDEO_TS\\CHOIR");
    EXPECT_EQ(fg.TransNumber1, 0);
    EXPECT_EQ(fg.LayoutType2, 4);
    EXPECT_EQ(fg.PlayFrom, 100);
    EXPECT_EQ(fg.PlayTo, 9000);
    EXPECT_EQ(fg.DVDTitle, 2);
    EXPECT_EQ(fg.DVDChapter, 5);
    EXPECT_EQ(fg.AudioStream, 1);
    EXPECT_EQ(fg.InBookmark, "00ff");
    EXPECT_EQ(fg.ThumbBookmark, "a1");
    EXPECT_EQ(fg.Subtitles, 3);
    EXPECT_EQ(cue->Background.SourceType, -1);
    EXPECT_EQ(cue->Background.TransNumber1, 0);
    // The icon type is not simply the cue type: this record was accepted as CueTypeVideo, yet it
    // gives the DVD icon.
    EXPECT_EQ(cue->GetIconType(), CueTypeDvdIcon);
    // The fixtures differ in ControlType, and with it in the command fields they check. Here it is
    // 1, with volume and fade; the key cue has 2 with a transition, the sound cue 3 with a file
    // action, and the text cue 4 with a message. The image cue has the time trigger.
    const CLoopCommand& cmd = cue->LoopCommand;
    EXPECT_EQ(cmd.ControlType, 1);
    EXPECT_EQ(cmd.Action, 2);
    EXPECT_EQ(cmd.Volume, 4);
    EXPECT_EQ(cmd.bIsFade, 1);
    EXPECT_EQ(cmd.FadeTime, 1200);
    EXPECT_EQ(cmd.UID, 77);
    EXPECT_EQ(cmd.Page, 2);
    EXPECT_EQ(cue->Slides.GetSize(), 0);
    ExpectStoresBack(*cue, bytes);
}

// The third cue type held by CMediaItem. The checks concern the soundtrack and the command;
// nothing is expected of the foreground.
TEST(RecordFixtures, SoundCueHasNoForegroundPart)
{
    const auto bytes = FixtureBytes("sound-cue.v40.rec");
    auto cue = ReadFixture<CMediaItem>(bytes, CueTypeSound);
    ASSERT_TRUE(cue);
    ExpectCommonHead(*cue, "Prelude", 44);
    ExpectPreNotes(*cue, "first note\r\nsecond note");
    EXPECT_EQ(cue->Soundtrack.Path, "/media/prelude.mp3");
    EXPECT_EQ(cue->Soundtrack.PlayTimes, 0);
    EXPECT_EQ(cue->Soundtrack.SoundVolume, 9);
    EXPECT_EQ(cue->Soundtrack.Duration, 180000);
    EXPECT_EQ(cue->LoopCommand.ControlType, 3);
    EXPECT_EQ(cue->LoopCommand.TypeFileAction, 2);
    EXPECT_EQ(cue->LoopCommand.bAskMeFirst, 1);
    EXPECT_EQ(cue->LoopCommand.bAutoSave, 1);
    ExpectStoresBack(*cue, bytes);
}

TEST(RecordFixtures, TextCueWithLayoutAndPages)
{
    const auto bytes = FixtureBytes("text-cue.v40.rec");
    auto cue = ReadFixture<CTextItem>(bytes, CueTypeText);
    ASSERT_TRUE(cue);
    ExpectCommonHead(*cue, "Welcome", 45);
    ExpectPreNotes(*cue, "first note\r\nsecond note");
    EXPECT_EQ(cue->Foreground.SourceType, 1);
    EXPECT_EQ(cue->StoredCueType, 1);   // text held in the cue
    EXPECT_EQ(cue->FGTransition, 4);
    EXPECT_EQ(cue->FGTransitionSpeed, 1);
    EXPECT_EQ(cue->Background.Path, "/media/back.png");
    EXPECT_EQ(cue->Background.PlayTimes, 3);

    const TextFormat& t = cue->TextData;
    EXPECT_EQ(Face(t.cf), "DejaVu Sans");
    EXPECT_EQ(t.cf.dwEffects, 1u);
    EXPECT_EQ(t.cf.yHeight, 560);
    EXPECT_EQ(t.cf.crTextColor, 0x0000FF00u);
    EXPECT_EQ(t.cf.bCharSet, 1);
    EXPECT_EQ(t.cf.bPitchAndFamily, 2);
    EXPECT_EQ(t.cf.dwMask, 0xE000000Du);
    EXPECT_EQ(t.cf.crBackColor, 0x00010203u);
    EXPECT_EQ(t.cf.bUnderlineType, 1);
    EXPECT_EQ(t.pf.wAlignment, 3);
    EXPECT_EQ(t.pf.dxStartIndent, 120);
    EXPECT_EQ(t.pf.dySpaceBefore, 40);
    EXPECT_EQ(t.pf.dyLineSpacing, 360);
    EXPECT_EQ(t.pf.bLineSpacingRule, 5);
    EXPECT_EQ(t.GridLines, 0);
    // The four indents have four different values, so a reader that mixes up two of them fails
    // here, even if the writer makes the same mistake and the bytes still come back equal.
    EXPECT_EQ(t.LeftIndent, 500);
    EXPECT_EQ(t.TopIndent, 400);
    EXPECT_EQ(t.RightIndent, 700);
    EXPECT_EQ(t.BottomIndent, 300);
    EXPECT_EQ(t.AlignmentVert, 1);
    EXPECT_EQ(t.Effect.TextEffectType, 3);
    EXPECT_EQ(t.Effect.ShadowX, 4);
    EXPECT_EQ(t.Effect.ShadowY, -5);
    EXPECT_EQ(t.Effect.ShadowOpacity, 60);
    EXPECT_EQ(t.Effect.OutlineWidth, 2);
    EXPECT_EQ(t.Effect.OutlineOpacity, 90);
    EXPECT_EQ(t.Effect.ShadowColor, 0x00102030u);
    EXPECT_EQ(t.Effect.OutlineColor, 0x00405060u);
    EXPECT_EQ(t.SizeScreenX, 12000);
    EXPECT_EQ(t.SizeScreenY, 6750);
    EXPECT_EQ(t.Flags, 1);

    const CLoopCommand& cmd = cue->LoopCommand;
    EXPECT_EQ(cmd.ControlType, 4);
    EXPECT_EQ(cmd.Message, "Hello");
    EXPECT_EQ(cmd.FilePath, "/tmp/x.txt");
    EXPECT_EQ(cmd.CloseToEnd, 1);
    EXPECT_EQ(cmd.TimeCloseAfter, 3000);
    EXPECT_EQ(cmd.MessageMode, 2);

    ASSERT_EQ(cue->Slides.GetSize(), 2);
    const CVerse& one = cue->Slides[0];
    EXPECT_EQ(one.SlideType, 201);
    EXPECT_EQ(one.Text, "{\\rtf1\\ansi Page one\\par}");
    EXPECT_EQ(one.Title, "Opening");
    EXPECT_EQ(one.TitleType, 1);
    EXPECT_EQ(one.Note, "slow");
    EXPECT_EQ(one.NoteType, 0);
    EXPECT_EQ(one.LastBreak, 1);
    EXPECT_EQ(one.NextSymbol, 12);
    EXPECT_EQ(one.FGTransition, 3);
    EXPECT_EQ(one.FGTransitionSpeed, 1);
    EXPECT_EQ(one.PageNumber, "12");
    EXPECT_EQ(one.Advance, 1);
    EXPECT_EQ(one.AdvanceTime, 4000);
    const CVerse& two = cue->Slides[1];
    EXPECT_EQ(two.Number, 2);
    // The literal is UTF-8 with a two-byte and a three-byte character, while the first slide holds
    // RTF in ASCII. Without the explicit conversion wxString would read the literal in the current
    // locale and the comparison could fail on some machines.
    EXPECT_EQ(two.Text, wxString::FromUTF8("Page two é✓"));
    EXPECT_EQ(two.SkipPage, 1);
    EXPECT_EQ(two.Background.SourceType, 7);
    EXPECT_EQ(two.Background.BackgroundColor, 0x00336699);
    ExpectStoresBack(*cue, bytes);
}

TEST(RecordFixtures, KeyCueClock)
{
    const auto bytes = FixtureBytes("key-cue.v40.rec");
    auto cue = ReadFixture<CKeyItem>(bytes, CueTypeKey);
    ASSERT_TRUE(cue);
    ExpectCommonHead(*cue, "Clock", 46);
    ExpectPreNotes(*cue, "one");
    EXPECT_EQ(cue->BuiltInKeyItem, 1);
    EXPECT_EQ(cue->Background.SourceType, 7);
    EXPECT_EQ(cue->Background.LayoutType2, 1);
    EXPECT_EQ(cue->LoopCommand.ControlType, 2);
    EXPECT_EQ(cue->LoopCommand.TransNumber, 6);
    EXPECT_EQ(cue->LoopCommand.SubTrans, 1);
    EXPECT_EQ(cue->LoopCommand.Grain, 2);
    EXPECT_EQ(cue->LoopCommand.StepDelay, 15);
    EXPECT_EQ(cue->KeyType, 1);
    EXPECT_EQ(cue->ClockType, 2);
    EXPECT_EQ(cue->TimeFormat, 3);
    EXPECT_EQ(cue->Reserved, 0);
    // The eight bytes of this value all differ, as do those of the stop time below. A wrong byte
    // order or a cut to 32 bits would therefore show up.
    EXPECT_EQ(cue->StartAt, 0x01D9A0B0C0D0E0F0u);
    EXPECT_EQ(cue->StopAt, 0x01D9A0B1C2D3E4F5u);
    EXPECT_EQ(cue->AnimationEffect, 4);
    // The two display flags have opposite values, so reading them in the wrong order is noticed.
    EXPECT_EQ(cue->TextOnMainDisplay, 0);
    EXPECT_EQ(cue->TextOnStageDisplay, 1);
    ASSERT_EQ(cue->Slides.GetSize(), 1);
    EXPECT_EQ(cue->Slides[0].Text, "12:00");
    ExpectStoresBack(*cue, bytes);
}

TEST(RecordFixtures, BibleCue)
{
    const auto bytes = FixtureBytes("bible-cue.v40.rec");
    auto cue = ReadFixture<CBibleItem>(bytes, CueTypeBible);
    ASSERT_TRUE(cue);
    ExpectCommonHead(*cue, "John 3:16-17", 47);
    ExpectPreNotes(*cue, "first note\r\nsecond note");
    EXPECT_EQ(cue->SplitMode, 2);
    EXPECT_EQ(cue->Header.RTFText, "{\\rtf1 head}");
    // Header is used both as a list of text tags and as an object with fields of its own. The size
    // is asserted because entries 1 and 0 are accessed below.
    ASSERT_EQ(cue->Header.size(), 2u);
    const CTextTag& tag = cue->Header[1];
    EXPECT_EQ(tag.TagKind, 2);
    // The character format carries its own size in its first field: 116 bytes is the size of a
    // CHARFORMAT2W.
    EXPECT_EQ(tag.cf.cbSize, 116u);
    EXPECT_EQ(Face(tag.cf), "Times New Roman");
    EXPECT_EQ(tag.cf.yHeight, 300);
    EXPECT_EQ(tag.cf.crTextColor, 0x00C0FFEEu);
    EXPECT_EQ(tag.cf.dwEffects, 3u);
    EXPECT_EQ(tag.cf.bUnderlineType, 255);
    EXPECT_EQ(tag.PositionA, 2);
    EXPECT_EQ(tag.PositionB, 1);
    EXPECT_EQ(cue->Header[0].PositionA, -1);
    // A footer without tags still has its height, placement and break flag, which are checked
    // below. An empty tag list must not make the reader skip them.
    EXPECT_TRUE(cue->Footer.empty());
    EXPECT_EQ(cue->Header.Height, 360);
    EXPECT_EQ(cue->Header.Placement, 1);
    EXPECT_EQ(cue->Footer.Height, 400);
    EXPECT_EQ(cue->Footer.Placement, 2);
    EXPECT_EQ(cue->Footer.BreakOnLastPos, 1);
    EXPECT_EQ(cue->IncludeTitleScreen, 1);
    EXPECT_EQ(cue->IncludeBlankScreen, 0);
    EXPECT_EQ(cue->IncludeBlankScreenTop, 1);
    EXPECT_EQ(cue->Book, "John");
    EXPECT_EQ(cue->BookNumber, 303);
    EXPECT_EQ(cue->FirstChapter, 3);
    EXPECT_EQ(cue->LastChapter, 3);
    EXPECT_EQ(cue->FirstVerse, 16);
    EXPECT_EQ(cue->LastVerse, 17);
    EXPECT_EQ(cue->Abbreviation, "KJV");
    EXPECT_EQ(cue->Version, "King James Version");
    EXPECT_EQ(cue->PageRange, "1650-1651");
    ASSERT_EQ(cue->Slides.GetSize(), 2);
    // The cue covers verses 16 to 17 of chapter 3 and has one slide for each, named by chapter and
    // verse.
    EXPECT_EQ(cue->Slides[0].SlideType, 200);
    EXPECT_EQ(cue->Slides[0].GetName(), "3:16");
    EXPECT_EQ(cue->Slides[1].GetName(), "3:17");
    EXPECT_EQ(cue->Slides[1].FirstBlank, 1);
    EXPECT_EQ(cue->Slides[1].PageNumber, "1651");
    ExpectStoresBack(*cue, bytes);
}

TEST(RecordFixtures, LyricCue)
{
    const auto bytes = FixtureBytes("lyric-cue.v40.rec");
    auto cue = ReadFixture<CLyricItem>(bytes, CueTypeLyric);
    ASSERT_TRUE(cue);
    ExpectCommonHead(*cue, "Amazing Grace", 48);
    EXPECT_EQ(cue->SplitMode, 1);
    // The RTF is expected exactly as stored: the escape for character 169, with its question mark
    // as a fallback for older readers, is not turned into the character.
    EXPECT_EQ(cue->Footer.RTFText, "{\\rtf1 \\u169? foot}");
    EXPECT_EQ(cue->Footer.Placement, 3);
    EXPECT_EQ(cue->IncludeBlankScreen, 1);
    EXPECT_EQ(cue->SongTitle, "Amazing Grace (1779)");
    EXPECT_EQ(cue->SongID, "U-0042");
    EXPECT_EQ(cue->Author, "John Newton");
    EXPECT_EQ(cue->Copyright, "Public Domain");
    EXPECT_EQ(cue->CCLI, "22025");
    EXPECT_EQ(cue->Info, "info\r\nline");
    EXPECT_EQ(cue->Hymnal, "Hymnal 7");
    EXPECT_EQ(cue->SynchoraSongGUID, "guid-1");
    EXPECT_EQ(cue->SynchoraSongTitle, "Sync title");
    EXPECT_EQ(cue->SynchoraCreate, "2020-01-01");
    EXPECT_EQ(cue->SynchoraModified, "2021-02-02");
    ASSERT_EQ(cue->Content.size(), 2u);
    EXPECT_EQ(cue->Content[1].SlideType, SlideChorus);
    // The form feed stays inside the text. The two chorus lines are one entry of Content, which
    // has two entries while the cue has four slides, so the two lists cannot be indexed alike.
    EXPECT_EQ(cue->Content[1].Text, "Chorus line one\fChorus line two");
    EXPECT_EQ(cue->Groups, (std::vector<wxString>{"Easter", "Classic"}));
    ASSERT_EQ(cue->Slides.GetSize(), 4);
    EXPECT_EQ(cue->Slides[0].SlideType, SlideTitle);
    EXPECT_EQ(cue->Slides[3].Sub, 2);
    EXPECT_EQ(cue->StageData.Footer, 3);
    ExpectStoresBack(*cue, bytes);
}

// Nothing beyond the common head is checked by name. Anything else in the record is covered by the
// byte comparison.
TEST(RecordFixtures, Comment)
{
    const auto bytes = FixtureBytes("comment.v40.rec");
    auto cue = ReadFixture<CCommentItem>(bytes, CueTypeComment);
    ASSERT_TRUE(cue);
    ExpectCommonHead(*cue, "Pray for the choir", 49);
    ExpectStoresBack(*cue, bytes);
}

TEST(RecordFixtures, ScriptControlCue)
{
    const auto bytes = FixtureBytes("loop-cue.v40.rec");
    auto cue = ReadFixture<CLoopItem>(bytes, CueTypeScriptControl);
    ASSERT_TRUE(cue);
    ExpectCommonHead(*cue, "Loop intro", 50);
    ExpectPreNotes(*cue, "loop note");
    // The plain target and the unique one are separate fields with different values, 12 and 13
    // here, and -3 and -1 for the last target. Exchanging them would be noticed.
    EXPECT_EQ(cue->Go, 12);
    EXPECT_EQ(cue->PlayTimes, 3);
    EXPECT_EQ(cue->GoLast, -3);
    EXPECT_EQ(cue->UniqueGo, 13);
    EXPECT_EQ(cue->UniqueGoLast, -1);
    EXPECT_EQ(cue->Infinity, 0);
    EXPECT_EQ(cue->ControlType, 0);
    EXPECT_EQ(cue->StartActionAt, 3600000);
    EXPECT_EQ(cue->StartThrough, 7200000);
    EXPECT_EQ(cue->Action, 3);
    EXPECT_EQ(cue->FadeTime, 2500);
    EXPECT_EQ(cue->SoundReference.UniqueNumber, -1);
    EXPECT_EQ(cue->SoundOrdinal, -1);
    EXPECT_EQ(cue->TypeFileAction, -1);
    EXPECT_EQ(cue->Advance, 2);
    EXPECT_EQ(cue->AdvanceTime, 3000);
    EXPECT_EQ(cue->AdvanceTarget, -3);
    EXPECT_EQ(cue->AdvanceTargetUnique, -3);
    ExpectStoresBack(*cue, bytes);
}

// The children lie inside the section's own record, so reading the section must read them too;
// otherwise ReadFixture would find bytes left over. Storing has to write them again to give back
// the same bytes.
TEST(RecordFixtures, SectionWithTwoChildren)
{
    const auto bytes = FixtureBytes("section.v40.rec");
    auto section = ReadFixture<CSectionItem>(bytes, CueTypeSection);
    ASSERT_TRUE(section);
    ExpectCommonHead(*section, "Worship", 51, 2, 0);
    ExpectPreNotes(*section, "", 0);
    EXPECT_EQ(section->ChildrenCount, 2);
    ASSERT_EQ(section->Children.GetSize(), 2);
    // The cast is unchecked, so what it gives is the plain base class, and the cue types are
    // compared before anything else is looked at.
    auto* note = static_cast<CMainItem*>(section->Children[0]);
    auto* loop = static_cast<CMainItem*>(section->Children[1]);
    EXPECT_EQ(note->GetCueType(), CueTypeComment);
    EXPECT_EQ(note->Title, "Child note");
    // The indexes run on from the section into its children: the section has 2, the children 3 and
    // 4.
    EXPECT_EQ(note->Index, 3);
    // Each child must point back to the very object the test holds. This works because TakeAs
    // hands over the section without copying it.
    EXPECT_EQ(note->Parent, section.get());
    EXPECT_EQ(loop->GetCueType(), CueTypeScriptControl);
    EXPECT_EQ(loop->Title, "Child loop");
    EXPECT_EQ(loop->Index, 4);
    EXPECT_EQ(loop->Parent, section.get());
    ExpectStoresBack(*section, bytes);
}

// Expects the values of the binary image cue again, but reached by element names instead of byte
// positions. The picture effects are not among them, and the saved element is compared with the
// fixture at the end.
TEST(XmlFixtures, ImageCue)
{
    auto fixture = LoadXmlFixture("image-cue.v40.xml");
    auto cue = ReadXmlFixture<CMediaItem>(*fixture, CueTypeImage);
    ASSERT_TRUE(cue);
    ExpectCommonXmlHead(*cue, "Sunrise & <Sea>", 42);
    ExpectPreNotes(*cue, "first note\r\nsecond note");
    EXPECT_EQ(cue->Advance, 1);
    EXPECT_EQ(cue->AdvanceTime, 7500);
    const CMediaData& fg = cue->Foreground;
    EXPECT_EQ(fg.SourceType, 0);
    EXPECT_EQ(fg.Path, "/media/sunrise.jpg");
    EXPECT_EQ(fg.TransNumber1, 5);
    EXPECT_EQ(fg.TransitionName, "Wipe");
    EXPECT_EQ(fg.LayoutType2, 7);
    EXPECT_EQ(fg.Layout.Width, 640);
    EXPECT_EQ(fg.Layout.Y, 20);
    EXPECT_EQ(fg.RotateAngle, 90);
    EXPECT_EQ(fg.sizeX, 1920);
    EXPECT_EQ(fg.PiconMark, 2000);
    EXPECT_EQ(fg.TemplateFlags, 5);
    EXPECT_EQ(cue->Background.SourceType, 7);
    EXPECT_EQ(cue->Background.BackgroundColor, 0x00112233);
    EXPECT_EQ(cue->Soundtrack.Path, "/media/organ.ogg");
    EXPECT_EQ(cue->Soundtrack.PlayTimes, 2);
    EXPECT_EQ(cue->Soundtrack.FadeIn, 1500);
    EXPECT_EQ(cue->Soundtrack.NeedFadeOut, 1);
    EXPECT_EQ(cue->Soundtrack.EndsWithCue, 1);
    EXPECT_EQ(cue->LoopCommand.ControlType, ControlTimeTrigger);
    ASSERT_EQ(cue->LoopCommand.TBMTrigger.GetCount(), 2u);
    EXPECT_EQ(cue->LoopCommand.TBMTrigger.GetPoints().back().StartTime, 4000);
    EXPECT_EQ(cue->StageLayoutType, 2);
    EXPECT_EQ(cue->StageLayout.Width, 300);
    EXPECT_EQ(cue->StageTextData.cf.yHeight, 720);
    EXPECT_EQ(cue->StageData.StageText, "stage text");
    ASSERT_EQ(cue->Slides.GetSize(), 1);
    EXPECT_EQ(cue->Slides[0].SlideType, SlideBlank);
    EXPECT_EQ(cue->Slides[0].Background.SourceType, kSourceInheritCue);
    EXPECT_EQ(cue->Slides[0].AdvanceTime, 5000);
    ExpectSavesBack(*cue, *fixture);
}

TEST(XmlFixtures, TextCue)
{
    auto fixture = LoadXmlFixture("text-cue.v40.xml");
    auto cue = ReadXmlFixture<CTextItem>(*fixture, CueTypeText);
    ASSERT_TRUE(cue);
    ExpectCommonXmlHead(*cue, "Welcome", 45);
    EXPECT_EQ(cue->StoredCueType, 1);
    EXPECT_EQ(cue->FGTransition, 4);
    const TextFormat& t = cue->TextData;
    EXPECT_EQ(Face(t.cf), "DejaVu Sans");
    EXPECT_EQ(t.cf.yHeight, 560);
    EXPECT_EQ(t.cf.dwMask, 0xE000000Du);
    EXPECT_EQ(t.cf.crBackColor, 0x00010203u);
    EXPECT_EQ(t.pf.wAlignment, 3);
    EXPECT_EQ(t.pf.bLineSpacingRule, 5);
    EXPECT_EQ(t.pf.dwMask, 0x800001CFu);
    EXPECT_EQ(t.LeftIndent, 500);
    EXPECT_EQ(t.TopIndent, 400);
    EXPECT_EQ(t.RightIndent, 700);
    EXPECT_EQ(t.BottomIndent, 300);
    EXPECT_EQ(t.Effect.ShadowY, -5);
    EXPECT_EQ(t.Effect.OutlineColor, 0x00405060u);
    EXPECT_EQ(t.SizeScreenY, 6750);
    EXPECT_EQ(cue->LoopCommand.ControlType, 4);
    EXPECT_EQ(cue->LoopCommand.Message, "Hello");
    EXPECT_EQ(cue->LoopCommand.TimeCloseAfter, 3000);
    ASSERT_EQ(cue->Slides.GetSize(), 2);
    EXPECT_EQ(cue->Slides[0].Text, "{\\rtf1\\ansi Page one\\par}");
    EXPECT_EQ(cue->Slides[0].Title, "Opening");
    EXPECT_EQ(cue->Slides[0].NextSymbol, 12);
    EXPECT_EQ(cue->Slides[0].Advance, 1);
    EXPECT_EQ(cue->Slides[0].AdvanceTime, 4000);
    EXPECT_EQ(cue->Slides[0].PageNumber, "12");
    // The same non-ASCII text as in the binary record, here after passing through the XML parser.
    // ExpectSavesBack then compares it once more as written text.
    EXPECT_EQ(cue->Slides[1].Text, wxString::FromUTF8("Page two é✓"));
    EXPECT_EQ(cue->Slides[1].SkipPage, 1);
    EXPECT_EQ(cue->Slides[1].Background.BackgroundColor, 0x00336699);
    ExpectSavesBack(*cue, *fixture);
}

// Three fixtures share this test, so a null result for an early one ends it and the later ones are
// not tried in that run.
TEST(XmlFixtures, CommentSectionAndScriptControl)
{
    auto comment = LoadXmlFixture("comment.v40.xml");
    auto note = ReadXmlFixture<CCommentItem>(*comment, CueTypeComment);
    ASSERT_TRUE(note);
    ExpectCommonXmlHead(*note, "Pray for the choir", 49);
    ExpectSavesBack(*note, *comment);

    auto sectionXml = LoadXmlFixture("section.v40.xml");
    auto section = ReadXmlFixture<CSectionItem>(*sectionXml, CueTypeSection);
    ASSERT_TRUE(section);
    ExpectCommonXmlHead(*section, "Worship", 51);
    EXPECT_EQ(section->Skip, 1);
    EXPECT_EQ(section->ChildrenCount, 2);
    // This differs from the binary record, where the section brings its children along. Here the
    // count says 2 while the list stays empty, so code that loads XML must not index the list by
    // the count.
    EXPECT_EQ(section->Children.GetSize(), 0);   // children are cue elements of their own
    ExpectSavesBack(*section, *sectionXml);

    auto loopXml = LoadXmlFixture("loop-cue.v40.xml");
    auto loop = ReadXmlFixture<CLoopItem>(*loopXml, CueTypeScriptControl);
    ASSERT_TRUE(loop);
    ExpectCommonXmlHead(*loop, "Loop intro", 50);
    ExpectPreNotes(*loop, "loop note");
    EXPECT_EQ(loop->Go, 12);
    EXPECT_EQ(loop->PlayTimes, 3);
    EXPECT_EQ(loop->Infinity, 0);
    EXPECT_EQ(loop->GoLast, -3);
    EXPECT_EQ(loop->StartActionAt, 3600000);
    EXPECT_EQ(loop->StartThrough, 7200000);
    EXPECT_EQ(loop->Advance, 2);
    EXPECT_EQ(loop->AdvanceTime, 3000);
    // Not read back: a loaded cue keeps the constructor's values.
    EXPECT_EQ(loop->UniqueGo, 0);
    // The two unique targets are set by hand to the values the binary fixture also holds. They are
    // written but not read, so without this the saved element would show the constructor's values
    // and differ from the fixture.
    loop->UniqueGo = 13;
    loop->UniqueGoLast = -1;
    ExpectSavesBack(*loop, *loopXml);
}

// Both cues are read into CMediaItem, and the requested cue type decides which one is accepted.
// Each is saved and compared with its own fixture before the test moves on.
TEST(XmlFixtures, VideoAndSoundCues)
{
    auto videoXml = LoadXmlFixture("video-cue.v40.xml");
    auto video = ReadXmlFixture<CMediaItem>(*videoXml, CueTypeVideo);
    ASSERT_TRUE(video);
    ExpectCommonXmlHead(*video, "Clip", 43);
    const CMediaData& fg = video->Foreground;
    EXPECT_EQ(fg.SourceType, 3);
    EXPECT_EQ(fg.Path, "D:\\VIDEO_TS\\CHOIR");
    EXPECT_EQ(fg.DVDTitle, 2);
    EXPECT_EQ(fg.DVDChapter, 5);
    EXPECT_EQ(fg.AudioStream, 1);
    EXPECT_EQ(fg.InBookmark, "00ff");
    EXPECT_EQ(fg.ThumbBookmark, "a1");
    EXPECT_EQ(fg.Subtitles, 3);
    EXPECT_EQ(fg.PlayTo, 9000);
    EXPECT_EQ(video->LoopCommand.ControlType, 1);
    EXPECT_EQ(video->LoopCommand.UID, 77);   // from "UID", not the combined "SoundUID"
    EXPECT_EQ(video->LoopCommand.Page, 2);
    EXPECT_EQ(video->LoopCommand.FadeTime, 1200);
    ExpectSavesBack(*video, *videoXml);

    auto soundXml = LoadXmlFixture("sound-cue.v40.xml");
    auto sound = ReadXmlFixture<CMediaItem>(*soundXml, CueTypeSound);
    ASSERT_TRUE(sound);
    ExpectCommonXmlHead(*sound, "Prelude", 44);
    EXPECT_EQ(sound->Soundtrack.Path, "/media/prelude.mp3");
    EXPECT_EQ(sound->Soundtrack.SoundVolume, 9);
    EXPECT_EQ(sound->Soundtrack.Duration, 180000);
    EXPECT_EQ(sound->LoopCommand.TypeFileAction, 2);
    ExpectSavesBack(*sound, *soundXml);
}

TEST(XmlFixtures, KeyCue)
{
    auto fixture = LoadXmlFixture("key-cue.v40.xml");
    auto cue = ReadXmlFixture<CKeyItem>(*fixture, CueTypeKey);
    ASSERT_TRUE(cue);
    ExpectCommonXmlHead(*cue, "Clock", 46);
    EXPECT_EQ(cue->KeyType, 1);
    EXPECT_EQ(cue->ClockType, 2);
    EXPECT_EQ(cue->TimeFormat, 3);
    // The 64-bit times must survive the way through text without losing digits, so the same two
    // values as in the binary record are expected.
    EXPECT_EQ(cue->StartAt, 0x01D9A0B0C0D0E0F0u);
    EXPECT_EQ(cue->StopAt, 0x01D9A0B1C2D3E4F5u);
    EXPECT_EQ(cue->AnimationEffect, 4);
    EXPECT_EQ(cue->TextOnMainDisplay, 0);
    EXPECT_EQ(cue->TextOnStageDisplay, 1);
    EXPECT_EQ(cue->Background.SourceType, 7);
    EXPECT_EQ(cue->Background.LayoutType2, 1);
    ASSERT_EQ(cue->Slides.GetSize(), 1);
    EXPECT_EQ(cue->Slides[0].Background.SourceType, 7);
    ExpectSavesBack(*cue, *fixture);
}

// Two independent fixtures: first the Bible cue, then the lyric cue, each read, checked and
// written back.
TEST(XmlFixtures, BibleAndLyricCues)
{
    auto bibleXml = LoadXmlFixture("bible-cue.v40.xml");
    auto bible = ReadXmlFixture<CBibleItem>(*bibleXml, CueTypeBible);
    ASSERT_TRUE(bible);
    ExpectCommonXmlHead(*bible, "John 3:16-17", 47);
    EXPECT_EQ(bible->SplitMode, 2);
    EXPECT_EQ(bible->Header.RTFText, "{\\rtf1 head}");
    EXPECT_EQ(bible->Header.Placement, 1);
    EXPECT_EQ(bible->Footer.BreakOnLastPos, 1);
    EXPECT_EQ(bible->IncludeTitleScreen, 1);
    EXPECT_EQ(bible->IncludeBlankScreenTop, 1);
    EXPECT_EQ(bible->Book, "John");
    EXPECT_EQ(bible->BookNumber, 303);
    EXPECT_EQ(bible->Version, "King James Version");
    EXPECT_EQ(bible->LastVerse, 17);
    EXPECT_EQ(bible->PageRange, "1650-1651");
    ASSERT_EQ(bible->Slides.GetSize(), 2);
    EXPECT_EQ(bible->Slides[1].GetName(), "3:17");
    ExpectSavesBack(*bible, *bibleXml);

    auto lyricXml = LoadXmlFixture("lyric-cue.v40.xml");
    auto lyric = ReadXmlFixture<CLyricItem>(*lyricXml, CueTypeLyric);
    ASSERT_TRUE(lyric);
    ExpectCommonXmlHead(*lyric, "Amazing Grace", 48);
    EXPECT_EQ(lyric->SplitMode, 1);
    EXPECT_EQ(lyric->Footer.RTFText, "{\\rtf1 \\u169? foot}");
    EXPECT_EQ(lyric->SongTitle, "Amazing Grace (1779)");
    EXPECT_EQ(lyric->SongID, "U-0042");
    EXPECT_EQ(lyric->Info, "info\r\nline");
    // These two numbers are checked only here; the binary lyric test does not look at them.
    EXPECT_EQ(lyric->TLSongID, 901);
    EXPECT_EQ(lyric->TLSongViewID, 902);
    EXPECT_EQ(lyric->SynchoraModified, "2021-02-02");
    ASSERT_EQ(lyric->Content.size(), 2u);
    EXPECT_EQ(lyric->Content[1].SlideType, SlideChorus);
    EXPECT_EQ(lyric->Content[1].Text, "Chorus line one\fChorus line two");
    // The vectors are compared entry by entry, so the order of the groups counts as well as their
    // names.
    EXPECT_EQ(lyric->Groups, (std::vector<wxString>{"Easter", "Classic"}));
    ASSERT_EQ(lyric->Slides.GetSize(), 4);
    EXPECT_EQ(lyric->Slides[3].Sub, 2);
    ExpectSavesBack(*lyric, *lyricXml);
}
