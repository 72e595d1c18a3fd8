// The file download against a server on 127.0.0.1: chunk sizes, progress, errors,
// abort, and the temporary file's life.
#include "online/WebDownload.h"
#include "online/tests/FakeOnlineService.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <wx/app.h>
#include <wx/filefn.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace {

// Runs CWebDownload against a fake server and checks what a caller can see: the bytes in the file,
// the progress events, the error codes and texts, and the requests that reached the server.
// Answers are registered before a download object is made, because the length is queried ahead of
// the download itself. Progress goes to a ProgressLog, whose lists fill as its events are handled,
// so a test drains the log before reading it.
class ProgressLog : public wxEvtHandler {
public:
    ProgressLog()
    {
        // Both lists grow together, so one index gives the bytes read so far and the total length
        // told by the same event.
        Bind(EVT_WEBDOWNLOAD_PROGRESS, [this](wxThreadEvent& e) {
            reads.push_back(e.GetExtraLong());
            lengths.push_back(e.GetInt());
        });
    }
    // The application handles every pending event of every handler.
    void Drain()
    {
        if (wxTheApp)
            wxTheApp->ProcessPendingEvents();
    }
    std::vector<long> reads;
    std::vector<int> lengths;
};

std::string Bytes(size_t n)
{
    std::string bytes(n, '\0');
    // None of the chunk sizes used below is a multiple of 26 (1024 leaves 10, 8192 leaves 2, 65536
    // leaves 16), so a chunk written in the wrong place changes the bytes that are compared.
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>('a' + i % 26);
    return bytes;
}

