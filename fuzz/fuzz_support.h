// Helpers of the fuzz targets: the input as a file the platform can open,
// a folder of the program's documentation files, and a check that stops the
// fuzzer with a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace vp::fuzz {

// Stops the run with the failed condition, so that libFuzzer keeps the input.
#define VP_FUZZ_CHECK(condition)                                                         \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)

// An in-memory file holding exactly the input; path() names it for the
// platform's file services (/proc/self/fd/N, a regular file).
class InputFile {
 public:
  InputFile();
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  void Fill(const uint8_t* data, size_t size);
  const std::filesystem::path& path() const { return path_; }

 private:
  int fd_ = -1;
  std::filesystem::path path_;
};

// A folder of its own under the temporary directory with the two
// documentation files, made the current directory; it stays for the run.
std::filesystem::path EnterDocsFolder();

}  // namespace vp::fuzz
