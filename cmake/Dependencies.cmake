find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# Only the wx libraries the code uses: each one linked is mapped and relocated by every start.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS webview propgrid aui html core base)
# FindwxWidgets offers no imported target; wrap its variables (include(${wxWidgets_USE_FILE}) is directory-wide).
add_library(wx::all INTERFACE IMPORTED)
target_include_directories(wx::all SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(wx::all INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(wx::all INTERFACE ${wxWidgets_CXX_FLAGS})
# wx's web view library (and WebKitGTK under it) is linked only by the web view module,
# which the program loads on first use; nothing else links it.
set(_wx_webview_libs ${wxWidgets_LIBRARIES})
list(FILTER _wx_webview_libs INCLUDE REGEX "webview")
set(_wx_libs ${wxWidgets_LIBRARIES})
list(FILTER _wx_libs EXCLUDE REGEX "webview")
target_link_libraries(wx::all INTERFACE ${_wx_libs})
add_library(wx::webview INTERFACE IMPORTED)
target_link_libraries(wx::webview INTERFACE wx::all ${_wx_webview_libs})
# Core libraries link wxBase only, so they build and test without a display.
add_library(wx::base INTERFACE IMPORTED)
target_include_directories(wx::base SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(wx::base INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(wx::base INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(wx::base INTERFACE wx_baseu-3.2)

pkg_check_modules(GST REQUIRED IMPORTED_TARGET gstreamer-1.0>=1.22 gstreamer-app-1.0 gstreamer-video-1.0
                  gstreamer-audio-1.0 gstreamer-pbutils-1.0)
pkg_check_modules(PANGO REQUIRED IMPORTED_TARGET pangocairo pangoft2 fontconfig)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(MDB REQUIRED IMPORTED_TARGET libmdb)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(HUNSPELL REQUIRED IMPORTED_TARGET hunspell)
pkg_check_modules(POPPLER REQUIRED IMPORTED_TARGET poppler-cpp)
pkg_check_modules(MSPACK REQUIRED IMPORTED_TARGET libmspack)
find_package(SQLite3 REQUIRED)
find_package(pugixml CONFIG REQUIRED)
find_package(CURL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(GTest CONFIG REQUIRED)

# Debian's CivetWeb CMake config needs /usr/bin/civetweb; find the library directly instead.
find_path(CIVETWEB_INCLUDE_DIR civetweb.h REQUIRED)
find_library(CIVETWEB_LIBRARY civetweb REQUIRED)
add_library(civetweb::civetweb UNKNOWN IMPORTED)
set_target_properties(civetweb::civetweb PROPERTIES IMPORTED_LOCATION "${CIVETWEB_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${CIVETWEB_INCLUDE_DIR}" INTERFACE_LINK_LIBRARIES "Threads::Threads;${CMAKE_DL_LIBS}")
