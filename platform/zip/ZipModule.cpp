// The zip module: the only thing that links the zip library. The program opens it the first
// time a package or a resource pack is read.
#include "platform/ZipModule.h"

extern "C" __attribute__((visibility("default"))) const zipmodule::Functions* CantivoZipFunctions()
{
    static const zipmodule::Functions table{
        zipmodule::kInterfaceVersion,
        &zip_open,
        &zip_close,
        &zip_discard,
        &zip_get_num_entries,
        &zip_get_name,
        &zip_get_error,
        &zip_stat_init,
        &zip_stat,
        &zip_stat_index,
        &zip_fopen,
        &zip_fopen_index_encrypted,
        &zip_fread,
        &zip_fclose,
        &zip_file_get_error,
        &zip_file_extra_field_get_by_id,
        &zip_file_get_external_attributes,
        &zip_file_replace,
        &zip_source_buffer,
        &zip_source_free,
        &zip_error_init_with_code,
        &zip_error_fini,
        &zip_error_strerror,
        &zip_error_code_zip,
    };
    return &table;
}
