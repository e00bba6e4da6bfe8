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

# ZEMVO_CORE_SOURCES comes from the top-level list; the Linux side leaves.
list(FILTER ZEMVO_CORE_SOURCES EXCLUDE REGEX "/platform/posix/")
# The maker table is generated on this machine, so its generator is compiled
# with this machine's own compiler rather than the cross compiler.
set(ZEMVO_IEEE_DATA /usr/share/ieee-data CACHE PATH "Folder of the IEEE registry's CSV files (Debian ieee-data)")
set(ZEMVO_IEEE_FILES ${ZEMVO_IEEE_DATA}/oui36.csv ${ZEMVO_IEEE_DATA}/iab.csv ${ZEMVO_IEEE_DATA}/mam.csv
    ${ZEMVO_IEEE_DATA}/oui.csv)
set(ZEMVO_GEN_SOURCES ${CMAKE_SOURCE_DIR}/native/tools/maker_table_gen.cpp
    ${CMAKE_SOURCE_DIR}/native/src/discovery/recognition/brand.cpp ${CMAKE_SOURCE_DIR}/native/src/text/utf8.cpp)
set(ZEMVO_HOST_GEN ${CMAKE_BINARY_DIR}/host/zemvo-maker-table-gen)
set(ZEMVO_MAKER_TABLE ${CMAKE_BINARY_DIR}/generated/maker_table_data.cpp)
add_custom_command(
  OUTPUT ${ZEMVO_HOST_GEN}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
  COMMAND c++ -std=c++2b -O2 -I${CMAKE_SOURCE_DIR}/native/src ${ZEMVO_GEN_SOURCES} -o ${ZEMVO_HOST_GEN}
  DEPENDS ${ZEMVO_GEN_SOURCES}
  COMMENT "Building the maker table's generator for this machine"
  VERBATIM)
add_custom_command(
  OUTPUT ${ZEMVO_MAKER_TABLE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${ZEMVO_HOST_GEN} ${ZEMVO_MAKER_TABLE} ${ZEMVO_IEEE_FILES}
  DEPENDS ${ZEMVO_HOST_GEN} ${ZEMVO_IEEE_FILES}
  COMMENT "Building the maker table from the IEEE registry"
  VERBATIM)

# pugixml from Debian's source package (tools/windows-deps.sh unpacks it).
set(ZEMVO_PUGIXML_SOURCE ${CMAKE_BINARY_DIR}/third_party/pugixml/src CACHE PATH "pugixml's sources")
add_library(zemvo_pugixml STATIC ${ZEMVO_PUGIXML_SOURCE}/pugixml.cpp)
target_include_directories(zemvo_pugixml SYSTEM PUBLIC ${ZEMVO_PUGIXML_SOURCE})

add_library(zemvo_core STATIC ${ZEMVO_CORE_SOURCES} ${ZEMVO_MAKER_TABLE})
target_include_directories(zemvo_core PUBLIC ${CMAKE_SOURCE_DIR}/native/src)
target_include_directories(zemvo_core SYSTEM PUBLIC ${ZEMVO_HOST_HEADERS})
target_compile_definitions(zemvo_core PUBLIC
  ASIO_NO_DEPRECATED
  ZEMVO_VERSION="${PROJECT_VERSION}"
  ZEMVO_VENDOR_HOST="${ZEMVO_VENDOR_HOST}")
target_link_libraries(zemvo_core PUBLIC zemvo_pugixml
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
    alert_address alert_message arp_table call_text command_line device_name dispatcher download_page feed gateway host_name
    identity limiter maker_table neighbours notice ping_output presence recognition_readers
    recognition_rules recognizer scan_merge web_page
    unicode_text usage_report utf8 versions windows_command_line)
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
