// Clip lengths that a source's probe gives: a DVD title through the installed disc
// probe, a Flash movie's frames from its header, none for live inputs and movies whose
// file cannot be read.
#include "media/MediaData.h"
#include "media/tests/FakeMediaOwner.h"
#include "testsupport/HandMadeSwf.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using Owner = FakeMediaOwner;

// Installs a probe for one test. The destructor puts back an empty probe, not the one set before,
// so a lambda that captures a test's locals by reference is never called after they are gone.
struct ProbeScope {
    explicit ProbeScope(DvdLengthProbe probe) { SetDvdLengthProbe(std::move(probe)); }
    ~ProbeScope() { SetDvdLengthProbe({}); }
};

} // namespace

// The title has to be set before SetSource, because the probe is asked during that call. Only
// title 2 gets a length here, so a Duration of 754321 also proves that the right title was passed
// on.
TEST(MediaDataLength, DvdTitleLengthComesFromTheDiscProbe)
{
    wxString askedPath;
    int32_t askedTitle = 0;
    ProbeScope probe([&](const wxString& path, int32_t title) -> int64_t {
        askedPath = path;
        askedTitle = title;
        return title == 2 ? 754321 : 0;
    });
    Owner video(3);
    CMediaDataFG data;
    data.DVDTitle = 2;
    data.SetSource(wxS("/media/disc/CHOIR"), kSourceDvd, &video, kLayerForeground);
    EXPECT_EQ(askedPath, wxS("/media/disc/CHOIR"));
    EXPECT_EQ(askedTitle, 2);
    EXPECT_EQ(data.Duration, 754321);
    EXPECT_EQ(data.PlayTo, 754321);
    EXPECT_EQ(data.PlayFrom, 0);

    // A source that names no disc is not probed.
    askedPath.clear();
    CMediaDataFG empty;
    empty.SetSource(wxString(), kSourceDvd, &video, kLayerForeground);
    EXPECT_TRUE(askedPath.empty());
    EXPECT_EQ(empty.Duration, 0);
}

TEST(MediaDataLength, LiveInputsAndAnimationsHaveNoLength)
{
    // The probe answers 99999 for everything, so a live input or movie that wrongly asked it would
    // show that number.
    ProbeScope probe([](const wxString&, int32_t) -> int64_t { return 99999; });
    Owner video(3), flash(8);
    CMediaDataFG capture;
    // A stale length is put in first: the 0 expected below must come from SetSource resetting it,
    // not from the default.
    capture.Duration = 5;
    capture.SetSource(wxS("Camera 1"), kSourceCapture, &video, kLayerForeground);
    EXPECT_EQ(capture.Duration, 0);
    EXPECT_EQ(capture.PlayTo, 0);
    CMediaDataFG movie;
    movie.Duration = 5;
    movie.SetSource(wxS("/media/intro.swf"), kSourceFile, &flash, kLayerForeground);
    EXPECT_EQ(movie.Duration, 0);
    // Without a probe a disc has no length either.
    SetDvdLengthProbe({});
    CMediaDataFG disc;
    disc.SetSource(wxS("/media/disc/CHOIR"), kSourceDvd, &video, kLayerForeground);
    EXPECT_EQ(disc.Duration, 0);
}

TEST(MediaDataLength, FlashMovieLengthIsItsFrameCount)
{
    const std::filesystem::path root = testsupport::MakeTempDir("swflength");
    // Seven colours make seven frames, which is the length expected below.
    const std::vector<std::array<uint8_t, 3>> colours(7, {200, 10, 10});
    for (const bool packed : {false, true}) {
        const std::filesystem::path file = root / (packed ? "packed.swf" : "plain.swf");
        // The stream is a temporary, closed at the end of this statement, so the whole movie is on
        // disk before SetSource reads its header.
        std::ofstream(file, std::ios::binary) << testsupport::HandMadeSwf(320, 240, 2, colours, packed);
        Owner flash(8);
        CMediaDataFG movie;
        movie.SetSource(wxString::FromUTF8(file.string()), kSourceFile, &flash, kLayerForeground);
        EXPECT_EQ(movie.Duration, 7);
        EXPECT_EQ(movie.PlayTo, 7);
        EXPECT_EQ(movie.PlayFrom, 0);
    }
}
