/*
 * Pins the stored forms of character, paragraph and text effect records, along with the merging of
 * formats. The archive tests write through Stored, compare exact bytes or sizes, and read back
 * through Loaded, which also demands that the loader consumes the whole record. Versions 25 and 40
 * stand for the old and the new layout. Merge tests rely on dwMask, whose bits say which
 * attributes of a record count. The XML and profile tests check the text forms of the same
 * records, where a missing element or a different unit needs its own rule.
 */
#include "model/TextFormat.h"
#include "base/GlobalHelpers.h"

#include "base/XmlExchange.h"
#include "platform/Archive.h"
#include "platform/Profile.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Runs the callback on a storing archive over a memory file and returns the bytes it produced.
template <typename F>
std::vector<uint8_t> Stored(F&& store)
{
    CMemFile file;
    {
        // The inner scope destroys the archive before the file is read, so anything it still
        // writes on destruction is part of the result.
        CArchive ar(&file, CArchive::store);
        store(ar);
    }
    return file.Data();
}

// Runs the callback on a loading archive over the given bytes, the counterpart of Stored.
template <typename F>
void Loaded(const std::vector<uint8_t>& bytes, F&& load)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    load(ar);
    // A loader that reads too few fields for the version would still fill its record plausibly.
    // The bytes left over give it away, and in a real file they would shift everything that
    // follows.
    EXPECT_EQ(ar.Remaining(), 0u);
}

} // namespace

TEST(TextFormatRecord, DefaultCharFormatHasTheWindowsRecordBytes)
{
    CHARFORMAT2W cf;
    InitDefaultCharFormat(cf);
    std::vector<uint8_t> expected(116, 0);
    // Little-endian fields: size 0x74 = 116, mask 0xE000000F, effects 0, height 0x01B8 = 440,
    // offset 0, colour 0x00FFFFFF, then one byte each for character set and pitch. That makes 26
    // bytes, which is where the face name begins.
    const uint8_t head[] = {0x74, 0, 0, 0, 0x0F, 0, 0, 0xE0, 0, 0, 0, 0, 0xB8, 0x01, 0, 0,
                            0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0};
    std::memcpy(expected.data(), head, sizeof(head));
    const char* face = "Arial";
    // Each character takes two bytes, low byte first. The letters are ASCII, so the high bytes
    // stay at the zero they were filled with: 'A' lands at 26 and 'l' at 34.
    for (int i = 0; face[i]; ++i)
        expected[size_t(26 + 2 * i)] = uint8_t(face[i]);
    expected[112] = 0xFF;   // underline type
    std::vector<uint8_t> actual(116);
    // The raw copy compares padding and the unused end of the name too, so the initialised record
    // must have zeros there.
    std::memcpy(actual.data(), &cf, 116);
    EXPECT_EQ(actual, expected);
}

TEST(TextFormatRecord, CharFormatStoresExactBytesAndSplitsAtVersion30)
{
    CHARFORMAT2W cf;
    InitDefaultCharFormat(cf);
    cf.dwEffects = CFE_BOLD;
    // The name is stored as a string and not as the fixed array of the record: the marker FF FE
    // FF, the length in characters, then two bytes for each character without a terminator.
    const std::vector<uint8_t> face = {0xFF, 0xFE, 0xFF, 0x05, 'A', 0, 'r', 0, 'i', 0, 'a', 0, 'l', 0};
    std::vector<uint8_t> v25 = face;
    // Effects, height, offset, colour, character set and pitch follow the name, 18 bytes in the
    // order in which the loader must read them.
    const uint8_t tail25[] = {1, 0, 0, 0, 0xB8, 0x01, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0};
    v25.insert(v25.end(), std::begin(tail25), std::end(tail25));
    std::vector<uint8_t> v40 = v25;
    // The newer form only appends to the old one: four bytes of mask, four of back colour and one
    // of underline type.
    const uint8_t tail40[] = {0x0F, 0, 0, 0xE0, 0, 0, 0, 0, 0xFF};
    v40.insert(v40.end(), std::begin(tail40), std::end(tail40));

    EXPECT_EQ(Stored([&](CArchive& ar) { StoreCharFormat(cf, ar, 25); }), v25);
    EXPECT_EQ(Stored([&](CArchive& ar) { StoreCharFormat(cf, ar, 40); }), v40);

    // An old record keeps the mask, back colour and underline type it had before.
    CHARFORMAT2W old;
    // These values differ from the defaults, so a loader that reset the fields missing from the
    // old form would be caught.
    old.dwMask = 0x1234;
    old.crBackColor = 0x00ABCDEF;
    old.bUnderlineType = 3;
    Loaded(v25, [&](CArchive& ar) { LoadCharFormat(old, ar, 25); });
    EXPECT_EQ(old.dwMask, 0x1234u);
    EXPECT_EQ(old.crBackColor, 0x00ABCDEFu);
    EXPECT_EQ(old.bUnderlineType, 3);
    EXPECT_EQ(GetFaceName(old), "Arial");
    EXPECT_EQ(old.dwEffects, CFE_BOLD);

    CHARFORMAT2W back;
    // The record starts without the default format, so equality shows that the nine added bytes
    // bring back the mask and the underline type.
    Loaded(v40, [&](CArchive& ar) { LoadCharFormat(back, ar, 40); });
    EXPECT_EQ(back, cf);
}

