/*
 * Signs a user in to a song service with OAuth 1.0a and sends signed requests for that user.
 * GetRequestToken fetches a request token and opens the authorisation window; the verifier from
 * there goes to GetAccessToken, which exchanges it for the access token and stores that for
 * SignedGet to use. Each request is a parameter string signed by SignOAuthRequest and sent by
 * Send. SignedGet does not read the store itself, so after a new start LoadAccessToken has to come
 * first. Profile, user name and hooks are file-level variables shared by both clients.
 */
#include "online/OAuthClient.h"

#include "online/OnlineRetrieveProc.h"
#include "online/SecretStore.h"
#include "platform/CryptoModule.h"
#include "platform/Profile.h"

#include <wx/utils.h>

#include <algorithm>
#include <ctime>

const char* const kHttpStatusDenied = "HTTP_STATUS_DENIED";

namespace {

const char* const kTokenSection = "CantaSinger";
const char* const kInstallationSection = "OnlineServices";

// Borrowed, not owned: whoever installs the profile must keep it alive while the clients are in
// use. Null until then.
IProfileValues* g_profile = nullptr;
void (*g_deleteValue)(const wxString&, const wxString&) = nullptr;
wxString g_userName;
bool g_userNameSet = false;
std::function<std::string()> g_timestamp;
std::function<std::string()> g_nonce;
std::function<void(bool)> g_waitCursor;
OAuthAuthorisationWindow g_authorisationWindow;
std::function<void(bool)> g_authorisationAhead;

std::string Narrow(const wxString& text)
{
    return text.utf8_string();
}

} // namespace

wxString ServiceSettingPrefix(int serviceIndex)
{
    // Every index other than 0 counts as Planning Center.
    return serviceIndex == 0 ? "SongSelect" : "PlanningCenter";
}

OnlineServiceInstallation ReadServiceInstallation(int serviceIndex)
{
    OnlineServiceInstallation installation;
    const wxString prefix = ServiceSettingPrefix(serviceIndex);
    // Without a profile the host and the key stay empty, so the service counts as not set up even
    // if the store holds its secret.
    if (g_profile) {
        installation.host = g_profile->GetProfileString(kInstallationSection, prefix + "Host").Trim().Trim(false);
        installation.consumerKey = g_profile->GetProfileString(kInstallationSection, prefix + "ConsumerKey");
    }
    installation.consumerSecret = ReadSecretMovingPlainValue(GetSecretStore(), prefix + "ConsumerSecret", g_profile,
                                                             kInstallationSection, g_deleteValue);
    return installation;
}

void SetOnlineServicesProfile(IProfileValues* profile, void (*deleteValue)(const wxString&, const wxString&))
{
    g_profile = profile;
    g_deleteValue = deleteValue;
}

IProfileValues* GetOnlineServicesProfile()
{
    return g_profile;
}

wxString GetOAuthUserName()
{
    if (g_userNameSet)
        return g_userName;
    return wxGetUserId().Left(99);
}

void SetOAuthUserNameOverride(const wxString& name)
{
    g_userName = name;
    // An empty name switches the override off, and GetOAuthUserName goes back to the login name.
    g_userNameSet = !name.empty();
}

std::string MakeOAuthTimestamp()
{
    if (g_timestamp)
        return g_timestamp();
    return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(std::time(nullptr))));
}

std::string MakeOAuthNonce()
{
    if (g_nonce)
        return g_nonce();
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const cryptomodule::Functions* crypto = CryptoLibrary();
    if (!crypto)
        return std::string();
    char nonce[17];
    size_t length = 0;
    // Each round draws 32 bytes for 17 characters. On average one byte in 32 is rejected, so one
    // round is nearly always enough; otherwise the next one fills what is left. Byte 61 gives '9',
    // and byte 62 starts again at 'a'.
    while (length < sizeof nonce) {
        unsigned char bytes[32];
        if (!crypto->randomBytes(bytes, sizeof bytes))
            continue;
        for (unsigned char b : bytes)
            // 248 = 4 x 62: the bytes above it would favour the first letters.
            if (b < 248 && length < sizeof nonce)
                nonce[length++] = alphabet[b % 62];
    }
    // The array has no terminating zero, so the length must be given.
    return std::string(nonce, sizeof nonce);
}

void SetOAuthTestClock(std::function<std::string()> timestamp, std::function<std::string()> nonce)
{
    g_timestamp = std::move(timestamp);
    g_nonce = std::move(nonce);
}

