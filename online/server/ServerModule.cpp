// The web server module: the only thing that links the server library and, through the
// compatibility library, the TLS library. The program opens it the first time the remote
// control's server starts.
#include "online/ServerModule.h"

extern "C" __attribute__((visibility("default"))) const servermodule::Functions* CantivoServerFunctions()
{
    static const servermodule::Functions table{
        servermodule::kInterfaceVersion,
        &mg_init_library,
        &mg_start,
        &mg_stop,
        &mg_get_context,
        &mg_get_user_data,
        &mg_get_request_info,
        &mg_get_user_connection_data,
        &mg_set_user_connection_data,
        &mg_get_header,
        &mg_read,
        &mg_write,
        &mg_send_http_error,
        &mg_get_server_ports,
    };
    return &table;
}
