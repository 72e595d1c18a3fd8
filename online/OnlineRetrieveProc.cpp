/*
 * Builds each request on a fresh libcurl handle, gathers the body in the caller's buffer and turns
 * failures into diagnostic lines and message boxes. Open has to succeed first. Request then calls
 * SendRequest, which applies the shared transport rules, runs the transfer and records statusCode
 * and asyncError, and Request decides from the status whether the reply is worth reading.
 * GetResponseText decodes that same buffer and LoadResponseXml parses the decoded text, so the
 * buffer is the state that ties the steps together.
 */
#include "online/OnlineRetrieveProc.h"

#include "base/GlobalHelpers.h"
#include "platform/CodePage.h"

#include <curl/curl.h>
#include <pugixml.hpp>
#include <wx/evtloop.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

const char* const kHttpStatusPrefix = "HTTP Status: ";
const char* const kSongSelectStatusPrefix =
    "Cantivo is having problems accessing SongSelect. Please check your Windows settings for Time, Date and "
    "Timezone to ensure they are correct.\nHTTP Status: ";

namespace {

const char* const kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0;Windows NT 5.1)";


// The context OnBody receives for one request. It lives on SendRequest's stack, which works
// because SendRequest does not return before the transfer has ended.
struct Transfer {
    std::vector<uint8_t>* buffer = nullptr;
    size_t limit = 0;
    bool tooLarge = false;
    CURL* curl = nullptr;
};

// libcurl calls this on the worker thread for each piece of the body. Returning exactly the number
// of bytes offered means "go on"; a smaller number makes libcurl abort with a write error.
size_t OnBody(char* data, size_t size, size_t count, void* context)
{
    auto* transfer = static_cast<Transfer*>(context);
    const size_t bytes = size * count;
    long status = 0;
    curl_easy_getinfo(transfer->curl, CURLINFO_RESPONSE_CODE, &status);
    // A refused login's body is never read.
    if (status == 401)
        return bytes;
    // The limit applies to the whole buffer, including anything it held before the request. With
    // the default of 16777216, a buffer of 16777000 bytes refuses a piece of 1000.
    if (transfer->buffer->size() + bytes > transfer->limit) {
        // libcurl will report only a general write error, so this flag is what lets SendRequest
        // name the real cause.
        transfer->tooLarge = true;
        return 0;
    }
    transfer->buffer->insert(transfer->buffer->end(), data, data + bytes);
    return bytes;
}

// Picks the error codes for which SendRequest words the failure as a refused secure connection; a
// failed TLS handshake counts as one too.
bool IsCertificateError(int code)
{
    return code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CONNECT_ERROR ||
           code == CURLE_SSL_CACERT_BADFILE || code == CURLE_SSL_CERTPROBLEM || code == CURLE_SSL_ISSUER_ERROR;
}

// Runs the transfer on a worker thread; the calling thread dispatches its events while
// it waits, as a message pump would.
CURLcode PerformWhileDispatching(CURL* curl)
{
    // The worker captures these locals by reference, so no path may leave this function before the
    // join below.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    CURLcode result = CURLE_OK;
    std::thread worker([&] {
        const CURLcode code = curl_easy_perform(curl);
        std::lock_guard lock(mutex);
        result = code;
        finished = true;
        done.notify_all();
    });
    for (;;) {
        {
            std::unique_lock lock(mutex);
            // Waits at most 10 ms so that events are served between the waits. The predicate also
            // catches a transfer that finished before the wait began, when the notification would
            // otherwise be missed.
            if (done.wait_for(lock, std::chrono::milliseconds(10), [&] { return finished; }))
                break;
        }
        // Runs after the inner block has released the mutex; held during event handlers, it would
        // keep the worker from storing its result. Without an active event loop this is a plain
        // wait.
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            loop->YieldFor(wxEVT_CATEGORY_ALL);
    }
    worker.join();
    return result;
}

wxString HexHandle(const void* handle)
{
    return wxString::Format("%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(handle)));
}

} // namespace

// One set of options for the whole process. ApplyTransportRules reads it for each handle, so a
// change takes effect from the next request on.
OnlineTransportOptions& GetOnlineTransportOptions()
{
    static OnlineTransportOptions options;
    return options;
}

