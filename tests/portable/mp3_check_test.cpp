/*
 * Checks how checkMp3Head judges the first bytes of an MP3 file against the file's full size. The
 * answer carries either a need, the length of head to hand over next, or a problem in words; a
 * head that passes has neither.
 */
#include "portable/mp3_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "portable/mp3_info_header.h"

namespace kolvex {
namespace {

// A file that cannot be opened gives an empty vector, not an error.
std::vector<unsigned char> fixture(const std::string& name) {
  std::ifstream in(std::string(KOLVEX_SOUND_DATA) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The page hands the check the head of a file it holds whole, growing it as asked.
TEST(Mp3Check, AsksForTheHeadThroughTheFirstFrameThenPasses) {
  const std::vector<unsigned char> file = fixture("chirps_44k_id3v24.mp3");
  const std::size_t start = audioStart(file);
  ASSERT_GT(start, 10u);
  const Mp3Check tooShort = checkMp3Head(std::span(file).first(10), file.size());
  // The need is a length from the start of the file, capped at the file's size.
  EXPECT_EQ(tooShort.need, std::min(file.size(), start + 4096));
  EXPECT_EQ(tooShort.problem, "");
  const Mp3Check enough = checkMp3Head(std::span(file).first(tooShort.need), file.size());
  EXPECT_EQ(enough.need, 0u);
  EXPECT_EQ(enough.problem, "");
}

TEST(Mp3Check, RefusesAFileCutShort) {
  const std::vector<unsigned char> tagged = fixture("chirps_44k_id3v24.mp3");
  EXPECT_EQ(checkMp3Head(std::span(tagged).first(40), 40).problem, "cut short in its ID3v2 tag");

  std::vector<unsigned char> plain = fixture("chirps_44k.mp3");
  const std::optional<Mp3InfoHeader> header = findInfoHeader(plain);
  ASSERT_TRUE(header && header->bytes);
  const std::size_t whole = plain.size();
  plain.resize(whole - 1000);
  // Both byte counts run from streamStart, so whatever lies before it is left out.
  EXPECT_EQ(checkMp3Head(plain, plain.size()).problem,
            "cut short: " + std::to_string(plain.size() - header->streamStart) + " of its " +
                std::to_string(*header->bytes) + " bytes are there");
}

}  // namespace
}  // namespace kolvex
