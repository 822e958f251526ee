#include "portable/mp3_check.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "portable/mp3_info_header.h"

namespace kolvex {

Mp3Check checkMp3Head(std::span<const unsigned char> head, std::size_t fileSize) {
  // The encoder's header lies within the first frame, which is well under this size.
  constexpr std::size_t firstFrameBytes = 4096;
  const std::size_t start = audioStart(head);
  if (start > fileSize) return {0, "cut short in its ID3v2 tag"};
  const std::size_t need = std::min(fileSize, start + firstFrameBytes);
  if (head.size() < need) return {need, {}};

  const std::optional<Mp3InfoHeader> header = findInfoHeader(head);
  if (header && header->bytes) {
    const std::size_t present = fileSize - header->streamStart;
    if (present < *header->bytes) {
      char text[96];
      std::snprintf(text, sizeof text, "cut short: %zu of its %lu bytes are there", present,
                    static_cast<unsigned long>(*header->bytes));
      return {0, text};
    }
  }
  return {};
}

}  // namespace kolvex
