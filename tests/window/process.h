#pragma once

// Programs the shell tests start and watch, whatever display they use: each dies with the
// tests, its standard error kept in a file.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cat.h"

namespace kolvex::testing {

using namespace std::chrono_literals;
using Duration = std::chrono::milliseconds;

// How long a test holds a key or a button it presses: long enough for several frames.
inline constexpr Duration pressHold = 120ms;

// Whether a program can be found on PATH.
bool onPath(const std::string& program);

// Changes to the environment, each "NAME=value" (set) or "NAME" (unset), made in order.
using Environment = std::vector<std::string>;

// Runs a program with environment changes and no display of ours; gives its exit status
// (nullopt if it ran past the limit and was killed) and standard error.
struct Outcome {
  std::optional<int> status;
  std::string errorOutput;
};
Outcome runAlone(const std::string& executable, const Environment& environment,
                 Duration limit = 10s);

// Runs argv (found on PATH) with the environment changes, standard input empty; gives
// its standard output, or nullopt when it did not end with status 0 within the time.
std::optional<std::string> outputOf(const std::vector<std::string>& argv,
                                    const Environment& environment, Duration limit = 10s);

// A program running in the background with the environment changes, its standard input
// and output /dev/null, standard error in a file; killed when the object goes.
class Program {
 public:
  Program(const std::string& executable, const Environment& environment);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  pid_t Id() const { return pid_; }
  // The exit status (128 + the signal when one ended it), or nullopt if it is still
  // running after the time.
  std::optional<int> WaitForExit(Duration limit);
  bool Running();
  std::string ErrorOutput() const;

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string errorPath_;
};

// For the harnesses' own children: throws with errno's words.
[[noreturn]] void fail(const std::string& what);
std::vector<char*> argvOf(const std::vector<std::string>& args);
// Waits for a child up to the time limit; nullopt while it runs.
std::optional<int> waitChild(pid_t pid, Duration limit);
// A child of the tests dies with them, even when a crash or a time-out ends the tests.
void dieWithParent();
void killChild(pid_t pid);
void changeEnvironment(const Environment& environment);

}  // namespace kolvex::testing
