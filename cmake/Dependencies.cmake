# Every library comes from the system (Debian packages installed by scripts/deps).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(box2d REQUIRED)
find_package(SDL2 REQUIRED)
find_package(CLI11 REQUIRED)
find_package(httplib QUIET)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(MUPARSER REQUIRED IMPORTED_TARGET muparser)
if(KELVARIN_TESTS)
  find_package(GTest REQUIRED)
endif()
if(KELVARIN_BENCH)
  find_package(benchmark REQUIRED)
endif()

# The BulletML interpreter ships no pkg-config or CMake file; only src/combat links it, and
# only its adapter (combat/bulletml_runner.cpp) includes its headers.
find_path(BULLETML_INCLUDE_DIR bulletml/bulletmlrunner.h REQUIRED)
find_library(BULLETML_LIBRARY bulletml REQUIRED)
add_library(BulletML::BulletML UNKNOWN IMPORTED)
set_target_properties(BulletML::BulletML PROPERTIES
  IMPORTED_LOCATION ${BULLETML_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${BULLETML_INCLUDE_DIR})
