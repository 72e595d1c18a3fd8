// The dBase song tables of the Servadex program: our reader over tables written by a
// small writer below (checked with the dbfread module where it is installed), the
// bounds of every position read from the files, and the import of both tables.
#include "impex/DbfSongTable.h"
#include "impex/tests/ImpexTestSupport.h"

#include "library/LyricTextTokens.h"
#include "platform/CodePage.h"

#include <wx/filename.h>

#include <random>

namespace {

// One column of a test table. The length is the width in the record in bytes and is stored in a
// single descriptor byte, so it must not pass 255; a name must stay under 11 bytes, because the
// type letter follows at byte 11 of the descriptor.
struct Field {
    std::string name;
    char type;
    int length;
};

// MakeDbf reads values by field index without a check, so a row needs an entry, if only an empty
// one, for each field. The text is given in UTF-8.
struct Row {
    bool deleted = false;
    std::vector<std::string> values; // one per field; memo fields: the memo text
};

// A Visual FoxPro table and its memo file, laid out as the reader expects them.
struct DbfFiles {
    std::string table, memo;
};

// Overwrites four bytes in place, lowest first, so the string must already reach past them. The
// table file keeps its numbers in this order.
void Le32(std::string& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}
// The memo file has its numbers highest byte first: a length of 300 becomes 00 00 01 2C.
void Be32(std::string& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char((v >> (8 * (3 - i))) & 0xFF);
}

// Builds both files in memory in one pass over the rows, adding memo entries as the records refer
// to them. The block size must divide 512, or the block numbers taken from the memo's size would
// not point at the entries.
DbfFiles MakeDbf(const std::vector<Field>& fields, const std::vector<Row>& rows, int blockSize = 64)
{
    // The 32-byte file header, 32 bytes for each field, the end mark and the reserved area that
    // Visual FoxPro keeps behind it. Nine chorus fields give 296 + 288 = 584 bytes, stored below
    // as 48 02 in hexadecimal.
    const int headerLength = 296 + 32 * int(fields.size());
    // Starts at one for the deletion mark before the first field. The chorus fields add up to 189
    // bytes, so their record has 190.
    int recordLength = 1;
    for (const Field& f : fields) recordLength += f.length;
    DbfFiles out;
    out.table.assign(size_t(headerLength), '\0');
    out.table[0] = char(0x30);
    Le32(out.table, 4, uint32_t(rows.size()));
    out.table[8] = char(headerLength & 0xFF);
    out.table[9] = char(headerLength >> 8);
    out.table[10] = char(recordLength & 0xFF);
    out.table[11] = char(recordLength >> 8);
    out.table[28] = 0x02;
    out.table[29] = 0x03;
    // Field offsets count from the start of the record, where byte 0 is the deletion mark.
    int position = 1;
    for (size_t i = 0; i < fields.size(); ++i) {
        const size_t at = 32 + 32 * i;
        out.table.replace(at, fields[i].name.size(), fields[i].name);
        out.table[at + 11] = fields[i].type;
        Le32(out.table, at + 12, uint32_t(position));
        out.table[at + 16] = char(fields[i].length);
        position += fields[i].length;
    }
    // This byte ends the list of descriptors.
    out.table[32 + 32 * fields.size()] = 0x0D;

    // The memo header takes 512 bytes, so with blocks of 64 the first entry is block 8. Block 0
    // can therefore never be an entry and stands for an empty memo.
    out.memo.assign(512, '\0');
    out.memo[6] = char(blockSize >> 8);
    out.memo[7] = char(blockSize & 0xFF);
    for (const Row& row : rows) {
        std::string record(size_t(recordLength), ' ');
        record[0] = row.deleted ? '*' : ' ';
        size_t at = 1;
        for (size_t i = 0; i < fields.size(); ++i) {
            // Converted before any length is taken, as widths and memo lengths count Windows-1252
            // bytes: "Señor" is six bytes in UTF-8 but five here.
            const std::string value = EncodeWindows1252(wxString::FromUTF8(row.values[i]));
            if (fields[i].type == 'M') {
                uint32_t block = 0;
                if (!value.empty()) {
                    // Exact because the memo's size is a multiple of the block size at this point:
                    // the header is, and each entry is padded to whole blocks below.
                    block = uint32_t(out.memo.size() / size_t(blockSize));
                    // An entry starts with its type, 1 for text, and the length of the text
                    // without these eight bytes or the padding.
                    std::string entry(8, '\0');
                    Be32(entry, 0, 1);
                    Be32(entry, 4, uint32_t(value.size()));
                    entry += value;
                    // Rounds up to whole blocks: 300 characters and the 8 bytes before them make
                    // 308, which fills five blocks of 64, or 320 bytes.
                    entry.resize((entry.size() + size_t(blockSize) - 1) / size_t(blockSize) * size_t(blockSize), '\0');
                    out.memo += entry;
                }
                // The record holds the block number as four binary bytes, not as digits, so a memo
                // field has to be declared with length 4.
                std::string raw(4, '\0');
                Le32(raw, 0, block);
                record.replace(at, 4, raw);
            } else if (fields[i].type == 'N') {
                // Numbers stand at the right of their field: "7" in a width of 8 gets seven blanks
                // before it. The max keeps a negative difference from turning into a huge unsigned
                // count.
                std::string number = value;
                number.insert(0, size_t(std::max(0, fields[i].length - int(number.size()))), ' ');
                record.replace(at, size_t(fields[i].length), number);
            } else {
                // Replaces as many bytes as it puts in, so a long value is cut, a short one keeps
                // the blanks behind it, and the record keeps its length.
                record.replace(at, std::min(value.size(), size_t(fields[i].length)), value.substr(0, size_t(fields[i].length)));
            }
            at += size_t(fields[i].length);
        }
        out.table += record;
    }
    out.table += '\x1A';
    // The next free block, known only once the last entry has been added.
    const uint32_t next = uint32_t(out.memo.size() / size_t(blockSize));
    Be32(out.memo, 0, next);
    return out;
}

// Rows list their values in this order. The first name is in lower case on purpose, to show that
// the reader finds fields without regard to case.
const std::vector<Field> kChorusFields = {{"title", 'C', 60},     {"WRITER", 'C', 40}, {"CCLI_NO", 'C', 10},
                                          {"COPYRIGHT", 'C', 60}, {"POETICTEXT", 'M', 4}, {"RECORD", 'N', 8},
                                          {"TEXTAVAIL", 'L', 1},  {"CCLI", 'L', 1},    {"OTHER", 'C', 5}};
const std::vector<Field> kHymnFields = {{"TITLE", 'C', 60},    {"AUTHOR", 'C', 40}, {"HYMNNAME", 'C', 20},
                                        {"POETICTEXT", 'M', 4}, {"RECORD", 'N', 8}, {"TEXTAVAIL", 'L', 1},
                                        {"CCLI", 'L', 1}};

class DbfTest : public ImpexTest {
protected:
    // Gives -1 when no song has the id, so callers test for 0 or more before they use the record.
    int RecordOfId(const char* songId)
    {
        CDbStatement q(Lib(), "SELECT Record FROM Songs WHERE SongID=?");
        q.Bind(1, songId);
        return q.Step() ? q.ColumnInt(0) : -1;
    }