// The face array has room for 32 characters including the terminating zero, which leaves 31 for
// the name.
TEST(TextFormatRecord, LongFaceNamesAreCutTo31Characters)
{
    CHARFORMAT2W cf;
    InitDefaultCharFormat(cf);
    const wxString longFace(wxS('x'), 40);
    // The fields are written by hand in the version 25 order because a record can't hold a
    // 40-character name to store. The loader must still read all 40 characters before cutting, or
    // the fields after the name would be misread.
    const auto bytes = Stored([&](CArchive& ar) {
        ar << longFace;
        ar << cf.dwEffects << cf.yHeight << cf.yOffset << cf.crTextColor << cf.bCharSet << cf.bPitchAndFamily;
    });
    Loaded(bytes, [&](CArchive& ar) { LoadCharFormat(cf, ar, 25); });
    EXPECT_EQ(GetFaceName(cf), wxString(wxS('x'), 31));
}

TEST(TextFormatRecord, ParaFormatRoundTripsByVersion)
{
    ParaFormatRecord pf;
    InitParaFormat(pf);
    pf.dxStartIndent = 100;
    pf.wAlignment = PFA_CENTER;
    pf.dySpaceAfter = 40;
    pf.bLineSpacingRule = LineSpacingExactly;
    pf.dyLineSpacing = 300;
    const auto v40 = Stored([&](CArchive& ar) { StoreParaFormat(pf, ar, 40); });
    // The first 16 bytes end with the alignment, 3 for centre. Then come the mask 0x800001CF, two
    // four-byte spacings with 40 in the second, the line spacing 0x012C = 300 and one byte for the
    // rule, 33 bytes in all.
    const std::vector<uint8_t> expected = {0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0,
                                           0xCF, 0x01, 0, 0x80, 0, 0, 0, 0, 40, 0, 0, 0, 0x2C, 0x01, 0, 0, 4};
    EXPECT_EQ(v40, expected);
    ParaFormatRecord back;
    Loaded(v40, [&](CArchive& ar) { LoadParaFormat(back, ar, 40); });
    EXPECT_EQ(back, pf);
    // The old form has 16 bytes, as many as stand before the mask in the new one, so it has no
    // room for spacing or the rule.
    EXPECT_EQ(Stored([&](CArchive& ar) { StoreParaFormat(pf, ar, 25); }).size(), 16u);
    EXPECT_EQ(GetParaAlignmentIndex(pf), 2);
    // wAlignment still says centre, but without its mask bit the value doesn't count, and -1
    // stands for no common alignment.
    pf.dwMask &= ~PFM_ALIGNMENT;
    EXPECT_EQ(GetParaAlignmentIndex(pf), -1);
}

TEST(TextFormatRecord, TextEffectPacksShadowOffsets)
{
    TextEffect te;
    te.TextEffectType = TextEffectShadow;
    te.ShadowX = 3;
    te.ShadowY = -4;
    te.ShadowOpacity = 70;
    const auto v40 = Stored([&](CArchive& ar) { StoreTextEffect(te, ar, 40); });
    ASSERT_EQ(v40.size(), 28u);
    // The second four bytes hold both shadow offsets, X in the low half and Y in the high half.
    // Each is stored 12 higher than its value, so 3 becomes 15 (0x0F) and -4 becomes 8, which
    // keeps negative offsets out of the packed number.
    uint32_t packed;
    std::memcpy(&packed, v40.data() + 4, 4);
    EXPECT_EQ(packed, 0x0008000Fu);
    TextEffect back;
    Loaded(v40, [&](CArchive& ar) { LoadTextEffect(back, ar, 40); });
    EXPECT_EQ(back, te);

    // The old form is eight bytes shorter and holds different numbers for the same offsets, so the
    // loader has to choose its unpacking by version.
    const auto v25 = Stored([&](CArchive& ar) { StoreTextEffect(te, ar, 25); });
    ASSERT_EQ(v25.size(), 20u);
    std::memcpy(&packed, v25.data() + 4, 4);
    EXPECT_EQ(packed, 0x00270026u);

    // The old form carries one effect: shadow and outline together load as outline.
    te.TextEffectType = TextEffectShadow | TextEffectOutline;
    TextEffect old;
    // The stored effect has opacity 70. Finding 33 after loading shows that the old form carries
    // no opacity and that the loader leaves the field alone.
    old.ShadowOpacity = 33;
    Loaded(Stored([&](CArchive& ar) { StoreTextEffect(te, ar, 25); }), [&](CArchive& ar) { LoadTextEffect(old, ar, 25); });
    EXPECT_EQ(old.TextEffectType, TextEffectOutline);
    EXPECT_EQ(old.ShadowX, 3);
    EXPECT_EQ(old.ShadowY, -4);
    EXPECT_EQ(old.ShadowOpacity, 33);
}

