#include "shell/audio/mp3_source.h"

#include "portable/mp3_check.h"
#include "portable/mp3_info_header.h"
#include "shell/audio/resampler.h"
#include "shell/audio/to_sample.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace kolvex {
namespace {

// Decoded frames per decoder read: a few MP3 frames, small enough for the decoder thread
// to answer a rewind quickly.
constexpr std::size_t readFrames = 4096;

mpg123_ssize_t readBytes(void* handle, void* into, std::size_t size) {
  auto& cursor = *static_cast<Mp3Source::Cursor*>(handle);
  const std::size_t n = std::min(size, cursor.bytes.size() - cursor.at);
  // An empty file has no data pointer at all, and memcpy must not be handed one.
  if (n != 0) std::memcpy(into, cursor.bytes.data() + cursor.at, n);
  cursor.at += n;
  return static_cast<mpg123_ssize_t>(n);
}

off_t seekBytes(void* handle, off_t offset, int whence) {
  auto& cursor = *static_cast<Mp3Source::Cursor*>(handle);
  off_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<off_t>(cursor.at);
  if (whence == SEEK_END) base = static_cast<off_t>(cursor.bytes.size());
  const off_t to = base + offset;
  if (to < 0 || to > static_cast<off_t>(cursor.bytes.size())) return -1;
  cursor.at = static_cast<std::size_t>(to);
  return to;
}

}  // namespace

Result<std::unique_ptr<Mp3Source>> Mp3Source::Open(std::span<const unsigned char> file,
                                                   int outputRate) {
  std::unique_ptr<Mp3Source> source(new Mp3Source());
  source->outputRate_ = outputRate;
  source->cursor_.bytes = file;
  if (!source->Prepare() && source->error_.empty()) source->error_ = "unknown error";
  if (!source->error_.empty()) return Failure{source->error_};
  return source;
}

// A decoder at the start of the file, its output format settled. On failure leaves
// `error_` set.
bool Mp3Source::OpenDecoder() {
  if (decoder_ != nullptr) mpg123_delete(decoder_);
  cursor_.at = 0;
  int code = MPG123_OK;
  decoder_ = mpg123_new(nullptr, &code);
  if (decoder_ == nullptr) return Fail(mpg123_plain_strerror(code));
  // Flags are added to the defaults: replacing them would drop gapless decoding. The
  // decoder's own resampling is ruled out; a rate it cannot give natively fails instead.
  // The decoder would look at the file's end for a tag, which maps the end of the
  // embedded bytes into memory for nothing; it is given the size instead.
  mpg123_param(decoder_, MPG123_ADD_FLAGS,
               MPG123_GAPLESS | MPG123_QUIET | MPG123_FORCE_STEREO | MPG123_SKIP_ID3V2 |
                   MPG123_NO_PEEK_END | MPG123_FORCE_SEEKABLE,
               0);
  mpg123_param(decoder_, MPG123_REMOVE_FLAGS, MPG123_AUTO_RESAMPLE, 0);
  mpg123_format_none(decoder_);
  const long* rates = nullptr;
  std::size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (std::size_t i = 0; i < rateCount; ++i) {
    mpg123_format(decoder_, rates[i], MPG123_STEREO, MPG123_ENC_FLOAT_32);
  }
  if (mpg123_replace_reader_handle(decoder_, readBytes, seekBytes, nullptr) != MPG123_OK ||
      mpg123_open_handle(decoder_, &cursor_) != MPG123_OK ||
      mpg123_set_filesize(decoder_, static_cast<off_t>(cursor_.bytes.size())) != MPG123_OK) {
    return Fail(mpg123_strerror(decoder_));
  }

  long rate = 0;
  int channels = 0, encoding = 0;
  code = mpg123_getformat(decoder_, &rate, &channels, &encoding);
  if (code == MPG123_DONE) return Fail("no MPEG audio frame found");
  if (code == MPG123_ERR) return Fail(mpg123_strerror(decoder_));
  if (code != MPG123_OK) return Fail(mpg123_plain_strerror(code));
  if (channels != 2 || encoding != MPG123_ENC_FLOAT_32) return Fail("unexpected output format");
  if (fileRate_ != 0 && rate != fileRate_) return Fail("the sample rate changed");
  fileRate_ = static_cast<int>(rate);
  return true;
}