    // WriteBytes gets its path relative to the test folder, so the folder must lie below dir; Mid
    // cuts off dir and the separator.
    void WriteTable(const wxString& folder, const char* base, const DbfFiles& files)
    {
        wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        WriteBytes(wxFileName(folder, wxString(base) + ".DBF").GetFullPath().Mid(dir.length() + 1), files.table);
        WriteBytes(wxFileName(folder, wxString(base) + ".fpt").GetFullPath().Mid(dir.length() + 1), files.memo);
    }
};

} // namespace

TEST_F(DbfTest, ReadsRecordsMemosAndFlags)
{
    const std::string longText(300, 'x');
    const DbfFiles files = MakeDbf(
        kChorusFields, {{false, {"Señor", "Writer", "12345", "© Maker", "First\r\nwords\r\n\t", "7", "T", "T", "zz"}},
                        {true, {"Gone", "W", "", "", "deleted text", "8", "T", "F", ""}},
                        {false, {"No text", "Author Two", "999", "Copy two", "", "9", "F", "F", ""}},
                        {false, {"Long", "W3", "", "Copy three", longText, " 10", "T", "F", ""}}});
    CDbfSongTable table;
    table.SetData(files.table, files.memo, true);
    // A header of 296 + 32 x n bytes has n fields, and lower-case names are found.
    EXPECT_EQ(table.GetFieldCount(), int(kChorusFields.size()));
    EXPECT_EQ(table.FieldPosition(CDbfSongTable::TITLE), 1);
    EXPECT_EQ(table.GetRecordCount(), 4);

    CDbfSongRecord first;
    ASSERT_TRUE(table.ReadRecord(first, 0));
    EXPECT_EQ(first.title, wxString::FromUTF8("Señor"));
    EXPECT_EQ(first.author, "Writer");
    EXPECT_EQ(first.ccliNumber, "12345");
    EXPECT_EQ(first.copyright, wxString::FromUTF8("© Maker"));
    EXPECT_EQ(first.text, "First\r\nwords") << "trailing line breaks and tabs are trimmed";
    EXPECT_EQ(first.recordNumber, 7);

    // A deleted record fills nothing.
    CDbfSongRecord deleted;
    EXPECT_FALSE(table.ReadRecord(deleted, 1));
    EXPECT_TRUE(deleted.title.empty());

    // Without text: false, but title, author and number are there; without the CCLI flag
    // the number stays empty while the copyright is read.
    CDbfSongRecord noText;
    EXPECT_FALSE(table.ReadRecord(noText, 2));
    EXPECT_EQ(noText.title, "No text");
    EXPECT_EQ(noText.author, "Author Two");
    EXPECT_EQ(noText.recordNumber, 9);
    EXPECT_EQ(noText.ccliNumber, "");
    EXPECT_EQ(noText.copyright, "Copy two");

    // A memo longer than its block runs on into the next blocks.
    CDbfSongRecord longer;
    ASSERT_TRUE(table.ReadRecord(longer, 3));
    EXPECT_EQ(longer.text, wxString(longText));
    EXPECT_EQ(longer.recordNumber, 10);

    CDbfSongRecord past;
    // The four records have the indexes 0 to 3, so these are the first one behind the table and
    // one before it.
    EXPECT_FALSE(table.ReadRecord(past, 4));
    EXPECT_FALSE(table.ReadRecord(past, -1));
}

