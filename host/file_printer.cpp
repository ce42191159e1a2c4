#include <vendaris/host/file_printer.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include <vendaris/host/internal/held_write.h>
#include <vendaris/platform/cp866.h>

extern char** environ;

namespace vp::platform {
namespace {

using printer_status::kBusy;
using printer_status::kReady;
using printer_status::kTimeOut;
constexpr uint8_t kOfflineStatus = printer_status::kSwitchedOff;
constexpr uint8_t kNoPaperStatus = printer_status::kOutOfPaper;
constexpr uint8_t kIoErrorStatus = printer_status::kIoError;
// How long a busy pipe or device may take to accept a character.
constexpr int kBusyWaitMs = 20;
// How long a command just started is watched for going at once.
constexpr auto kCommandStartWait = std::chrono::milliseconds(100);
// How long a command that has been sent SIGTERM at the end gets before SIGKILL.
constexpr auto kCommandTermWait = std::chrono::milliseconds(250);
// How often the end looks whether the commands are over.
constexpr auto kEndPoll = std::chrono::milliseconds(5);

bool IsCommand(std::string_view target) { return !target.empty() && target.front() == '|'; }
bool IsDevice(std::string_view target) { return target.starts_with("/dev/"); }
bool IsFile(std::string_view target) { return !IsCommand(target) && !IsDevice(target); }

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Starts /bin/sh -c command with its standard input the read end of a new
// pipe, as the leader of a process group of its own (so that the end can
// reach whatever it starts). Returns the write end (non-blocking) or -1.
int StartCommand(const std::string& command, pid_t& pid) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_init(&attr);
  // The command starts with an empty signal mask and SIGPIPE and SIGXFSZ at
  // their defaults, whatever the program has set for itself.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  std::string arg0 = "sh", arg1 = "-c", arg2 = command;
  char* argv[] = {arg0.data(), arg1.data(), arg2.data(), nullptr};
  const int spawned = posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[0]);
  if (spawned != 0) {
    close(ends[1]);
    pid = -1;
    return -1;
  }
  const int flags = fcntl(ends[1], F_GETFL);
  fcntl(ends[1], F_SETFL, flags | O_NONBLOCK);
  return ends[1];
}

}  // namespace

std::string SetPrinterTarget(PrinterSettings& settings, std::string_view value) {
  if (value.empty()) return "the printer target is empty";
  if (value.find('\0') != std::string_view::npos)
    return "the printer target contains a NUL character";
  if (IsCommand(value)) {
    const std::string_view command = value.substr(1);
    const bool blank = std::all_of(command.begin(), command.end(), [](char c) {
      return std::isspace(static_cast<unsigned char>(c)) != 0;
    });
    if (blank) return "the printer command after '|' is empty";
  }
  settings.target = std::string(value);
  return {};
}

std::string SetPrinterEncoding(PrinterSettings& settings, std::string_view value) {
  const std::string name = Lower(value);
  if (name == "cp866") {
    settings.encoding = PrinterEncoding::kCp866;
  } else if (name == "utf-8" || name == "utf8") {
    settings.encoding = PrinterEncoding::kUtf8;
  } else {
    return "unknown printer encoding '" + std::string(value) + "' (cp866 or utf-8)";
  }
  return {};
}

std::string EncodePrinterChar(uint8_t ch, PrinterEncoding encoding) {
  // Codes below 20h are the printer's controls (CR, LF, FF, ...) in both encodings.
  if (encoding == PrinterEncoding::kCp866 || ch < 0x20)
    return std::string(1, static_cast<char>(ch));
  std::string out;
  AppendUtf8(out, kCp866Glyphs[ch]);
  return out;
}

struct FilePrinter::Sync {
  std::mutex mutex;
  std::condition_variable wake;  // the lock taken, or the printer finished
  std::thread releaser;          // started with the first lock
};

FilePrinter::FilePrinter(PrinterSettings settings, Clock clock)
    : settings_(std::move(settings)), clock_(std::move(clock)), sync_(std::make_unique<Sync>()) {
  if (!clock_) clock_ = [] { return std::chrono::steady_clock::now(); };
}

