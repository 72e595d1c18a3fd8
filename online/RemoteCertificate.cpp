/*
 * Makes the remote server's key and certificate file once and lists the IPv4 addresses such a
 * certificate can name. EnsureRemoteCertificate returns early when the file can be read; otherwise
 * it has MakePem build the PEM text in memory through the crypto module, then stores it under a
 * side name and renames it. Nothing is shared between calls.
 */
#include "online/RemoteCertificate.h"

#include "platform/CryptoModule.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Empty when it could not be made; *error says why when the crypto module is missing.
std::string MakePem(const std::string& hostName, const std::vector<std::string>& addresses, wxString* error)
{
    const cryptomodule::Functions* crypto = CryptoLibrary(error);
    if (!crypto)
        return std::string();
    unsigned char serial[8];
    FILE* random = std::fopen("/dev/urandom", "rb");
    const bool haveSerial = random && std::fread(serial, 1, sizeof serial, random) == sizeof serial;
    if (random)
        std::fclose(random);
    if (!haveSerial)
        return std::string();
    // Serial numbers are signed in DER: clearing the top bit keeps this one positive (0xC3 becomes
    // 0x43).
    serial[0] &= 0x7F;
    // X.509 limits a common name to 64 characters.
    const std::string common = hostName.empty() ? std::string("localhost") : hostName.substr(0, 64);
    std::string alt = "DNS:localhost";
    // "," and ":" are separators in the alt list, so a name holding either stays out of it.
    if (!hostName.empty() && hostName != "localhost" && hostName.find_first_of(",:") == std::string::npos)
        alt += ",DNS:" + hostName;
    bool loopback = false;
    for (const std::string& address : addresses) {
        alt += ",IP:" + address;
        loopback = loopback || address == "127.0.0.1";
    }
    if (!loopback)
        alt += ",IP:127.0.0.1";
    size_t length = 0;
    char* text = crypto->makeCertificatePem(common.c_str(), alt.c_str(), serial, sizeof serial, &length);
    if (!text)
        return std::string();
    // The copy must come before releaseText, which ends the module's buffer.
    std::string pem(text, length);
    crypto->releaseText(text);
    return pem;
}

} // namespace

bool EnsureRemoteCertificate(const wxString& path, const std::string& hostName,
                             const std::vector<std::string>& addresses, wxString* error)
{
    const std::string file = path.utf8_string();
    // Only readability is tested: a changed host name or address gives no new certificate while
    // the old file stays.
    if (access(file.c_str(), R_OK) == 0)
        return true;
    wxString missing;
    const std::string pem = MakePem(hostName, addresses, &missing);
    if (pem.empty()) {
        if (error)
            *error = missing.empty() ? wxString("the certificate could not be made") : missing;
        return false;
    }
    const std::string temp = file + ".new";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error)
            *error = wxString::Format("%s could not be written", path);
        return false;
    }
    // open applies its mode only to a file it creates; a leftover ".new" keeps its old one, so it
    // is set before the key is written.
    fchmod(fd, 0600);
    size_t written = 0;
    while (written < pem.size()) {
        const ssize_t n = write(fd, pem.data() + written, pem.size() - written);
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    // Synced before the rename, so a crash cannot leave the final name on half-stored data.
    const bool ok = written == pem.size() && fsync(fd) == 0;
    close(fd);
    if (!ok || rename(temp.c_str(), file.c_str()) != 0) {
        unlink(temp.c_str());
        if (error)
            *error = wxString::Format("%s could not be written", path);
        return false;
    }
    return true;
}

std::vector<std::string> LocalIpv4Addresses()
{
    std::vector<std::string> result, loopback;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return result;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // Interfaces without an address have a null ifa_addr.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (!inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
            continue;
        ((ntohl(address->sin_addr.s_addr) >> 24) == 127 ? loopback : result).push_back(text);
    }
    freeifaddrs(list);
    result.insert(result.end(), loopback.begin(), loopback.end());
    return result;
}
