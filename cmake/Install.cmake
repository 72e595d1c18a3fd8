# `cmake --install`: the program with the modules it loads from its own folder goes to
# <prefix>/lib/cantivo (the program finds its modules beside itself), a link to it to
# <prefix>/bin, and the desktop entry, the script file type and the icon to their XDG
# places under <prefix>/share.
include(GNUInstallDirs)
set(_program_dir ${CMAKE_INSTALL_LIBDIR}/cantivo)

if(TARGET cantivo)
  # The sync station listens on port 777, below 1024, so the installed program is given
  # CAP_NET_BIND_SERVICE. A program with a file capability runs in secure mode, where the
  # loader ignores $ORIGIN: the run path also names the program folder of the configured
  # prefix, which the loader then takes.
  set(_full_program_dir ${CMAKE_INSTALL_FULL_LIBDIR}/cantivo)
  # The build tree's program carries the same run path (its TLS shim sits in bin/sslshim as
  # the installed one does): CMake's in-place edit at install would otherwise pad the build
  # tree's run path with empty entries, which the loader reads as the current folder, so a
  # program started from the build tree would take libraries from whatever folder it was
  # started in.
  set_target_properties(cantivo PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH
    "$ORIGIN:$ORIGIN/sslshim:${_full_program_dir}:${_full_program_dir}/sslshim")
  install(TARGETS cantivo RUNTIME DESTINATION ${_program_dir})
  # Only at the configured prefix (the absolute run path is right only there) and not for
  # a staged install, whose package gives the capability when it is unpacked. Without it
  # the station stays off and says why.
  install(CODE "
    set(_program \"\${CMAKE_INSTALL_PREFIX}/${_program_dir}/cantivo\")
    if(NOT \"\$ENV{DESTDIR}\" STREQUAL \"\" OR NOT \"\${CMAKE_INSTALL_PREFIX}/${_program_dir}\" STREQUAL \"${_full_program_dir}\")
      message(STATUS \"Not given the capability to listen on port 777: \${_program}\")
    else()
      find_program(_setcap setcap PATHS /usr/sbin /sbin)
      execute_process(COMMAND \"\${_setcap}\" cap_net_bind_service=+ep \"\${_program}\"
                      RESULT_VARIABLE _result ERROR_VARIABLE _error)
      if(NOT _result EQUAL 0)
        message(WARNING \"The program could not be given the capability to listen on port 777 (\${_error}); \"
                        \"the sync station stays off until: setcap cap_net_bind_service=+ep \${_program}\")
      endif()
    endif()")
  foreach(module stagevid discview loquela clipscan cantivo_webview cantivo_pdf cantivo_zip cantivo_crypto
                 cantivo_server cantivo_dvddrives)
    if(TARGET ${module})
      install(TARGETS ${module} LIBRARY DESTINATION ${_program_dir})
    endif()
  endforeach()
  if(TARGET sword2bible)
    install(TARGETS sword2bible RUNTIME DESTINATION ${_program_dir})
  endif()
  # The helper that runs presentations' slide shows in LibreOffice Impress.
  install(PROGRAMS ${CMAKE_SOURCE_DIR}/media/office/impress-show.py DESTINATION ${_program_dir})
  if(TARGET discprobe)
    install(TARGETS discprobe RUNTIME DESTINATION ${_program_dir})
  endif()
  # The help books lie beside the program, where it looks for them.
  get_property(_help_books GLOBAL PROPERTY CANTIVO_HELP_BOOKS)
  if(_help_books)
    install(FILES ${_help_books} DESTINATION ${_program_dir})
  endif()
  if(TARGET civetweb_ssl_compat)
    install(TARGETS civetweb_ssl_compat LIBRARY DESTINATION ${_program_dir}/sslshim)
    # The server module finds the compatibility library by the same run path as the
    # program would (the loader ignores $ORIGIN for a program with a file capability).
    set_target_properties(cantivo_server PROPERTIES INSTALL_RPATH "$ORIGIN/sslshim:${_full_program_dir}/sslshim")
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
    if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
      execute_process(COMMAND update-mime-database \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/mime\" ERROR_QUIET)
      execute_process(COMMAND update-desktop-database \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\" ERROR_QUIET)
    endif()")
endif()
