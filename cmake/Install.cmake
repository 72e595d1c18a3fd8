# `cmake --install`: the program with the modules it loads from its own folder goes to
# <prefix>/lib/cantivo (the program finds its modules beside itself), a link to it to
# <prefix>/bin, and the desktop entry, the script file type and the icon to their XDG
# places under <prefix>/share.
include(GNUInstallDirs)
set(_program_dir ${CMAKE_INSTALL_LIBDIR}/cantivo)

if(TARGET cantivo)
  set_target_properties(cantivo PROPERTIES INSTALL_RPATH "$ORIGIN:$ORIGIN/sslshim")
  install(TARGETS cantivo RUNTIME DESTINATION ${_program_dir})
  foreach(module stagevid discview loquela clipscan cantivo_webview)
    if(TARGET ${module})
      install(TARGETS ${module} LIBRARY DESTINATION ${_program_dir})
    endif()
  endforeach()
  if(TARGET sword2bible)
    install(TARGETS sword2bible RUNTIME DESTINATION ${_program_dir})
  endif()
  if(TARGET discprobe)
    install(TARGETS discprobe RUNTIME DESTINATION ${_program_dir})
  endif()
  if(TARGET civetweb_ssl_compat)
    install(TARGETS civetweb_ssl_compat LIBRARY DESTINATION ${_program_dir}/sslshim)
  endif()
  # A relative link, so the installed tree can be moved; the prefix is the one given at
  # install time.
  file(RELATIVE_PATH _link /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${_program_dir}/cantivo)
  install(CODE "
    set(_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(MAKE_DIRECTORY \"\${_bin}\")
    file(CREATE_LINK \"${_link}\" \"\${_bin}/cantivo\" SYMBOLIC)")

  set(_app ${CMAKE_SOURCE_DIR}/resources/app)
  install(FILES ${_app}/cantivo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${_app}/cantivo-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME cantivo.xml)
  foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${_app}/cantivo-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME cantivo.png)
  endforeach()
  install(FILES ${_app}/cantivo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  # The desktop's caches learn of the new type and entry (skipped for staged installs).
  install(CODE "
    if(NOT \"\$ENV{DESTDIR}\")
      execute_process(COMMAND update-mime-database \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/mime\" ERROR_QUIET)
      execute_process(COMMAND update-desktop-database \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\" ERROR_QUIET)
    endif()")
endif()
