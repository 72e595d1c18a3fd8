/*
 * Checks that values saved as XML elements load back unchanged, and that the quicker ways of
 * reading and writing give what the ordinary ones give. The exchange helpers work in both
 * directions: their flag is true to save a value into a child of the given node and false to load
 * it from there. The first tests mostly save, serialise, parse again and load. Later ones run one
 * and the same sequence twice and compare the results: on a document parsed in place, inside an
 * XmlReadIndexScope, or through an XmlDirectWriter, which needs its elements in document order and
 * Finish before the output is read.
 */
#include "base/XmlExchange.h"
#include "base/XmlReadIndex.h"
#include "platform/Archive.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Saves through `save`, serialises, parses again and loads through `load`.
template <typename Save, typename Load>
std::string RoundTrip(Save save, Load load)
{
    pugi::xml_document doc;
    save(doc.append_child("Root"));
    std::string text = SerializeXmlDocument(doc);
    // The second tree is built from the text alone, so load sees only what was really written. The
    // text is returned for tests that look at its bytes.
    pugi::xml_document back;
    EXPECT_TRUE(ParseXmlDocument(back, text.data(), text.size()));
    load(back.child("Root"));
    return text;
}

} // namespace

TEST(XmlEscape, TableInBothDirections)
{
    struct Case { const char* plain; const char* escaped; };
    // The last two rows hold text that already looks like an entity. The ampersand is escaped too,
    // so a typed "&lt;" becomes "&amp;lt;" and comes back as typed; unescaping must take one step
    // only and not go on to "<".
    const Case cases[] = {
        {"A&B", "A&amp;B"},       {"<", "&lt;"},          {">", "&gt;"},
        {"\"", "&quote;"},        {"'", "&apos;"},        {"\f", "&feed;"},
        {"\v", "&page;"},         {"&lt;", "&amp;lt;"},   {"&quote;", "&amp;quote;"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeXmlText(c.plain), wxString(c.escaped)) << c.plain;
        EXPECT_EQ(UnescapeXmlText(c.escaped), wxString(c.plain)) << c.escaped;
    }
    // Both spellings of the quote entity are read, though saving writes only the longer one.
    EXPECT_EQ(UnescapeXmlText("&quot;x&quote;"), wxString("\"x\""));
}

TEST(XmlEscape, FileHoldsValuesEscapedTwice)
{
    // The helper escapes once and the serialiser once more: "<" becomes "&lt;" in the tree and
    // "&amp;lt;" in the file. The typed "&lt;" at the end gains a level each time and stands in
    // the file as "&amp;amp;lt;".
    wxString all = "&<>\"'\f\v and &lt; typed";
    std::string file = RoundTrip([&](pugi::xml_node r) { ExchangeXmlString(all, "Title", true, r); },
                                 [&](pugi::xml_node r) {
                                     wxString back;
                                     ExchangeXmlString(back, "Title", false, r);
                                     EXPECT_EQ(back, all);
                                 });
    EXPECT_NE(file.find("&amp;amp;&amp;lt;&amp;gt;&amp;quote;&amp;apos;&amp;feed;&amp;page;"), std::string::npos);
    EXPECT_NE(file.find("&amp;amp;lt; typed"), std::string::npos);
}

TEST(XmlExchange, MissingElementsAndEmptyValues)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Root");
    wxString empty;
    ExchangeXmlString(empty, "Empty", true, root);
    wxString value = "old";
    // An element that is there but empty counts as found, so the old text is cleared and the
    // result is true.
    EXPECT_TRUE(ExchangeXmlString(value, "Empty", false, root));
    EXPECT_TRUE(value.empty());
    value = "old";
    // The last argument allows the element to be missing: the result is false and the string keeps
    // its old text. Without it the same call throws, as does any read from a null parent node.
    EXPECT_FALSE(ExchangeXmlString(value, "Absent", false, root, true));
    EXPECT_EQ(value, "old");
    EXPECT_THROW(ExchangeXmlString(value, "Absent", false, root), CArchiveException);
    EXPECT_THROW(ExchangeXmlString(value, "X", false, pugi::xml_node()), CArchiveException);
    int32_t n = 7;
    EXPECT_FALSE(ExchangeIntProperty(n, "Absent", false, root, true));
    // Integers differ from strings here: a missing optional element sets the number to 0 instead
    // of leaving the 7.
    EXPECT_EQ(n, 0);
}