// Our reader and the writer above could share the same mistake about the format, so a separate
// implementation reads the files first. It leaves out deleted records, hence the single row it
// expects.
TEST_F(DbfTest, TheWriterMatchesAnotherReader)
{
    if (!wxFileName::FileExists("/usr/bin/python3")) GTEST_SKIP() << "no system Python";
    const DbfFiles files = MakeDbf(kHymnFields, {{false, {"Hymn Ñ", "Author", "Name", "Hymn words", "3", "T", "F"}},
                                                 {true, {"Deleted", "", "", "gone", "4", "T", "F"}}});
    const wxString folder = dir + "/read";
    WriteTable(folder, "HY", files);
    const std::string script = std::string(dir.utf8_str()) + "/check.py";
    // The temporary file object is closed at the end of this statement, so the script is complete
    // on disk before Python starts.
    wxFFile(wxString::FromUTF8(script), "w").Write(wxString::FromUTF8(R"PY(
import sys
try:
    from dbfread import DBF
except ImportError:
    sys.exit(3)
rows = list(DBF(sys.argv[1] if len(sys.argv) > 1 else ')PY" + std::string(folder.utf8_str()) + R"PY(/HY.DBF',
                encoding='cp1252'))
assert len(rows) == 1, rows
row = rows[0]
assert row['TITLE'] == 'Hymn Ñ', row
assert row['AUTHOR'] == 'Author', row
assert row['POETICTEXT'] == 'Hymn words', row
assert row['RECORD'] == 3, row
assert row['TEXTAVAIL'] is True and row['CCLI'] is False, row
)PY"));
    ASSERT_TRUE(RunPython(script, "/usr/bin/python3")) << "dbfread disagrees with the test tables (or is missing)";

    CDbfSongTable table;
    ASSERT_TRUE(table.Open(folder, false));
    CDbfSongRecord record;
    ASSERT_TRUE(table.ReadRecord(record, 0));
    EXPECT_EQ(record.title, wxString::FromUTF8("Hymn Ñ"));
    EXPECT_EQ(record.hymnName, "Name");
    EXPECT_EQ(record.text, "Hymn words");
}

TEST_F(DbfTest, ShortHeadersAndBadFilesReadNothing)
{
    // A header shorter than 296 bytes has no fields.
    DbfFiles files = MakeDbf(kHymnFields, {{false, {"T", "A", "N", "words", "1", "T", "F"}}});
    // Only the stored header length changes; the descriptors are still in the buffer, but 200
    // leaves no room for them by the length rule.
    files.table[8] = char(200);
    files.table[9] = 0;
    CDbfSongTable table;
    table.SetData(files.table, files.memo, false);
    EXPECT_EQ(table.GetFieldCount(), 0);
    CDbfSongRecord record;
    EXPECT_FALSE(table.ReadRecord(record, 0));
    EXPECT_TRUE(record.title.empty());

    // A folder without the tables opens nothing and says nothing; a missing memo file
    // is reported.
    EXPECT_FALSE(table.Open(dir + "/nowhere", true));
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    const wxString folder = dir + "/nomemo";
    // A table without rows is enough, since only the memo file's absence matters. Error 2 in the
    // message is the system's code for a file not found.
    WriteTable(folder, "CH", MakeDbf(kChorusFields, {}));
    wxRemoveFile(folder + "/CH.fpt");
    EXPECT_FALSE(table.Open(folder, true));
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_TRUE(MessageBoxTestMode::Shown()[0].text.StartsWith("File ")) << MessageBoxTestMode::Shown()[0].text;
    EXPECT_TRUE(MessageBoxTestMode::Shown()[0].text.EndsWith("was not opened due to error # 2"));
}

// Checks hardly any values, as damaged bytes may decode to anything; what counts is that each
// round ends without a crash and with a bounded text.
TEST_F(DbfTest, DamagedHeadersAndMemoOffsetsStayInsideTheBuffers)
{
    const DbfFiles good =
        MakeDbf(kChorusFields, {{false, {"One", "W", "1", "C", "memo one", "1", "T", "T", ""}},
                                {false, {"Two", "W", "2", "C", std::string(200, 'm'), "2", "T", "T", ""}}});
    // A fixed seed makes a failing round come back in the next run. The generator's series is set
    // by the C++ standard, and plain remainders keep it the same on each platform.
    std::mt19937 random(62);
    for (int round = 0; round < 3000; ++round) {
        DbfFiles files = good;
        const int changes = 1 + int(random() % 6);
        for (int c = 0; c < changes; ++c) {
            // The header, the descriptors, the records' memo block numbers and the memo
            // header and lengths are where a damaged file hurts.
            const int where = int(random() % 4);
            std::string& buffer = where == 3 ? files.memo : files.table;
            size_t at = 0;
            if (where == 0) at = random() % 32;
            else if (where == 1) at = 32 + random() % (32 * kChorusFields.size());
            else if (where == 2) at = files.table.size() - 1 - random() % (2 * 150);
            else at = random() % 2 ? random() % 8 : 512 + random() % (buffer.size() - 512);
            buffer[at] = char(random() % 256);
        }
        // Cutting comes after the byte changes, which need the full sizes: the memo must be longer
        // than 512 bytes for the remainder above. Either file may end up empty.
        if (round % 7 == 0) files.memo.resize(random() % files.memo.size());
        if (round % 11 == 0) files.table.resize(random() % files.table.size());
        CDbfSongTable table;
        table.SetData(files.table, files.memo, round % 2 == 0);
        // Now and then the same bytes come from the disk.
        const wxString folder = dir + "/fuzz";
        if (round % 50 == 0) {
            WriteTable(folder, "CH", files);
            MessageBoxTestMode::Clear();
            table.Open(folder, true);
        }
        // Runs from one before the first record to one past the last; with two records that is -1
        // to 2. The limit of 4 keeps a large count from making the test slow.
        for (int i = -1; i < std::min(table.GetRecordCount(), 4) + 1; ++i) {
            CDbfSongRecord record;
            table.ReadRecord(record, i);
            EXPECT_LE(record.text.length(), 512u * 1024u);
        }
    }
}

TEST_F(DbfTest, ServadexImportReadsBothTables)
{
    const wxString folder = dir + "/SD";
    WriteTable(folder, "CH", MakeDbf(kChorusFields,
                                     {{false, {"Chorus title", "Chorus writer", "555", "Chorus copyright",
                                               "(C1)\nchorus words\nc. 1990 Maker\nof songs", "1", "T", "T", ""}},
                                      {false, {"Silent", "", "", "", "", "2", "F", "F", ""}}}));
    WriteTable(folder, "HY", MakeDbf(kHymnFields, {{false, {"Hymn title", "Hymn author", "NAME", "(V1)\nfirst verse\n(V2)\nsecond verse",
                                                            "1", "T", "F"}}}));
    CImportExportEngine engine;
    engine.Kind = IMPEX_SERVADEX;
    engine.IsImport = true;
    engine.ImportAll = true;
    engine.Path = folder;
    engine.GroupNames = "Servadex";
    CTestImportRun run(engine);
    ASSERT_TRUE(run.Prepare());
    // Two chorus records and one hymn; the song without text counts too.
    EXPECT_EQ(run.GetProgressRange(), 3);
    run.Run();

    ASSERT_EQ(engine.ImportedLines.size(), 2u);
    ASSERT_EQ(engine.RestrictedLines.size(), 1u);
    // The ids run on through both tables and the song without text uses one up, so the hymn below
    // is SD-00003 although its own RECORD is 1.
    EXPECT_EQ(engine.RestrictedLines[0], "Silent\tSD-00002");

    // The expected title and stanzas come from the same tokenizer, so this test checks what the
    // import does with the tokens and not how a text is split.
    CLyricTextTokens chorusTokens;
    chorusTokens.AddLine("(C1)\nchorus words\nc. 1990 Maker\nof songs");
    chorusTokens.MergeTitleLines();
    const int chorus = RecordOfId("SD-00001");
    ASSERT_GE(chorus, 0);
    const auto& tokens = chorusTokens.GetTokens();
    // A title found at the start of the text goes before the one in the table.
    EXPECT_EQ(Column(chorus, "Title"), tokens.front().kind == CLyricTextToken::Title
                                           ? std::string(tokens.front().text.utf8_str())
                                           : std::string("Chorus title"));
    EXPECT_EQ(Column(chorus, "CCLI"), "555");
    EXPECT_EQ(Column(chorus, "Author"), "Chorus writer");
    // The copyright block at the end of the text, its line feeds turned into blanks.
    EXPECT_EQ(Column(chorus, "Copyright"), "c. 1990 Maker of songs");
    EXPECT_EQ(GroupsOf(chorus), (std::vector<std::string>{"Servadex"}));
    std::vector<std::string> expected;
    for (const CLyricTextToken& t : chorusTokens.GetTokens())
        if (t.kind <= CLyricTextToken::Ending)
            expected.push_back(std::to_string(t.kind) + ":" + std::to_string(t.number) + ":" +
                               std::string(t.text.utf8_str()));
    EXPECT_EQ(Stanzas(chorus), expected);
    // Two empty lists would also be equal, so the comparison above needs this to mean something.
    EXPECT_FALSE(expected.empty());

    const int hymn = RecordOfId("SD-00003");
    ASSERT_GE(hymn, 0);
    EXPECT_EQ(Column(hymn, "Author"), "Hymn author");
}

// The folder is never created. One message covers both tables, and nothing reaches the library.
TEST_F(DbfTest, MissingServadexTablesAreReported)
{
    CImportExportEngine engine;
    engine.Kind = IMPEX_SERVADEX;
    engine.IsImport = true;
    engine.Path = dir + "/empty";
    CTestImportRun run(engine);
    EXPECT_FALSE(run.Prepare());
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, ImpexString(IDS_CANNOT_LOAD_SOURCE_TABLES));
    EXPECT_EQ(SongCount(), 0);
}