std::string PercentEncode(std::string_view text)
{
    static const char digits[] = "0123456789ABCDEF";
    // Sized for the worst case of three characters per byte, then cut to what was written: "a b"
    // reserves 9 and uses 5 for "a%20b".
    std::string out(text.size() * 3, '\0');
    char* to = out.data();
    for (const char ch : text) {
        // char may be signed; without the cast a byte above 127 could be negative and c >> 4 would
        // index outside digits. Byte C3 gives 12 and 3, hence "%C3".
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            *to++ = ch;
        } else {
            *to++ = '%';
            *to++ = digits[c >> 4];
            *to++ = digits[c & 15];
        }
    }
    out.resize(static_cast<size_t>(to - out.data()));
    return out;
}

std::string HmacSha1(std::string_view key, std::string_view message)
{
    // Without the crypto module the user is warned and the request goes unsigned, which the
    // service refuses.
    // RFC 2104 over the module's SHA-1, whose digest is looked up once: the library's HMAC
    // looks its algorithms up on every call, which costs more than the hashing of a request.
    const cryptomodule::Functions* crypto = CryptoLibrary();
    if (!crypto)
        return std::string();
    constexpr size_t block = 64;
    unsigned char padded[block] = {};
    // The key has to fill one block of 64 bytes. A longer one is replaced by its 20-byte digest, a
    // shorter one is copied, and in both cases the zeros from the initialisation make up the rest.
    if (key.size() > block)
        crypto->sha1(key.data(), key.size(), padded);
    else
        std::copy(key.begin(), key.end(), padded);
    std::string inner(block, '\0');
    for (size_t i = 0; i < block; ++i)
        inner[i] = static_cast<char>(padded[i] ^ 0x36);
    inner.append(message);
    unsigned char innerDigest[cryptomodule::kSha1Bytes];
    crypto->sha1(inner.data(), inner.size(), innerDigest);
    // The second pass hashes the same padded key, mixed with another constant, followed by the
    // digest of the first pass. padded must therefore stay unchanged between the two loops.
    std::string outer(block, '\0');
    for (size_t i = 0; i < block; ++i)
        outer[i] = static_cast<char>(padded[i] ^ 0x5c);
    // A digest may contain zero bytes, so it is handled by length and not as a C string.
    outer.append(reinterpret_cast<const char*>(innerDigest), sizeof innerDigest);
    unsigned char digest[cryptomodule::kSha1Bytes];
    crypto->sha1(outer.data(), outer.size(), digest);
    return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

std::string Base64EncodeString(std::string_view bytes)
{
    const cryptomodule::Functions* crypto = CryptoLibrary();
    if (!crypto)
        return std::string();
    // Four characters for every three bytes begun, and one place more. A 20-byte signature gives 4
    // * 7 + 1 = 29 places, of which the 28 characters remain after the resize; a negative length
    // leaves an empty string.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = crypto->base64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out.data());
    out.resize(static_cast<size_t>(std::max(length, 0)));
    return out;
}

std::string SignOAuthRequest(const std::string& method, const std::string& host, const std::string& path,
                             const std::string& parameters, const std::string& consumerSecret,
                             const std::string& tokenSecret)
{
    // The parameters are signed in the order given and not sorted here, while OAuth signs them
    // sorted by name, so the callers must build them in that order. They are encoded as a whole: a
    // "%20" already in a value becomes "%2520" in the signed text, but goes out as "%20" in the
    // address.
    const std::string base = method + "&" + PercentEncode("https://" + host + path) + "&" + PercentEncode(parameters);
    // The "&" between the secrets stays even when the token secret is empty, as in the
    // request-token step. Base64 can contain "+", "/" and "=", so the signature is encoded before
    // it joins the query.
    const std::string signature = PercentEncode(Base64EncodeString(HmacSha1(consumerSecret + "&" + tokenSecret, base)));
    return path + "?" + parameters + "&oauth_signature=" + signature;
}

std::string SignedGetParameters(const std::string& consumerKey, const std::string& nonce, const std::string& timestamp,
                                const std::string& accessToken, int count, int start, const std::string& query)
{
    // The names must stay in alphabetical order for the signature: count, the oauth_ names, q,
    // start. The query is inserted as it is, so it must arrive percent-encoded. With count 25,
    // start -1 and no query the string runs from "count=25&" to "oauth_version=1.0".
    std::string parameters;
    if (count != -1)
        parameters += "count=" + std::to_string(count) + "&";
    parameters += "oauth_consumer_key=" + consumerKey + "&oauth_nonce=" + nonce +
                  "&oauth_signature_method=HMAC-SHA1&oauth_timestamp=" + timestamp + "&oauth_token=" + accessToken +
                  "&oauth_version=1.0";
    if (!query.empty())
        parameters += "&q=" + query;
    if (start != -1)
        parameters += "&start=" + std::to_string(start);
    return parameters;
}

std::string OAuthReplyValue(const std::string& reply, const std::string& name)
{
    // The name must start the reply or follow "&", so "oauth_token" does not match
    // inside "oauth_token_secret".
    size_t at = 0;
    const std::string key = name + "=";
    // In "x_oauth_token=1&oauth_token=2" the first hit for "oauth_token" follows "_" and is
    // skipped; the second follows "&" and gives "2". If no hit qualifies, at ends as npos.
    while ((at = reply.find(key, at)) != std::string::npos) {
        if (at == 0 || reply[at - 1] == '&')
            break;
        at += key.size();
    }
    if (at == std::string::npos)
        return std::string();
    const size_t begin = at + key.size();
    const size_t end = reply.find('&', begin);
    return reply.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

void SetOAuthAuthorisationWindow(OAuthAuthorisationWindow window)
{
    g_authorisationWindow = std::move(window);
}

void SetOAuthAuthorisationAhead(std::function<void(bool)> ahead)
{
    g_authorisationAhead = std::move(ahead);
}

void SetOAuthWaitCursor(std::function<void(bool)> show)
{
    g_waitCursor = std::move(show);
}

void COAuthClient::Configure(int index, const OnlineServiceInstallation& installation)
{
    // Tokens already held are left as they are.
    serviceIndex = index;
    host = Narrow(installation.host);
    consumerKey = Narrow(installation.consumerKey);
    consumerSecret = Narrow(installation.consumerSecret);
}

wxString COAuthClient::TokenValueName() const
{
    // For a login name "user" this is "user_Data1" for service 0 and "user_Data1_1" for service 1,
    // so the two services do not overwrite each other's tokens.
    return GetOAuthUserName() + "_Data1" + (serviceIndex == 0 ? wxString() : wxString::Format("_%d", serviceIndex));
}

wxString COAuthClient::TokenSecretValueName() const
{
    return GetOAuthUserName() + "_Data2" + (serviceIndex == 0 ? wxString() : wxString::Format("_%d", serviceIndex));
}

bool COAuthClient::LoadAccessToken()
{
    // A token in memory takes precedence, and the store is read only when there is none. The
    // result depends on the token alone, not on its secret.
    if (accessToken.empty()) {
        ISecretStore& store = GetSecretStore();
        accessToken = Narrow(ReadSecretMovingPlainValue(store, TokenValueName(), g_profile, kTokenSection, g_deleteValue));
        accessTokenSecret =
            Narrow(ReadSecretMovingPlainValue(store, TokenSecretValueName(), g_profile, kTokenSection, g_deleteValue));
    }
    return !accessToken.empty();
}

void COAuthClient::ResetConnection()
{
    ISecretStore& store = GetSecretStore();
    store.Store(TokenValueName(), wxString());
    store.Store(TokenSecretValueName(), wxString());
    // A plain value an older settings file still holds would be taken up again.
    for (const wxString& name : {TokenValueName(), TokenSecretValueName()})
        RemovePlainValue(g_profile, kTokenSection, name, g_deleteValue);
    // The copies in memory must go too, or LoadAccessToken would find the old token and still
    // answer true.
    accessToken.clear();
    accessTokenSecret.clear();
}

wxString COAuthClient::AuthorizeAddress() const
{
    return wxString::FromUTF8("https://" + host + (serviceIndex == 0 ? "/v1/oauth/authorize" : "/oauth/authorize") +
                              "?oauth_token=" + requestToken);
}

bool COAuthClient::Send(bool get, const std::string& target, bool songSelectMode, wxString& reply)
{
    reply.clear();
    // Each request reads into a buffer of its own: while one waits, the events it
    // dispatches may start another on this client (a preview during "More").
    std::vector<uint8_t> buffer;
    COnlineRetrieveProc retrieve(&buffer, get, true);
    if (!retrieve.Open(wxString::FromUTF8(host)))
        return false;
    retrieve.Reset();
    wxString errors;
    const int done = retrieve.Request(wxString::FromUTF8(target), errors, songSelectMode);
    retrieve.CloseConnection();
    // Copied before the result is checked, so the body of a failed request is kept as well. When
    // requests overlap, the one that finishes last determines the contents. If Open fails, the
    // earlier contents remain.
    responseBuffer = buffer;
    if (!done) {
        // Only a 401 is told apart, so that a caller can recognise a refused token; after other
        // failures reply stays empty.
        if (retrieve.statusCode == 401)
            reply = kHttpStatusDenied;
        return false;
    }
    reply = retrieve.GetResponseText();
    return true;
}

void COAuthClient::GetRequestToken(const std::string& path)
{
    if (!IsSetUp())
        return;
    // Already in alphabetical order, as the signature needs. The callback "oob" means that the
    // service does not call the program back; the verifier comes by way of the authorisation
    // window.
    const std::string parameters = "oauth_callback=oob&oauth_consumer_key=" + consumerKey + "&oauth_nonce=" +
                                   MakeOAuthNonce() + "&oauth_signature_method=HMAC-SHA1&oauth_timestamp=" +
                                   MakeOAuthTimestamp() + "&oauth_version=1.0";
    wxString reply;
    // Called only after the set-up check, so that each true is followed either by the window step
    // or by false.
    if (g_authorisationAhead)
        g_authorisationAhead(true);
    if (g_waitCursor)
        g_waitCursor(true);
    // There is no token yet, so the signature is made with an empty token secret.
    const bool sent = Send(false, SignOAuthRequest("POST", host, path, parameters, consumerSecret, std::string()), true,
                           reply);
    // Ended before the result is looked at, so the cursor is restored on failure too and the
    // window does not open under it.
    if (g_waitCursor)
        g_waitCursor(false);
    if (!sent) {
        if (g_authorisationAhead)
            g_authorisationAhead(false);
        return;
    }
    const std::string text = Narrow(reply);
    requestToken = OAuthReplyValue(text, "oauth_token");
    requestTokenSecret = OAuthReplyValue(text, "oauth_token_secret");
    if (g_authorisationWindow)
        g_authorisationWindow(*this, AuthorizeAddress(), serviceIndex == 0 ? "SongSelect" : "Planning Center Online");
}

void COAuthClient::GetAccessToken(const std::string& path, const std::string& verifierText)
{
    if (!IsSetUp())
        return;
    verifier = verifierText;
    // Signed with the request token and its secret, so GetRequestToken must have succeeded on this
    // same client before.
    const std::string parameters = "oauth_consumer_key=" + consumerKey + "&oauth_nonce=" + MakeOAuthNonce() +
                                   "&oauth_signature_method=HMAC-SHA1&oauth_timestamp=" + MakeOAuthTimestamp() +
                                   "&oauth_token=" + requestToken + "&oauth_verifier=" + verifier +
                                   "&oauth_version=1.0";
    wxString reply;
    // After a failure the access token held and the one in the store stay unchanged.
    if (!Send(false, SignOAuthRequest("POST", host, path, parameters, consumerSecret, requestTokenSecret), true, reply))
        return;
    const std::string text = Narrow(reply);
    accessToken = OAuthReplyValue(text, "oauth_token");
    accessTokenSecret = OAuthReplyValue(text, "oauth_token_secret");
    ISecretStore& store = GetSecretStore();
    store.Store(TokenValueName(), wxString::FromUTF8(accessToken));
    store.Store(TokenSecretValueName(), wxString::FromUTF8(accessTokenSecret));
    // Comes last, so that the token is both held and stored when the window hears of it.
    if (notifyWindow)
        notifyWindow(serviceIndex);
}

wxString COAuthClient::SignedGet(const std::string& path, int count, int start, const std::string& query)
{
    if (!IsSetUp())
        return wxString();
    const std::string parameters =
        SignedGetParameters(consumerKey, MakeOAuthNonce(), MakeOAuthTimestamp(), accessToken, count, start, query);
    wxString reply;
    // The result of Send is not needed, because reply already tells the outcome.
    Send(true, SignOAuthRequest("GET", host, path, parameters, consumerSecret, accessTokenSecret), serviceIndex == 0,
         reply);
    return reply;
}

COAuthClient& SongSearchOAuthClient()
{
    // Made on the first call and kept until the program ends. It starts without a host or keys, so
    // it sends nothing until Configure has run.
    static COAuthClient client;
    return client;
}

COAuthClient& PlanningCenterOAuthClient()
{
    // A new client has service index 0. Until Configure sets 1, it would use the token names of
    // SongSelect, so that call must come before the token is loaded or reset.
    static COAuthClient client;
    return client;
}
