# The Windows programs, cross-built with mingw-w64 (cmake/mingw-w64.cmake): tunnelad.exe and
# bannerad.exe, both ads' doors and the tunnel in the console, each linked -static so that it
# needs no DLL but Windows' own, and bbs-ads-windows.zip with both. The same sources give the
# same bytes: no time stamp in the programs and none but a fixed one in the zip. The tests run
# these programs under Wine from the Linux tree (tests/windows/).

# Where the programs, their zip and the tests' board go (scripts/build names the folder).
set(ADS_WINDOWS_PACKAGE "${CMAKE_BINARY_DIR}" CACHE PATH "where the programs and the zip go")

# libtelnet, compiled from Debian's source package of it, which scripts/setup unpacks.
set(ADS_LIBTELNET_SOURCE "" CACHE PATH "the unpacked source of libtelnet")
if(NOT EXISTS "${ADS_LIBTELNET_SOURCE}/libtelnet.c")
  message(FATAL_ERROR "ADS_LIBTELNET_SOURCE (${ADS_LIBTELNET_SOURCE}) holds no libtelnet.c: "
                      "run scripts/setup")
endif()
enable_language(C)
add_library(telnet STATIC ${ADS_LIBTELNET_SOURCE}/libtelnet.c)
target_include_directories(telnet SYSTEM PUBLIC ${ADS_LIBTELNET_SOURCE})
# Its own warnings are not ours; mingw's stdlib.h names a macro environ, which libtelnet has
# as a field name, unless the old names are off.
target_compile_options(telnet PRIVATE -w)
target_compile_definitions(telnet PRIVATE NO_OLDNAMES)

# -O2, as the Linux tree builds: the GCC of mingw warns falsely at -O3 inside the standard
# library.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")

# Paths of this machine never reach the programs, and neither does the time of the link.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
add_link_options(-static -s -Wl,--no-insert-timestamp)
# Files open as bytes (binmode.o: no CR added before LF), and a file the program opens is not
# inherited by what it starts (O_CLOEXEC is Windows' O_NOINHERIT).
link_libraries(${CMAKE_FIND_ROOT_PATH}/lib/binmode.o)
# Windows 10 and later (the console's virtual-terminal output), Unicode calls, and
# localtime_r and the other thread-safe calls of POSIX, which mingw-w64 has inline.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE
  _POSIX_THREAD_SAFE_FUNCTIONS=200112L O_CLOEXEC=_O_NOINHERIT)

add_subdirectory(cli)
add_subdirectory(cp437)
add_subdirectory(runtime)
add_subdirectory(boardfile)
add_subdirectory(hostkit)
add_subdirectory(door)
add_subdirectory(term)
add_subdirectory(tunnelad)
add_subdirectory(bannerad)
add_subdirectory(programs)

# The board the tests start the doors from under Wine (tests/windows/); not in the zip.
add_executable(door32_board tests/windows/door32_board.cpp)
target_link_libraries(door32_board PRIVATE ws2_32)
set_target_properties(door32_board PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ADS_WINDOWS_PACKAGE}/tests)

# The built-in boards' blocks, as the DOS programs carry them (hosts/dos/built_in_block.cpp),
# each appended to its program in the package's folder, where the board tool fills it and the
# program reads it (boardfile/carried_block.h).
foreach(ad tunnelad bannerad)
  add_library(${ad}_block OBJECT ${PROJECT_SOURCE_DIR}/${ad}/hosts/dos/built_in_block.cpp)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${ad}.block
    COMMAND ${CMAKE_OBJCOPY} -O binary --only-section=.board $<TARGET_OBJECTS:${ad}_block>
            ${CMAKE_BINARY_DIR}/${ad}.block
    DEPENDS ${ad}_block $<TARGET_OBJECTS:${ad}_block> VERBATIM)
endforeach()

# The programs and their zip in the folder scripts/build names.
set(windows_zip ${ADS_WINDOWS_PACKAGE}/bbs-ads-windows.zip)
set(windows_texts ${PROJECT_SOURCE_DIR}/packaging/windows/README.TXT ${PROJECT_SOURCE_DIR}/NOTICE
    ${PROJECT_SOURCE_DIR}/LICENSES/CC-BY-SA-4.0.txt ${ADS_LIBTELNET_SOURCE}/COPYING
    /usr/share/doc/mingw-w64-x86-64-dev/copyright)
add_custom_command(OUTPUT ${windows_zip}
  COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/windows_zip.sh ${windows_zip}
          $<TARGET_FILE:tunnelad> ${CMAKE_BINARY_DIR}/tunnelad.block
          $<TARGET_FILE:bannerad> ${CMAKE_BINARY_DIR}/bannerad.block ${windows_texts}
  DEPENDS tunnelad bannerad ${CMAKE_BINARY_DIR}/tunnelad.block ${CMAKE_BINARY_DIR}/bannerad.block
          ${windows_texts} ${PROJECT_SOURCE_DIR}/cmake/windows_zip.sh
  VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${windows_zip})
