// One HTTP or HTTPS request at a time for the online song services. The transfer runs on
// a worker thread while the calling thread waits and keeps dispatching its events, so
// the windows stay alive; callers guard against starting a second request meanwhile.
// Certificates are always checked against the system's CA store (or the CA file of the
// transport options), and every request ends within the connect and stall limits.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pugi {
class xml_document;
}

struct OnlineTransportOptions {
    // A PEM file of CA certificates trusted in place of the system's store; empty: the
    // system's store. Only tests set it.
    std::string caFile;
    long connectTimeoutMs = 15000;
    // A transfer that receives no byte for this long fails.
    long stallTimeoutMs = 30000;
    size_t maxBodyBytes = 16u * 1024u * 1024u;
};
OnlineTransportOptions& GetOnlineTransportOptions();
// A new transfer handle of the transfer library (null when none can be made) and the
// rules every transfer of the services keeps: http and https only, certificates and host
// names checked, the connect and stall limits.
void* NewOnlineTransfer();
void ApplyTransportRules(void* transfer);

// The message-box prefixes of Request.
extern const char* const kHttpStatusPrefix;
extern const char* const kSongSelectStatusPrefix;

class COnlineRetrieveProc {
public:
    // The buffer stays the caller's; bodies are appended to it.
    COnlineRetrieveProc(std::vector<uint8_t>* responseBuffer, bool get, bool secure);
    virtual ~COnlineRetrieveProc();
    COnlineRetrieveProc(const COnlineRetrieveProc&) = delete;
    COnlineRetrieveProc& operator=(const COnlineRetrieveProc&) = delete;

    // False for an empty name. The name may carry a port ("host:8443").
    bool Open(const wxString& serverName);
    // Empties the response buffer; callers call it before every request.
    void Reset();
    bool CloseConnection();
    // One exchange; diagnostic lines are appended to errors. True when the buffer holds
    // at least one byte afterwards.
    bool SendRequest(const wxString& objectPath, wxString& errors);
    // SendRequest with the status handling of the services; non-zero: read the reply.
    int Request(const wxString& objectPath, wxString& errors, bool isSongSelect);
    wxString GetResponseText() const;
    // Loads the reply; when it does not parse, once more with every "&" escaped.
    bool LoadResponseXml(pugi::xml_document& document) const;

    uint32_t statusCode = 0;
    // The form-encoded parameters a POST sends as its body; empty: an empty body.
    std::string postBody;
    // The transfer's error number of the last request (a curl code), 0 for success.
    int asyncError = 0;

private:
    std::vector<uint8_t>* m_responseBuffer;
    bool m_get;
    bool m_secure;
    bool m_opened = false;
    int m_port;
    wxString m_serverName;
};

// Parses an XML text; false for text that does not parse.
bool LoadXmlText(const wxString& text, pugi::xml_document& document);
// Every "&" becomes "&amp;" (also one that already starts an entity).
wxString EscapeAmpersands(const wxString& text);
// The text of a transfer error number; empty when it has none.
wxString GetInternetErrorText(int error);
