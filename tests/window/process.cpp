/*
 * Starts child programs by fork and exec, changing the environment in the child so that the tests'
 * own stays as it was. Output comes back through a pipe in outputOf and through a temporary file
 * in Program, while waitChild turns the way a child ended into one number. A child can be reaped
 * just once, so Program keeps the status it first gets, and its destructor kills only a child that
 * has none.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace kolvex::testing {

namespace {

using Clock = std::chrono::steady_clock;

std::string readAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string temporaryFile(int& fd) {
  char path[] = "/tmp/kolvex-stderr-XXXXXX";
  fd = mkostemp(path, O_CLOEXEC);
  if (fd < 0) fail("mkstemp");
  return path;
}

// In the child: standard input and output from and to /dev/null, standard error to the fd
// (which, like every other of the tests' own, closes on exec).
void redirect(int errorFd) {
  const int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(null, 1);
  // The copies dup2 makes do not close on exec, so the program keeps these three.
  dup2(errorFd, 2);
}

}  // namespace

// Reads errno, so call it straight after the call that failed.
void fail(const std::string& what) {
  throw std::runtime_error(cat(what, ": ", std::strerror(errno)));
}

// The pointers lead into args' own strings, so args must outlive the result; exec needs the null
// at the end.
std::vector<char*> argvOf(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Looks at the child before the clock, so a limit of 0 still notices one that has ended. A child
// killed by SIGKILL (9) gives 128 + 9 = 137; a failing waitpid gives -1.
std::optional<int> waitChild(pid_t pid, Duration limit) {
  const auto end = Clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (done < 0) return -1;
    if (Clock::now() > end) return std::nullopt;
    std::this_thread::sleep_for(5ms);
  }
}

void dieWithParent() {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
}

void killChild(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

void changeEnvironment(const Environment& environment) {
  for (const std::string& change : environment) {
    // Splits at the first equals sign: "A=b=c" sets A to "b=c", and "A=" sets A to nothing rather
    // than unsetting it.
    const auto equals = change.find('=');
    if (equals == std::string::npos) {
      unsetenv(change.c_str());
    } else {
      setenv(change.substr(0, equals).c_str(), change.substr(equals + 1).c_str(), 1);
    }
  }
}

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (access(cat(dir, "/", program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

Outcome runAlone(const std::string& executable, const Environment& environment, Duration limit) {
  Program program(executable, environment);
  Outcome outcome;
  outcome.status = program.WaitForExit(limit);
  outcome.errorOutput = program.ErrorOutput();
  return outcome;
}

std::optional<std::string> outputOf(const std::vector<std::string>& argv,
                                    const Environment& environment, Duration limit) {
  // Close-on-exec, so that only the program's standard output holds the pipe open: a
  // daemon it starts must not keep the read below waiting.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) fail("pipe");
  const pid_t pid = fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    dieWithParent();
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(fds[1], 1);
    changeEnvironment(environment);
    execvp(argv[0].c_str(), argvOf(argv).data());
    // Reached only when exec fails; _exit skips the exit handlers and buffered output copied from
    // the tests.
    _exit(127);
  }
  // While the parent held this end too, the read would never see the end of the output.
  close(fds[1]);
  std::string output;
  const auto end = Clock::now() + limit;
  for (bool open = true; open && Clock::now() < end;) {
    pollfd p{fds[0], POLLIN, 0};
    // Wakes at least every 100 ms to look at the time limit again.
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[65536];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n > 0) output.append(buffer, static_cast<std::size_t>(n));
    open = n > 0;
  }
  close(fds[0]);
  const auto left = std::chrono::duration_cast<Duration>(end - Clock::now());
  const std::optional<int> status = waitChild(pid, std::max(left, Duration(0)));
  if (!status) killChild(pid);
  // An empty status also differs from 0, so a killed child gives nullopt too.
  if (status != 0) return std::nullopt;
  return output;
}

Program::Program(const std::string& executable, const Environment& environment) {
  int errorFd = -1;
  errorPath_ = temporaryFile(errorFd);
  pid_ = fork();
  if (pid_ < 0) fail("fork");
  if (pid_ == 0) {
    dieWithParent();
    redirect(errorFd);
    changeEnvironment(environment);
    execl(executable.c_str(), executable.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(errorFd);
}

Program::~Program() {
  if (!status_) killChild(pid_);
  unlink(errorPath_.c_str());
}

std::optional<int> Program::WaitForExit(Duration limit) {
  // Once the child is reaped, another waitpid would fail and give -1 in place of the real status.
  if (!status_) status_ = waitChild(pid_, limit);
  return status_;
}

bool Program::Running() {
  return !WaitForExit(0ms);
}

std::string Program::ErrorOutput() const {
  return readAll(errorPath_);
}

}  // namespace kolvex::testing
