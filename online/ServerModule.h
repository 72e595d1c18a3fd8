// What the program and the web server module (libcantivo_server.so, loaded the first time
// the remote control's server starts) know of each other: a table of the server library's
// functions the program calls. The module links the server library and, for HTTPS, the
// TLS library through the compatibility library beside it; the program links none of them.
#pragma once

#include <civetweb.h>

class wxString;

namespace servermodule {

inline constexpr char kTableFunction[] = "CantivoServerFunctions";
inline constexpr char kModuleFileName[] = "libcantivo_server.so";
// Raised whenever the table below changes, so a module from another build is refused.
inline constexpr int kInterfaceVersion = 2;

struct Functions {
    int version;
    decltype(&::mg_init_library) init_library;
    decltype(&::mg_start) start;
    decltype(&::mg_stop) stop;
    decltype(&::mg_get_context) get_context;
    decltype(&::mg_get_user_data) get_user_data;
    decltype(&::mg_get_request_info) get_request_info;
    decltype(&::mg_get_user_connection_data) get_user_connection_data;
    decltype(&::mg_set_user_connection_data) set_user_connection_data;
    decltype(&::mg_get_header) get_header;
    decltype(&::mg_read) read;
    decltype(&::mg_write) write;
    decltype(&::mg_send_http_error) send_http_error;
    decltype(&::mg_get_server_ports) get_server_ports;
};

} // namespace servermodule

// The server functions, from the module opened on the first call (the server library is
// set up for TLS then); null when the module is missing, and then *error says which
// component is not available (without error, the user is warned of it).
const servermodule::Functions* ServerLibrary(wxString* error = nullptr);
// Whether the module has been opened in this run.
bool IsServerModuleLoaded();
