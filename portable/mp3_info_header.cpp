#include "portable/mp3_info_header.h"

#include <cstring>

namespace kolvex {
namespace {

std::uint32_t bigEndian32(const unsigned char* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

std::size_t audioStart(std::span<const unsigned char> file) {
  // ID3v2 tags: "ID3", version, revision, flags, then a syncsafe size (7 bits a byte)
  // that leaves out the 10-byte header and the footer that flag 0x10 announces.
  std::size_t at = 0;
  while (file.size() >= at + 10 && std::memcmp(file.data() + at, "ID3", 3) == 0) {
    const unsigned char* h = file.data() + at;
    if ((h[6] | h[7] | h[8] | h[9]) & 0x80) break;  // not a tag after all
    const std::size_t size =
        std::size_t(h[6]) << 21 | std::size_t(h[7]) << 14 | std::size_t(h[8]) << 7 | h[9];
    at += 10 + size + ((h[5] & 0x10) ? 10 : 0);
  }
  return at;
}

std::optional<Mp3InfoHeader> findInfoHeader(std::span<const unsigned char> file) {
  const std::size_t at = audioStart(file);

  // The frame header: 11 sync bits, version, layer, then the channel mode in byte 3.
  if (file.size() < at + 4) return std::nullopt;
  const unsigned char* frame = file.data() + at;
  if (frame[0] != 0xFF || (frame[1] & 0xE0) != 0xE0) return std::nullopt;
  const int version = (frame[1] >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
  const int layer = (frame[1] >> 1) & 3;    // 1: Layer III
  if (version == 1 || layer != 1) return std::nullopt;
  const bool crc = (frame[1] & 1) == 0;
  const bool mono = ((frame[3] >> 6) & 3) == 3;
  const std::size_t sideInfo = version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17);

  // The header sits where the first granule's audio would: after the side information.
  std::size_t tag = at + 4 + (crc ? 2 : 0) + sideInfo;
  if (file.size() < tag + 8) return std::nullopt;
  if (std::memcmp(file.data() + tag, "Xing", 4) != 0 &&
      std::memcmp(file.data() + tag, "Info", 4) != 0) {
    return std::nullopt;
  }
  const std::uint32_t flags = bigEndian32(file.data() + tag + 4);
  tag += 8;
  Mp3InfoHeader header;
  header.streamStart = at;
  if (flags & 1) {
    if (file.size() < tag + 4) return std::nullopt;
    header.frames = bigEndian32(file.data() + tag);
    tag += 4;
  }
  if (flags & 2) {
    if (file.size() < tag + 4) return std::nullopt;
    header.bytes = bigEndian32(file.data() + tag);
  }
  return header;
}

}  // namespace kolvex
