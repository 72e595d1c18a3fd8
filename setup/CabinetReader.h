// The two cabinet operations the Resource Manager needs, over libmspack: listing the
// Bible databases at the top level of a cabinet, and extracting the files of one name.
// Neither reports failures: a missing or damaged cabinet, a name that is not there or a
// file that cannot be made end quietly, and the caller looks for the file afterwards.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

// Appends the names of the top-level files whose extension, in lower case, is "mdb" or
// "mdb1", except "backup.mdb" (any case).
void ListCabinetBibles(const wxString& cabinetPath, wxArrayString& names);
// Extracts every file whose name (its folder part in the cabinet included) equals
// entryName without regard to case into destination, keeping that folder part. Files
// get the cabinet's DOS time (as local time) and read-only when the cabinet says so.
// Names that would leave the destination (a drive part, "..", an absolute path) are
// not extracted.
void ExtractCabinetContent(const wxString& cabinetPath, const wxString& destination, const wxString& entryName);
