// What the program and the zip module (libcantivo_zip.so, loaded the first time a package or
// a resource pack is opened) know of each other: a table of the zip library's functions the
// program calls. The module links the zip library (and the crypto library it brings); the
// program links neither.
#pragma once

#include <zip.h>

class wxString;

namespace zipmodule {

inline constexpr char kTableFunction[] = "CantivoZipFunctions";
inline constexpr char kModuleFileName[] = "libcantivo_zip.so";
// Raised whenever the table below changes, so a module from another build is refused.
inline constexpr int kInterfaceVersion = 1;

struct Functions {
    int version;
    decltype(&::zip_open) open;
    decltype(&::zip_close) close;
    decltype(&::zip_discard) discard;
    decltype(&::zip_get_num_entries) get_num_entries;
    decltype(&::zip_get_name) get_name;
    decltype(&::zip_get_error) get_error;
    decltype(&::zip_stat_init) stat_init;
    decltype(&::zip_stat) stat;
    decltype(&::zip_stat_index) stat_index;
    decltype(&::zip_fopen) fopen;
    decltype(&::zip_fopen_index_encrypted) fopen_index_encrypted;
    decltype(&::zip_fread) fread;
    decltype(&::zip_fclose) fclose;
    decltype(&::zip_file_get_error) file_get_error;
    decltype(&::zip_file_extra_field_get_by_id) file_extra_field_get_by_id;
    decltype(&::zip_file_get_external_attributes) file_get_external_attributes;
    decltype(&::zip_file_replace) file_replace;
    decltype(&::zip_source_buffer) source_buffer;
    decltype(&::zip_source_free) source_free;
    decltype(&::zip_error_init_with_code) error_init_with_code;
    decltype(&::zip_error_fini) error_fini;
    decltype(&::zip_error_strerror) error_strerror;
    decltype(&::zip_error_code_zip) error_code_zip;
};

} // namespace zipmodule

// The zip functions, from the module opened on the first call; null when the module is
// missing, and then *error says which component is not available (without error, the user
// is warned of it).
const zipmodule::Functions* ZipLibrary(wxString* error = nullptr);
// Whether the module has been opened in this run.
bool IsZipModuleLoaded();
