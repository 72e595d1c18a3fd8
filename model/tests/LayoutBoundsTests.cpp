// Sizes, margins and positions read from files are brought within what the text layout
// holds before anything computes with them: the template files found by fuzzing, and
// each such field of a lyric cue at its extremes, read back and laid out.
#include "editor/TextControl.h"
#include "editor/TextDocument.h"
#include "model/CueTemplates.h"
#include "model/ItemFactory.h"
#include "model/LyricItem.h"
#include "model/ScriptDoc.h"
#include "model/TextItem.h"
#include "model/TextTags.h"
#include "base/XmlExchange.h"
#include "platform/Archive.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace fs = std::filesystem;

namespace {

class LayoutBounds : public ::testing::Test {
protected:
    void SetUp() override { CTextControl::SetMainOutputSizeProvider([] { return std::pair{1920, 1080}; }); }
    void TearDown() override { CTextControl::SetMainOutputSizeProvider(nullptr); }
};

// Every page of the cue and its parts, loaded into the shared control, measured and drawn.
void LayOut(CMainItem& cue)
{
    auto* text = dynamic_cast<CTextItem*>(&cue);
    if (!text)
        return;
    text->Repaginate(2, 0);
    CTextControl& control = GetSharedTextControl();
    for (int page = 0; page < std::max(1, text->GetPageCount()); ++page) {
        text->CurrentPage = page;
        for (int part : {TextPartPage, TextPartHeader, TextPartFooter, TextPartTitleScreen}) {
            text->LoadPageIntoControl(control, part, false, 0);
            control.SetViewMode(ViewModePage);
            EXPECT_GE(control.GetPageCount(), 1);
            EXPECT_GE(control.GetTextHeight(), 0);
            EXPECT_EQ(control.RenderPage(48, 0, false).width, 48);
            control.SetViewMode(ViewModeEdit);
        }
    }
}

void ExpectWithinLayout(const TextFormat& tf, const std::string& where)
{
    EXPECT_GE(tf.cf.yHeight, 0) << where;
    EXPECT_LE(tf.cf.yHeight, kMaxFontTwips) << where;
    for (int32_t twips : {tf.cf.yOffset, tf.pf.dxStartIndent, tf.pf.dxRightIndent, tf.pf.dxOffset, tf.pf.dySpaceBefore,
                          tf.pf.dySpaceAfter, tf.pf.dyLineSpacing, tf.LeftIndent, tf.TopIndent, tf.RightIndent,
                          tf.BottomIndent, tf.SizeScreenX, tf.SizeScreenY})
        EXPECT_LE(std::abs(int64_t(twips)), kMaxLayoutTwips) << where;
}

} // namespace

// Three template files of a few KB made the text layout overflow int arithmetic with
// the sizes and margins they carry (so did two smaller lyric cues cut down from them, and
// deck files with old binary lyric cues).
TEST_F(LayoutBounds, FuzzedTemplateFilesReadAndLayOut)
{
    const fs::path folder = testsupport::MakeTempDir("bound-templates");
    std::vector<fs::path> files;
    for (const char* sub : {"templates", "deck-overflow"})
        for (const auto& entry : fs::directory_iterator(fs::path(CANTIVO_TEST_DATA) / sub))
            files.push_back(entry.path());
    for (const fs::path& file : files) {
        const fs::directory_entry entry(file);
        SCOPED_TRACE(entry.path().filename().string());
        // Opened as a script, whatever it holds.
        CScriptDoc doc(true);
        if (doc.OnOpenDocument(wxString::FromUTF8(entry.path().string()))) {
            std::vector<CMainItem*> cues;
            doc.FillItemList(cues);
            for (CMainItem* cue : cues) {
                if (cue->IsMediaItem())
                    ExpectWithinLayout(static_cast<CMediaItem*>(cue)->TextData, "script");
                LayOut(*cue);
            }
        }
        // Read as the template of every type.
        for (int type = 0; type < kCueTypeCount; ++type)
            if (CueTypeHasTemplates(type))
                fs::copy_file(entry.path(), folder / (GetTemplateTypeName(type).utf8_string() + " - " +
                                                      entry.path().stem().string() + ".cvt"),
                              fs::copy_options::overwrite_existing);
    }
    CCueTemplateStore store;
    CueTemplateEnvironment env;
    env.templatesFolder = [&] { return wxString::FromUTF8(folder.string()); };
    store.SetEnvironment(env);
    store.ReadTemplates();
    for (int type = 0; type < kCueTypeCount; ++type)
        for (CItem* item : store.GetTemplates(type)) {
            auto* templ = static_cast<CMainItem*>(item);
            std::unique_ptr<CMainItem> cue = CreateItemByCueType(type, false);
            ApplyTemplateToCue(cue.get(), templ, true);
            if (auto* text = dynamic_cast<CTextItem*>(cue.get()))
                text->Slides.Add(CVerse(SlideText));
            LayOut(*cue);
        }
}

