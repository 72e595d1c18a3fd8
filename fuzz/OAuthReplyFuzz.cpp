// What the OAuth client reads from outside: the token replies of both services, and the
// addresses the authorisation browser goes to (the verifier in a callback address, which
// service's page an address is). No crash or undefined behaviour; a value read from a
// reply never holds the separator that ends it.
#include "fuzz/FuzzTarget.h"
#include "online/HTMLSongDownload.h"
#include "online/OAuthClient.h"

#include <wx/init.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    fuzztarget::ScratchFolder();
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* name : {"oauth_token", "oauth_token_secret", "oauth_callback_confirmed", ""}) {
        const std::string value = OAuthReplyValue(text, name);
        if (value.find('&') != std::string::npos)
            fuzztarget::Finding(std::string("a reply value holds \"&\": ") + name);
    }
    if (OAuthVerifierOfAddress(text).find('&') != std::string::npos)
        fuzztarget::Finding("a verifier holds \"&\"");
    const wxString address = wxString::FromUTF8(text.data(), text.size());
    const SongDownloadAddresses prefixes{"https://songs.example/songs/", "https://staging.example/songs/",
                                         "https://api.example/oauth/", "https://callback.example/"};
    ClassifyDownloadAddress(address, prefixes);
    PercentEncode(text);
    return 0;
}
