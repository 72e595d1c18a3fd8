/*
 * Decides which addresses, form posts, clipboard texts and saved files matter to the song
 * download, and turns the text of a details page into song text. ReadSongDownloadAddresses builds
 * address prefixes from the installed hosts, and ClassifyDownloadAddress compares an address with
 * them; OAuthVerifierOfAddress cuts the verifier out of an address. A missing host or text marker
 * gives an empty string rather than an error. Only CSavedSongFileFilter keeps state between calls:
 * the last file it accepted and when.
 */
#include "online/HTMLSongDownload.h"

#include "online/OAuthClient.h"
#include "platform/Profile.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

wxString InstalledHost(const wxString& name)
{
    IProfileValues* profile = GetOnlineServicesProfile();
    return profile ? profile->GetProfileString("OnlineServices", name).Trim().Trim(false) : wxString();
}

wxString Prefix(const wxString& scheme, const wxString& host, const wxString& path)
{
    return host.empty() ? wxString() : scheme + host + path;
}

bool StartsLongerNoCase(const wxString& address, const wxString& prefix)
{
    // An empty prefix has to be refused first, since every address begins with it. The strict
    // length test keeps out an address that stops at "oauth_token=" with no token behind it.
    return !prefix.empty() && address.length() > prefix.length() &&
           address.Left(prefix.length()).CmpNoCase(prefix) == 0;
}

// The trimmed text between the first start marker and the end marker after it; empty
// when either is missing.
wxString Between(const wxString& text, const wxString& start, const wxString& end)
{
    const int at = text.Find(start);
    if (at == wxNOT_FOUND)
        return wxString();
    const wxString rest = text.Mid(static_cast<size_t>(at) + start.length());
    const int stop = rest.Find(end);
    if (stop == wxNOT_FOUND)
        return wxString();
    return rest.Left(static_cast<size_t>(stop)).Trim().Trim(false);
}

} // namespace

SongDownloadAddresses ReadSongDownloadAddresses()
{
    SongDownloadAddresses addresses;
    addresses.songDetails = Prefix("http://", InstalledHost("SongSelectWebHost"), "/SongDetails.aspx?sid=");
    addresses.stagingSongDetails = Prefix("http://", InstalledHost("SongSelectStagingWebHost"), "/SongDetails.aspx?sid=");
    // Taken from the OAuth client's own installation values, so this page is looked for on the
    // host the signed requests go to.
    addresses.songSelectOutOfBand = Prefix("https://", ReadServiceInstallation(0).host, "/v1/OAuth/OOB?oauth_token=");
    addresses.planningCenterCallback = Prefix("http://", InstalledHost("PlanningCenterCallbackHost"), "/?oauth_token=");
    return addresses;
}

DownloadAddressKind ClassifyDownloadAddress(const wxString& address, const SongDownloadAddresses& prefixes)
{
    if (StartsLongerNoCase(address, prefixes.songSelectOutOfBand))
        return DownloadAddressKind::SongSelectOutOfBand;
    if (StartsLongerNoCase(address, prefixes.planningCenterCallback))
        return DownloadAddressKind::PlanningCenterCallback;
    // No length test here: an address that ends right after "sid=" still counts as a details page.
    for (const wxString& prefix : {prefixes.songDetails, prefixes.stagingSongDetails})
        if (!prefix.empty() && address.StartsWith(prefix))
            return DownloadAddressKind::SongDetails;
    return DownloadAddressKind::Other;
}