void* NewOnlineTransfer()
{
    // libcurl's global setup has to come before the first handle, and call_once makes threads that
    // arrive together wait until it is done.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    return curl_easy_init();
}

void ApplyTransportRules(void* transfer)
{
    CURL* curl = transfer;
    const OnlineTransportOptions& options = GetOnlineTransportOptions();
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // A moved address is followed, a few times at most.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // Keeps libcurl from using signals for its timeouts, which does not work reliably when
    // transfers run on threads other than the main one.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Certificates are always checked, host names included.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, options.caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // libcurl takes whole seconds, so the milliseconds are rounded up: 30000 gives 30 and 1500
    // gives 2. The lower bound of 1 matters because 0 would switch the stall check off.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, (options.stallTimeoutMs + 999) / 1000));
}

wxString GetInternetErrorText(int error)
{
    if (error == 0)
        return wxString();
    const char* text = curl_easy_strerror(static_cast<CURLcode>(error));
    return text ? wxString::FromUTF8(text) : wxString();
}

bool LoadXmlText(const wxString& text, pugi::xml_document& document)
{
    const std::string bytes = text.utf8_string();
    // The encoding is fixed because the bytes were just converted to UTF-8; an encoding named in
    // the XML declaration may describe the original reply instead. load_buffer makes its own copy,
    // so the local string may go.
    return static_cast<bool>(document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8));
}

wxString EscapeAmpersands(const wxString& text)
{
    wxString out = text;
    out.Replace("&", "&amp;");
    return out;
}

COnlineRetrieveProc::COnlineRetrieveProc(std::vector<uint8_t>* responseBuffer, bool get, bool secure)
    : m_responseBuffer(responseBuffer), m_get(get), m_secure(secure), m_port(secure ? 443 : 80)
{
}

COnlineRetrieveProc::~COnlineRetrieveProc() = default;

bool COnlineRetrieveProc::Open(const wxString& serverName)
{
    if (serverName.empty())
        return false;
    m_opened = true;
    m_serverName = serverName;
    return true;
}

// OnBody appends, so without this the new reply would follow the old one, and SendRequest would
// return true for bytes left over from before.
void COnlineRetrieveProc::Reset()
{
    if (m_responseBuffer)
        m_responseBuffer->clear();
}

bool COnlineRetrieveProc::CloseConnection()
{
    // Every request has its own connection, closed when it ends.
    return m_opened;
}

