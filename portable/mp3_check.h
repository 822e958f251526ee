#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace kolvex {

// What the first bytes and the size of an MP3 file tell before any decoding: a file cut
// short in its tags or against its encoder's header fails here, as on the desktop,
// rather than going quiet in the middle of a game.
// The head first read of a file: the encoder's header lies within the first frame, which is
// well under this size.
inline constexpr std::size_t mp3HeadBytes = 4096;

struct Mp3Check {
  std::size_t need = 0;  // more of the file's head is needed: this many bytes in all
  std::string problem;   // else, when not empty, why the file is refused
};
Mp3Check checkMp3Head(std::span<const unsigned char> head, std::size_t fileSize);

}  // namespace kolvex