std::string OAuthVerifierOfAddress(const std::string& address)
{
    const std::string key = "oauth_verifier=";
    const size_t at = address.find(key);
    if (at == std::string::npos)
        return std::string();
    // For "?oauth_token=a&oauth_verifier=123&x=1" the value is "123". It is returned as it stands
    // in the address, without percent-decoding.
    const size_t begin = at + key.size();
    const size_t end = address.find('&', begin);
    return address.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

SongPagePost CheckSongPagePost(const wxString& postData)
{
    if (postData.empty())
        return SongPagePost::GoOn;
    // The page's commands carry the language field at their very end.
    const bool languageAtEnd = postData.Right(17).Find("HeaderLanguage=") != wxNOT_FOUND;
    // "HeaderLanguage=" has 15 characters, so the last 17 leave room for a value of at most two,
    // such as "en". Find gives -1 when nothing is found, so > 0 asks for a match behind the first
    // character.
    if (postData.Find("24img4") > 0)
        return languageAtEnd ? SongPagePost::PlainTextExport : SongPagePost::Stop;
    if (postData.Find("24img5") > 0)
        return languageAtEnd ? SongPagePost::ClipboardCopy : SongPagePost::Stop;
    return SongPagePost::GoOn;
}

bool IsCopiedSongText(const wxString& text)
{
    return text.Find("\r\n\r\n\r\nCCLI Song No. ") > 0 && text.Find(wxString::FromUTF8("\xC2\xA9")) > 0;
}

wxString BuildSongTextFromDetails(const wxString& details)
{
    const wxString crlf = "\r\n";
    // The added zero character is the end marker for the lyrics, which are taken up to the end of
    // the page text.
    const wxString text = details + wxString(wxUniChar(0));
    const wxString title = Between(text, "Details" + crlf, crlf);
    const wxString number = "CCLI Song No. " + Between(text, "Song Number ", crlf);
    wxString authors = Between(text, "Author", crlf + "Copyright");
    // The marker "Author" also matches the heading "Authors", which leaves its "s" in front: "s A.
    // Writer" becomes " A. Writer" and then "A. Writer".
    if (authors.StartsWith("s ")) {
        authors[0] = ' ';
        authors.Trim(false);
    }
    authors.Replace(crlf, " | ");
    authors = "author: " + authors;
    wxString copyright = Between(text, crlf + "Copyright", crlf + "Catalog");
    copyright.Replace(crlf, " | ");
    copyright = "copyright: " + copyright;
    wxString lyrics = Between(text, crlf + "Lyrics" + crlf + "Copy to Clipboard \r\nShow Request ", wxString(wxUniChar(0)));
    // Between has cut off only the first pair of captions; those that recur among the lyrics are
    // removed here.
    lyrics.Replace("Show Request ", wxString());
    lyrics.Replace("Copy to Clipboard \r\n", wxString());
    const wxString gap = crlf + crlf + crlf;
    // gap followed by number gives the very block IsCopiedSongText looks for. A part that was not
    // found stays empty, but its label and line ends are still written.
    return title + gap + lyrics + gap + number + crlf + copyright + crlf + authors + crlf;
}

std::string EncodeUtf16LeWithMark(const wxString& text)
{
    // The mark comes before the converted text, so "A" becomes the four bytes FF FE 41 00.
    std::string bytes = "\xFF\xFE";
    const wxMBConvUTF16LE conv;
    const wxCharBuffer encoded = text.mb_str(conv);
    // The converted length excludes the terminating zero.
    bytes.append(encoded.data(), encoded.length());
    return bytes;
}

wxString WritePrivateTempFileAs(const std::string& bytes, const wxString& extension)
{
    const wxString folder = wxFileName::GetTempDir();
    if (folder.empty())
        return wxString();
    // mkostemps needs the X's directly before the suffix, and the suffix length with its dot:
    // "usr" gives "/cvXXXXXX.usr" and 4.
    const std::string suffix = extension.empty() ? std::string() : "." + extension.utf8_string();
    std::string name = (folder + "/cvXXXXXX").utf8_string() + suffix;
    // A writable copy ending in zero, because mkostemps puts the chosen name in place of the X's.
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    // Made with the user's rights alone, never over an existing file.
    const int fd = mkostemps(buffer.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0)
        return wxString();
    name.assign(buffer.data());
    fchmod(fd, 0600);
    const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    // close comes first in the test so that the descriptor is released even after a failed or
    // short write. The incomplete file is then removed.
    if (close(fd) != 0 || !written) {
        unlink(name.c_str());
        return wxString();
    }
    return wxString::FromUTF8(name);
}

bool CSavedSongFileFilter::Accept(const wxString& path, int64_t now)
{
    // After an import at second 100 the same path is refused at 101 and 102. At 103 it is refused
    // once more but forgotten, so the call after that may import it. Refusals do not move
    // m_lastTime.
    if (!m_lastPath.empty() && path == m_lastPath) {
        if (now - m_lastTime > 2)
            m_lastPath.clear();
        return false;
    }
    const wxFileName name(path);
    if (name.GetExt().CmpNoCase("usr") != 0 || path.Find("].") != wxNOT_FOUND)
        return false;
    // A file still being created is empty; its next change brings it again.
    if (!name.FileExists() || name.GetSize() == wxULongLong(0) || name.GetSize() == wxInvalidSize)
        return false;
    // Set only after the checks above, so a file refused while empty is not held back once it has
    // grown.
    m_lastPath = path;
    m_lastTime = now;
    return true;
}
