# The Windows build, cross-compiled with mingw-w64 (cmake/mingw-w64-x86_64.cmake)
# and tested under Wine: the dispatcher with every command and the Windows
# platform layer, as zemvo-invoke.exe, and the native tests that are not about
# Linux, as zemvo_tests.exe. The window shell waits for the WebView2 SDK.

# Asio and nlohmann-json are header-only: Debian's copies serve the cross build
# too, through a folder that holds only them (the rest of /usr/include is the
# host's C library and must stay out of sight).
set(ZEMVO_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${ZEMVO_HOST_HEADERS})
foreach(entry asio asio.hpp nlohmann)
  if(NOT EXISTS ${ZEMVO_HOST_HEADERS}/${entry})
    file(CREATE_LINK /usr/include/${entry} ${ZEMVO_HOST_HEADERS}/${entry} SYMBOLIC)
  endif()
endforeach()

# Windows 10 and later: the Asio runtime and the IP Helper calls need nothing older.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 NTDDI_VERSION=0x0A000000
                        UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)

file(GLOB_RECURSE ZEMVO_CORE_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/native/src/bridge/*.cpp
  ${CMAKE_SOURCE_DIR}/native/src/text/*.cpp
  ${CMAKE_SOURCE_DIR}/native/src/platform/*.cpp
  ${CMAKE_SOURCE_DIR}/native/src/discovery/*.cpp
  ${CMAKE_SOURCE_DIR}/native/src/actions/*.cpp
  ${CMAKE_SOURCE_DIR}/native/src/update/*.cpp
  ${CMAKE_SOURCE_DIR}/native/src/usage/*.cpp
  ${CMAKE_SOURCE_DIR}/native/src/cli/*.cpp
  ${CMAKE_SOURCE_DIR}/native/src/commands.cpp)
list(FILTER ZEMVO_CORE_SOURCES EXCLUDE REGEX "/platform/posix/")
# HTTP travels through WinHTTP here (platform/windows/http_fetch.cpp).
list(FILTER ZEMVO_CORE_SOURCES EXCLUDE REGEX "/update/http_fetch\\.cpp$")
add_library(zemvo_core STATIC ${ZEMVO_CORE_SOURCES})
target_include_directories(zemvo_core PUBLIC ${CMAKE_SOURCE_DIR}/native/src)
target_include_directories(zemvo_core SYSTEM PUBLIC ${ZEMVO_HOST_HEADERS})
target_compile_definitions(zemvo_core PUBLIC
  ASIO_NO_DEPRECATED
  ZEMVO_VERSION="${PROJECT_VERSION}"
  ZEMVO_VENDOR_HOST="${ZEMVO_VENDOR_HOST}")
target_link_libraries(zemvo_core PUBLIC
  winhttp iphlpapi ws2_32 mswsock shell32 ole32 uuid advapi32)
# The C++ runtime goes into each program, so the .exe files run without
# mingw's DLLs beside them.
add_link_options(-static -static-libgcc -static-libstdc++)

add_executable(zemvo-invoke ${CMAKE_SOURCE_DIR}/native/tools/zemvo_invoke.cpp)
target_link_libraries(zemvo-invoke PRIVATE zemvo_core)

if(ZEMVO_TEST_TARGETS)
  # GoogleTest from Debian's sources, built with the cross compiler.
  set(ZEMVO_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${ZEMVO_GTEST_SOURCE} googletest EXCLUDE_FROM_ALL SYSTEM)

  # The native tests that hold for every platform; the rest are about Linux
  # itself (processes, files, terminals, the test network) and have Windows
  # counterparts under native/tests/windows/.
  set(ZEMVO_PORTABLE_TESTS
    arp_table call_text command_line dispatcher download_page feed gateway host_name
    identity name_book neighbours ping_output probe_slots scan_merge unicode_text usage_report
    utf8 versions windows_command_line)
  set(ZEMVO_TEST_SOURCES)
  foreach(name ${ZEMVO_PORTABLE_TESTS})
    list(APPEND ZEMVO_TEST_SOURCES ${CMAKE_SOURCE_DIR}/native/tests/${name}.test.cpp)
  endforeach()
  file(GLOB ZEMVO_WINDOWS_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/native/tests/windows/*.test.cpp)
  list(APPEND ZEMVO_TEST_SOURCES ${ZEMVO_WINDOWS_TESTS})

  add_executable(zemvo_tests ${ZEMVO_TEST_SOURCES})
  target_include_directories(zemvo_tests PRIVATE ${CMAKE_SOURCE_DIR}/native/tests)
  target_link_libraries(zemvo_tests PRIVATE zemvo_core gtest gtest_main)
  # Wine shows the host's root as drive Z:.
  target_compile_definitions(zemvo_tests PRIVATE
    ZEMVO_TEST_DATA="Z:${CMAKE_SOURCE_DIR}/native/tests/data"
    ZEMVO_SOURCE_DIR="Z:${CMAKE_SOURCE_DIR}")
endif()
