// The audio device on SDL's own drivers (dummy, and disk writing to a file), and the
// start-up path end to end: each failure gives its one fatal line and status 1.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "analysis.h"
#include "fakes.h"
#include "fatal_line.h"
#include "shell/audio/audio_context.h"
#include "shell/audio/load_sound.h"
#include "shell/audio/mp3_source.h"
#include "shell/audio/sample_rate.h"

namespace kolvex {
namespace {

namespace fs = std::filesystem;

const fs::path data = KOLVEX_SOUND_DATA;

std::vector<unsigned char> readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, const std::vector<unsigned char>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A fresh folder per test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    path_ = fs::temp_directory_path() / ("kolvex-sound-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// Sets an environment variable for one test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() { had_ ? ::setenv(name_, old_.c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

std::unique_ptr<AudioContext> openContext() {
  Result<std::unique_ptr<AudioContext>> context = AudioContext::Open(sampleRate);
  EXPECT_TRUE(context.Ok()) << context.Error();
  return context.Ok() ? std::move(context.Value()) : nullptr;
}

// The decoded player's, or null with a test failure.
StreamPlayer* newPlayer(AudioContext& context, std::unique_ptr<SampleSource> source,
                        StreamPlayer::Sizes sizes) {
  const Result<StreamPlayer*> player = context.NewPlayer(std::move(source), sizes);
  EXPECT_TRUE(player.Ok()) << player.Error();
  return player.Ok() ? player.Value() : nullptr;
}

// Polls `done` every few milliseconds; false if it is still not true after `seconds`.
template <typename Done>
bool waitFor(Done done, int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(AudioContext, OpensTheDeviceAsAskedAndRefusesASecondContext) {
  auto context = openContext();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->SampleRate(), sampleRate);
  EXPECT_GT(context->DeviceBufferFrames(), 0);
  EXPECT_LE(context->DeviceBufferFrames(), AudioContext::bufferFrames);
  ASSERT_TRUE(context->Start().Ok());
  EXPECT_TRUE(context->Check().Ok()) << context->Check().Error();

  const Result<std::unique_ptr<AudioContext>> second = AudioContext::Open(sampleRate);
  EXPECT_FALSE(second.Ok());
  EXPECT_NE(second.Error(), "");
  context.reset();
  EXPECT_NE(openContext(), nullptr) << "the first context is gone: a new one may open";
}

TEST(AudioContext, RefusesAStreamAtAnotherRate) {
  auto context = openContext();
  ASSERT_NE(context, nullptr);
  const auto bytes = readBytes(data / "sine1k_48k.mp3");
  Result<std::unique_ptr<Mp3Source>> source = Mp3Source::Open(bytes, sampleRate / 2);
  ASSERT_TRUE(source.Ok()) << source.Error();
  const Result<StreamPlayer*> player = context->NewPlayer(std::move(source.Value()));
  EXPECT_FALSE(player.Ok());
  EXPECT_NE(player.Error(), "");
}

TEST(AudioContext, ReportsAPlayerWhoseDecodingFails) {
  auto context = openContext();
  ASSERT_NE(context, nullptr);
  StreamPlayer* player = newPlayer(*context, std::make_unique<testing::FailingSource>(100000, 3000),
                                   {.headFrames = 1000, .aheadFrames = 4096, .chunkFrames = 1024});
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(context->Start().Ok());
  player->Play();
  EXPECT_TRUE(waitFor([&] { return !context->Check().Ok(); }, 20));
  EXPECT_EQ(context->Check().Error(), "Audio player failed: bad frame");
}

// Through the real device: what reaches SDL's disk driver is the decoded stream, every
// frame of it, after the silence from before Play.
TEST(AudioContext, PlaysAStreamToTheDeviceAndStopsAtItsEnd) {
  TempDir dir;
  const fs::path output = dir.Path() / "out.raw";
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv file("SDL_DISKAUDIOFILE", output.string());
  // A buffer every 100 ms rather than a real device's 12: the test is about the samples,
  // and a decoder slowed down by a busy machine or a sanitizer could leave a gap. SDL 2
  // takes the wait in milliseconds; SDL 3 (under sdl2-compat) as a multiple of the
  // buffer's own length.
  const int delayMs = 100;
  ScopedEnv delay("SDL_DISKAUDIODELAY", std::to_string(delayMs));
  ScopedEnv timescale("SDL_AUDIO_DISK_TIMESCALE",
                      std::to_string(delayMs * sampleRate / (1000.0 * AudioContext::bufferFrames)));
  const auto bytes = readBytes(data / "chirps_44k.mp3");
  std::vector<int16_t> expected;
  {
    Result<std::unique_ptr<Mp3Source>> reference = Mp3Source::Open(bytes, sampleRate);
    ASSERT_TRUE(reference.Ok()) << reference.Error();
    expected = testing::readAll(*reference.Value());
  }
  {
    auto context = openContext();
    ASSERT_NE(context, nullptr);
    Result<std::unique_ptr<Mp3Source>> source = Mp3Source::Open(bytes, sampleRate);
    ASSERT_TRUE(source.Ok()) << source.Error();
    StreamPlayer* player =
        newPlayer(*context, std::move(source.Value()),
                  {.headFrames = 2000, .aheadFrames = 8192, .chunkFrames = 1024});
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(context->Start().Ok());
    player->Play();
    EXPECT_TRUE(waitFor([&] { return !player->IsPlaying(); }, 20)) << "never stopped";
    EXPECT_TRUE(context->Check().Ok()) << context->Check().Error();
  }
  const auto raw = readBytes(output);
  std::vector<int16_t> written(raw.size() / 2);
  std::memcpy(written.data(), raw.data(), written.size() * 2);
  auto first = std::find_if(written.begin(), written.end(), [](int16_t s) { return s != 0; });
  ASSERT_NE(first, written.end()) << "nothing but silence";
  const size_t at = (first - written.begin()) & ~size_t(1);
  // The decoded stream may start with a sample or two of exact silence of its own.
  const size_t lead =
      std::find_if(expected.begin(), expected.end(), [](int16_t s) { return s != 0; }) -
      expected.begin();
  ASSERT_GE(at, lead & ~size_t(1));
  const size_t start = at - (lead & ~size_t(1));
  ASSERT_GE(written.size(), start + expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), written.begin() + start));
  EXPECT_TRUE(std::all_of(written.begin() + start + expected.size(), written.end(),
                          [](int16_t s) { return s == 0; }));
}

// A cap on the size of any file this process writes, as a full disk sets one: a write past
// it fails (EFBIG; the SIGXFSZ that would end the process is ignored meanwhile). Every SDL's
// disk driver takes a regular file, where some refuse a device such as /dev/full.
class FileSizeCap {
 public:
  explicit FileSizeCap(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit cap = saved_;
    cap.rlim_cur = std::min(bytes, saved_.rlim_max);
    ::setrlimit(RLIMIT_FSIZE, &cap);
  }
  ~FileSizeCap() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  FileSizeCap(const FileSizeCap&) = delete;
  FileSizeCap& operator=(const FileSizeCap&) = delete;