TEST(XmlExchange, IntegersParseLikeTheOldReader)
{
    struct Case { const char* text; int32_t value; };
    // Leading blanks and a sign are accepted, reading stops at the first character that is no
    // digit, and text without digits gives 0.
    const Case cases[] = {{"  -12x", -12}, {"+7", 7}, {"abc", 0}, {"", 0}, {"-536870897", -536870897}};
    for (const Case& c : cases)
        EXPECT_EQ(ParseXmlInt(c.text), c.value) << c.text;
    // As a signed number 0xE000000F is 3758096399 - 4294967296 = -536870897, which is how it must
    // stand in the file. Read back as a byte, only the low eight bits remain, 0x0F.
    int32_t mask = static_cast<int32_t>(0xE000000Fu);
    RoundTrip([&](pugi::xml_node r) { ExchangeIntProperty(mask, "Mask", true, r); },
              [&](pugi::xml_node r) {
                  EXPECT_STREQ(r.child("Mask").text().get(), "-536870897");
                  uint8_t b = 0;
                  ExchangeByteProperty(b, "Mask", false, r);
                  EXPECT_EQ(b, 0x0F);
              });
}

TEST(XmlExchange, WhiteSpaceOnlyAndRawTextSurvive)
{
    // By default pugixml drops text that is nothing but white space, so this value survives only
    // if the parse is told to keep it.
    wxString blanks = "   ";
    wxString raw = "  {\\rtf1 a<b & \"c\"}\n  ";
    RoundTrip(
        [&](pugi::xml_node r) {
            ExchangeXmlString(blanks, "Blanks", true, r);
            ExchangeXmlRawString(raw, "strText", true, r);
            wxString e;
            ExchangeXmlRawString(e, "EmptyRaw", true, r);
        },
        [&](pugi::xml_node r) {
            // The string for the empty element starts as "x", so the load has to clear it and not
            // merely leave it alone.
            wxString b, t, e = "x";
            ExchangeXmlString(b, "Blanks", false, r);
            ExchangeXmlRawString(t, "strText", false, r);
            ExchangeXmlRawString(e, "EmptyRaw", false, r);
            EXPECT_EQ(b, blanks);
            EXPECT_EQ(t, raw);
            EXPECT_TRUE(e.empty());
        });
}

TEST(XmlExchange, StringArrayReplacesOldEntries)
{
    std::vector<wxString> a = {"one", "two", "three"};
    RoundTrip([&](pugi::xml_node r) { ExchangeStringArray(a, "Lines", true, r); },
              [&](pugi::xml_node r) {
                  // The entries are numbered from zero beside a size element, so three strings end
                  // with Element2.
                  EXPECT_STREQ(r.child("Lines").child("ArraySize").text().get(), "3");
                  EXPECT_TRUE(r.child("Lines").child("Element2"));
                  // Starts with an entry of its own to show that loading replaces the contents and
                  // does not append to them.
                  std::vector<wxString> b = {"old"};
                  ExchangeStringArray(b, "Lines", false, r);
                  EXPECT_EQ(b, a);
                  // A size beyond the entries present is refused before anything is made.
                  r.child("Lines").child("ArraySize").text().set("2000000000");
                  EXPECT_THROW(ExchangeStringArray(b, "Lines", false, r), CArchiveException);
              });
}

namespace {

// What every reader makes of one element, a thrown refusal included.
std::string ReadEveryWay(pugi::xml_node root)
{
    std::string out;
    // The label goes out before the read starts, so a refusal is still tied to its reader. If
    // read() throws, nothing of its result has been added and "refused" takes its place.
    const auto tryRead = [&](const char* what, auto read) {
        out += what;
        try {
            out += read();
        } catch (const CArchiveException&) {
            out += "refused";
        }
        out += '\n';
    };
    tryRead("string: ", [&] {
        wxString v;
        ExchangeXmlString(v, "S", false, root);
        return v.utf8_string();
    });
    tryRead("raw: ", [&] {
        wxString v;
        ExchangeXmlRawString(v, "S", false, root);
        return v.utf8_string();
    });
    tryRead("int: ", [&] {
        // Starts at -1, so a reader that left the number untouched would show up in the text.
        int32_t v = -1;
        ExchangeIntProperty(v, "S", false, root);
        return std::to_string(v);
    });
    tryRead("array: ", [&] {
        std::vector<wxString> v;
        ExchangeStringArray(v, "S", false, root);
        std::string joined;
        // The bar after each entry keeps empty entries and the borders between entries visible in
        // the comparison.
        for (const wxString& e : v)
            joined += e.utf8_string() + "|";
        return joined;
    });
    // Counted as well because the array reader is bound by this number: text held as the element's
    // own value has to count like a text child.
    out += "children: " + std::to_string(CountXmlChildren(root.child("S"))) + "\n";
    return out;
}

} // namespace

