#pragma once

#include <array>
#include <string_view>

namespace kolvex {

// The game's three sounds: their paths in the embedded file tree, which are also their
// addresses beside the web page. The build reads this list too (sounds/CMakeLists.txt
// embeds these files), so keep one path a line.
inline constexpr std::array<std::string_view, 3> soundFiles = {
    "sounds/Collide.mp3",
    "sounds/Kolvex-Theme-Reworked-128.mp3",
    "sounds/Opportunities-Lets-Make-Lots-of-Money-128.mp3",
};

// Which of them each player plays.
inline constexpr std::string_view placeSoundFile = soundFiles[0];
inline constexpr std::string_view startSoundFile = soundFiles[1];
inline constexpr std::string_view gameOverSoundFile = soundFiles[2];

}  // namespace kolvex
