# The Flash player: the files of the npm package @ruffle-rs/ruffle (a player compiled to
# WebAssembly that runs in the browser engine). scripts/install-deps.sh fetches the
# package into the build folder; here its files go to bin/flashplayer (where the program
# and the tests look, beside the program) and into the install's program folder. Without
# them Flash cues show their placeholder.
set(CANTIVO_FLASH_PLAYER_PACKAGE "${CMAKE_BINARY_DIR}/flashplayer-package/package"
    CACHE PATH "The unpacked Flash player package (the folder holding ruffle.js)")
set(_flash_dest ${CMAKE_BINARY_DIR}/bin/flashplayer)
if(EXISTS ${CANTIVO_FLASH_PLAYER_PACKAGE}/ruffle.js)
  # The player's scripts, its WebAssembly and its licences; the source maps are not needed.
  file(GLOB _flash_files ${CANTIVO_FLASH_PLAYER_PACKAGE}/*.js ${CANTIVO_FLASH_PLAYER_PACKAGE}/*.wasm
       ${CANTIVO_FLASH_PLAYER_PACKAGE}/LICENSE* ${CANTIVO_FLASH_PLAYER_PACKAGE}/package.json)
  file(REMOVE_RECURSE ${_flash_dest})
  file(COPY ${_flash_files} DESTINATION ${_flash_dest})
  include(GNUInstallDirs)
  install(FILES ${_flash_files} DESTINATION ${CMAKE_INSTALL_LIBDIR}/cantivo/flashplayer)
  message(STATUS "Flash player: ${CANTIVO_FLASH_PLAYER_PACKAGE}")
else()
  file(REMOVE_RECURSE ${_flash_dest})
  message(STATUS "Flash player not found (scripts/install-deps.sh fetches it): Flash cues show their placeholder")
endif()
