// Passwords of the remote-control web server are never kept in the settings file as
// typed: the file holds a salted PBKDF2 hash, and logins are checked against it.
#pragma once

#include <wx/string.h>

// The stored form of a password: "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".
// An empty password stays empty (no password set).
wxString MakePasswordHash(const wxString& password);
// The same with the hashing functions given; with none, a stored form that matches no
// password (never the password as typed).
namespace cryptomodule { struct Functions; }
wxString MakePasswordHash(const wxString& password, const cryptomodule::Functions* crypto);

// True when `stored` is a hash made by MakePasswordHash.
bool IsPasswordHash(const wxString& stored);

// True when `password` matches the stored form. An empty stored form matches only an
// empty password. A stored form that is not a hash (a settings file from the Windows
// program) is compared as plain text, so old settings keep working until re-saved.
bool CheckPassword(const wxString& stored, const wxString& password);
