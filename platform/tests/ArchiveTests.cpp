/*
 * Checks the archive's binary format byte by byte, and its behaviour on damaged input. Most tests
 * store values into a memory file, compare the bytes with a list written by hand, and load them
 * again through a second archive. Others start from handmade bytes, so that the reader is tested
 * apart from the writer. Failures are expected as CArchiveException with a particular cause. The
 * rest cover object graphs, files on disk and the growth of the memory file.
 */
#include "platform/Archive.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testsupport/TestEnvironment.h"

namespace {

// Takes ints so that characters and values above 0x7F can stand in one list without narrowing
// errors.
std::vector<uint8_t> Bytes(std::initializer_list<int> list)
{
    std::vector<uint8_t> out;
    for (int b : list)
        out.push_back(static_cast<uint8_t>(b));
    return out;
}

// The bytes are copied out while the archive is still open, so these tests also count on writes
// reaching the file without a flush.
template <typename Fn> std::vector<uint8_t> Stored(Fn&& fn)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    fn(ar);
    return file.Data();
}

// The length prefix of a string, as written before its characters.
struct LengthCase {
    // Counted in characters, not bytes.
    size_t length;
    bool unicode;
    std::vector<uint8_t> prefix;
};

class StringLengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(StringLengthTest, PrefixAndRoundTrip)
{
    const LengthCase& c = GetParam();
    std::vector<uint8_t> bytes;
    wxString text;
    std::string narrow;
    if (c.unicode) {
        // Even the empty text is expected with the UTF-16 marker, so the form does not depend on
        // the content.
        text = wxString(wxUniChar(0x00E9), c.length);   // é, two bytes each
        bytes = Stored([&](CArchive& ar) { ar << text; });
        // For 254 characters, a prefix of 4 and 508 bytes of text make 512.
        ASSERT_EQ(bytes.size(), c.prefix.size() + 2 * c.length);
    } else {
        narrow.assign(c.length, 'a');
        bytes = Stored([&](CArchive& ar) { ar.WriteStringA(narrow); });
        ASSERT_EQ(bytes.size(), c.prefix.size() + c.length);
    }
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + c.prefix.size()), c.prefix);

    CMemFile in(bytes.data(), bytes.size());
    CArchive ar(&in, CArchive::load);
    wxString back;
    ar >> back;
    EXPECT_EQ(back.length(), c.length);
    if (c.unicode)
        EXPECT_EQ(back, text);
    else
        EXPECT_EQ(back, wxString(narrow));
    // Nothing left over proves that the reader took exactly the prefix and the characters; a
    // following field would otherwise be read from the wrong place.
    EXPECT_EQ(ar.Remaining(), 0u);
}

// The lengths lie on both sides of each step to a wider count. Up to 254 one byte is enough; 255
// needs FF and then 16 bits. 0xFFFE already moves to 32 bits, because FF FE FF is the marker of
// the UTF-16 form. That form puts the marker first and then counts in the same way.
INSTANTIATE_TEST_SUITE_P(
    Archive, StringLengthTest,
    ::testing::Values(
        LengthCase{0, false, Bytes({0x00})},
        LengthCase{254, false, Bytes({0xFE})},
        LengthCase{255, false, Bytes({0xFF, 0xFF, 0x00})},
        LengthCase{0xFFFE, false, Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        LengthCase{0xFFFF, false, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
        LengthCase{0x10000, false, Bytes({0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00})},
        LengthCase{0, true, Bytes({0xFF, 0xFE, 0xFF, 0x00})},
        LengthCase{254, true, Bytes({0xFF, 0xFE, 0xFF, 0xFE})},
        LengthCase{255, true, Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00})},
        LengthCase{0xFFFE, true, Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        LengthCase{0xFFFF, true, Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
        LengthCase{0x10000, true, Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00})}));

