#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// The bytes the device, which speaks Windows-1251, sends for UTF-8 text (the emulator's sources
// and what is typed to it): a character that code page lacks becomes '?'; text that is not UTF-8
// goes as it is.
std::vector<std::uint8_t> windows1251Text(std::string_view utf8);
