// The certificate of the remote control's HTTPS server. No private key ships with the
// program: the first start with SSL on makes a self-signed certificate for this
// computer's name and addresses, kept with its key in one file only the user can read.
#pragma once

#include <wx/string.h>

#include <string>
#include <vector>

// Makes the file when it is missing (key and certificate, PEM, mode 0600, written to a
// temporary name and renamed); an existing file is kept. False with the reason when it
// could not be made.
bool EnsureRemoteCertificate(const wxString& path, const std::string& hostName,
                             const std::vector<std::string>& addresses, wxString* error = nullptr);

// This computer's IPv4 addresses, loopback last.
std::vector<std::string> LocalIpv4Addresses();