FilePrinter::~FilePrinter() { Finish(); }

std::string FilePrinter::Finish() {
  {
    const std::lock_guard guard(sync_->mutex);
    if (finished_) return {};
    finished_ = true;
  }
  sync_->wake.notify_all();
  if (sync_->releaser.joinable()) sync_->releaser.join();
  const std::lock_guard guard(sync_->mutex);
  if (fd_ >= 0 && !pending_.empty()) FlushPending();
  CloseTarget();
  return EndCommands();
}

uint8_t FilePrinter::Prepare(bool wait_for_lock) {
  const auto now = clock_();
  const bool rested = called_ && now - last_call_ >= kCommandRest;
  called_ = true;
  last_call_ = now;
  if (!Usable(now, rested)) return ConditionStatus();
  if (!TakeLock(wait_for_lock)) return kBusy;
  if (pending_.empty()) return 0;
  const int error = FlushPending();
  if (error == EAGAIN) return kBusy;
  if (error != 0) {
    Fail(FromErrno(error));
    return ConditionStatus();
  }
  return 0;
}

uint8_t FilePrinter::Status(uint8_t printer) {
  const std::lock_guard guard(sync_->mutex);
  if (printer != 0 || finished_) return kOfflineStatus;
  if (const uint8_t status = Prepare(false); status != 0) return status;
  pollfd target{fd_, POLLOUT, 0};
  if (poll(&target, 1, 0) < 0) return kBusy;  // interrupted: ask again
  if ((target.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
    Fail(Condition::kIoError);  // for a pipe: the reader has gone
    return ConditionStatus();
  }
  return (target.revents & POLLOUT) != 0 ? kReady : kBusy;
}

uint8_t FilePrinter::Print(uint8_t printer, uint8_t ch) {
  const std::lock_guard guard(sync_->mutex);
  if (printer != 0 || finished_) return kOfflineStatus | kTimeOut;
  if (const uint8_t status = Prepare(true); status != 0) return status | kTimeOut;
  const std::string bytes = EncodePrinterChar(ch, settings_.encoding);
  // A size limit would cut the character: it is refused whole, as the limit
  // refuses a single byte (a single byte needs no look).
  if (bytes.size() > 1 && !RoomUnderSizeLimit(bytes.size())) {
    Fail(Condition::kNoPaper);
    return ConditionStatus() | kTimeOut;
  }
  size_t written = 0;
  const int error = WriteOut(bytes, written);
  if (written > 0) {
    // The character has begun: it counts as taken, and its remaining bytes
    // go out before anything else.
    pending_ = bytes.substr(written);
    if (error != 0 && error != EAGAIN) Fail(FromErrno(error));
    return kReady;
  }
  if (error == EAGAIN) return kBusy | kTimeOut;
  if (error != 0) {
    Fail(FromErrno(error));
    return ConditionStatus() | kTimeOut;
  }
  return kReady;
}

bool FilePrinter::Usable(std::chrono::steady_clock::time_point now, bool rested) {
  if (condition_ != Condition::kNone) {
    // A command that has gone is started anew only once the program has
    // left the printer alone for a while: while it keeps calling (a status
    // window waiting for ESC) the failure stands, so it is not hidden by a
    // fresh command that swallows a few characters and goes again.
    const bool command_gone = condition_ == Condition::kIoError && IsCommand(settings_.target);
    if (command_gone ? !rested : now - failed_at_ < kRetryInterval) return false;
    // Time to try again: from a fresh start of the target.
    CloseTarget();
    condition_ = Condition::kNone;
  }
  if (fd_ >= 0 && IsFile(settings_.target) && now - checked_at_ >= kRetryInterval) {
    // A file deleted or renamed under the printer would swallow everything
    // printed after: when the name no longer leads to the open file, the
    // file is opened (created) anew.
    checked_at_ = now;
    if (!PathNamesOpenFile()) CloseTarget();
  }
  if (fd_ < 0) {
    if (!Open()) {
      Fail(Condition::kOffline);
      return false;
    }
    checked_at_ = now;
  }
  return condition_ == Condition::kNone;  // a command may have gone at once
}

bool FilePrinter::TakeLock(bool wait) {
  if (!lockable_ || locked_) return true;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyWaitMs);
  for (;;) {
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) break;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      // A target that cannot be locked (a file system without locks) is
      // printed to without one.
      lockable_ = false;
      return true;
    }
    if (!wait || std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  locked_ = true;
  if (!sync_->releaser.joinable()) {
    // The thread starts with every signal blocked: the program's handlers
    // run on its own thread, never on this one.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    try {
      sync_->releaser = std::thread([this] { ReleaseWhenLeftAlone(); });
    } catch (const std::system_error&) {
      // Without the thread nothing would give the lock up between runs:
      // this target is printed to without one.
      ReleaseLock();
      lockable_ = false;
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
  sync_->wake.notify_all();
  return true;
}

void FilePrinter::ReleaseLock() {
  if (locked_ && fd_ >= 0) flock(fd_, LOCK_UN);
  locked_ = false;
}

void FilePrinter::ReleaseWhenLeftAlone() {
  std::unique_lock guard(sync_->mutex);
  while (!finished_) {
    if (!locked_) {
      sync_->wake.wait(guard);
      continue;
    }
    // By the printer's clock, as the calls are timed.
    const auto left_alone = clock_() - last_call_;
    if (left_alone >= kRunRest) {
      ReleaseLock();
      continue;
    }
    sync_->wake.wait_for(guard, kRunRest - left_alone);
  }
}

bool FilePrinter::RoomUnderSizeLimit(size_t size) const {
  if (!regular_file_) return true;  // the limit is on regular files only
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
  // The target is appended to: what it may still take is the limit less its size.
  struct stat open_file {};
  if (fstat(fd_, &open_file) != 0) return true;
  const auto length = static_cast<rlim_t>(std::max<off_t>(open_file.st_size, 0));
  return length <= limit.rlim_cur && size <= limit.rlim_cur - length;
}

bool FilePrinter::PathNamesOpenFile() const {
  struct stat by_name {
  }, open_file{};
  if (fstat(fd_, &open_file) != 0) return false;
  if (stat(settings_.target.c_str(), &by_name) != 0) return errno != ENOENT && errno != ENOTDIR;
  return by_name.st_dev == open_file.st_dev && by_name.st_ino == open_file.st_ino;
}

bool FilePrinter::Open() {
  const std::string& target = settings_.target;
  if (IsCommand(target)) {
    fd_ = StartCommand(target.substr(1), child_);
    if (fd_ < 0) return false;
    // A command that does not exist, or exits or closes its input at once,
    // would otherwise swallow the first characters into the pipe's buffer
    // and look as if it printed them: it is given a moment to go.
    const auto until = std::chrono::steady_clock::now() + kCommandStartWait;
    while (std::chrono::steady_clock::now() < until) {
      pollfd pipe_end{fd_, POLLOUT, 0};
      if (poll(&pipe_end, 1, 0) > 0 && (pipe_end.revents & (POLLERR | POLLHUP)) != 0) {
        Fail(Condition::kIoError);
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // Non-blocking, so that a named pipe without a reader or a busy device
  // cannot stop the program; a device node is never created.
  int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  if (!IsDevice(target)) flags |= O_CREAT;
  fd_ = open(target.c_str(), flags, 0666);
  if (fd_ < 0) return false;
  struct stat open_file {};
  regular_file_ = fstat(fd_, &open_file) == 0 && S_ISREG(open_file.st_mode);
  lockable_ = true;
  return true;
}

void FilePrinter::CloseTarget() {
  if (fd_ >= 0) close(fd_);  // gives the lock up with it
  fd_ = -1;
  locked_ = false;
  lockable_ = false;
  regular_file_ = false;
  if (child_ > 0) closed_commands_.push_back({child_});
  child_ = -1;
  ReapCommands();
}

void FilePrinter::ReapCommands() {
  std::erase_if(closed_commands_, [](pid_t pid) {
    const pid_t r = waitpid(pid, nullptr, WNOHANG);
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

namespace {

// Whether a process group still has a member that has not died (a zombie
// waits only for its parent and does nothing). Read from /proc; without it
// the group counts as gone.
bool GroupHasLiving(pid_t group) {
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return false;
  bool living = false;
  while (const dirent* entry = readdir(proc)) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const size_t name_end = line.rfind(')');
    if (name_end == std::string::npos) continue;
    std::istringstream fields(line.substr(name_end + 1));
    char state = 0;
    long parent = 0, pgrp = 0;
    if (!(fields >> state >> parent >> pgrp)) continue;
    if (pgrp == group && state != 'Z' && state != 'X') {
      living = true;
      break;
    }
  }
  closedir(proc);
  return living;
}

}  // namespace

std::string FilePrinter::EndCommands() {
  using std::chrono::steady_clock;
  // A command's shell that has ended is left unwaited for until the end is
  // over: its pid, and with it the id of its process group, stay its own, so
  // that a signal to the group cannot reach anyone else.
  const auto ended = [](pid_t pid) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
      return errno == ECHILD;
    return info.si_pid == pid;
  };
  const auto wait_for = [&](steady_clock::duration how_long) {
    const auto deadline = steady_clock::now() + how_long;
    while (!std::all_of(closed_commands_.begin(), closed_commands_.end(), ended) &&
           steady_clock::now() < deadline)
      std::this_thread::sleep_for(kEndPoll);
  };
  wait_for(kCommandEndWait);
  std::vector<pid_t> running;
  std::copy_if(closed_commands_.begin(), closed_commands_.end(), std::back_inserter(running),
               [&](pid_t pid) { return !ended(pid); });
  // Still running a second after its input closed: the whole group is ended,
  // stopped members woken so that they take the signal, and what is left of
  // it a moment later killed.
  for (const pid_t pid : running) {
    kill(-pid, SIGTERM);
    kill(-pid, SIGCONT);
  }
  if (!running.empty()) {
    wait_for(kCommandTermWait);
    for (const pid_t pid : running) kill(-pid, SIGKILL);
    wait_for(kCommandEndWait);
  }
  ReapCommands();
  // A killed member dies when it is next scheduled: the end waits (as long
  // as a command's end) until the group has none left, so that nothing of
  // the command outlives the program.
  const auto deadline = steady_clock::now() + kCommandEndWait;
  for (const pid_t pid : running) {
    while (GroupHasLiving(pid) && steady_clock::now() < deadline)
      std::this_thread::sleep_for(kEndPoll);
  }
  if (running.empty()) return {};
  return "the printer command '" + settings_.target.substr(1) + "' was still running " +
         std::to_string(kCommandEndWait.count()) + " s after its input was closed; it was ended";
}

void FilePrinter::Fail(Condition condition) {
  condition_ = condition;
  failed_at_ = clock_();
}

FilePrinter::Condition FilePrinter::FromErrno(int error) {
  // A file size limit (EFBIG) is a full disk as far as the printer can tell.
  return error == ENOSPC || error == EDQUOT || error == EFBIG ? Condition::kNoPaper
                                                              : Condition::kIoError;
}

uint8_t FilePrinter::ConditionStatus() const {
  switch (condition_) {
    case Condition::kOffline:
      return kOfflineStatus;
    case Condition::kNoPaper:
      return kNoPaperStatus;
    case Condition::kIoError:
      return kIoErrorStatus;
    case Condition::kNone:
      break;
  }
  return kReady;
}

int FilePrinter::WriteOut(std::string_view bytes, size_t& written) {
  written = 0;
  bool waited = false;
  while (written < bytes.size()) {
    const ssize_t n = WriteHoldingSignals(fd_, bytes.data() + written, bytes.size() - written);
    if (n > 0) {
      written += static_cast<size_t>(n);
      continue;
    }
    if (n == 0) return EIO;  // nothing taken and no reason given
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    if (waited) return EAGAIN;
    waited = true;
    pollfd target{fd_, POLLOUT, 0};
    poll(&target, 1, kBusyWaitMs);
  }
  return 0;
}

int FilePrinter::FlushPending() {
  size_t written = 0;
  const int error = WriteOut(pending_, written);
  pending_.erase(0, written);
  return error;
}

}  // namespace vp::platform
