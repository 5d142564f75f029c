# Project-wide build helpers: one call per library, test binary and benchmark.

set(KELVARIN_SOURCE_ROOT ${CMAKE_SOURCE_DIR}/src)
set(KELVARIN_CONTENT_DIR ${CMAKE_SOURCE_DIR}/content)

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
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(kelvarin_options INTERFACE -fsanitize=address,undefined)
endif()

# kelvarin_library(<target> [SOURCES ...] [DEPS ...] [PRIVATE_DEPS ...])
# A library with no sources becomes an INTERFACE target so empty folders still link.
function(kelvarin_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(ARG_SOURCES)
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${KELVARIN_SOURCE_ROOT})
    target_link_libraries(${target} PUBLIC kelvarin_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${KELVARIN_SOURCE_ROOT})
    target_link_libraries(${target} INTERFACE kelvarin_options ${ARG_DEPS})
  endif()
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
# One test binary per *_test.cpp in the calling folder, named <prefix>_<file>, so several
# people can add test files to one folder without touching its CMakeLists.txt.
function(kelvarin_test_folder prefix)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(_file ${_tests})
    get_filename_component(_name ${_file} NAME_WE)
    kelvarin_test(${prefix}_${_name} SOURCES ${_file} DEPS ${ARG_DEPS})
  endforeach()
endfunction()
