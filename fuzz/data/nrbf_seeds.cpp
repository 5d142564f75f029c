// Writes the seed corpus of nrbf_fuzz into DIR: nrbf_seeds DIR.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include "nrbf_seeds.h"

int main(int argc, char** argv) {
    // Exit code 2 means wrong usage, 1 a seed that could not be written.
    if (argc != 2) {
        std::cerr << "usage: nrbf_seeds DIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    // Makes missing parent folders too, and accepts a folder that already exists.
    std::filesystem::create_directories(dir);
    for (const auto& [name, save] : NrbfSeeds()) {
        const std::vector<uint8_t> bytes = SaveGameStream::Write(save);
        // Truncation lets a rerun replace an older seed without leaving the tail of a longer one.
        std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::cerr << "nrbf_seeds: cannot write " << (dir / name) << "\n";
            return 1;
        }
    }
    return 0;
}
