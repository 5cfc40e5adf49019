# Installation and the Debian package.
#
#   cmake --install build --prefix /usr        # or: cd build && cpack -G DEB
#
# Both programs go to bin; the shipped charts of accounts, pictures and the
# screenshot to share/bokforingstulo; the desktop entry, its icons and the
# AppStream metadata where desktops look for them; the manual page and the
# user manual to the usual documentation folders.
#
# The program finds the charts and the manual from its own folder upwards
# (config/shippedfiles.h), so the build copies them into the same places
# below the build folder: share/bokforingstulo/charts and
# share/doc/bokforingstulo/manual.
set(BF_APP_ID "org.example.tulo.bokforingstulo")
set(BF_SHARE_DIR "share/bokforingstulo")
set(BF_MANUAL_DIR "share/doc/bokforingstulo/manual")

# shipped_copy(SOURCE_FOLDER DESTINATION): every file below the source
# folder, copied into the build folder and installed under the prefix.
function(shipped_copy source destination)
  file(GLOB_RECURSE _files CONFIGURE_DEPENDS RELATIVE "${source}" "${source}/*")
  foreach(_file IN LISTS _files)
    configure_file("${source}/${_file}" "${CMAKE_BINARY_DIR}/${destination}/${_file}" COPYONLY)
    get_filename_component(_sub "${_file}" DIRECTORY)
    install(FILES "${source}/${_file}" DESTINATION "${destination}/${_sub}")
  endforeach()
endfunction()

install(TARGETS bftulow64 bftulo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
shipped_copy("${PROJECT_SOURCE_DIR}/data/charts" "${BF_SHARE_DIR}/charts")
shipped_copy("${PROJECT_SOURCE_DIR}/docs/manual" "${BF_MANUAL_DIR}")
install(FILES "${PROJECT_SOURCE_DIR}/docs/manual/bilder/huvudfonster.png"
        DESTINATION "${BF_SHARE_DIR}/screenshots")

install(FILES "${PROJECT_SOURCE_DIR}/dist/${BF_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${PROJECT_SOURCE_DIR}/dist/${BF_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${PROJECT_SOURCE_DIR}/dist/icons/bokforingstulo.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
foreach(_size 16 32 48 64 128 256)
  install(FILES "${PROJECT_SOURCE_DIR}/dist/icons/bokforingstulo-${_size}.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps"
          RENAME bokforingstulo.png)
endforeach()
install(FILES "${PROJECT_SOURCE_DIR}/docs/man/bftulo.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "bokforingstulo")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "bokföringstulo")
set(CPACK_PACKAGE_CONTACT "bokföringstulo <info@tulo.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "dubbel bokföring för hushåll och småföretag")
set(CPACK_PACKAGE_DESCRIPTION
    "Bokföringstulo håller upp till åtta bokföringar i en datamapp: kontoplan, verifikationer som måste balansera, summagrupper, rapporter, rutnätsvy med export till HTML, XML, PDF och JPEG, etiketter och girobetalningar. Kommandoradsverktyget bftulo gör allt som fönstren gör.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups, qt6-translations-l10n")
include(CPack)
