// Old Jet Bible files are read once and copied into an SQLite file, so that every
// Bible query runs on one engine.
#pragma once

#include <wx/string.h>

// Copies every user table of the Jet file (names, columns and rows) into a new SQLite
// file at target and indexes its verse tables. False, with nothing left at target,
// when the Jet file cannot be read.
bool CopyJetDatabaseToSqlite(const wxString& jetPath, const wxString& target, wxString* error = nullptr);

// The SQLite copy of a Jet Bible file in the cache folder, made when missing or when
// the Jet file changed since. Empty when it cannot be made.
wxString EnsureJetBibleCopy(const wxString& jetPath, const wxString& cacheFolder);
