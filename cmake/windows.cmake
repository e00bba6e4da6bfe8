# The Windows build, cross-compiled with mingw-w64 (cmake/mingw-w64-x86_64.cmake)
# and tested under Wine: the program's window on WebView2 as zemvo.exe, the
# dispatcher with every command and the Windows platform layer as
# zemvo-invoke.exe, the native tests that are not about Linux as
# zemvo_tests.exe, and the installer (target zemvo-installer).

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

# ---------------------------------------------------------------- the window
# Microsoft's WebView2 SDK, restored from NuGet by tools/windows-deps.sh; only
# its headers and its x64 loader are used.
set(ZEMVO_WEBVIEW2_SDK ${CMAKE_BINARY_DIR}/webview2-sdk/current CACHE PATH "The restored Microsoft.Web.WebView2 package")
if(NOT EXISTS ${ZEMVO_WEBVIEW2_SDK}/build/native/include/WebView2.h)
  message(FATAL_ERROR "No WebView2 SDK in ${ZEMVO_WEBVIEW2_SDK}: run tools/windows-deps.sh ${CMAKE_BINARY_DIR}")
endif()
# Where the program and the installer send a user without the runtime.
set(ZEMVO_WEBVIEW2_DOWNLOAD "https://developer.microsoft.com/microsoft-edge/webview2/#download-section")
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
file(WRITE ${CMAKE_BINARY_DIR}/generated/webview2_download.hpp.new
  "#pragma once\n#define ZEMVO_WEBVIEW2_DOWNLOAD \"${ZEMVO_WEBVIEW2_DOWNLOAD}\"\n")
file(COPY_FILE ${CMAKE_BINARY_DIR}/generated/webview2_download.hpp.new ${CMAKE_BINARY_DIR}/generated/webview2_download.hpp
  ONLY_IF_DIFFERENT)