TEST_F(DbfTest, DeclaredRecordCountsBeyondTheFileAreNotRead)
{
    // A table holding two records whose header declares far more: the records that are
    // not there are neither read nor listed, and the user hears the table is damaged.
    DbfFiles files = MakeDbf(kChorusFields, {{false, {"One", "W", "1", "C", "one", "1", "T", "T", ""}},
                                             {false, {"Two", "W", "2", "C", "two", "2", "T", "T", ""}}});
    // Each count times the 190-byte record passes 32 bits. The last two are the largest signed
    // value and the one that reads as -1 when signed.
    for (const uint32_t declared : {805306368u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(declared);
        Le32(files.table, 4, declared);
        CDbfSongTable table;
        table.SetData(files.table, files.memo, true);
        // Behind the 584-byte header are 381 bytes: two records of 190 and the end mark.
        EXPECT_EQ(table.GetRecordCount(), 2);
        EXPECT_EQ(table.GetDeclaredRecordCount(), declared);
        EXPECT_TRUE(table.IsDamaged());
    }

    const std::string repro = std::string(CANTIVO_SOURCE_DIR) + "/../shared/repro/files/";
    for (const char* folder : {"servadex-count-loop", "servadex-count-overflow"}) {
        SCOPED_TRACE(folder);
        // Messages pile up over the loop, and the count below is for this folder alone.
        MessageBoxTestMode::Clear();
        CImportExportEngine engine;
        engine.Kind = IMPEX_SERVADEX;
        engine.IsImport = true;
        engine.ImportAll = true;
        engine.Path = wxString::FromUTF8(repro + folder);
        CTestImportRun run(engine);
        // Damage is reported once for each table but does not stop the import; the records that
        // are there can still be read.
        ASSERT_TRUE(run.Prepare());
        // The range is what the files hold, with no overflow on the way.
        EXPECT_GE(run.GetProgressRange(), 0);
        EXPECT_LT(run.GetProgressRange(), 100);
        ASSERT_EQ(MessageBoxTestMode::Shown().size(), 2u);
        EXPECT_TRUE(MessageBoxTestMode::Shown()[0].text.Contains("CH")) << MessageBoxTestMode::Shown()[0].text;
        EXPECT_TRUE(MessageBoxTestMode::Shown()[1].text.Contains("HY")) << MessageBoxTestMode::Shown()[1].text;
        run.Run();
        EXPECT_LT(engine.RestrictedLines.size() + engine.ImportedLines.size(), 100u);
    }
}
