// The DOS services as the packages see them: the current directory, the
// directory search, text files read line by line, byte files, and the
// program's exit. They work on the host's real file system
// (host/dos.cpp). Paths of the host are handed over as HostPath, which holds
// their bytes, so that this header (and every header that includes it) does
// without <filesystem>.
#pragma once

#include <vendaris/platform/config.h>

// The open files' insides (host/dos.cpp), declared outside the exported part
// below: none of them is the library's API.
namespace vp::platform::host {
struct TextFileState;
struct ByteFileState;
}  // namespace vp::platform::host

#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vp::platform {

// A path of the host's file system, as the bytes the system takes (a Linux
// path is a byte string, so nothing is lost). It is made from a std::string,
// a C string or a std::filesystem::path (anything whose native() gives a
// std::string), so callers that hold a std::filesystem::path pass it as it is.
class HostPath {
 public:
  HostPath() = default;
  HostPath(std::string native) : native_(std::move(native)) {}
  HostPath(const char* native) : native_(native) {}
  template <class Path>
  requires requires(const Path& p) {
    { p.native() } -> std::convertible_to<const std::string&>;
  }
  HostPath(const Path& path) : native_(path.native()) {}

  const std::string& native() const { return native_; }
  const char* c_str() const { return native_.c_str(); }
  bool empty() const { return native_.empty(); }
  friend bool operator==(const HostPath&, const HostPath&) = default;

 private:
  std::string native_;
};

// Thrown by Dos::Exit: unwinds to main so that destructors run and the
// terminal is restored; main returns `code`.
struct ProgramExit {
  int code;
};

// DOS error codes used here.
inline constexpr int kDosOk = 0;
inline constexpr int kDosFileNotFound = 2;
inline constexpr int kDosPathNotFound = 3;
inline constexpr int kDosAccessDenied = 5;
inline constexpr int kDosNoMoreFiles = 18;
inline constexpr int kDosReadFault = 30;
inline constexpr int kDosWriteFault = 29;
inline constexpr int kDosDiskRead = 100;  // the run-time's "disk read error": read past the end
inline constexpr int kDosDiskFull = 101;  // the run-time's "disk write error"
inline constexpr int kDosFileNotOpen = 103;

// Directory search attributes.
inline constexpr uint8_t kAttrReadOnly = 0x01, kAttrHidden = 0x02, kAttrSystem = 0x04,
                         kAttrVolume = 0x08, kAttrDirectory = 0x10, kAttrArchive = 0x20;

// The search record of find-first/find-next.
struct SearchRec {
  uint8_t attr = 0;
  int64_t size = 0;  // wide enough for files of 2 GiB and more
  std::string name;  // CP866, at most 12 characters
  // The most matches that one read of the directory keeps: the first ones
  // in name order. A caller that knows how many records it will step
  // through sets it before FindFirst, so that a large directory is read once
  // and only that many names are held. A search that steps past them reads
  // the directory again for the next ones, twice as many each time. 0 keeps
  // every match in one read.
  size_t batch = 0;
  // The search in progress (filled by FindFirst, advanced by FindNext).
  std::vector<std::string> matches;  // native names in order, from `next` on still to come
  HostPath dir;
  std::string mask;
  uint8_t mask_attr = 0;
  size_t next = 0;
  size_t keep = 0;    // the most names the next read keeps (0: all)
  bool more = false;  // the directory may hold matches after the last of `matches`
};

// Called between the bounded steps of every long read: before each block a
// text file reads (4 KiB, or 1 MiB while it skips the rest of a line longer
// than it keeps) and every few hundred directory entries. The
// terminal machine gives one that services its pending signals, so that a
// signal that ends the program takes effect within a fraction of a second
// even in a line gigabytes long; it may throw to unwind the program. An
// empty hook is never called.
using InterruptHook = std::function<void()>;

// A text file opened for reading. Open failures and read errors are reported
// through the results, never by stopping the program.
class TextFile {
 public:
  TextFile();
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Opens a regular file for reading; refuses directories, FIFOs and devices
  // (kDosAccessDenied) without opening them, so a FIFO never blocks. A missing
  // file gives kDosFileNotFound, a missing folder kDosPathNotFound.
  // Returns kDosOk or a DOS error code. interrupt is called between the
  // blocks that the file's reads take in.
  int Open(const HostPath& path, InterruptHook interrupt = {});
  bool is_open() const;
  // End-of-file test: true at the physical end or at a 1Ah character (which
  // is never consumed). error receives kDosOk or an I/O error code; on an
  // error the result is true.
  bool Eof(int& error);
  // Reads one line. A line ends at CR (a LF right after it is skipped) or at
  // a bare LF; at most 255 characters are kept, the rest of the line skipped
  // at the speed of reading.
  // Returns kDosOk or an I/O error code.
  int ReadLine(std::string& line);
  void Close();

