/*
 * Checks an MP3 file from its head and size alone, asking for a longer head until it can decide.
 */
#include "portable/mp3_check.h"

#include <algorithm>
#include <optional>
#include <string>

#include "portable/mp3_info_header.h"

namespace kolvex {

Mp3Check checkMp3Head(std::span<const unsigned char> head, std::size_t fileSize) {
  const std::size_t start = audioStart(head);
  if (start > fileSize) return {0, "cut short in its ID3v2 tag"};
  // Tags ending at byte 10000 need 14096 bytes, or the whole file if smaller. A longer head may
  // reveal another tag and raise the need again.
  const std::size_t need = std::min(fileSize, start + mp3HeadBytes);
  if (head.size() < need) return {need, {}};

  const std::optional<Mp3InfoHeader> header = findInfoHeader(head);
  if (header && header->bytes) {
    // This cannot wrap below zero: streamStart equals start, already checked against fileSize.
    const std::size_t present = fileSize - header->streamStart;
    if (present < *header->bytes) {
      // Words by std::to_string, not printf: the browser's module carries no printf.
      return {0, "cut short: " + std::to_string(present) + " of its " +
                     std::to_string(*header->bytes) + " bytes are there"};
    }
  }
  return {};
}

}  // namespace kolvex
