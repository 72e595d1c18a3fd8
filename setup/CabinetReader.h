// The two cabinet operations the Resource Manager needs, over libmspack: listing the
// Bible databases at the top level of a cabinet, and extracting the files of one name.
// A cabinet continued into others (a set) is read together with the next cabinets found
// in its folder. A missing or damaged cabinet or a name that is not there end quietly.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

// Appends the names of the top-level files whose extension, in lower case, is "mdb" or
// "mdb1", except "backup.mdb" (any case).
void ListCabinetBibles(const wxString& cabinetPath, wxArrayString& names);
// Extracts every file whose file name (the part after its folders in the cabinet) equals
// entryName without regard to case into destination, below the folder part it has in the
// cabinet. Files get the cabinet's DOS time (as local time) and read-only when the
// cabinet says so. Names that would leave the destination (a drive part, "..", an
// absolute path) are not extracted and make the result false. False also when a file of
// that name could not be written, the cabinet could not give it (damaged data, a part of
// the set missing), holds no file of that name or cannot be opened at all.
bool ExtractCabinetContent(const wxString& cabinetPath, const wxString& destination, const wxString& entryName);
