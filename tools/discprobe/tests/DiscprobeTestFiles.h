// Reading the files the tool writes (its log, the extracted clip) in the tests, and the
// text data table of a test disc.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A disc's text data table as a video manager file holds it, made for the tests: per
// language its unit of strings, each text ended by 0x09 and found through its entry.
struct FixtureTextString {
    int type = 0;
    std::string text;          // for the types that carry text (above 0x20)
    bool misplaced = false;    // its entry points past the end of its unit
};
struct FixtureTextLanguage {
    std::string code;
    int charSet = 0x11;
    std::vector<FixtureTextString> strings;
    bool unitOutside = false;  // its unit's address lies past the table
};

inline std::vector<uint8_t> MakeDvdTextTable(const std::string& id, const std::vector<FixtureTextLanguage>& languages)
{
    const auto put = [](std::vector<uint8_t>& b, size_t at, uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            b[at + size_t(i)] = uint8_t(value >> (8 * (size - 1 - i)));
    };
    std::vector<uint8_t> table(20 + 8 * languages.size(), 0);
    std::copy(id.begin(), id.begin() + std::ptrdiff_t(std::min<size_t>(id.size(), 12)), table.begin());
    put(table, 14, uint32_t(languages.size()), 2);
    for (size_t i = 0; i < languages.size(); ++i) {
        const FixtureTextLanguage& language = languages[i];
        const size_t pointer = 20 + 8 * i;
        table[pointer] = uint8_t(language.code[0]);
        table[pointer + 1] = uint8_t(language.code[1]);
        table[pointer + 3] = uint8_t(language.charSet);
        put(table, pointer + 4, language.unitOutside ? 0x7FFFFFF0u : uint32_t(table.size()), 4);
        // The unit: its head (end address, the volume's entry), then the strings' count,
        // their entries and their texts.
        std::vector<uint8_t> unit(204 + 4 + 4 * language.strings.size(), 0);
        put(unit, 4, 208, 2);
        put(unit, 204, uint32_t(language.strings.size()), 2);
        for (size_t n = 0; n < language.strings.size(); ++n) {
            const FixtureTextString& string = language.strings[n];
            const size_t entry = 208 + 4 * n;
            unit[entry] = uint8_t(string.type);
            if (string.type > 0x20) {
                put(unit, entry + 2, string.misplaced ? 0xFFF0u : uint32_t(unit.size() - 204), 2);
                unit.insert(unit.end(), string.text.begin(), string.text.end());
                unit.push_back(0x09);
            }
        }
        put(unit, 0, uint32_t(unit.size() - 1), 4);
        table.insert(table.end(), unit.begin(), unit.end());
    }
    put(table, 16, uint32_t(table.size() - 1), 4);
    return table;
}

// Puts a text data table into a video manager file, in sectors of its own after the
// file's last one (the file's last-sector field and the table's pointer follow).
inline bool WriteDvdTextTable(const std::string& ifoPath, const std::vector<uint8_t>& table)
{
    std::fstream ifo(ifoPath, std::ios::in | std::ios::out | std::ios::binary);
    if (!ifo.is_open())
        return false;
    ifo.seekg(0, std::ios::end);
    const auto sector = static_cast<uint32_t>(static_cast<std::streamoff>(ifo.tellg()) / 2048);
    std::vector<char> block((table.size() + 2047) / 2048 * 2048, '\0');
    std::copy(table.begin(), table.end(), block.begin());
    ifo.seekp(0, std::ios::end);
    ifo.write(block.data(), std::streamsize(block.size()));
    const uint32_t last = sector + uint32_t(block.size() / 2048) - 1;
    const char lastSector[4] = {char(last >> 24), char(last >> 16), char(last >> 8), char(last)};
    const char pointer[4] = {char(sector >> 24), char(sector >> 16), char(sector >> 8), char(sector)};
    ifo.seekp(0x1C);
    ifo.write(lastSector, 4);
    ifo.seekp(0xD4);
    ifo.write(pointer, 4);
    return ifo.good();
}
