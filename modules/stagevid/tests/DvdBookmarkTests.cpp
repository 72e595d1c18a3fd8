/*
 * Checks DVD bookmark files by going round the code under test: what WriteDvdBookmarkFile writes
 * is reopened with libgsf and compared byte by byte, and damaged files built with libgsf are
 * handed to ReadDvdBookmarkFile. SampleState supplies the known values, and StreamOf and
 * WriteCompound are the independent reader and writer of the container. The refusal cases start
 * from a good file written first, then change one thing about it. The last test looks for a disc
 * id in a folder that holds no disc.
 */
#include "modules/stagevid/dvdreader/DvdBookmark.h"

#include "testsupport/TestEnvironment.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream of a compound file, read with the library directly.
std::string StreamOf(const std::string& path, const char* name)
{
    // Failures come back as short texts instead of bytes, so a failed comparison in a test shows
    // which step went wrong.
    GsfInput* source = gsf_input_stdio_new(path.c_str(), nullptr);
    if (!source)
        return "no file";
    GsfInfile* storage = gsf_infile_msole_new(source, nullptr);
    // The storage keeps its own hold on the source, so the local reference can go at once, also
    // when the storage could not be made.
    g_object_unref(source);
    if (!storage)
        return "no storage";
    GsfInput* stream = gsf_infile_child_by_name(storage, name);
    std::string bytes = "no stream";
    if (stream) {
        // The string gets its full size first because the read fills it in place.
        bytes.assign(size_t(gsf_input_size(stream)), '\0');
        gsf_input_read(stream, bytes.size(), reinterpret_cast<guint8*>(bytes.data()));
        g_object_unref(stream);
    }
    g_object_unref(storage);
    return bytes;
}

// A compound file with one stream of the given name and bytes, written by hand.
void WriteCompound(const std::string& path, const char* name, const std::string& bytes)
{
    GsfOutput* sink = gsf_output_stdio_new(path.c_str(), nullptr);
    GsfOutfile* storage = gsf_outfile_msole_new(sink);
    GsfOutput* stream = gsf_outfile_new_child(storage, name, FALSE);
    gsf_output_write(stream, bytes.size(), reinterpret_cast<const guint8*>(bytes.data()));
    // Closing runs from the inside out: the stream, then the storage, which writes its directory
    // and allocation tables on close, then the sink beneath it. Closed in another order, the file
    // would be incomplete.
    gsf_output_close(stream);
    g_object_unref(stream);
    gsf_output_close(GSF_OUTPUT(storage));
    g_object_unref(storage);
    gsf_output_close(sink);
    g_object_unref(sink);
}

// The numeric fields differ from one another, so two fields swapped in the file would show. The
// subpicture of -1 also proves that a negative number survives storing.
CDvdBookmarkState SampleState()
{
    CDvdBookmarkState s;
    for (int i = 0; i < 16; ++i)
        s.discId[size_t(i)] = uint8_t(0xA0 + i);
    s.title = 3;
    s.chapter = 7;
    s.timeMs = 5000;
    s.audioStream = 1;
    s.subpictureStream = -1;
    s.angle = 2;
    return s;
}

TEST(DvdBookmarkFile, IsACompoundFileWithOneClassPrefixedStream)
{
    const std::string folder = testsupport::MakeTempDir("bookmark");
    const std::string path = folder + "/mark.bin";
    ASSERT_EQ(WriteDvdBookmarkFile(wxString::FromUTF8(path), SampleState()), S_OK);
    const std::string file = ReadAll(path);
    // A compound file starts with a 512-byte header whose first eight bytes are the fixed
    // signature compared next.
    ASSERT_GE(file.size(), 512u);
    EXPECT_EQ(file.substr(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));

    const std::string stream = StreamOf(path, "CVO_DVDBookmark");
    ASSERT_EQ(stream.size(), kDvdBookmarkStreamSize);
    // {DFA19290-6476-44DC-B4AF-8C2412B742D7} as stored, then version 1 and the disc id.
    const std::string expectedHead("\x90\x92\xA1\xDF\x76\x64\xDC\x44\xB4\xAF\x8C\x24\x12\xB7\x42\xD7"
                                   "\x01\x00\x00\x00\xA0\xA1",
                                   22);
    // The first three GUID groups are stored little-endian, so DFA19290 becomes 90 92 A1 DF, while
    // the last eight bytes keep their order. The length 22 is explicit because the text contains
    // zero bytes.
    EXPECT_EQ(stream.substr(0, 22), expectedHead);
    // Title 3, chapter 7, 5000 ms, audio 1, subpicture off, angle 2.
    EXPECT_EQ(stream.substr(36), std::string("\x03\0\0\0\x07\0\0\0\x88\x13\0\0\x01\0\0\0\xFF\xFF\xFF\xFF\x02\0\0\0", 24));

    CDvdBookmarkState read;
    ASSERT_EQ(ReadDvdBookmarkFile(wxString::FromUTF8(path), read), S_OK);
    EXPECT_EQ(read, SampleState());
}

