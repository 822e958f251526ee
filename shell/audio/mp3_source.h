#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "shell/audio/resampler.h"
#include "shell/audio/sample_source.h"
#include "shell/result.h"

struct mpg123_handle_struct;

namespace kolvex {

// An MP3 file in memory, decoded on demand into stereo 16-bit frames at a chosen rate.
// The decoder drops the encoder's padding at both ends (gapless), plays a mono file on
// both channels, and resamples any other file rate with a filtering resampler
// (Resampler), never with the decoder's own drop-sample one.
class Mp3Source final : public SampleSource {
 public:
  // Checks the file's first frame and, against the encoder's header, its size, so that a
  // file that is not MP3 or that ends early fails here rather than in the middle of a
  // game. `file` must outlive the source.
  static Result<std::unique_ptr<Mp3Source>> Open(std::span<const unsigned char> file,
                                                 int outputRate);
  ~Mp3Source() override;
  Mp3Source(const Mp3Source&) = delete;
  Mp3Source& operator=(const Mp3Source&) = delete;

  int SampleRate() const override { return outputRate_; }
  // Exact when the encoder's header gives the frame count, as LAME's does; else -1.
  std::int64_t Frames() const override { return frames_; }
  std::size_t Read(std::span<std::int16_t> out) override;
  bool Restart() override;
  std::string Error() const override { return error_; }

  int FileRate() const { return fileRate_; }
  int FileChannels() const { return fileChannels_; }

  // The file as the decoder's reader sees it.
  struct Cursor {
    std::span<const unsigned char> bytes;
    std::size_t at = 0;
  };

 private:
  Mp3Source() = default;
  bool OpenDecoder();
  bool Prepare();
  bool Fail(std::string what);

  Cursor cursor_;
  mpg123_handle_struct* decoder_ = nullptr;
  std::unique_ptr<Resampler> resampler_;
  int outputRate_ = 0;
  int fileRate_ = 0;
  int fileChannels_ = 0;
  std::int64_t frames_ = 0;
  bool ended_ = false;
  std::string error_;
  std::vector<float> decoded_;  // one read of the decoder, file rate
  std::span<const float> pending_;
};

}  // namespace kolvex
