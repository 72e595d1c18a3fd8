// The OAuth 1.0a client of one outside song service (0 SongSelect, 1 Planning Center
// Online): the access token of the user, kept in the secret store, and the three signed
// requests, every parameter in the query string as the services expect.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class IProfileValues;

// The installation values of a service: its API host (without scheme, may carry a
// port), consumer key and consumer secret. None is built into the program: the hosts and
// keys are read from the settings section "OnlineServices", the consumer secrets from
// the secret store; without all three the service is not set up and sends nothing.
struct OnlineServiceInstallation {
    wxString host;
    wxString consumerKey;
    wxString consumerSecret;
    bool IsSetUp() const { return !host.empty() && !consumerKey.empty() && !consumerSecret.empty(); }
};
// The settings value names of a service: "<prefix>Host", "<prefix>ConsumerKey" and, in the
// secret store, "<prefix>ConsumerSecret", prefix "SongSelect" or "PlanningCenter".
wxString ServiceSettingPrefix(int serviceIndex);
OnlineServiceInstallation ReadServiceInstallation(int serviceIndex);

// The application profile the services read ("CantaSinger", "OnlineServices") and how a
// value is deleted from it; installed at start-up.
void SetOnlineServicesProfile(IProfileValues* profile, void (*deleteValue)(const wxString& section, const wxString& key));
IProfileValues* GetOnlineServicesProfile();

// The user name the stored token names begin with (the login name; tests set their own).
wxString GetOAuthUserName();
void SetOAuthUserNameOverride(const wxString& name);

std::string MakeOAuthTimestamp();
// 17 characters of [a-zA-Z0-9] from the system's cryptographic random source.
std::string MakeOAuthNonce();
// Tests fix the timestamp and the nonce; empty functions go back to the real ones.
void SetOAuthTestClock(std::function<std::string()> timestamp, std::function<std::string()> nonce);
// RFC 3986 unreserved bytes stay, every other byte becomes "%XX".
std::string PercentEncode(std::string_view text);
// The 20 raw bytes of HMAC-SHA1.
std::string HmacSha1(std::string_view key, std::string_view message);
std::string Base64EncodeString(std::string_view bytes);
// path + "?" + parameters + "&oauth_signature=" + the encoded signature of the request.
std::string SignOAuthRequest(const std::string& method, const std::string& host, const std::string& path,
                             const std::string& parameters, const std::string& consumerSecret,
                             const std::string& tokenSecret);
// The parameter string of a signed GET (count/start -1 and an empty query left out).
std::string SignedGetParameters(const std::string& consumerKey, const std::string& nonce, const std::string& timestamp,
                                const std::string& accessToken, int count, int start, const std::string& query);

// The reply of a signed GET answered with 401.
extern const char* const kHttpStatusDenied;

class COAuthClient {
public:
    // Posts the connection message (the service index) to the window that started it.
    std::function<void(int serviceIndex)> notifyWindow;
    std::string host;
    std::string consumerKey;
    std::string consumerSecret;
    int serviceIndex = 0;
    std::string requestToken;
    std::string requestTokenSecret;
    std::string verifier;
    std::string accessToken;
    std::string accessTokenSecret;
    std::vector<uint8_t> responseBuffer;

    // Takes host, key and secret of the installation for the service.
    void Configure(int index, const OnlineServiceInstallation& installation);
    bool IsSetUp() const { return !host.empty() && !consumerKey.empty() && !consumerSecret.empty(); }

    // True when an access token is there (read from the store when none is held yet).
    bool LoadAccessToken();
    void ResetConnection();
    // The request-token step and then the authorisation window.
    void GetRequestToken(const std::string& path);
    void GetAccessToken(const std::string& path, const std::string& verifierText);
    // The reply body; kHttpStatusDenied on 401; empty on any other failure.
    wxString SignedGet(const std::string& path, int count, int start, const std::string& query);

    // The stored value names of the token and its secret.
    wxString TokenValueName() const;
    wxString TokenSecretValueName() const;
    // The address of the authorisation page for the current request token.
    wxString AuthorizeAddress() const;

private:
    // Sends one request; false when the session did not open or the request failed.
    bool Send(bool get, const std::string& target, bool songSelectMode, wxString& reply);
};

// The window that lets the user grant access: shown with the address and the caption
// ("SongSelect", "Planning Center Online"); it calls GetAccessToken with the verifier.
using OAuthAuthorisationWindow = std::function<void(COAuthClient& client, const wxString& address,
                                                    const wxString& caption)>;
void SetOAuthAuthorisationWindow(OAuthAuthorisationWindow window);
// Told true as the request token is asked (the window is likely to follow, so it can be
// made ready meanwhile) and false when the request failed and no window follows.
void SetOAuthAuthorisationAhead(std::function<void(bool)> ahead);
// Shows (true) and ends (false) the wait cursor while the request token is asked.
void SetOAuthWaitCursor(std::function<void(bool)> show);

// The value of name in a reply "a=1&b=2"; empty when absent.
std::string OAuthReplyValue(const std::string& reply, const std::string& name);

// The program's two clients.
COAuthClient& SongSearchOAuthClient();
COAuthClient& PlanningCenterOAuthClient();