# The shell's engine-independent part and the WebView2 host, which the tests
# drive with fakes of the runtime.
set(ZEMVO_BRIDGE_JS ${CMAKE_SOURCE_DIR}/native/src/shell/bridge.js)
file(GLOB ZEMVO_SHELL_COMMON_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/native/src/shell/*.cpp)
set(ZEMVO_WIN32_SHELL ${CMAKE_SOURCE_DIR}/native/src/shell/win32)
add_library(zemvo_webview_host STATIC ${ZEMVO_SHELL_COMMON_SOURCES}
  ${ZEMVO_WIN32_SHELL}/page_host.cpp ${ZEMVO_WIN32_SHELL}/bridge_script.cpp ${ZEMVO_WIN32_SHELL}/hresult_text.cpp
  ${ZEMVO_WIN32_SHELL}/main_window.cpp)
target_include_directories(zemvo_webview_host SYSTEM PUBLIC ${ZEMVO_WIN32_SHELL}/sdk ${ZEMVO_WEBVIEW2_SDK}/build/native/include)
set(ZEMVO_WEBVIEW2_CHANNEL_JS ${ZEMVO_WIN32_SHELL}/webview2_channel.js)
target_compile_definitions(zemvo_webview_host PRIVATE ZEMVO_BRIDGE_JS="${ZEMVO_BRIDGE_JS}"
  ZEMVO_WEBVIEW2_CHANNEL_JS="${ZEMVO_WEBVIEW2_CHANNEL_JS}")
set_source_files_properties(${ZEMVO_WIN32_SHELL}/bridge_script.cpp PROPERTIES
  OBJECT_DEPENDS "${ZEMVO_BRIDGE_JS};${ZEMVO_WEBVIEW2_CHANNEL_JS}")
target_link_libraries(zemvo_webview_host PUBLIC zemvo_core shlwapi ole32 user32)

# The page, built as for Linux (cmake/page.cmake) and carried uncompressed.
include(${CMAKE_SOURCE_DIR}/cmake/page.cmake)

# The icon in its six sizes, from the same pictures as the Linux window's.
file(GLOB ZEMVO_ICONS ${CMAKE_SOURCE_DIR}/icons/zemvo-*.png)
set(ZEMVO_ICO ${CMAKE_BINARY_DIR}/generated/zemvo.ico)
# ImageMagick's own (Debian imagemagick), whatever else calls itself convert on PATH.
find_program(ZEMVO_CONVERT convert PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
add_custom_command(
  OUTPUT ${ZEMVO_ICO}
  COMMAND ${ZEMVO_CONVERT} ${CMAKE_SOURCE_DIR}/icons/zemvo-16.png ${CMAKE_SOURCE_DIR}/icons/zemvo-24.png
          ${CMAKE_SOURCE_DIR}/icons/zemvo-32.png ${CMAKE_SOURCE_DIR}/icons/zemvo-48.png
          ${CMAKE_SOURCE_DIR}/icons/zemvo-128.png ${CMAKE_SOURCE_DIR}/icons/zemvo-256.png ${ZEMVO_ICO}
  DEPENDS ${ZEMVO_ICONS}
  COMMENT "Making the program's icon"
  VERBATIM)

string(REPLACE "." "," ZEMVO_VERSION_COMMAS "${PROJECT_VERSION},0")
add_executable(zemvo WIN32 ${CMAKE_SOURCE_DIR}/native/src/main_windows.cpp ${ZEMVO_WIN32_SHELL}/shell.cpp
  ${ZEMVO_WIN32_SHELL}/loader.cpp ${ZEMVO_WIN32_SHELL}/embedded_page_raw.cpp ${ZEMVO_WIN32_SHELL}/zemvo.rc
  ${ZEMVO_PAGE_DIR}/index.html ${ZEMVO_ICO})
set_source_files_properties(${ZEMVO_WIN32_SHELL}/embedded_page_raw.cpp PROPERTIES OBJECT_DEPENDS ${ZEMVO_PAGE_DIR}/index.html)
set_source_files_properties(${ZEMVO_WIN32_SHELL}/zemvo.rc PROPERTIES
  OBJECT_DEPENDS "${ZEMVO_ICO};${ZEMVO_WIN32_SHELL}/zemvo.exe.manifest")
target_compile_definitions(zemvo PRIVATE ZEMVO_PAGE_HTML="${ZEMVO_PAGE_DIR}/index.html")
target_include_directories(zemvo PRIVATE ${CMAKE_BINARY_DIR}/generated)
# windres hands its definitions to the preprocessor through a shell, which
# would take quotes off: the resource script quotes the version itself.
set_property(SOURCE ${ZEMVO_WIN32_SHELL}/zemvo.rc APPEND PROPERTY COMPILE_DEFINITIONS
  ZEMVO_VERSION_COMMAS=${ZEMVO_VERSION_COMMAS} ZEMVO_VERSION_TEXT=${PROJECT_VERSION})
set_property(SOURCE ${ZEMVO_WIN32_SHELL}/zemvo.rc APPEND PROPERTY INCLUDE_DIRECTORIES ${ZEMVO_WIN32_SHELL})
target_link_libraries(zemvo PRIVATE zemvo_webview_host)
# The shipped program carries no symbol table.
target_link_options(zemvo PRIVATE -s)

# The loader ships beside the program, with the package's licence.
add_custom_command(TARGET zemvo POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ZEMVO_WEBVIEW2_SDK}/build/native/x64/WebView2Loader.dll
          $<TARGET_FILE_DIR:zemvo>/WebView2Loader.dll
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ZEMVO_WEBVIEW2_SDK}/LICENSE.txt
          $<TARGET_FILE_DIR:zemvo>/WebView2-LICENSE.txt
  VERBATIM)

# ---------------------------------------------------------------- the installer
find_program(MAKENSIS makensis)
set(ZEMVO_SETUP ${CMAKE_BINARY_DIR}/zemvo-setup-${PROJECT_VERSION}.exe)
add_custom_command(
  OUTPUT ${ZEMVO_SETUP}
  COMMAND ${MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DBUILD=${CMAKE_BINARY_DIR}
          -DICON=${ZEMVO_ICO} -DOUTFILE=${ZEMVO_SETUP} -DRUNTIME_PAGE=${ZEMVO_WEBVIEW2_DOWNLOAD}
          ${CMAKE_SOURCE_DIR}/packaging/windows/zemvo.nsi
  DEPENDS zemvo ${CMAKE_SOURCE_DIR}/packaging/windows/zemvo.nsi ${ZEMVO_ICO}
  COMMENT "Building the installer"
  VERBATIM)
add_custom_target(zemvo-installer DEPENDS ${ZEMVO_SETUP})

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
    adapters alert_address alert_message arp_table block call_text command_line device_name dispatcher download_page feed file_name gateway host_name
    identity limiter maker_table neighbours notice ping_output presence recognition_readers
    recognition_rules recognizer scan_merge shell_glue web_page
    unicode_text usage_report utf8 versions windows_command_line)
  set(ZEMVO_TEST_SOURCES)
  foreach(name ${ZEMVO_PORTABLE_TESTS})
    list(APPEND ZEMVO_TEST_SOURCES ${CMAKE_SOURCE_DIR}/native/tests/${name}.test.cpp)
  endforeach()
  file(GLOB ZEMVO_WINDOWS_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/native/tests/windows/*.test.cpp)
  list(APPEND ZEMVO_TEST_SOURCES ${ZEMVO_WINDOWS_TESTS})

  add_executable(zemvo_tests ${ZEMVO_TEST_SOURCES})
  target_include_directories(zemvo_tests PRIVATE ${CMAKE_SOURCE_DIR}/native/tests)
  # The loader's test finds the package's WebView2Loader.dll beside the tests, as zemvo.exe does.
  target_sources(zemvo_tests PRIVATE ${ZEMVO_WIN32_SHELL}/loader.cpp)
  add_dependencies(zemvo_tests zemvo)
  target_link_libraries(zemvo_tests PRIVATE zemvo_webview_host gtest gtest_main)
  # Wine shows the host's root as drive Z:.
  target_compile_definitions(zemvo_tests PRIVATE
    ZEMVO_TEST_DATA="Z:${CMAKE_SOURCE_DIR}/native/tests/data"
    ZEMVO_SOURCE_DIR="Z:${CMAKE_SOURCE_DIR}")
endif()
