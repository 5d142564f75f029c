// The seed corpus and the dictionary of nrbf_fuzz: every seed is a stream the land-save
// decoder reads back to its save, and every dictionary word is found in the seeds, so the
// words are the format's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/data/nrbf_seeds.h"

namespace {

// The words of a libFuzzer dictionary: one quoted string per line, with \xNN, \\ and \"
// escapes; comments and blank lines skipped.
std::vector<std::string> DictionaryWords(const char* path) {
    std::vector<std::string> words;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const auto open = line.find('"');
        if (line.empty() || line[0] == '#' || open == std::string::npos) continue;
        std::string word;
        for (size_t i = open + 1; i + 1 < line.size(); ++i) {
            if (line[i] != '\\') {
                word += line[i];
            } else if (line[i + 1] == 'x') {
                word += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
                i += 3;
            } else {
                word += line[++i];
            }
        }
        words.push_back(word);
    }
    return words;
}

TEST(NrbfSeeds, EverySeedDecodesToItsSave) {
    for (const auto& [name, save] : NrbfSeeds()) {
        const std::vector<uint8_t> bytes = SaveGameStream::Write(save);
        const std::unique_ptr<SaveGame> back = SaveGameStream::Read(bytes);
        const auto* level = dynamic_cast<const LevelSaveGame*>(back.get());
        ASSERT_NE(level, nullptr) << name;
        EXPECT_EQ(*level, save) << name;
    }
}

TEST(NrbfSeeds, EveryDictionaryWordIsInTheSeeds) {
    std::string streams;
    for (const auto& [name, save] : NrbfSeeds()) {
        const std::vector<uint8_t> bytes = SaveGameStream::Write(save);
        streams.append(bytes.begin(), bytes.end());
    }
    const std::vector<std::string> words = DictionaryWords(KELVARIN_NRBF_DICT);
    ASSERT_GT(words.size(), 20u);
    for (const std::string& word : words) {
        EXPECT_LE(word.size(), 64u) << word;  // libFuzzer's longest dictionary word
        EXPECT_NE(streams.find(word), std::string::npos) << word;
    }
}

}  // namespace