// Each size, margin and position of a lyric cue at its extremes, read back from its
// binary record and from XML, comes within the layout's bounds and lays out.
TEST_F(LayoutBounds, EachFieldAtItsExtremesReadsWithinTheLayout)
{
    struct Field {
        const char* name;
        std::function<void(CLyricItem&, int32_t)> set;
    };
    const Field fields[] = {
        {"character height", [](CLyricItem& c, int32_t v) { c.TextData.cf.yHeight = v; }},
        {"character offset", [](CLyricItem& c, int32_t v) { c.TextData.cf.yOffset = v; c.TextData.cf.dwMask |= CFM_OFFSET; }},
        {"start indent", [](CLyricItem& c, int32_t v) { c.TextData.pf.dxStartIndent = v; }},
        {"right indent", [](CLyricItem& c, int32_t v) { c.TextData.pf.dxRightIndent = v; }},
        {"first line offset", [](CLyricItem& c, int32_t v) { c.TextData.pf.dxOffset = v; }},
        {"space before", [](CLyricItem& c, int32_t v) { c.TextData.pf.dySpaceBefore = v; }},
        {"space after", [](CLyricItem& c, int32_t v) { c.TextData.pf.dySpaceAfter = v; }},
        {"line spacing", [](CLyricItem& c, int32_t v) {
             c.TextData.pf.dyLineSpacing = v;
             c.TextData.pf.bLineSpacingRule = LineSpacingExactly;
         }},
        {"left margin", [](CLyricItem& c, int32_t v) { c.TextData.LeftIndent = v; }},
        {"top margin", [](CLyricItem& c, int32_t v) { c.TextData.TopIndent = v; }},
        {"right margin", [](CLyricItem& c, int32_t v) { c.TextData.RightIndent = v; }},
        {"bottom margin", [](CLyricItem& c, int32_t v) { c.TextData.BottomIndent = v; }},
        {"output width", [](CLyricItem& c, int32_t v) { c.TextData.SizeScreenX = v; }},
        {"output height", [](CLyricItem& c, int32_t v) { c.TextData.SizeScreenY = v; }},
        {"stage text height", [](CLyricItem& c, int32_t v) { c.StageTextData.cf.yHeight = v; }},
        {"stage left margin", [](CLyricItem& c, int32_t v) { c.StageTextData.LeftIndent = v; }},
        {"header height", [](CLyricItem& c, int32_t v) { c.Header.Height = v; }},
        {"footer height", [](CLyricItem& c, int32_t v) { c.Footer.Height = v; }},
        {"title screen height", [](CLyricItem& c, int32_t v) { c.TitleScreen.Height = v; }},
    };
    for (const Field& field : fields) {
        for (int32_t value : {INT32_MIN, INT32_MAX}) {
            CLyricItem song;
            SetFaceName(song.TextData.cf, "Liberation Sans");
            song.Header.Placement = song.Footer.Placement = PlacementEveryPage;
            song.Header.RTFText = "Amazing Grace";
            song.Footer.RTFText = "John Newton";
            song.IncludeTitleScreen = 1;
            CVerse stanza(SlideVerse);
            stanza.Number = 1;
            stanza.Text = "Amazing grace, how sweet the sound\nthat saved a wretch like me";
            song.Slides.Add(stanza);
            field.set(song, value);

            CMemFile file;
            {
                CArchive ar(&file, CArchive::store);
                song.Store(ar, kCurrentItemVersion);
            }
            file.Seek(0);
            CArchive ar(&file, CArchive::load);
            std::unique_ptr<CMainItem> binary = ReadItem(ar, kCurrentItemVersion);

            pugi::xml_document xml;
            XmlExchangeContext ctx;
            song.ExchangeXml("CueN0", true, xml.append_child("Cues"), ctx);
            std::unique_ptr<CMainItem> fromXml = ReadItemXml("CueN0", xml.child("Cues"), ctx);

            for (CMainItem* read : {binary.get(), fromXml.get()}) {
                const std::string where = std::string(field.name) + " " + std::to_string(value) +
                                          (read == binary.get() ? " binary" : " xml");
                auto& lyric = dynamic_cast<CLyricItem&>(*read);
                ExpectWithinLayout(lyric.TextData, where);
                ExpectWithinLayout(lyric.StageTextData, where);
                for (const CTextTagArray* part : {&lyric.Header, &lyric.Footer, &lyric.TitleScreen})
                    EXPECT_LE(std::abs(int64_t(part->Height)), kMaxLayoutTwips) << where;
                LayOut(lyric);
            }
        }
    }
}