  // Test hook: make the next read (Eof or ReadLine) fail with this code.
  void InjectError(int code) { injected_error_ = code; }

 private:
  int Fill(int& error, bool skipping = false);
  InterruptHook interrupt_;
  std::unique_ptr<host::TextFileState> impl_;
  int injected_error_ = 0;
};

// A file of bytes, read or written one byte at a time with an error result.
// Writes are not buffered: every Write hands its byte to the system at once,
// so a failing write (a full disk, /dev/full) is reported by that Write
// itself. Reads are buffered.
class ByteFile {
 public:
  ByteFile();
  ~ByteFile();
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;

  // Both refuse a directory (kDosAccessDenied) and never block on a FIFO.
  // An open file is closed first.
  int OpenRead(const HostPath& path);
  int Create(const HostPath& path);  // truncates, opens for writing
  bool is_open() const;
  // kDosOk, or an error code: reading past the end gives kDosDiskRead, a
  // full disk kDosDiskFull, another failure kDosReadFault or kDosWriteFault,
  // a file that is not open (or not open that way) kDosFileNotOpen.
  int Read(uint8_t& byte);
  int Write(uint8_t byte);
  // Closing a file that is not open does nothing. Returns a write-back error.
  int Close();

 private:
  std::unique_ptr<host::ByteFileState> impl_;
};

class Dos {
 public:
  virtual ~Dos() = default;
  // The hook that the directory reads here call, and that the program hands
  // to the text files it opens.
  void SetInterruptHook(InterruptHook hook) { interrupt_ = std::move(hook); }
  const InterruptHook& interrupt_hook() const { return interrupt_; }
  // Current directory of a drive (0 the default), as the file list names it:
  // the native path converted to CP866 ("?" for characters CP866 lacks), with
  // no drive letter. Long paths are kept whole. A current directory that has
  // been removed gives ".".
  virtual std::string CurrentDirectory(uint8_t drive);
  // Find-first with an attribute mask; the pattern is a directory path plus a
  // mask with the DOS wildcards * and ? ("*.*" matches every name, with a dot
  // or without; letters match in either case). Regular files come in name
  // order (byte order of the native names); subdirectories only when the mask
  // has kAttrDirectory; names beginning with a dot count as hidden and come
  // only when the mask has kAttrHidden; other kinds of entry never come. The
  // record's name is DosName() of the native name, its size 64-bit. The
  // pattern is taken whole, however long; its directory part is resolved by
  // NativePath, so the lossy CP866 form of the current directory finds the
  // real one. A record's size and attributes are looked up when it is handed
  // out, and an entry gone by then is passed over. Returns kDosOk or an error
  // (no match is kDosNoMoreFiles, a missing directory kDosPathNotFound).
  virtual int FindFirst(const std::string& pattern, uint8_t attr, SearchRec& rec);
  virtual int FindNext(SearchRec& rec);
  // Ends the program with an exit code (throws ProgramExit).
  [[noreturn]] virtual void Exit(int code);
  // The native path for a CP866 name given by the program: a backslash
  // separates folders like "/", a drive letter ("C:") is dropped, a path that begins
  // with CurrentDirectory(0) (lossy as it may be) continues from the real
  // current directory, and a last component that does not exist as written
  // is matched against the folder's names without regard to letter case.
  virtual HostPath NativePath(const std::string& cp866_name);

  // Test hook: read directories as on a file system that gives no entry
  // types, so that every entry is looked up.
  void SetEntryTypesUnknown(bool unknown) { entry_types_unknown_ = unknown; }

 private:
  // Reads the directory of the search into rec.matches: the first rec.keep
  // matches (every one when 0) whose names come after `after` (all when
  // null), in order. False when the directory cannot be read.
  bool ReadMatches(SearchRec& rec, const std::string* after);

  InterruptHook interrupt_;
  bool entry_types_unknown_ = false;
};

// The DOS name of at most 12 characters shown for a native file name: CP866,
// "?" for a character CP866 lacks and for each invalid UTF-8 byte; a longer
// name becomes its first nine characters, "~" and its last two (the same on
// every run).
std::string DosName(const std::string& native_name);

}  // namespace vp::platform

#pragma GCC visibility pop