// A document parsed in place keeps each element's leading text as the element's own
// value; every reader must read it as the text child the usual parse gives, mixed
// text and markup, CDATA, layout white space and array bounds included.
TEST(XmlExchange, TextHeldAsTheElementsValueReadsAsATextChild)
{
    // In the two bound cases S holds three runs of white space and two elements, five children in
    // all, so size 5 is at the bound and 6 is beyond it. A count that missed the leading run would
    // come to four and refuse the 5 as well.
    const char* const documents[] = {
        "<R><S>plain &amp;amp; &amp;lt;text&amp;gt;</S></R>",
        "<R><S> 42 </S></R>",
        // Bytes past ASCII, in UTF-8 and not, read the long way.
        "<R><S>12\xC3\xA9</S></R>",
        "<R><S>12\xFF</S></R>",
        "<R><S>  -7<b/>9</S></R>",
        "<R><S>Amazing <b>grace &amp;amp; <i>how</i> sweet</b> the &amp;quote;sound&amp;quote;</S></R>",
        "<R><S>lead<![CDATA[<data>]]>tail</S></R>",
        "<R><S><![CDATA[<data>]]>tail</S></R>",
        "<R><S></S><S>second</S></R>",
        "<R><S/></R>",
        "<R><S>\n\t<ArraySize>2</ArraySize>\n\t<Element0>a</Element0>\n\t<Element1>b &amp;amp; c</Element1>\n</S></R>",
        // Sizes at the bound the children set, which layout white space counts in.
        "<R><S>\n<ArraySize>5</ArraySize>\n<Element0>a</Element0>\n</S></R>",
        "<R><S>\n<ArraySize>6</ArraySize>\n<Element0>a</Element0>\n</S></R>",
        "<R><S>x<ArraySize>1</ArraySize><Element0>only</Element0></S></R>",
    };
    for (const char* text : documents) {
        pugi::xml_document usual;
        ASSERT_TRUE(ParseXmlDocument(usual, text, std::strlen(text))) << text;
        // Parsing in place changes the buffer and leaves the tree pointing into it. Each case
        // therefore gets its own copy, declared before the document so that it is destroyed after
        // it.
        std::string bytes = text;
        pugi::xml_document inPlace;
        ASSERT_TRUE(ParseXmlDocumentInPlace(inPlace, bytes.data(), bytes.size())) << text;
        EXPECT_EQ(ReadEveryWay(inPlace.child("R")), ReadEveryWay(usual.child("R"))) << text;
    }
    // The value is where the text went: the case the readers must look for.
    std::string bytes = "<R><S>lead<b/></S></R>";
    pugi::xml_document inPlace;
    ASSERT_TRUE(ParseXmlDocumentInPlace(inPlace, bytes.data(), bytes.size()));
    // With the usual parse an element node has an empty value and the text is its first child.
    // This check makes sure the comparisons above did meet the other layout.
    EXPECT_STREQ(inPlace.child("R").child("S").value(), "lead");
}

TEST(XmlExchange, TimesRoundTripAndOldYearsClamp)
{
    int64_t t = 1700000000;
    RoundTrip([&](pugi::xml_node r) { ExchangeTime(t, "CreateTime", true, r); },
              [&](pugi::xml_node r) {
                  int64_t back = 0;
                  ExchangeTime(back, "CreateTime", false, r);
                  EXPECT_EQ(back, t);
                  // Only the year is changed, yet the whole time moves to the start of 1 January
                  // 1971, the earliest that a load gives back.
                  r.child("CreateTime").child("Year").text().set("1970");
                  ExchangeTime(back, "CreateTime", false, r);
                  std::tm tm{};
                  time_t tt = static_cast<time_t>(back);
                  // The parts are compared in local time, so the check holds in any time zone.
                  // tm_year counts from 1900 and tm_mon from 0, hence 71 and 0.
                  localtime_r(&tt, &tm);
                  EXPECT_EQ(tm.tm_year, 71);
                  EXPECT_EQ(tm.tm_mon, 0);
                  EXPECT_EQ(tm.tm_mday, 1);
                  EXPECT_EQ(tm.tm_hour, 0);
              });
    // Needs more than 32 bits, so both halves have to survive the round trip.
    uint64_t ft = 0x01D9ABCD12345678ull;
    RoundTrip([&](pugi::xml_node r) { ExchangeFileTime(ft, "F", true, r); },
              [&](pugi::xml_node r) {
                  uint64_t back = 0;
                  ExchangeFileTime(back, "F", false, r);
                  EXPECT_EQ(back, ft);
              });
}

