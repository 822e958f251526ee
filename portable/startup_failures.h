#pragma once

#include <string_view>

namespace kolvex {

// The words that open the fatal line of a failure as the game starts, said alike by the
// desktop and the page (which learns them from the game's facts, web/facts.js).
inline constexpr std::string_view readFileFailure = "Failed to read embedded file";
inline constexpr std::string_view decodeFailure = "Failed to decode MP3";
inline constexpr std::string_view openDeviceFailure = "Failed to open audio device";
// What the embedded file tree says of a path it does not hold.
inline constexpr std::string_view missingFile = "file does not exist";

}  // namespace kolvex
