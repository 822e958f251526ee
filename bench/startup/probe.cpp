// Starts a program on a display server and measures it from outside:
//   startup_probe first-frame PROGRAM   ms from exec to the first non-black pixel shown
//   startup_probe run PROGRAM [SECONDS] that, then the CPU share over SECONDS (10 unless
//                                       given) as it starts (the title screen), the share
//                                       over as long after an Enter key (play; only where
//                                       keys can be sent), and the peak resident memory
// The display is sway's when SWAYSOCK is set (Wayland), else the X server of DISPLAY.
// Prints "key=value" words on one line; closes the program as a user would.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "bench/startup/screen.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// utime + stime of a process and all its threads, ended ones too, in seconds: counted in
// clock ticks (10 ms), too coarse for a few percent of a core over 10 s.
double tickSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Fields after the command name, which is in parentheses and may hold spaces.
  std::istringstream rest(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// Time on a CPU of each live thread, in nanoseconds, by thread id (schedstat: exact).
std::map<long, long long> threadNanoseconds(pid_t pid) {
  std::map<long, long long> times;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream in(task.path() / "schedstat");
    long long onCpu = 0;
    if (in >> onCpu) times[std::stol(task.path().filename().string())] = onCpu;
  }
  return times;
}

long peakKilobytes(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// The share of one core the program took over `span`: exact from its threads' times,
// unless a thread ended meanwhile (its time would be lost), then from the clock ticks.
double cpuShare(pid_t pid, std::chrono::seconds span) {
  const double ticksBefore = tickSeconds(pid);
  const std::map<long, long long> before = threadNanoseconds(pid);
  std::this_thread::sleep_for(span);
  const std::map<long, long long> after = threadNanoseconds(pid);
  const double ticksAfter = tickSeconds(pid);
  long long spent = 0;
  for (const auto& [thread, onCpu] : after) {
    const auto earlier = before.find(thread);
    spent += onCpu - (earlier == before.end() ? 0 : earlier->second);
  }
  for (const auto& [thread, onCpu] : before) {
    if (after.count(thread) == 0) return (ticksAfter - ticksBefore) / double(span.count());
  }
  return double(spent) / 1e9 / double(span.count());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: startup_probe first-frame|run PROGRAM [SECONDS]\n");
    return 2;
  }
  const bool full = std::strcmp(argv[1], "run") == 0;
  const std::chrono::seconds span(argc == 4 ? std::atoi(argv[3]) : 10);
  const std::unique_ptr<startup::Screen> screen =
      std::getenv("SWAYSOCK") != nullptr ? startup::openSwayScreen() : startup::openX11Screen();
  if (!screen->Watch()) return 1;

  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execl(argv[2], argv[2], static_cast<char*>(nullptr));
    _exit(127);
  }

  const auto gone = [&] {
    if (waitpid(pid, nullptr, WNOHANG) != pid && Clock::now() - start < 20s) return false;
    std::fprintf(stderr, "startup_probe: %s showed no frame\n", argv[2]);
    return true;
  };
  if (!screen->WaitForFirstFrame(pid, gone)) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return 1;
  }
  const double firstFrameMs =
      std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::printf("first_frame_ms=%.1f", firstFrameMs);

  if (full) {
    std::printf(" cpu_title=%.4f", cpuShare(pid, span));
    if (screen->PressEnter()) std::printf(" cpu_play=%.4f", cpuShare(pid, span));
    std::printf(" peak_kb=%ld", peakKilobytes(pid));
  }
  std::printf("\n");
  std::fflush(stdout);

  screen->Close(pid);
  for (int i = 0; i < 500; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return 0;
    std::this_thread::sleep_for(10ms);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return 1;
}