TEST(XmlExchange, CueReferenceForms)
{
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child("Cue");
    // 12004 holds both parts of a reference: 12 * 1000 plus the page counted from one, so 4 stands
    // for page 3.
    e.append_child("SoundUID").text().set("12004");
    CueReference r;
    ExchangeCueReference(r, false, e, 30);
    EXPECT_EQ(r, (CueReference{12, 3}));
    e.child("SoundUID").text().set("900");
    // 900 is too small to carry a page, so the load must leave this 5 as it is.
    r.Page = 5;
    ExchangeCueReference(r, false, e, 30);
    EXPECT_EQ(r, (CueReference{900, 5}));

    pugi::xml_node s = doc.append_child("Saved");
    // A page of -1 means that there is none, and the number is then saved as it stands, 77 and not
    // 77000.
    CueReference none{77, -1};
    ExchangeCueReference(none, true, s, 40);
    EXPECT_STREQ(s.child("SoundUID").text().get(), "77");
    CueReference paged{12, 3};
    pugi::xml_node s2 = doc.append_child("Saved2");
    ExchangeCueReference(paged, true, s2, 40);
    EXPECT_STREQ(s2.child("SoundUID").text().get(), "12004");
    CueReference back;
    ExchangeCueReference(back, false, s2, 40);
    EXPECT_EQ(back, paged);
}

TEST(XmlExchange, IndexedReadFindsWhatAWalkFinds)
{
    // A parent large enough for a table, one kept for the whole scope, and small ones;
    // a repeated name must give its first element, as a walk along the siblings does.
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Root");
    // Each value equals the number in its name, while the repeats added later are negative. A
    // lookup that took the last of two would return -7 for CueN7 and -3 for F3, and 2 for A.
    for (int i = 0; i < 300; ++i)
        root.append_child(("CueN" + std::to_string(i)).c_str()).text().set(i);
    root.append_child("CueN7").text().set(-7);
    pugi::xml_node mid = root.append_child("Mid");
    for (int i = 0; i < 20; ++i)
        mid.append_child(("F" + std::to_string(i)).c_str()).text().set(i);
    mid.append_child("F3").text().set(-3);
    pugi::xml_node small = root.append_child("Small");
    small.append_child("A").text().set(1);
    small.append_child("A").text().set(2);

    const auto readAll = [&] {
        std::vector<int32_t> got;
        // Two rounds, so that names already looked up are asked for again while the same scope is
        // open.
        for (int round = 0; round < 2; ++round) {
            for (int i : {0, 7, 299, 150}) {
                int32_t v = 0;
                EXPECT_TRUE(ExchangeIntProperty(v, "CueN" + std::to_string(i), false, root));
                got.push_back(v);
            }
            for (int i : {3, 19, 0}) {
                int32_t v = 0;
                ExchangeIntProperty(v, "F" + std::to_string(i), false, mid);
                got.push_back(v);
            }
            int32_t a = 0;
            ExchangeIntProperty(a, "A", false, small);
            got.push_back(a);
            // Misses have to agree too: an optional field gives false, a required one throws, and
            // a missing node comes back as null.
            int32_t none = 5;
            EXPECT_FALSE(ExchangeIntProperty(none, "CueN300", false, root, true));
            EXPECT_FALSE(ExchangeIntProperty(none, "F20", false, mid, true));
            EXPECT_THROW(ExchangeIntProperty(none, "Absent", false, mid), CArchiveException);
            EXPECT_FALSE(ExchangeXmlNode("Absent", false, small));
        }
        return got;
    };
    // Read before any scope is open, so this is the plain walk. The literal list, eight numbers
    // for each of the two rounds, keeps both ways from being wrong alike.
    const std::vector<int32_t> walked = readAll();
    EXPECT_EQ(walked, (std::vector<int32_t>{0, 7, 299, 150, 3, 19, 0, 1, 0, 7, 299, 150, 3, 19, 0, 1}));
    {
        // Scopes may be nested; reading inside the inner one must give the same results.
        XmlReadIndexScope outer;
        XmlReadIndexScope inner;
        EXPECT_EQ(readAll(), walked);
    }
    // Outside the scope a changed document reads as it now stands.
    root.remove_child(root.child("CueN7"));
    // With the first CueN7 gone, the one added at the end is now the first, so -7 is right and 7
    // would be a remembered answer.
    int32_t v = 0;
    ExchangeIntProperty(v, "CueN7", false, root);
    EXPECT_EQ(v, -7);
}