// Deck files whose cue titles hold a NUL: each title keeps its whole text through a save
// and a second open, the NUL read as the replacement character.
TEST(DamagedTitles, ATitleWithANulKeepsItsWholeTextThroughASave)
{
    const fs::path folder = testsupport::MakeTempDir("nul-titles");
    int opened = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(CANTIVO_TEST_DATA) / "deck-nul-title")) {
        SCOPED_TRACE(entry.path().filename().string());
        CScriptDoc doc(true);
        if (!doc.OnOpenDocument(wxString::FromUTF8(entry.path().string())))
            continue;
        ++opened;
        std::vector<CMainItem*> cues;
        doc.FillItemList(cues);
        std::vector<wxString> titles;
        for (CMainItem* cue : cues) {
            EXPECT_EQ(cue->Title.find(wxUniChar(0)), wxString::npos);
            titles.push_back(cue->Title);
        }
        const wxString saved = wxString::FromUTF8((folder / entry.path().filename()).string());
        ASSERT_TRUE(doc.OnSaveDocument(saved));
        CScriptDoc again(true);
        ASSERT_TRUE(again.OnOpenDocument(saved));
        std::vector<CMainItem*> reread;
        again.FillItemList(reread);
        ASSERT_EQ(reread.size(), titles.size());
        for (size_t i = 0; i < titles.size(); ++i)
            EXPECT_EQ(reread[i]->Title, titles[i]) << i;
    }
    EXPECT_GT(opened, 0);
}

// An old lyric cue makes its pages when it is read, each stanza shrunk until it fits one
// page. One of the largest character height (1638 pt) stepped the size down 10 pt at a
// time, about 170 layouts a page, so a damaged template froze the window while the
// templates were read. It now costs a few layouts more than the same cue at 72 pt and
// ends at the same size.
TEST_F(LayoutBounds, AnOldLyricCueOfAHugeSizeShrinksToFitInAFewLayouts)
{
    const fs::path fixture = fs::path(CANTIVO_TEST_DATA) / "templates" / "huge-font-lyric.cvt";
    std::ifstream in(fixture, std::ios::binary);
    const std::string huge{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string hugeHeight("\xf8\x7f\x00\x00", 4);   // 32760 twips
    ASSERT_EQ(huge.find(hugeHeight), huge.rfind(hugeHeight));
    std::string ordinary = huge;
    ordinary.replace(ordinary.find(hugeHeight), 4, std::string("\xa0\x05\x00\x00", 4));   // 1440 twips

    const fs::path folder = testsupport::MakeTempDir("huge-lyric");
    CTextControl& control = GetSharedTextControl();
    struct Read {
        int layouts;
        int size;
    };
    auto read = [&](const std::string& bytes, const char* name) {
        const fs::path path = folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        const int before = control.GetLineBreakRuns();
        CScriptDoc doc(true);
        EXPECT_TRUE(doc.OnOpenDocument(wxString::FromUTF8(path.string())));
        const int layouts = control.GetLineBreakRuns() - before;
        auto* song = doc.Cues.GetSize() == 1 ? dynamic_cast<CLyricItem*>(doc.Cues.GetAt(0)) : nullptr;
        EXPECT_NE(song, nullptr);
        if (!song || song->Slides.GetSize() < 1)
            return Read{layouts, 0};
        song->CurrentPage = 0;
        song->LoadPageIntoControl(control, TextPartPage, false, 0);
        return Read{layouts, control.Document().Run(control.Document().RunIndexAt(0)).height};
    };
    const Read small = read(ordinary, "ordinary.cvt");
    const Read big = read(huge, "huge.cvt");
    EXPECT_GT(small.size, 0);
    EXPECT_LT(small.size, 1440);
    EXPECT_EQ(big.size, small.size);
    // Halving the 157 steps from 1638 pt down to 72 pt.
    const int moreLayouts = 8;
    EXPECT_LE(big.layouts, small.layouts + moreLayouts);

    // Read as a template, the same.
    fs::copy_file(fixture, folder / (GetTemplateTypeName(CueTypeLyric).utf8_string() + " - huge.cvt"));
    CCueTemplateStore store;
    CueTemplateEnvironment env;
    env.templatesFolder = [&] { return wxString::FromUTF8(folder.string()); };
    store.SetEnvironment(env);
    const int before = control.GetLineBreakRuns();
    store.ReadTemplates();
    EXPECT_EQ(store.GetTemplates(CueTypeLyric).GetSize(), 1);
    EXPECT_LE(control.GetLineBreakRuns() - before, small.layouts + moreLayouts);
}