std::string FileBytes(const wxString& path)
{
    // A file that cannot be opened gives an empty string, which then fails the comparison with the
    // expected body.
    std::ifstream in(path.utf8_string(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(WebDownloadRules, SchemeAndChunkSize)
{
    EXPECT_EQ(AddHttpPrefix("example.com/packs.xml"), "http://example.com/packs.xml");
    EXPECT_EQ(AddHttpPrefix("https://example.com/a"), "https://example.com/a");
    EXPECT_EQ(AddHttpPrefix("http://example.com/a"), "http://example.com/a");
    // A length of 0 is also what an unknown length looks like, so it has to give a usable chunk
    // size.
    EXPECT_EQ(DownloadChunkSize(0), 8192u);
    // At 65536 bytes the chunk is still 1024; eight bytes more already give 8192.
    EXPECT_EQ(DownloadChunkSize(65536), 1024u);
    EXPECT_EQ(DownloadChunkSize(65544), 8192u);
    EXPECT_EQ(DownloadChunkSize(524296), 65536u);
}

TEST(WebDownload, ChunksProgressAndTheTemporaryFile)
{
    FakeOnlineService server;
    ASSERT_TRUE(server.Start());
    // With length false the server does not state the size: the query gives 0 and the chunk is
    // 8192 whatever the body holds.
    struct Case {
        size_t size;
        bool length;
        size_t chunk;
    };
    for (const Case& c : {Case{65536, true, 1024}, Case{65544, true, 8192}, Case{524296, true, 65536},
                          Case{20000, false, 8192}}) {
        SCOPED_TRACE(c.size);
        const std::string body = Bytes(c.size);
        server.Answer("/pack.bin", {200, body, c.length});
        ProgressLog log;
        // Declared outside the block so that the path can still be checked after the download
        // object is gone.
        wxString target;
        {
            // No scheme: read over http.
            CWebDownload download(wxString::FromUTF8(server.Host()) + "/pack.bin", &log);
            EXPECT_EQ(download.GetContentLength(), c.length ? c.size : 0u);
            ASSERT_TRUE(download.Download());
            EXPECT_TRUE(download.Succeeded());
            EXPECT_EQ(download.GetErrorText(), "");
            target = download.GetTargetPath();
            EXPECT_EQ(FileBytes(target), body);
            struct stat st {};
            ASSERT_EQ(stat(target.utf8_string().c_str(), &st), 0);
            // The mask keeps the group and other bits, so a mode of 0600 passes and 0644 does not.
            EXPECT_EQ(st.st_mode & 077, 0u);
            log.Drain();
        }
        // The file lives as long as the download object, so a caller must use or copy it before
        // then.
        EXPECT_FALSE(wxFileExists(target));
        ASSERT_FALSE(log.reads.empty());
        for (size_t i = 0; i < log.reads.size(); ++i) {
            // The last chunk is usually short: 20000 bytes in chunks of 8192 are reported as 8192,
            // 16384 and 20000.
            const size_t expected = std::min(c.size, (i + 1) * c.chunk);
            EXPECT_EQ(static_cast<size_t>(log.reads[i]), expected) << i;
            EXPECT_EQ(log.lengths[i], c.length ? static_cast<int>(c.size) : 0);
        }
        // The loop above would accept a log that stops early; this makes sure the last report
        // covers the whole body.
        EXPECT_EQ(static_cast<size_t>(log.reads.back()), c.size);
    }
}

TEST(WebDownload, EmptyAbortedAndFailed)
{
    FakeOnlineService server;
    ASSERT_TRUE(server.Start());
    server.Answer("/empty", {200, ""});
    server.Answer("/pack.bin", {200, Bytes(10000)});
    const wxString base = "http://" + wxString::FromUTF8(server.Host());

    ProgressLog log;
    {
        CWebDownload empty(base + "/empty", &log);
        EXPECT_TRUE(empty.Download());
        EXPECT_TRUE(empty.IsFinished());
        log.Drain();
        EXPECT_TRUE(log.reads.empty());
    }
    {
        CWebDownload aborted(base + "/pack.bin", &log);
        // The length query has been made by now; with it cleared, an empty list shows that
        // Download sent nothing after Abort.
        server.ClearRequests();
        aborted.Abort();
        EXPECT_FALSE(aborted.Download());
        EXPECT_EQ(aborted.GetErrorText(), "Unable to complete downloading. Aborted by user.");
        EXPECT_EQ(aborted.GetBytesRead(), 0u);
        EXPECT_TRUE(server.Requests().empty());
    }
    {
        CWebDownload missing(base + "/missing", &log);
        // The error is known from the length query, before Download is called.
        EXPECT_EQ(missing.GetErrorCode(), CWebDownload::ErrorOpenUrl);
        EXPECT_FALSE(missing.Download());
        EXPECT_EQ(missing.GetErrorText(), "Failed to open Url");
    }
    {
        const int closedPort = FreeLoopbackPort();
        CWebDownload unreachable(wxString::Format("http://127.0.0.1:%d/x", closedPort), &log);
        // A failed connection has its own code, apart from the one for an address that cannot be
        // opened.
        EXPECT_EQ(unreachable.GetErrorCode(), CWebDownload::ErrorNoConnection);
        EXPECT_TRUE(unreachable.GetErrorText().StartsWith(wxString::FromUTF8("Cantivo can\u2019t connect")));
    }
    {
        // A disk that takes no more is no lost connection.
        CWebDownload full(base + "/pack.bin", &log);
        EXPECT_TRUE(full.Succeeded());
        rlimit before{};
        getrlimit(RLIMIT_FSIZE, &before);
        // By default SIGXFSZ ends the process; ignored, the write past the limit fails and returns
        // an error instead.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = before;
        // The limit lies below the 10000 bytes of the body, so the write fails partway. Lowering
        // just the soft limit lets the process raise it again.
        small.rlim_cur = 2048;
        setrlimit(RLIMIT_FSIZE, &small);
        // The result is kept and checked after the limit is restored, because the limit holds for
        // the whole process, including test output sent to a file.
        const bool done = full.Download();
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(done);
        EXPECT_EQ(full.GetErrorCode(), CWebDownload::ErrorWriteFailed);
    }
}

TEST(WebDownload, ASuccessfulDownloadIsASuccessWhateverTheLengthQuerySaid)
{
    FakeOnlineService server;
    ASSERT_TRUE(server.Start());
    server.Answer("/pack.bin", {200, Bytes(5000)});
    // No receiver for progress is given, so this also covers a download that has nobody to report
    // to.
    CWebDownload download("http://" + wxString::FromUTF8(server.Host()) + "/pack.bin", nullptr);
    EXPECT_EQ(download.GetContentLength(), 5000u);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET") << "the length is asked as the download asks";
    EXPECT_TRUE(download.Download());
    EXPECT_TRUE(download.Succeeded());
}

} // namespace