TEST(XmlExchange, IndexedReadInDocumentOrderGivesTheFirstOfARepeatedName)
{
    // Fields asked for in the order they stand in, as a record's reader asks, with a name
    // that stands twice: asked again, or passed on the way to a later field.
    std::string many = "<R>";
    std::vector<std::string> inOrder;
    for (int i = 0; i < 600; ++i) {
        many += "<N" + std::to_string(i) + ">" + std::to_string(i) + "</N" + std::to_string(i) + ">";
        inOrder.push_back("N" + std::to_string(i));
    }
    many += "<N5>-5</N5></R>";
    // Asked for when the reader has come to the end, right where the second N5 stands. The answer
    // must still be 5 from the first one, not -5. N600 does not exist and reads as 0.
    inOrder.push_back("N5");
    inOrder.push_back("N600");
    struct Case {
        std::string text;
        std::vector<std::string> asked;
    };
    // In the first case the next element after B is the second A, yet the answer must be 1 and not
    // 3: the whole row reads 1, 2, 1, 4, 1, 2. The second case starts with C and so passes both A
    // elements before asking for one. D is missing and gives 0. The third has white space between
    // the fields.
    const Case cases[] = {
        {"<R><A>1</A><B>2</B><A>3</A><C>4</C></R>", {"A", "B", "A", "C", "A", "B"}},
        {"<R><A>1</A><B>2</B><A>3</A><C>4</C></R>", {"C", "A", "B", "D", "A"}},
        {"<R>\n <A>1</A>\n <B>2</B>\n <A>3</A>\n</R>", {"B", "A", "A", "D", "B"}},
        {many, inOrder},
    };
    for (const Case& c : cases) {
        pugi::xml_document doc;
        ASSERT_TRUE(ParseXmlDocument(doc, c.text.data(), c.text.size()));
        const auto readAll = [&] {
            std::vector<int32_t> got;
            for (const std::string& name : c.asked) {
                int32_t v = 0;
                ExchangeIntProperty(v, name, false, doc.child("R"), true);
                got.push_back(v);
            }
            return got;
        };
        const std::vector<int32_t> walked = readAll();
        // Opened only after the walk, so the first reading cannot use it. It is declared after the
        // document and so ends before the document does.
        XmlReadIndexScope indexed;
        EXPECT_EQ(readAll(), walked) << c.text.substr(0, 60);
    }
}

TEST(XmlExchange, IndexedReadGivesTheTimesAWalkGives)
{
    // More distinct times than a read scope remembers, repeated out of order, one before
    // 1971 and one whose parts differ from another only in the second.
    const std::vector<int64_t> saved{1700000000, 1700000001, 1600000000, 1700000000, 1500000000,
                                     1400000000, 1600000000, 1700000001, 1300000000, 1700000000};
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Root");
    // Ten elements, T0 to T9, share six different times, so some come back after others have been
    // read in between.
    for (size_t i = 0; i < saved.size(); ++i) {
        int64_t t = saved[i];
        ExchangeTime(t, "T" + std::to_string(i), true, root);
    }
    // A year before the earliest one allowed, so this element takes the clamping path both with
    // and without the scope.
    root.child("T4").child("Year").text().set("1969");
    const auto readAll = [&] {
        std::vector<int64_t> got;
        for (size_t i = 0; i < saved.size(); ++i) {
            int64_t t = 0;
            ExchangeTime(t, "T" + std::to_string(i), false, root);
            got.push_back(t);
        }
        return got;
    };
    const std::vector<int64_t> walked = readAll();
    // These two lie one second apart. A remembered time matched without its seconds would give the
    // first for the second.
    EXPECT_EQ(walked[0], saved[0]);
    EXPECT_EQ(walked[1], saved[1]);
    XmlReadIndexScope indexed;
    EXPECT_EQ(readAll(), walked);
}

