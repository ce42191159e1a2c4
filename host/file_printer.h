// The printer of the real program: printer 0 writes into a file, a printer
// device or the standard input of a command, and its status bytes report what
// really happens to the bytes.
//
//   target "PATH"      a file, created when missing and appended to;
//   target "/dev/..."  a device (parallel or USB printer), never created;
//   target "|COMMAND"  COMMAND run by /bin/sh -c with its standard input a
//                      pipe; its standard output and error go to /dev/null
//                      unless the command redirects them itself.
//
// Statuses (bits as the printer service gives them):
//   status request  144 ready, 16 busy (a pipe or device that takes no byte
//                   now), 200 switched off (the target cannot be opened),
//                   56 out of paper (the disk was full), 8 I/O error (a closed
//                   pipe or any other write error);
//   print           144 taken; 201, 57, 9 for the conditions above with the
//                   time-out bit set; 17 when a busy target did not take the
//                   character within a short wait.
// A failed condition stays until it is tried again, at most four times a
// second by the monotonic clock: only then is the target reopened, so polling
// loops stay cheap and printing goes on once the condition has cleared. A
// command that has exited or closed its input is different: it stays an I/O
// error while calls keep coming, and is started anew only by the first call
// after a second without any (so a status window stays until ESC, and a
// command that cannot read never looks as if it printed). A file target
// deleted or renamed while open is opened anew at its path (checked at most
// four times a second). A full disk cannot be seen without writing: once it
// has rested, a status request reads ready and the next print finds out
// again. Every character is written through to the target before the call
// returns, whole or not at all: a file size limit (ulimit -f) that has no
// room left for all of a character's bytes refuses it as out of paper
// without writing any of them.
//
// A print run holds the target: a file or device target is locked (flock,
// exclusive) from the first call of a run until the printer has been left
// uncalled for kRunRest, so that the text of two programs printing to the
// same file or device at once cannot mix. Another printer on the same target
// reads as busy meanwhile (16; a print 17 after a short wait), which a
// printing program waits out without a word. The lock is only advisory:
// writers that do not take it are not kept out. A thread of the printer's own
// gives it up after the rest; it runs with every signal blocked.
//
// Finish() (or the destructor) ends the printer: it closes the pipe to a
// command and gives every command started meanwhile kCommandEndWait to end.
// Each command runs in a process group of its own; one still running then is
// ended with its whole group (SIGTERM, SIGKILL a moment later if that is not
// enough), and Finish() says so.
//
// A reader that goes away and a file size limit (ulimit -f, then a full disk:
// out of paper) must not end the program: SIGPIPE and SIGXFSZ are blocked
// around each write and a signal raised by it is taken back, so the process's
// own handling of them (and what started commands inherit) is left as it was.
#pragma once
#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <vendaris/platform/printer.h>

namespace vp::platform {

enum class PrinterEncoding : uint8_t {
  kCp866,  // the character codes as they are
  kUtf8,   // codes from 20h up as their glyph's UTF-8; controls unchanged
};

struct PrinterSettings {
  std::string target = "LPT1.TXT";
  PrinterEncoding encoding = PrinterEncoding::kUtf8;
};

// The values of the command line's "--printer TARGET" and
// "--printer-encoding cp866|utf-8". Each stores an accepted value in settings
// and returns an empty string, or returns the reason for refusing it.
std::string SetPrinterTarget(PrinterSettings& settings, std::string_view value);
std::string SetPrinterEncoding(PrinterSettings& settings, std::string_view value);

// The bytes that stand for character code ch in the encoding.
std::string EncodePrinterChar(uint8_t ch, PrinterEncoding encoding);

class FilePrinter final : public PrinterBios {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // How long a failed target rests before it is tried again; also how often
  // a file target's name is checked against the open file.
  static constexpr std::chrono::milliseconds kRetryInterval{250};
  // How long the program must leave the printer uncalled before a command
  // that has gone is started anew.
  static constexpr std::chrono::milliseconds kCommandRest{1000};
  // How long the printer must be left uncalled before a print run is over
  // and the lock on its target is given up.
  static constexpr std::chrono::milliseconds kRunRest{250};
  // How long the commands get to end once their input is closed at the end.
  static constexpr std::chrono::seconds kCommandEndWait{1};

  // clock defaults to std::chrono::steady_clock; tests pass their own.
  explicit FilePrinter(PrinterSettings settings = {}, Clock clock = {});
  ~FilePrinter() override;
  FilePrinter(const FilePrinter&) = delete;
  FilePrinter& operator=(const FilePrinter&) = delete;

  // Only printer 0 exists; any other number reads as switched off.
  uint8_t Status(uint8_t printer) override;
  uint8_t Print(uint8_t printer, uint8_t ch) override;

  const PrinterSettings& settings() const { return settings_; }

  // Ends the printer (see the top of this file) and returns what the user
  // should be told of it: empty, or a sentence naming the command that had to
  // be ended. Afterwards the printer reads as switched off; a second call
  // does nothing.
  std::string Finish();

 private:
  enum class Condition : uint8_t { kNone, kOffline, kNoPaper, kIoError };

  // Opens the target when it is not open, after a condition has rested long
  // enough; false while a condition stands.
  bool Usable(std::chrono::steady_clock::time_point now, bool rested);
  // False when the file target's path has been deleted or now names another
  // file than the one open.
  bool PathNamesOpenFile() const;
  // What both calls do first: the target made usable, the run's lock taken
  // (a print waits a moment for it) and the rest of a character begun
  // earlier sent. 0 when the printer can go on, else the status to report
  // (busy or a condition).
  uint8_t Prepare(bool wait_for_lock);
  // Takes the target's lock for a print run unless it is held already or the
  // target cannot be locked; false while another holder keeps it (after a
  // short wait when wait is set).
  bool TakeLock(bool wait);
  void ReleaseLock();
  // The body of the thread that gives the lock up after kRunRest.
  void ReleaseWhenLeftAlone();
  // False when the file's size limit leaves no room for size more bytes.
  bool RoomUnderSizeLimit(size_t size) const;
  bool Open();
  void CloseTarget();
  void Fail(Condition condition);
  // A write error as a condition.
  static Condition FromErrno(int error);
  // The status of a standing condition.
  uint8_t ConditionStatus() const;
  // Writes out bytes, waiting briefly when the target is busy. Returns 0 or an
  // errno value; written counts the bytes that went out.
  int WriteOut(std::string_view bytes, size_t& written);
  // Sends the rest of a character whose first bytes went out earlier.
  int FlushPending();
  // Waits for the closed commands that have ended, without blocking.
  void ReapCommands();
  // Waits for the closed commands at the end and ends what is left; the
  // note for Finish().
  std::string EndCommands();

  PrinterSettings settings_;
  Clock clock_;
  int fd_ = -1;
  pid_t child_ = -1;
  std::vector<pid_t> closed_commands_;  // input closed, not yet waited for
  bool regular_file_ = false;           // the open target is a regular file
  bool lockable_ = false;               // the open target takes a lock
  bool locked_ = false;                 // this printer holds the target's lock
  bool finished_ = false;
  Condition condition_ = Condition::kNone;
  std::chrono::steady_clock::time_point failed_at_{};
  std::chrono::steady_clock::time_point last_call_{};  // of Status or Print
  bool called_ = false;
  std::chrono::steady_clock::time_point checked_at_{};  // the file's name last checked
  std::string pending_;

  // The calls and the lock's thread share all of the above; the mutex, the
  // wake-up and the thread are kept out of this header.
  struct Sync;
  std::unique_ptr<Sync> sync_;
};

}  // namespace vp::platform

#pragma GCC visibility pop