// Sets the decoder up and checks the file; on failure leaves `error_` set.
bool Mp3Source::Prepare() {
  // A file cut short, in its tags or against its encoder's header, which the decoder
  // alone would pass over in silence, dropping a partial last frame.
  if (const Mp3Check check = checkMp3Head(cursor_.bytes, cursor_.bytes.size());
      !check.problem.empty()) {
    return Fail(check.problem);
  }
  if (!OpenDecoder()) return false;
  struct mpg123_frameinfo info{};
  if (mpg123_info(decoder_, &info) == MPG123_OK) fileChannels_ = info.mode == MPG123_M_MONO ? 1 : 2;

  const std::optional<Mp3InfoHeader> header = findInfoHeader(cursor_.bytes);
  // With a frame count in the header and gapless decoding, the length is exact;
  // otherwise it is only an estimate, and the end shows when decoding meets it.
  const off_t length = mpg123_length(decoder_);
  if (length <= 0) return Fail("no MPEG audio frame found");

  decoded_.resize(readFrames * 2);
  frames_ = header && header->frames ? length : -1;
  if (fileRate_ != outputRate_) {
    Result<std::unique_ptr<Resampler>> made = Resampler::Make(fileRate_, outputRate_);
    if (!made.Ok()) return Fail(made.Error());
    resampler_ = std::move(made.Value());
    if (frames_ >= 0) frames_ = Resampler::Total(fileRate_, outputRate_, length);
  }
  return Restart();
}

Mp3Source::~Mp3Source() {
  if (decoder_ != nullptr) mpg123_delete(decoder_);
}

bool Mp3Source::Fail(std::string what) {
  error_ = std::move(what);
  ended_ = true;
  pending_ = {};
  return false;
}

// Starts both the decoder and the resampler afresh. Seeking back instead would be
// cheaper, but after a seek the decoder's output for a mono file differs in its last
// bits, and a restart should give back exactly the samples of the first run.
bool Mp3Source::Restart() {
  if (!error_.empty()) return false;
  if (!OpenDecoder()) return false;
  if (resampler_ != nullptr) resampler_->Clear();
  ended_ = false;
  pending_ = {};
  return true;
}

std::size_t Mp3Source::Read(std::span<std::int16_t> out) {
  const std::size_t wanted = out.size() / 2;
  std::size_t written = 0;
  while (written < wanted) {
    if (pending_.empty()) {
      if (ended_) break;
      std::size_t bytes = 0;
      const int code =
          mpg123_read(decoder_, decoded_.data(), decoded_.size() * sizeof(float), &bytes);
      if (code != MPG123_OK && code != MPG123_DONE && code != MPG123_NEW_FORMAT) {
        Fail(code == MPG123_ERR ? mpg123_strerror(decoder_) : mpg123_plain_strerror(code));
        break;
      }
      if (code == MPG123_DONE) ended_ = true;
      const std::size_t frames = bytes / (2 * sizeof(float));
      if (resampler_ == nullptr) {
        pending_ = {decoded_.data(), frames * 2};
      } else {
        pending_ = resampler_->Convert({decoded_.data(), frames * 2}, ended_);
      }
      continue;
    }
    const std::size_t n = std::min(wanted - written, pending_.size() / 2);
    std::int16_t* to = out.data() + written * 2;
    for (std::size_t i = 0; i < n * 2; ++i) to[i] = toSample(pending_[i]);
    pending_ = pending_.subspan(n * 2);
    written += n;
  }
  return written;
}

}  // namespace kolvex