namespace {

// Collects the output of both printers. They may deliver it in pieces of any size, so each piece
// is appended and only the joined text is compared.
struct TextWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

// A record that uses every save helper, nested three deep, with texts that need each
// kind of escaping.
void SaveRecord(pugi::xml_node parent, const wxString& text)
{
    pugi::xml_node record = ExchangeXmlNode("Record", true, parent);
    wxString value = text;
    ExchangeXmlString(value, "Text", true, record);
    wxString empty;
    ExchangeXmlString(empty, "Empty", true, record);
    ExchangeXmlNode("Bare", true, record);
    // The smallest 32-bit number is written as a difference because 2147483648 does not fit an int
    // before the minus is applied.
    int32_t number = -2147483647 - 1;
    uint8_t byte = 255;
    uint16_t word = 65535;
    ExchangeIntProperty(number, "Int", true, record);
    pugi::xml_node inner = ExchangeXmlNode("Inner", true, record);
    ExchangeByteProperty(byte, "Byte", true, inner);
    int64_t time = 1700000000;
    ExchangeTime(time, "Time", true, inner);
    // The empty entry in the middle has to keep its own element, or the later entry would move up.
    std::vector<wxString> lines{text, "", "two"};
    ExchangeStringArray(lines, "Lines", true, inner);
    // Back to the record after its child's children.
    ExchangeWordProperty(word, "Word", true, record);
    uint64_t fileTime = 0x01D9ABCD12345678ull;
    ExchangeFileTime(fileTime, "FileTime", true, record);
    CueReference reference{12, 3};
    ExchangeCueReference(reference, true, record, 40);
    ExchangeXmlRawString(value, "Raw", true, record);
}

} // namespace

TEST(XmlDirectWriter, PrintsTheBytesOfTheDocumentItStandsFor)
{
    // The lengths are given so that null characters become part of the text: "before", a null and
    // "after" make 12. The literal with control characters is split because a hex escape would
    // otherwise swallow the letter after it, as b and c are hex digits.
    const wxString texts[] = {
        "plain",
        "&<>\"'\f\v and &lt; typed",
        wxString::FromUTF8("Gloria\r\nal Se\xc3\xb1or\t\xf0\x9f\x8e\xb5"),
        wxString("a\x01" "b\x1f" "c\x7f", 7),
        wxString(L"before\0after", 12),
        wxString(L"\0", 1),
        " ",
    };
    for (const wxString& text : texts) {
        pugi::xml_document doc;
        SaveRecord(doc, text);
        SaveRecord(doc, "second");
        TextWriter tree;
        // The reference: the same two records built as a tree and printed node by node, without
        // indents or line breaks, which also leaves out the XML declaration.
        for (pugi::xml_node node = doc.first_child(); node; node = node.next_sibling())
            node.print(tree, "", pugi::format_raw, pugi::encoding_utf8);

        TextWriter direct;
        {
            XmlDirectWriter writer(direct);
            // Root() stands in for the document, so SaveRecord runs the same calls here as it did
            // for the tree.
            SaveRecord(writer.Root(), text);
            SaveRecord(writer.Root(), "second");
            // A document of its own saved meanwhile is built as ever.
            pugi::xml_document other;
            wxString value = text;
            ExchangeXmlString(value, "Text", true, other);
            EXPECT_STREQ(other.child("Text").text().get(), doc.child("Record").child("Text").text().get());
            // Must come before the output is compared, since elements may still be open until
            // then.
            writer.Finish();
        }
        EXPECT_EQ(direct.out, tree.out) << text.utf8_string();
    }
}

TEST(XmlDirectWriter, AnElementLeftForALaterOneTakesNothingMore)
{
    TextWriter out;
    XmlDirectWriter writer(out);
    pugi::xml_node first = ExchangeXmlNode("First", true, writer.Root());
    ExchangeXmlNode("Second", true, writer.Root());
    int32_t value = 1;
    // Starting Second has closed First, whose end can no longer be moved to make room for a child.
    // The call therefore throws instead of putting the value in the wrong place.
    EXPECT_THROW(ExchangeIntProperty(value, "Late", true, first), std::logic_error);
    writer.Finish();
    // The refused element has left no trace in the output.
    EXPECT_EQ(out.out, "<First/><Second/>");
}