 private:
  rlimit saved_{};
  void (*previous_)(int) = SIG_DFL;
};

TEST(AudioContext, ReportsADeviceThatFailsWhilePlaying) {
  // The disk driver gives up on its device when a write fails. A fraction of a second of
  // sound fits under the cap, so the device is playing when the disk fills.
  TempDir dir;
  const fs::path output = dir.Path() / "out.raw";
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv file("SDL_DISKAUDIOFILE", output.string());
  const rlim_t room = 64 * 1024;
  FileSizeCap cap(room);
  auto context = openContext();
  ASSERT_NE(context, nullptr);
  ASSERT_TRUE(context->Start().Ok());
  // SDL 3 handles a lost device as the game's loop pumps its events.
  EXPECT_TRUE(waitFor(
      [&] {
        SDL_PumpEvents();
        return !context->Check().Ok();
      },
      20));
  EXPECT_NE(context->Check().Error(), "");
  EXPECT_GT(fs::file_size(output), 0u) << "it failed before it played";
  EXPECT_LE(fs::file_size(output), room);
}

// The start-up path in its own process, on a folder standing in for the embedded files.
struct ProbeRun {
  int status;
  std::string err;
};

ProbeRun probe(const fs::path& folder, const std::string& file,
               const std::string& driver = "dummy") {
  const fs::path err = folder.parent_path() / (folder.filename().string() + ".err");
  const std::string command = "SDL_AUDIODRIVER='" + driver + "' '" + KOLVEX_LOAD_SOUND_PROBE +
                              "' '" + folder.string() + "' '" + file + "' >/dev/null 2>'" +
                              err.string() + "'";
  const int status = std::system(command.c_str());
  ProbeRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, {}};
  const auto text = readBytes(err);
  run.err.assign(text.begin(), text.end());
  fs::remove(err);
  return run;
}

struct FatalCase {
  const char* name;
  const char* file;    // asked for, under the folder
  const char* driver;  // SDL_AUDIODRIVER
  const char* line;    // the line after the date and time, as a regular expression
};

void PrintTo(const FatalCase& c, std::ostream* os) {
  *os << c.name;
}

class StartUpFailure : public ::testing::TestWithParam<FatalCase> {};

TEST_P(StartUpFailure, EndsWithOneFatalLineAndStatus1) {
  const FatalCase& c = GetParam();
  TempDir dir;
  const fs::path tree = dir.Path() / "tree";
  const auto good = readBytes(data / "chirps_44k.mp3");
  writeBytes(tree / "sounds/good.mp3", good);
  writeBytes(tree / "sounds/garbage.mp3", std::vector<unsigned char>(4000, 0x5a));
  writeBytes(tree / "sounds/truncated.mp3",
             std::vector<unsigned char>(good.begin(), good.begin() + good.size() / 2));
  writeBytes(tree / "sounds/empty.mp3", {});

  const ProbeRun run = probe(tree, c.file, c.driver);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(std::regex_match(run.err, testing::fatalLinePattern(c.line))) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpFailure,
    ::testing::Values(
        FatalCase{"MissingFile", "sounds/missing.mp3", "dummy",
                  "Failed to read embedded file: open sounds/missing\\.mp3: file does not exist"},
        FatalCase{"GarbageBytes", "sounds/garbage.mp3", "dummy", "Failed to decode MP3: .+"},
        FatalCase{"TruncatedFile", "sounds/truncated.mp3", "dummy", "Failed to decode MP3: .+"},
        FatalCase{"EmptyFile", "sounds/empty.mp3", "dummy", "Failed to decode MP3: .+"},
        FatalCase{"NoAudioDevice", "sounds/good.mp3", "no-such-driver",
                  "Failed to open audio device: .+"}),
    [](const ::testing::TestParamInfo<FatalCase>& test) { return test.param.name; });

TEST(StartUp, LoadsAGoodFileSilently) {
  TempDir dir;
  writeBytes(dir.Path() / "tree/sounds/good.mp3", readBytes(data / "chirps_44k.mp3"));
  const ProbeRun run = probe(dir.Path() / "tree", "sounds/good.mp3");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace kolvex
