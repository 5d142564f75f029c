#pragma once
// The rules of the source tree, checked by reading every .h and .cpp file under src/:
//
// - Layers. Each top folder of src/ is a layer (each engine module is part of "engine"), and
//   a file includes headers of its own layer and of the layers it stands on, never of one
//   above (the order is kLayers in source_rules.cpp, the same as docs/ARCHITECTURE.md and
//   the CMake targets). The targets a layer folder's CMakeLists.txt links follow the same
//   order.
// - Engine modules. Outside src/engine a file includes only a module's public header,
//   "engine/<module>/<module>.h". Engine modules may use each other's private headers.
// - Guard rails. The wall clock, the random source's seed, the environment, the console and
//   raw file opening are each read in the files that own them only, so runs stay
//   reproducible and the data folder stays the one place files are opened.
//
// Comments and string literals are not code: a rule is only broken by code.
#include <filesystem>
#include <string>
#include <vector>

namespace tree {

struct Finding {
    std::string file;  // relative to the tree root ("src/core/context.cpp")
    int line = 0;
    std::string message;
};

// Every breach in the files under root/src, by file path, then line.
std::vector<Finding> CheckSourceTree(const std::filesystem::path& root);

// "src/core/context.cpp:12: message"
std::string ToString(const Finding& finding);

}  // namespace tree