// The counts 7 and 3 are characters. The sign U+2122 is stored low byte first, as 22 21.
TEST(Archive, ReadsHandMadeStrings)
{
    // "Canción" in the 8-bit form (Windows-1252), then "Hi™" in the UTF-16 form.
    const auto bytes = Bytes({0x07, 'C', 'a', 'n', 'c', 'i', 0xF3, 'n',
                              0xFF, 0xFE, 0xFF, 0x03, 'H', 0, 'i', 0, 0x22, 0x21});
    CMemFile in(bytes.data(), bytes.size());
    CArchive ar(&in, CArchive::load);
    wxString a, b;
    ar >> a >> b;
    EXPECT_EQ(a, wxString::FromUTF8("Canción"));
    EXPECT_EQ(b, wxString::FromUTF8("Hi™"));
}

// A NUL stored inside a text (found in damaged decks) would cut the title when the deck
// is saved again: both forms read it as the replacement character, keeping the rest.
TEST(Archive, ANulInsideAStoredTextIsReadAsTheReplacementCharacter)
{
    // The counts include the NUL, so it has to be consumed like the other characters or the second
    // string would start in the wrong place. In UTF-16 a NUL is a whole zero unit: the zero after
    // 'A' is merely its high byte.
    const auto bytes = Bytes({0x05, 'T', 'i', 0, 't', 'l',
                              0xFF, 0xFE, 0xFF, 0x03, 'A', 0, 0, 0, 'B', 0});
    CMemFile in(bytes.data(), bytes.size());
    CArchive ar(&in, CArchive::load);
    wxString a, b;
    ar >> a >> b;
    EXPECT_EQ(a, wxString::FromUTF8("Ti\uFFFDtl"));
    EXPECT_EQ(b, wxString::FromUTF8("A\uFFFDB"));
}

TEST(Archive, IntegersAreLittleEndian)
{
    const auto bytes = Stored([](CArchive& ar) {
        ar << static_cast<uint8_t>(0x12) << static_cast<int16_t>(-2) << static_cast<int32_t>(0x01020304)
           << static_cast<int64_t>(-1) << 1.5;
    });
    // -2 as 16 bits is FFFE, stored as FE FF. 1.5 is the double 3FF8000000000000, so its two bytes
    // that are not zero come last.
    EXPECT_EQ(bytes, Bytes({0x12, 0xFE, 0xFF, 0x04, 0x03, 0x02, 0x01,
                            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                            0, 0, 0, 0, 0, 0, 0xF8, 0x3F}));
    CMemFile in(bytes.data(), bytes.size());
    CArchive ar(&in, CArchive::load);
    uint8_t a; int16_t b; int32_t c; int64_t d; double e;
    ar >> a >> b >> c >> d >> e;
    EXPECT_EQ(a, 0x12);
    EXPECT_EQ(b, -2);
    EXPECT_EQ(c, 0x01020304);
    EXPECT_EQ(d, -1);
    EXPECT_EQ(e, 1.5);
}

TEST(Archive, CountsUseSixteenBitsThenThirtyTwo)
{
    // FFFF is the sign that 32 bits follow, so 0xFFFE is the largest count that fits in two bytes
    // and 0xFFFF itself takes six.
    EXPECT_EQ(Stored([](CArchive& ar) { ar.WriteCount(0xFFFE); }), Bytes({0xFE, 0xFF}));
    EXPECT_EQ(Stored([](CArchive& ar) { ar.WriteCount(0xFFFF); }), Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0}));
    // Counts of both widths in a row show that the reader steps over two bytes for the first and
    // six for the second.
    const auto bytes = Stored([](CArchive& ar) { ar.WriteCount(3); ar.WriteCount(0x12345); });
    CMemFile in(bytes.data(), bytes.size());
    CArchive ar(&in, CArchive::load);
    EXPECT_EQ(ar.ReadCount(), 3u);
    EXPECT_EQ(ar.ReadCount(), 0x12345u);
}

