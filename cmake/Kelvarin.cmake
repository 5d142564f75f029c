# Project-wide build helpers: one call per library, test binary and benchmark.

set(KELVARIN_SOURCE_ROOT ${CMAKE_SOURCE_DIR}/src)
set(KELVARIN_CONTENT_DIR ${CMAKE_SOURCE_DIR}/content)
set(KELVARIN_DECLARED_CLASSES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/DeclaredClasses.cmake)

add_library(kelvarin_options INTERFACE)
target_compile_options(kelvarin_options INTERFACE
  -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers
  $<$<BOOL:${KELVARIN_WERROR}>:-Werror>
  # GCC 12's optimiser reports these inside libstdc++'s own string and vector code, for
  # lengths no path can reach; they say nothing about ours.
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict -Wno-free-nonheap-object>)
target_compile_definitions(kelvarin_options INTERFACE
  KELVARIN_CONTENT_DIR="${KELVARIN_CONTENT_DIR}")
if(KELVARIN_FUZZ)
  # Coverage instrumentation for every library; the fuzz executables add the driver.
  target_compile_options(kelvarin_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(kelvarin_options INTERFACE -fsanitize=address,undefined)
elseif(KELVARIN_SANITIZE)
  target_compile_options(kelvarin_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g1 -gz)
  # Line tables only, compressed: every test program links most of the engine, and full debug
  # information fills gigabytes per build tree; sanitizer reports need only file and line.
  target_link_options(kelvarin_options INTERFACE -fsanitize=address,undefined -gz -no-pie)
endif()

# kelvarin_library(<target> [SOURCES ...] [DEPS ...] [PRIVATE_DEPS ...])
# A static library whose declared classes are all known by name in every program that links
# it, directly or through other libraries, with no list of classes to keep. One generated
# source per library (written at build time by cmake/DeclaredClasses.cmake, whenever one of
# the library's files changes) includes each header next to the sources that declares a
# class, and refers to each source given here that declares one (a source added later with
# target_sources is not seen, so give them all here); every program that links the library
# is made to keep that generated source (a link option of the library), so the linker keeps
# every declaration and its static registrar with it. A library without sources is just the
# generated source, so a folder that starts empty needs nothing when its first classes
# arrive. docs/ARCHITECTURE.md ("Class registration") weighs the alternatives.
function(kelvarin_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  set(_folders ${CMAKE_CURRENT_SOURCE_DIR})
  set(_sources "")
  set(_anchors "")
  foreach(_source ${ARG_SOURCES})
    get_filename_component(_path ${_source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(_folder ${_path} DIRECTORY)
    list(APPEND _folders ${_folder})
    if(_path MATCHES "\\.cpp$")
      # The source's anchor, a symbol it defines through the engine's class_registry.h.
      file(RELATIVE_PATH _relative ${CMAKE_SOURCE_DIR} ${_path})
      string(MAKE_C_IDENTIFIER "kelvarin_source_${_relative}" _anchor)
      set_property(SOURCE ${_path} APPEND PROPERTY
                   COMPILE_DEFINITIONS KELVARIN_SOURCE_ANCHOR=${_anchor})
      list(APPEND _sources ${_path})
      list(APPEND _anchors ${_anchor})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _folders)
  set(_headers "")
  foreach(_folder ${_folders})
    file(GLOB _found CONFIGURE_DEPENDS ${_folder}/*.h)
    list(APPEND _headers ${_found})
  endforeach()
  list(SORT _headers)
  string(MAKE_C_IDENTIFIER "kelvarin_classes_${target}" _library_anchor)
  set(_generated ${CMAKE_CURRENT_BINARY_DIR}/${target}_declared_classes.cpp)
  set(_files ${CMAKE_CURRENT_BINARY_DIR}/${target}_files.cmake)
  set(_stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_declared_classes.stamp)
  file(CONFIGURE OUTPUT ${_files} CONTENT [[
set(LIBRARY_ANCHOR "@_library_anchor@")
set(HEADERS "@_headers@")
set(SOURCES "@_sources@")
set(ANCHORS "@_anchors@")
]] @ONLY)
  add_custom_command(
    OUTPUT ${_stamp}
    BYPRODUCTS ${_generated}
    COMMAND ${CMAKE_COMMAND} -DFILES=${_files} -DOUTPUT=${_generated} -DSTAMP=${_stamp}
            -P ${KELVARIN_DECLARED_CLASSES_SCRIPT}
    DEPENDS ${_headers} ${_sources} ${_files} ${KELVARIN_DECLARED_CLASSES_SCRIPT}
    COMMENT "Finding the declared classes of ${target}"
    VERBATIM)
  add_library(${target} STATIC ${ARG_SOURCES} ${_generated} ${_stamp})
  target_include_directories(${target} PUBLIC ${KELVARIN_SOURCE_ROOT})
  target_link_libraries(${target} PUBLIC kelvarin_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  # A usage requirement, so it reaches every program that links the library by any path.
  target_link_options(${target} INTERFACE "LINKER:--undefined=${_library_anchor}")
endfunction()

# kelvarin_test(<target> SOURCES ... [DEPS ...])
# Every test case runs as its own process (gtest_discover_tests), so static state starts fresh.
function(kelvarin_test target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE kelvarin_options ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()

# kelvarin_bench(<target> SOURCES ... [DEPS ...])
function(kelvarin_bench target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE kelvarin_options ${ARG_DEPS} benchmark::benchmark)
endfunction()

# kelvarin_test_folder(<prefix> DEPS ...)
# One test binary, <prefix>_tests, of every *_test.cpp in the calling folder, so several people
# can add test files to one folder without touching its CMakeLists.txt. One binary a folder:
# under the sanitizers each program that links the game is a quarter of a gigabyte.
function(kelvarin_test_folder prefix)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(_tests)
    kelvarin_test(${prefix}_tests SOURCES ${_tests} DEPS ${ARG_DEPS})
  endif()
endfunction()
