// The DOS services on this platform's real filesystem: the current directory,
// the directory search, text files read line by line, byte files, and the
// program's exit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vp::platform {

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
inline constexpr int kDosDiskFull = 101;  // the run-time's "disk write error"

// Directory search attributes.
inline constexpr uint8_t kAttrReadOnly = 0x01, kAttrHidden = 0x02, kAttrSystem = 0x04,
                         kAttrVolume = 0x08, kAttrDirectory = 0x10, kAttrArchive = 0x20;

// The search record of find-first/find-next.
struct SearchRec {
  uint8_t attr = 0;
  int64_t size = 0;   // wide enough for files of 2 GiB and more
  std::string name;   // CP866, at most 12 characters
  // The search in progress (filled by FindFirst, advanced by FindNext).
  std::vector<std::string> matches;  // native names in order
  std::filesystem::path dir;
  uint8_t mask_attr = 0;
  size_t next = 0;
};

// A text file opened for reading. Open failures and read errors are reported
// through the results, never by stopping the program.
class TextFile {
 public:
  TextFile();
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Opens a regular file for reading; refuses directories, FIFOs and devices.
  // Returns kDosOk or a DOS error code.
  int Open(const std::filesystem::path& path);
  bool is_open() const;
  // End-of-file test: true at the physical end or at a 1Ah character.
  // error receives kDosOk or an I/O error code.
  bool Eof(int& error);
  // Reads one line. A line ends at CR (a LF right after it is skipped) or at
  // a bare LF; at most 255 characters are kept, the rest of the line skipped.
  // Returns kDosOk or an I/O error code.
  int ReadLine(std::string& line);
  void Close();

  // Test hook: make the next read (Eof or ReadLine) fail with this code.
  void InjectError(int code) { injected_error_ = code; }

 private:
  int Fill(int& error);
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int injected_error_ = 0;
};

// A file of bytes, read or written one byte at a time with an error result.
class ByteFile {
 public:
  ByteFile();
  ~ByteFile();
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;

  int OpenRead(const std::filesystem::path& path);
  int Create(const std::filesystem::path& path);  // truncates, opens for writing
  bool is_open() const;
  // kDosOk, or an error code (reading past the end is an error too).
  int Read(uint8_t& byte);
  int Write(uint8_t byte);
  // Closing a file that is not open does nothing. Returns a write-back error.
  int Close();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class Dos {
 public:
  virtual ~Dos() = default;
  // Current directory of a drive (0 the default) as DOS gives it: a CP866
  // path without the drive letter's colon... on this platform the native path
  // converted to CP866 ("?" for characters CP866 lacks). Long paths are kept whole.
  virtual std::string CurrentDirectory(uint8_t drive);
  // Find-first with an attribute mask; the pattern is a directory path plus a
  // mask ("*.*" matches every name). Regular files come in name order;
  // subdirectories only when the mask has kAttrDirectory; names beginning
  // with a dot count as hidden. Returns kDosOk or an error (no match is
  // kDosNoMoreFiles or kDosFileNotFound).
  virtual int FindFirst(const std::string& pattern, uint8_t attr, SearchRec& rec);
  virtual int FindNext(SearchRec& rec);
  // Ends the program with an exit code (throws ProgramExit).
  [[noreturn]] virtual void Exit(int code);
  // The native path for a CP866 name given by the program.
  virtual std::filesystem::path NativePath(const std::string& cp866_name);
};

// The 12-character DOS name shown for a native file name (CP866, "?" for
// characters CP866 lacks; longer names shortened the same way on every run).
std::string DosName(const std::string& native_name);

}  // namespace vp::platform