TEST(Archive, TruncatedOrOversizedLengthsRaiseEndOfFile)
{
    const std::vector<std::vector<uint8_t>> cases = {
        Bytes({0x05, 'a', 'b'}),                                  // 5 bytes announced, 2 there
        Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),        // ~2 GB announced
        Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),             // 64-bit UTF-16 length
        Bytes({0xFF, 0xFE}),                                      // marker cut short
        Bytes({}),
    };
    for (const auto& bytes : cases) {
        CMemFile in(bytes.data(), bytes.size());
        CArchive ar(&in, CArchive::load);
        wxString s;
        // Caught by hand because EXPECT_THROW would not check the cause. ADD_FAILURE, unlike FAIL,
        // lets the remaining cases run.
        try {
            ar >> s;
            ADD_FAILURE() << "no exception for " << bytes.size() << " bytes";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        }
    }
}

// The cause names what the archive can do, not what was tried: reading from a storing archive
// gives writeOnly, writing to a loading one gives readOnly.
TEST(Archive, WrongDirectionRaisesTheFrameworkCauses)
{
    CMemFile file;
    CArchive storing(&file, CArchive::store);
    int32_t v = 0;
    try {
        storing >> v;
        FAIL();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::writeOnly);
    }
    CArchive loading(&file, CArchive::load);
    try {
        loading << v;
        FAIL();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::readOnly);
    }
}

// A node that can form chains and cycles. Loading must read the fields in the order in which
// storing writes them.
class CTestNode : public CObject {
    DECLARE_SERIAL(CTestNode)
public:
    int32_t value = 0;
    // Not owned: deleting a node leaves the next one alone, so a test has to free what it loaded.
    CTestNode* next = nullptr;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << value;
            ar.WriteObject(next);
        } else {
            ar >> value;
            next = static_cast<CTestNode*>(ar.ReadObject(RUNTIME_CLASS(CTestNode)));
        }
    }
};
IMPLEMENT_SERIAL(CTestNode, CObject, 1)

TEST(Archive, ObjectsAreCreatedByClassNameAndSharedReferencesKept)
{
    CTestNode a, b;
    a.value = 7;
    b.value = 9;
    a.next = &b;
    b.next = &a;   // a cycle: the second visit is written as a reference
    const auto bytes = Stored([&](CArchive& ar) { ar.WriteObject(&a); });
    // New class record: tag, schema 1, name length 9, "CTestNode"; then the object.
    const auto head = Bytes({0xFF, 0xFF, 0x01, 0x00, 0x09, 0x00, 'C', 'T', 'e', 's', 't', 'N', 'o', 'd', 'e',
                             7, 0, 0, 0, 0x01, 0x80, 9, 0, 0, 0, 0x02, 0x00});
    // Classes and objects share one numbering: the class is 1, a is 2 and b is 3. So b starts with
    // 0x8001, the high bit marking a class already described, and its next is 0x0002, a reference
    // back to a.
    EXPECT_EQ(bytes, head);

    CMemFile in(bytes.data(), bytes.size());
    CArchive ar(&in, CArchive::load);
    std::unique_ptr<CTestNode> x(static_cast<CTestNode*>(ar.ReadObject(RUNTIME_CLASS(CTestNode))));
    ASSERT_TRUE(x);
    EXPECT_EQ(x->value, 7);
    ASSERT_TRUE(x->next);
    EXPECT_EQ(x->next->value, 9);
    // The same pointer, not an equal copy: the first node must be known to the archive before its
    // own fields have been read.
    EXPECT_EQ(x->next->next, x.get());
    // Frees the second node; x frees the first. Neither deletion follows the cycle.
    delete x->next;
}

