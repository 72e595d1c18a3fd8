/*
 * Downloads one address into a temporary file and reports progress to a window. The constructor
 * already contacts the server to learn the length, which sets the chunk size and the total in the
 * progress events; Download then opens the address again and passes the data through DownloadSink.
 * Abort only raises a flag, which the sink reads after each written chunk and libcurl's progress
 * callback reads while the transfer waits. The destructor deletes the temporary file, so its
 * content has to be used while the object lives.
 */
#include "online/WebDownload.h"

#include "base/GlobalHelpers.h"
#include "online/OnlineRetrieveProc.h"

#include <curl/curl.h>
#include <wx/filefn.h>

#include <algorithm>
#include <cstdio>
#include <vector>

wxDEFINE_EVENT(EVT_WEBDOWNLOAD_PROGRESS, wxThreadEvent);

namespace {

// Sets what the length query and the download have in common. libcurl copies string options, so
// the callers may pass temporaries. The caller must clean up the returned handle.
CURL* NewTransfer(const std::string& url, const std::string& agent)
{
    CURL* curl = NewOnlineTransfer();
    if (!curl)
        return nullptr;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    ApplyTransportRules(curl);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
    // Makes an HTTP status of 400 or above fail the transfer; without it the server's error page
    // would be saved as the download.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    return curl;
}

bool IsUnreachable(CURLcode code)
{
    return code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY || code == CURLE_COULDNT_CONNECT;
}

} // namespace

// Collects the received bytes into chunks of the download's size; each full chunk is
// written, counted and announced.
struct DownloadSink {
    DownloadSink(CWebDownload& d, FILE* f, size_t chunk) : download(d), file(f), chunkSize(chunk) {}
    CWebDownload& download;
    FILE* file;
    size_t chunkSize;
    std::vector<char> pending;
    bool writeFailed = false;
    bool stopped = false;

    bool Flush()
    {
        if (pending.empty())
            return true;
        // A short write counts as a failure. The flag lets Download tell it from an abort, since
        // libcurl reports both as a write error.
        if (std::fwrite(pending.data(), 1, pending.size(), file) != pending.size()) {
            writeFailed = true;
            return false;
        }
        download.m_bytesRead += static_cast<uint32_t>(pending.size());
        pending.clear();
        // The event is queued, not handled here, and carries the bytes written so far and the
        // announced length, 0 when unknown.
        if (download.m_notifyWindow) {
            wxThreadEvent event(EVT_WEBDOWNLOAD_PROGRESS, WM_WEBDOWNLOAD_PROGRESS);
            event.SetExtraLong(static_cast<long>(download.m_bytesRead.load()));
            event.SetInt(static_cast<int>(download.m_contentLength));
            download.m_notifyWindow->AddPendingEvent(event);
        }
        if (download.m_abortRequested) {
            stopped = true;
            return false;
        }
        return true;
    }

    static size_t OnData(char* data, size_t size, size_t count, void* context)
    {
        auto* sink = static_cast<DownloadSink*>(context);
        const size_t bytes = size * count;
        for (size_t used = 0; used < bytes;) {
            // Pending stays below chunkSize between rounds, so there is room for at least one
            // byte. With a chunk of 1024 and 1000 bytes pending, 100 new bytes are split: 24 fill
            // the chunk, which is flushed, and 76 wait.
            const size_t take = std::min(bytes - used, sink->chunkSize - sink->pending.size());
            sink->pending.insert(sink->pending.end(), data + used, data + used + take);
            used += take;
            if (sink->pending.size() == sink->chunkSize && !sink->Flush())
                return 0;
        }
        return bytes;
    }
};

wxString AddHttpPrefix(const wxString& url)
{
    // An address that names its scheme keeps it.
    const int colon = url.Find("://");
    if (colon > 0) {
        const wxString scheme = url.Left(static_cast<size_t>(colon));
        // A "://" further along, as in a query, has a slash or question mark before it and fails
        // this test, so such an address still gets the prefix.
        if (scheme.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.") ==
            wxString::npos)
            return url;
    }
    return "http://" + url;
}

size_t DownloadChunkSize(uint32_t contentLength)
{
    if (contentLength == 0)
        return 8192;
    const uint32_t eighth = contentLength / 8;
    // The chunk is picked in steps from an eighth of the length: 1000000 bytes give 125000 and so
    // 65536, 200000 give 25000 and so 8192, and 40000 give 5000 and so 1024.
    return eighth > 65536 ? 65536 : eighth > 8192 ? 8192 : 1024;
}