TEST(TextFormatMerge, CollectKeepsOnlyCommonAttributes)
{
    CHARFORMAT2W a, b, c;
    for (CHARFORMAT2W* cf : {&a, &b, &c}) {
        InitDefaultCharFormat(*cf);
        cf->dwEffects = CFE_BOLD;
    }
    // Only the middle record is italic. Merging the third one, which agrees with the first again,
    // must not bring the italic bit back once it has been dropped.
    b.dwEffects |= CFE_ITALIC;
    // Collecting narrows the mask of the first argument, so it works on a copy that starts with
    // all attributes of the first record.
    CHARFORMAT2W collected = a;
    EXPECT_EQ(MergeCharFormat(collected, b, true), 0);
    EXPECT_EQ(MergeCharFormat(collected, c, true), 0);
    EXPECT_TRUE(collected.dwMask & CFM_BOLD);
    EXPECT_FALSE(collected.dwMask & CFM_ITALIC);
    EXPECT_TRUE(collected.dwMask & CFM_FACE);
}

TEST(TextFormatMerge, ApplyCopiesOnlyMaskedAttributes)
{
    CHARFORMAT2W edited, other;
    InitDefaultCharFormat(edited);
    InitDefaultCharFormat(other);
    edited.dwMask = CFM_COLOR;
    edited.crTextColor = 0x0000FF;
    // Bold is set but its mask bit is not, so it must not reach the other record.
    edited.dwEffects = CFE_BOLD;
    // The result 2 reports that the other record was changed. The second call below finds nothing
    // left to copy and returns 0.
    EXPECT_EQ(MergeCharFormat(edited, other, false), 2);
    EXPECT_EQ(other.crTextColor, 0x0000FFu);
    EXPECT_EQ(other.dwEffects, 0u);
    EXPECT_EQ(other.yHeight, 440);
    // The underline bit of the other record goes because the edited record lacks it.
    EXPECT_FALSE(other.dwMask & CFM_UNDERLINE);
    EXPECT_EQ(MergeCharFormat(edited, other, false), 0);
}

TEST(TextFormatMerge, LineSpacingValueCountsOnlyForExactSpacing)
{
    struct Case { uint8_t rule; bool differ; };
    // Both records share the rule and differ only in the value, 200 against 300. Under "at least"
    // they count as equal, while under "exactly" collecting drops the attribute and applying
    // reports a change.
    for (const Case& c : {Case{LineSpacingAtLeast, false}, Case{LineSpacingExactly, true}}) {
        ParaFormatRecord a, b;
        InitParaFormat(a);
        InitParaFormat(b);
        a.bLineSpacingRule = b.bLineSpacingRule = c.rule;
        a.dyLineSpacing = 200;
        b.dyLineSpacing = 300;
        // Collecting may clear mask bits, so it gets a copy and the apply check below still starts
        // from the full mask of the first record.
        ParaFormatRecord collected = a;
        MergeParaFormat(collected, b, true);
        EXPECT_EQ(!(collected.dwMask & PFM_LINESPACING), c.differ) << int(c.rule);
        EXPECT_EQ(MergeParaFormat(a, b, false), c.differ ? 2 : 0) << int(c.rule);
    }
}