TEST(Archive, UnknownClassesAndBadTagsAreRefused)
{
    // In order: a class name that is not registered, schema 2 where the class has 1, two
    // references to unknown numbers, and a name length of 0x7FFF with no name behind it, which is
    // expected as badSchema and not as an end of file.
    const std::vector<std::pair<std::vector<uint8_t>, CArchiveException::Cause>> cases = {
        {Bytes({0xFF, 0xFF, 0x01, 0x00, 0x03, 0x00, 'C', 'X', 'y'}), CArchiveException::badClass},
        {Bytes({0xFF, 0xFF, 0x02, 0x00, 0x09, 0x00, 'C', 'T', 'e', 's', 't', 'N', 'o', 'd', 'e'}),
         CArchiveException::badSchema},
        {Bytes({0x05, 0x80}), CArchiveException::badIndex},   // class 5 never defined
        {Bytes({0x03, 0x00}), CArchiveException::badIndex},   // object 3 never read
        {Bytes({0xFF, 0xFF, 0x01, 0x00, 0xFF, 0x7F}), CArchiveException::badSchema},
    };
    for (const auto& [bytes, cause] : cases) {
        CMemFile in(bytes.data(), bytes.size());
        CArchive ar(&in, CArchive::load);
        try {
            // Should a bad record be accepted after all, the object is freed before the failure is
            // noted.
            delete ar.ReadObject();
            ADD_FAILURE() << "accepted a bad record";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, cause);
        }
    }
    // The null tag reads as no object.
    const auto nullTag = Bytes({0, 0});
    CMemFile in(nullTag.data(), nullTag.size());
    CArchive ar(&in, CArchive::load);
    EXPECT_EQ(ar.ReadObject(), nullptr);
}

TEST(Archive, DiskFileRoundTripAndMissingFile)
{
    // The inner block closes the writing side before the file is opened for reading. The archive
    // is declared after its file, so it is destroyed first.
    const std::string path = testsupport::MakeTempDir("archive") + "/record.bin";
    {
        CStdioFile out(path, CStdioFile::modeWrite);
        CArchive ar(&out, CArchive::store);
        ar << wxString("Amazing Grace") << static_cast<int32_t>(40);
        out.Flush();
    }
    CStdioFile in(path, CStdioFile::modeRead);
    CArchive ar(&in, CArchive::load);
    wxString title;
    int32_t version = 0;
    ar >> title >> version;
    EXPECT_EQ(title, "Amazing Grace");
    EXPECT_EQ(version, 40);
    EXPECT_THROW(CStdioFile(path + ".missing", CStdioFile::modeRead), CArchiveException);
}

// Copying a large cue stores it into a memory file in many small writes. Fixed 1 KB
// steps moved the whole buffer every kilobyte (thousands of copies of megabytes).
TEST(Archive, MemoryFileGrowsGeometrically)
{
    CMemFile file(1024);
    CArchive ar(&file, CArchive::store);
    const size_t total = 12'500'000;
    std::vector<uint8_t> piece(100);
    const uint8_t* buffer = nullptr;
    int moves = 0;
    for (size_t written = 0; written < total; written += piece.size()) {
        // Marks each piece with the low eight bits of its number, so that the checks after the
        // loop can notice data lost in a move.
        piece[0] = static_cast<uint8_t>(written / piece.size());
        ar.Write(piece.data(), piece.size());
        // A new address means that the buffer was moved; the first allocation counts as well.
        if (file.Data().data() != buffer) {
            buffer = file.Data().data();
            ++moves;
        }
    }
    // Steps of 1024 bytes would need about 12,200 moves for this size, while doubling from 1024
    // takes 14. The limit leaves room for a smaller growth factor.
    EXPECT_LT(moves, 60);
    ASSERT_EQ(file.GetLength(), total);
    EXPECT_EQ(file.Data()[0], 0);
    // The last piece has number 124,999, whose low eight bits are 71.
    EXPECT_EQ(file.Data()[total - 100], static_cast<uint8_t>((total - 100) / 100));

    // Writing in place and past a gap behaves as before.
    file.Seek(10);
    ar << static_cast<uint8_t>(0xAB);
    EXPECT_EQ(file.GetLength(), total);
    EXPECT_EQ(file.Data()[10], 0xAB);
    // Leaves a gap of five bytes after the old end. The byte lands at total + 5, which makes the
    // length total + 6, and the gap must read as zeros.
    file.Seek(total + 5);
    ar << static_cast<uint8_t>(1);
    EXPECT_EQ(file.GetLength(), total + 6);
    EXPECT_EQ(file.Data()[total + 2], 0);
}

} // namespace