TEST(DvdBookmarkFile, TemporaryFileIsNamedBmgAndPrivate)
{
    wxString path;
    ASSERT_EQ(CreateDvdBookmarkTempFile(SampleState(), path), S_OK);
    EXPECT_TRUE(wxFileName(path).GetFullName().StartsWith("bmg"));
    struct stat st{};
    ASSERT_EQ(::stat(path.utf8_str(), &st), 0);
    // The mask 0077 covers the permission bits of group and others; mode 0600 gives 0 here.
    EXPECT_EQ(st.st_mode & 0077, 0u);
    CDvdBookmarkState read;
    EXPECT_EQ(ReadDvdBookmarkFile(path, read), S_OK);
    wxRemoveFile(path);
}

TEST(DvdBookmarkFile, ShortForeignOrCorruptFilesAreRefused)
{
    const std::string folder = testsupport::MakeTempDir("badmark");
    const std::string good = folder + "/good.bin";
    ASSERT_EQ(WriteDvdBookmarkFile(wxString::FromUTF8(good), SampleState()), S_OK);
    const std::string goodStream = StreamOf(good, "CVO_DVDBookmark");
    const std::string goodFile = ReadAll(good);

    std::string wrongClass = goodStream;
    wrongClass[0] ^= 0x55;
    std::string wrongVersion = goodStream;
    // Byte 16 is the low byte of the version, directly after the 16-byte class id.
    wrongVersion[16] = 2;
    // Each entry builds one bad file at the given path; "missing" builds none. The 700-byte cut
    // keeps the 512-byte header intact, so the signature alone cannot decide, and the 40-byte
    // stream ends right after the title field.
    struct Case {
        const char* why;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"missing", [](const std::string&) {}},
        {"text", [](const std::string& p) { std::ofstream(p) << "not a compound file"; }},
        {"cut short", [&](const std::string& p) { std::ofstream(p, std::ios::binary) << goodFile.substr(0, 700); }},
        {"other stream", [&](const std::string& p) { WriteCompound(p, "Contents", goodStream); }},
        {"short stream", [&](const std::string& p) { WriteCompound(p, "CVO_DVDBookmark", goodStream.substr(0, 40)); }},
        {"other class", [&](const std::string& p) { WriteCompound(p, "CVO_DVDBookmark", wrongClass); }},
        {"other version", [&](const std::string& p) { WriteCompound(p, "CVO_DVDBookmark", wrongVersion); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = folder + "/case" + std::to_string(n++);
        c.make(path);
        CDvdBookmarkState kept;
        // The 99 is a marker: a refused file must leave the caller's state as it was, not half
        // filled.
        kept.title = 99;
        EXPECT_EQ(ReadDvdBookmarkFile(wxString::FromUTF8(path), kept), E_FAIL) << c.why;
        EXPECT_EQ(kept.title, 99u) << c.why;
    }
}

TEST(DvdDiscIdentity, FolderWithoutADiscHasNone)
{
    std::array<uint8_t, 16> id{};
    EXPECT_FALSE(ReadDvdDiscId(wxString::FromUTF8(testsupport::MakeTempDir("nodisc")), id));
}

} // namespace