TEST(TextFormatXml, CharFormatWithoutMaskReadsAsEveryAttribute)
{
    pugi::xml_document doc;
    // The effects are 0x40000001, bold plus the automatic colour bit. Only bold survives reading,
    // so the explicit colour 255 counts. With no Mask element the reader assumes the same
    // attributes as the default format.
    const char* xml = "<Item><cf><Face>Liberation Sans</Face><Effects>1073741825</Effects><Height>360</Height>"
                      "<Offset>0</Offset><Color>255</Color><CharSet>0</CharSet><PitchAndFamily>0</PitchAndFamily></cf></Item>";
    ASSERT_TRUE(ParseXmlDocument(doc, xml, std::strlen(xml)));
    CHARFORMAT2W cf;
    ExchangeCharFormat(cf, "cf", false, doc.child("Item"));
    EXPECT_EQ(cf.dwMask, 0xE000000Fu);
    EXPECT_EQ(cf.dwEffects, CFE_BOLD);
    EXPECT_EQ(cf.yHeight, 360);
    EXPECT_EQ(cf.crTextColor, 255u);
    EXPECT_EQ(GetFaceName(cf), "Liberation Sans");
}

TEST(TextFormatXml, RecordsRoundTrip)
{
    CHARFORMAT2W cf;
    InitDefaultCharFormat(cf);
    // The back colour bit is not in the default mask, so a reader that ignored the Mask element
    // and assumed the default would fail the comparison.
    cf.dwMask |= CFM_BACKCOLOR;
    cf.crBackColor = 0x102030;
    ParaFormatRecord pf;
    InitParaFormat(pf);
    pf.wAlignment = PFA_JUSTIFY;
    pf.bLineSpacingRule = LineSpacingAtLeast;
    pf.dyLineSpacing = 280;
    TextEffect te;
    te.TextEffectType = 3;
    te.OutlineColor = 0xFFFFFF;

    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Item");
    ExchangeCharFormat(cf, "cf", true, root);
    ExchangeParaFormat(pf, "pf", true, root, false, false);
    ExchangeTextEffect(te, "TextEffect", true, root);
    // The mask is written as a signed 32-bit number: 0xE400000F has its top bit set and appears as
    // -469762033. Printing it unsigned would change the file format.
    EXPECT_STREQ(root.child("cf").child_value("Mask"), "-469762033");
    EXPECT_STREQ(root.child("TextEffect").first_child().name(), "TextEffectType");

    CHARFORMAT2W cf2;
    ParaFormatRecord pf2;
    TextEffect te2;
    ExchangeCharFormat(cf2, "cf", false, root);
    ExchangeParaFormat(pf2, "pf", false, root, false, false);
    ExchangeTextEffect(te2, "TextEffect", false, root);
    EXPECT_EQ(cf2, cf);
    EXPECT_EQ(pf2, pf);
    EXPECT_EQ(te2, te);

    // A missing paragraph element is allowed only when the caller says so.
    ParaFormatRecord untouched;
    // 77 shows that a permitted missing element leaves the record as it was. The text effect call
    // has no such permission to pass and throws.
    untouched.dxRightIndent = 77;
    ExchangeParaFormat(untouched, "absent", false, root, true, true);
    EXPECT_EQ(untouched.dxRightIndent, 77);
    EXPECT_THROW(ExchangeTextEffect(te2, "absent", false, root), CArchiveException);
}

TEST(TextFormatProfile, FontSectionInPoints)
{
    const wxString path = wxString::FromUTF8(testsupport::MakeTempDir("font") + "/settings.ini");
    CProfileFile profile(path);
    CHARFORMAT2W cf;
    InitDefaultCharFormat(cf);
    // Heights are held in twentieths of a point but saved as whole points: 450 / 20 = 22.5 is
    // stored as 22, so the half point is lost. Reading multiplies back, 18 * 20 = 360.
    cf.yHeight = 450;
    WriteProfileFont(cf, profile, wxS("Script"));
    EXPECT_EQ(profile.GetInt(wxS("Script Font"), wxS("Height"), 0), 22);
    profile.WriteInt(wxS("Script Font"), wxS("Height"), 18);
    CHARFORMAT2W read;
    // The profile holds no mask, so the one already in the record must survive reading.
    read.dwMask = 0x5;
    ReadProfileFont(read, profile, wxS("Script"), wxS("Arial"), 12, 0);
    EXPECT_EQ(read.yHeight, 360);
    EXPECT_EQ(read.dwMask, 0x5u);
    EXPECT_EQ(GetFaceName(read), "Arial");
    EXPECT_EQ(read.crTextColor, 0xFFFFFFu);
}

// The suffix is a space and one digit in parentheses, with at least one character before it. A
// name consisting of the suffix alone doesn't count, nor does a two-digit number.
TEST(TextFormatNames, CopyNumberSuffix)
{
    EXPECT_TRUE(HasCopyNumberSuffix(wxS("Camera (2)")));
    EXPECT_FALSE(HasCopyNumberSuffix(wxS("Camera (12)")));
    EXPECT_FALSE(HasCopyNumberSuffix(wxS(" (2)")));
    EXPECT_TRUE(HasCopyNumberSuffix(wxS("x (2)")));
}