// Success is judged by the buffer, not by the transfer: an exchange that ends well but brings no
// body into an empty buffer returns false, as a 401 does.
bool COnlineRetrieveProc::SendRequest(const wxString& objectPath, wxString& errors)
{
    if (!m_opened || !m_responseBuffer)
        return false;
    const OnlineTransportOptions& options = GetOnlineTransportOptions();
    CURL* curl = NewOnlineTransfer();
    if (!curl) {
        errors += wxString::Format("%s: (%d) (%x)\r\n", GetInternetErrorText(CURLE_FAILED_INIT), int(CURLE_FAILED_INIT), 0);
        return false;
    }
    wxString host = m_serverName;
    // A name with its own port, such as "host:8443", is kept as it is; a plain "host" becomes
    // "host:443" or "host:80".
    if (host.Find(':') == wxNOT_FOUND)
        host += wxString::Format(":%d", m_port);
    const std::string url = ((m_secure ? "https://" : "http://") + host + objectPath).utf8_string();
    Transfer transfer{m_responseBuffer, options.maxBodyBytes, false, curl};
    // libcurl writes its detailed message here during the transfer. The zero fill lets the test of
    // detail[0] below tell whether there was one.
    char detail[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    ApplyTransportRules(curl);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    if (!m_get) {
        // Parameters travel in the query string, or as a form in the body when given.
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl keeps this pointer and does not copy the data, so postBody must stay unchanged
        // until the transfer ends, also by event handlers that run meanwhile.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(postBody.size()));
    }
    asyncError = PerformWhileDispatching(curl);
    if (asyncError == CURLE_OK) {
        long status = 0;
        if (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK) {
            statusCode = static_cast<uint32_t>(status);
        } else {
            errors += wxString::Format("HttpQueryInfo failed - %s: (%d) (%s)\n", GetInternetErrorText(CURLE_BAD_FUNCTION_ARGUMENT),
                                       int(CURLE_BAD_FUNCTION_ARGUMENT), HexHandle(curl));
        }
    } else {
        // Starts from the general text of the code. Certificate failures and oversized replies
        // replace it, and other failures only get libcurl's detail added in brackets.
        wxString text = GetInternetErrorText(asyncError);
        if (IsCertificateError(asyncError))
            text = "The secure connection to " + m_serverName + " was refused: " + wxString::FromUTF8(detail);
        else if (transfer.tooLarge)
            text = wxString::Format("The reply of %s is larger than %llu bytes", m_serverName,
                                    static_cast<unsigned long long>(options.maxBodyBytes));
        else if (detail[0])
            text += " (" + wxString::FromUTF8(detail) + ")";
        errors += wxString::Format("%s: (%d) (%s)\r\n", text, asyncError, HexHandle(curl));
        // A partly read body does not count as a reply.
        m_responseBuffer->clear();
        ShowMessageBox(text + " " + wxString::Format("%d", asyncError), MB_OK);
    }
    curl_easy_cleanup(curl);
    return !m_responseBuffer->empty();
}

// Statuses below 400 and 401 pass SendRequest's result on without a box here. Other statuses with
// a body mostly show it and return 1, so the caller may still read the reply.
int COnlineRetrieveProc::Request(const wxString& objectPath, wxString& errors, bool isSongSelect)
{
    const int ok = SendRequest(objectPath, errors) ? 1 : 0;
    if (statusCode < 400 || statusCode == 401)
        return ok;
    // For the other services a missing object is an ordinary answer: no box, and nothing to read.
    if (statusCode == 404 && !isSongSelect)
        return 0;
    const wxString prefix = isSongSelect ? kSongSelectStatusPrefix : kHttpStatusPrefix;
    const wxString status = wxString::Format("%u", statusCode);
    wxString body = GetResponseText();
    if (body.empty()) {
        if (!errors.empty())
            ShowMessageBox(prefix + status + "\n" + errors, MB_OK);
        return ok;
    }
    const int rejected = body.Find("Unknown or previously rejected token");
    // A rejected token returns without a box, so the caller can find the message in the reply and
    // act on it.
    if (statusCode == 400 && rejected > 0)
        return 1;
    wxString advice;
    bool loaded = false;
    if (isSongSelect) {
        pugi::xml_document document;
        if (LoadXmlText(body, document)) {
            loaded = true;
            // Advice from the service replaces the raw XML in the box, with the problem text on a
            // second line when there is one.
            if (pugi::xml_node node = document.first_element_by_path("error/advice")) {
                advice = wxString::FromUTF8(node.text().get());
                if (pugi::xml_node problem = document.first_element_by_path("error/problem"))
                    advice += "\n" + wxString::FromUTF8(problem.text().get());
            }
        }
    }
    // Applies to bodies not loaded as XML, which includes each reply of the other services. The
    // single space leaves only the prefix and the status visible in the box.
    if (!loaded && body.Find("timestamp_refused") > 0)
        body = " ";
    body.Replace("%20", " ");
    ShowMessageBox(prefix + status + "\n" + (advice.empty() ? body : advice), MB_OK);
    return 1;
}

wxString COnlineRetrieveProc::GetResponseText() const
{
    if (!m_responseBuffer || m_responseBuffer->empty())
        return wxString();
    return DecodeUtf8Lossy(
        std::string_view(reinterpret_cast<const char*>(m_responseBuffer->data()), m_responseBuffer->size()));
}

bool COnlineRetrieveProc::LoadResponseXml(pugi::xml_document& document) const
{
    const wxString text = GetResponseText();
    if (LoadXmlText(text, document))
        return true;
    // The second try is a last resort because it also changes correct entities: "&amp;" becomes
    // "&amp;amp;" and reads back as the literal text "&amp;".
    return LoadXmlText(EscapeAmpersands(text), document);
}
