# What cmake --install puts under the prefix: the five programs in bin, a man page each in
# share/man/man1 (from the scdoc sources in man/, converted at build time), the docs, the
# example boards, the kiosk start-up files, the copyright and the changelog in
# share/doc/bbs-ads, the templates that board make fills in share/bbs-ads, and the kiosk's
# systemd user unit where systemd looks for user units. CPack makes the Debian package of the
# same files under /usr (scripts/build deb).
set(CMAKE_INSTALL_DOCDIR share/doc/bbs-ads CACHE PATH "documentation (DATAROOTDIR/doc/bbs-ads)")
include(GNUInstallDirs)

set(ADS_PROGRAMS tunnelad bannerad tunnelad-capture bannerad-capture board)
install(TARGETS ${ADS_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The capture tools' video encoder module, in a folder of the project's own under the library
# folder (lib/<multiarch>/bbs-ads under /usr). The build tree keeps the same layout, so that
# the programs find it by the same path from their own folder in both.
set(ADS_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/bbs-ads)
set_target_properties(capturekit_video_module PROPERTIES
                      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${ADS_MODULE_DIR})
file(RELATIVE_PATH ads_module_from_bin ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_BINDIR}
     ${CMAKE_BINARY_DIR}/${ADS_MODULE_DIR}/video.so)
target_compile_definitions(capturekit_video PRIVATE CAPTUREKIT_VIDEO_MODULE="${ads_module_from_bin}")
install(TARGETS capturekit_video_module LIBRARY DESTINATION ${ADS_MODULE_DIR})

# The man pages: NAME.1 in the build tree (man -l reads it there), NAME.1.gz installed, both
# made without a time stamp so that the same sources give the same package.
find_program(ADS_SCDOC scdoc REQUIRED)
set(man_out ${CMAKE_BINARY_DIR}/man)
set(man_pages "")
foreach(program ${ADS_PROGRAMS})
  set(source ${PROJECT_SOURCE_DIR}/man/${program}.1.scd)
  add_custom_command(OUTPUT ${man_out}/${program}.1 ${man_out}/${program}.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${man_out}
    COMMAND sh -c "\"$0\" <\"$1\" >\"$2.new\" && mv \"$2.new\" \"$2\" && gzip -n -9 -c \"$2\" >\"$2.gz\""
            ${ADS_SCDOC} ${source} ${man_out}/${program}.1
    DEPENDS ${source}
    COMMENT "man page ${program}.1"
    VERBATIM)
  list(APPEND man_pages ${man_out}/${program}.1.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Starting tunnelad fullscreen at login (docs/window.md, "Kiosk"): an XDG autostart entry to
# copy into ~/.config/autostart, and a systemd user unit to enable. Both name the installed
# program by its full path.
foreach(file tunnelad-kiosk.desktop tunnelad-kiosk.service)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/${file}.in ${CMAKE_BINARY_DIR}/packaging/${file}
                 @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/${file} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
endforeach()
# systemd looks for user units in lib/systemd/user under /usr and /usr/local, whatever the
# platform's library folder is called.
install(FILES ${CMAKE_BINARY_DIR}/packaging/tunnelad-kiosk.service DESTINATION lib/systemd/user)

# The docs keep the repository's layout, so that their links hold, but speak of the installed
# commands: the package's own README (packaging/doc/README.md), and each page of docs/ and
# bannerad/README.md without its blocks about the source tree's scripts (installed_doc.cpp).
add_executable(installed_doc ${PROJECT_SOURCE_DIR}/packaging/installed_doc.cpp)
# A tool of the build, not a program of the package: kept out of bin/.
set_target_properties(installed_doc PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
set(installed_docs_dir ${CMAKE_BINARY_DIR}/packaging/doc)
set(installed_docs)
file(GLOB ads_doc_pages RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/docs/*.md)
foreach(page README.md ${ads_doc_pages} bannerad/README.md)
  set(source ${PROJECT_SOURCE_DIR}/${page})
  if(page STREQUAL "README.md")
    set(source ${PROJECT_SOURCE_DIR}/packaging/doc/README.md)
  endif()
  get_filename_component(page_dir ${installed_docs_dir}/${page} DIRECTORY)
  add_custom_command(OUTPUT ${installed_docs_dir}/${page}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${page_dir}
                     COMMAND installed_doc ${source} ${installed_docs_dir}/${page}
                     DEPENDS installed_doc ${source} VERBATIM)
  list(APPEND installed_docs ${installed_docs_dir}/${page})
  get_filename_component(page_folder ${page} DIRECTORY)
  install(FILES ${installed_docs_dir}/${page} DESTINATION ${CMAKE_INSTALL_DOCDIR}/${page_folder})
endforeach()
add_custom_target(installed_docs ALL DEPENDS ${installed_docs})
install(FILES ${PROJECT_SOURCE_DIR}/NOTICE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
        FILES_MATCHING PATTERN "*.png" PATTERN "*.ans")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/LICENSES DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/boards/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/boards
        FILES_MATCHING PATTERN "*.toml")
# The example board of the package's README: one board for both ads, checked by the tests.
install(FILES ${PROJECT_SOURCE_DIR}/boards/brass-kettle.toml DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The templates of board make (programs/board/make.h), found beside bin/ in share/bbs-ads: the DOS
# programs as the DOS tree builds them, with the built-in board in their board blocks, and the
# zip's texts (dos/); the web page's files as scripts/build web puts them in DIST (web/).
set(ADS_DOS_TEMPLATES "" CACHE PATH "a DOS tree's folder, holding TUNNELAD.COM and BANNERAD.COM")
set(ADS_WEB_TEMPLATES "" CACHE PATH "the web page's files (build/web/dist)")
# The Windows programs with the built-in boards in their blocks and the texts of their zip, as
# scripts/build windows leaves them in its folder's templates/ (windows/).
set(ADS_WINDOWS_TEMPLATES "" CACHE PATH "the Windows build's templates/ folder")
set(ADS_DATADIR ${CMAKE_INSTALL_DATADIR}/bbs-ads)
if(ADS_DOS_TEMPLATES)
  install(FILES ${ADS_DOS_TEMPLATES}/TUNNELAD.COM ${ADS_DOS_TEMPLATES}/BANNERAD.COM
          ${PROJECT_SOURCE_DIR}/dos/package/FILE_ID.DIZ ${PROJECT_SOURCE_DIR}/dos/package/README.TXT
          DESTINATION ${ADS_DATADIR}/dos)
endif()
if(ADS_WEB_TEMPLATES)
  install(DIRECTORY ${ADS_WEB_TEMPLATES}/ DESTINATION ${ADS_DATADIR}/web)
endif()
if(ADS_WINDOWS_TEMPLATES)
  install(DIRECTORY ${ADS_WINDOWS_TEMPLATES}/ DESTINATION ${ADS_DATADIR}/windows)
endif()

# The Debian package's copyright (the machine-readable format) and its changelog, compressed
# without a time stamp.
set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND sh -c "gzip -n -9 -c \"$0\" >\"$1\"" ${PROJECT_SOURCE_DIR}/packaging/changelog.Debian
          ${changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog.Debian
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${changelog})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: its dependencies are the packages of the libraries the programs link
# and, as recommendations, those the video encoder module links (dpkg-shlibdeps, run by
# PackageDepends.cmake on the staged files); its version the project's.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bbs-ads)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The revision of the package's own changelog (packaging/changelog.Debian).
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "Elm-Forge BBS adverts <sysop@elm-forge.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "self-running BBS adverts: a dot tunnel and a text banner")
# The summary is the package's first line; CPack indents the lines after it, which keep within
# the 80 columns Debian's tools show.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Two advertisements for a dial-up bulletin board, to hand out and leave
running on a screen. tunnelad is a 320 x 200, 256-colour animation in a
window: a tunnel of dots, spinning dot letters and a scrolling credit line.
bannerad is an 80 x 25 colour text screen with a marquee, for a terminal or
a BBS door. tunnelad-capture and bannerad-capture write what they show as
PNG, GIF, ANSI art and asciinema files (and, with FFmpeg's libraries, MP4
and WebM videos); board writes and checks the board files that hold their
texts, and makes a board's DOS zip, pictures and web page from the DOS
programs and the page installed as templates.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/PackageDepends.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)

if(NOT BUILD_TESTING)
  return()
endif()
set(package_tests ${PROJECT_SOURCE_DIR}/tests/package)
# Each man page against its program's --help.
add_test(NAME man_pages
  COMMAND bash ${package_tests}/man_pages.sh ${man_out} $<TARGET_FILE:tunnelad>
          $<TARGET_FILE:bannerad> $<TARGET_FILE:tunnelad-capture> $<TARGET_FILE:bannerad-capture>
          $<TARGET_FILE:board>)
set_tests_properties(man_pages PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
# The package is made of the release build's sources once: the sanitizer tree leaves it out.
if(NOT ADS_SANITIZE)
  # scripts/build deb into this tree: the programs built without a test library, what
  # cmake --install puts under a prefix, and the package's files and dependencies. scripts/test
  # builds the package before the tests run (package_test.sh prepare), so that here it is only
  # brought up to date.
  add_test(NAME package_build
    COMMAND bash ${package_tests}/package_test.sh build ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/deb)
  set_tests_properties(package_build PROPERTIES FIXTURES_SETUP deb_package TIMEOUT 900)
  add_test(NAME package_lintian
    COMMAND bash ${package_tests}/package_test.sh lintian ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/deb)
  set_tests_properties(package_lintian PROPERTIES FIXTURES_REQUIRED deb_package
                       SKIP_RETURN_CODE 77 TIMEOUT 300)
  # The package installed with its dependencies on a fresh Debian 12, as root: scripts/test
  # installs it there before the tests, and the test checks that root when it holds this
  # package (and installs it again when not).
  add_test(NAME package_fresh_debian
    COMMAND bash ${package_tests}/package_test.sh fresh ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/deb)
  set_tests_properties(package_fresh_debian PROPERTIES FIXTURES_REQUIRED deb_package
                       SKIP_RETURN_CODE 77 TIMEOUT 900 RESOURCE_LOCK fresh_debian_root)
  # board make in that root, from the package alone, and its DOS programs here in DOSBox.
  add_test(NAME package_fresh_make
    COMMAND bash ${package_tests}/package_test.sh fresh-make ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/deb)
  # Either test installs the package in the root when it holds another, so one runs at a time.
  set_tests_properties(package_fresh_make PROPERTIES FIXTURES_REQUIRED deb_package
                       SKIP_RETURN_CODE 77 TIMEOUT 900 RESOURCE_LOCK fresh_debian_root)
endif()
