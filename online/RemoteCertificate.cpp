#include "online/RemoteCertificate.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

bool AddExtension(X509* cert, int nid, const std::string& value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext)
        return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

std::string MakePem(const std::string& hostName, const std::vector<std::string>& addresses)
{
    KeyPtr key(EVP_RSA_gen(2048));
    CertPtr cert(X509_new());
    if (!key || !cert)
        return std::string();
    X509_set_version(cert.get(), 2);
    unsigned char serial[8];
    FILE* random = std::fopen("/dev/urandom", "rb");
    const bool haveSerial = random && std::fread(serial, 1, sizeof serial, random) == sizeof serial;
    if (random)
        std::fclose(random);
    if (!haveSerial)
        return std::string();
    serial[0] &= 0x7F;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get()));
    BN_free(number);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * 3650);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    const std::string common = hostName.empty() ? std::string("localhost") : hostName.substr(0, 64);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(common.c_str()), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    std::string alt = "DNS:localhost";
    if (!hostName.empty() && hostName != "localhost" && hostName.find_first_of(",:") == std::string::npos)
        alt += ",DNS:" + hostName;
    bool loopback = false;
    for (const std::string& address : addresses) {
        alt += ",IP:" + address;
        loopback = loopback || address == "127.0.0.1";
    }
    if (!loopback)
        alt += ",IP:127.0.0.1";
    if (!AddExtension(cert.get(), NID_subject_alt_name, alt) ||
        !AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !X509_sign(cert.get(), key.get(), EVP_sha256()))
        return std::string();
    BioPtr out(BIO_new(BIO_s_mem()));
    if (!PEM_write_bio_PrivateKey(out.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) ||
        !PEM_write_bio_X509(out.get(), cert.get()))
        return std::string();
    char* data = nullptr;
    const long size = BIO_get_mem_data(out.get(), &data);
    return std::string(data, static_cast<size_t>(size));
}

} // namespace

bool EnsureRemoteCertificate(const wxString& path, const std::string& hostName,
                             const std::vector<std::string>& addresses, wxString* error)
{
    const std::string file = path.utf8_string();
    if (access(file.c_str(), R_OK) == 0)
        return true;
    const std::string pem = MakePem(hostName, addresses);
    if (pem.empty()) {
        if (error)
            *error = "the certificate could not be made";
        return false;
    }
    const std::string temp = file + ".new";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error)
            *error = wxString::Format("%s could not be written", path);
        return false;
    }
    fchmod(fd, 0600);
    size_t written = 0;
    while (written < pem.size()) {
        const ssize_t n = write(fd, pem.data() + written, pem.size() - written);
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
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