CWebDownload::CWebDownload(const wxString& url, wxEvtHandler* notifyWindow)
    : m_targetPath(MakeTempFileName()), m_agent(LoadResString(57344)), m_url(AddHttpPrefix(url)),
      m_notifyWindow(notifyWindow)
{
    // This blocks until the server answers or fails. A failure is only noted in m_errorCode, and
    // Download may still be tried.
    m_contentLength = QueryContentLength();
}

CWebDownload::~CWebDownload()
{
    if (!m_targetPath.empty() && wxFileExists(m_targetPath))
        wxRemoveFile(m_targetPath);
}

uint32_t CWebDownload::QueryContentLength()
{
    CURL* curl = NewTransfer(m_url.utf8_string(), m_agent.utf8_string());
    if (!curl) {
        m_errorCode = ErrorOpenUrl;
        return 0;
    }
    // The address is opened as the download opens it (a GET, which every server takes),
    // and left as soon as the headers are in.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char*, size_t, size_t, void*) -> size_t { return 0; });
    CURLcode code = curl_easy_perform(curl);
    // The callback refuses the first body bytes, so a write error is the expected end here and
    // means that the headers arrived.
    if (code == CURLE_WRITE_ERROR)
        code = CURLE_OK;
    uint32_t length = 0;
    if (code != CURLE_OK) {
        m_errorCode = IsUnreachable(code) ? ErrorNoConnection : ErrorOpenUrl;
    } else {
        curl_off_t announced = -1;
        // A length that is missing or does not fit 32 bits is treated as unknown and gives 0.
        if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK && announced > 0 &&
            announced <= 0xFFFFFFFF)
            length = static_cast<uint32_t>(announced);
    }
    curl_easy_cleanup(curl);
    return length;
}

bool CWebDownload::Download()
{
    if (m_targetPath.empty()) {
        m_errorCode = ErrorOpenUrl;
        return false;
    }
    FILE* file = std::fopen(m_targetPath.utf8_string().c_str(), "wb");
    if (!file) {
        m_errorCode = ErrorOpenUrl;
        return false;
    }
    // An abort that came before the transfer ends here, with the error code left as Abort set it.
    if (m_abortRequested) {
        std::fclose(file);
        return m_finished;
    }
    CURL* curl = NewTransfer(m_url.utf8_string(), m_agent.utf8_string());
    if (!curl) {
        std::fclose(file);
        m_errorCode = ErrorOpenUrl;
        return false;
    }
    DownloadSink sink(*this, file, DownloadChunkSize(m_contentLength));
    sink.pending.reserve(sink.chunkSize);
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, static_cast<long>(std::max<size_t>(sink.chunkSize, 1024)));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &DownloadSink::OnData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    // An abort also ends a transfer that is waiting for data (asked about once a second).
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION,
                     +[](void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
                         return static_cast<CWebDownload*>(data)->m_abortRequested ? 1 : 0;
                     });
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    const CURLcode code = curl_easy_perform(curl);
    curl_off_t received = 0;
    curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &received);
    curl_easy_cleanup(curl);
    // The last, partly filled chunk is written by this Flush, so the download is finished only
    // when it succeeds as well.
    if (code == CURLE_OK && sink.Flush()) {
        m_finished = true;
        m_errorCode = ErrorNone;
    } else if (sink.writeFailed) {
        m_errorCode = ErrorWriteFailed;
    } else if (sink.stopped || m_abortRequested) {
        m_errorCode = ErrorAborted;
    } else if (code == CURLE_HTTP_RETURNED_ERROR || (IsUnreachable(code) && m_bytesRead == 0 && received == 0)) {
        m_errorCode = code == CURLE_HTTP_RETURNED_ERROR ? ErrorOpenUrl : ErrorNoConnection;
    } else {
        m_errorCode = ErrorConnectionLost;
    }
    std::fclose(file);
    return m_finished;
}

wxString CWebDownload::GetErrorText() const
{
    switch (m_errorCode) {
    case ErrorNoConnection:
        return wxString::FromUTF8("Cantivo can\u2019t connect to the internet right now. Please make sure you\u2019re "
                                  "connected to the internet and no firewall is blocking access.");
    case ErrorOpenUrl: return "Failed to open Url";
    case ErrorConnectionLost: return "Unable to complete downloading. Internet connection lost.";
    case ErrorAborted: return "Unable to complete downloading. Aborted by user.";
    case ErrorWriteFailed: return "Unable to complete downloading. The file could not be written.";
    default: return wxString();
    }
}

void CWebDownload::Abort()
{
    // Download sees the flag at its next check. Nothing here lowers it again, so an aborted object
    // starts no further transfer.
    m_abortRequested = true;
    m_errorCode = ErrorAborted;
}
