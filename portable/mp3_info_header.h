#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kolvex {

// The Xing or LAME "Info" header an encoder puts in the first frame of an MP3 file: how
// many frames and bytes the whole stream has, as the encoder wrote it.
struct Mp3InfoHeader {
  std::size_t streamStart = 0;  // where the first frame begins, after any ID3v2 tags
  std::optional<std::uint32_t> frames;
  std::optional<std::uint32_t> bytes;  // from the first frame on
};

// Where the audio of `file` begins: after its ID3v2 tags, if any. May lie past the end
// of a file cut short.
std::size_t audioStart(std::span<const unsigned char> file);

// The header of `file`, if its first frame (right after any ID3v2 tags) is a Layer III
// frame that holds one. Reads a few hundred bytes at most.
std::optional<Mp3InfoHeader> findInfoHeader(std::span<const unsigned char> file);

}  // namespace kolvex
