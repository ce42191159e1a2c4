// Folders and files for the robustness tests, and the build's settings that
// cut the long cases down (sanitizers, valgrind).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace vp::robustness {

// True in a build with the address sanitizer, and when run under valgrind.
bool UnderSanitizer();
bool UnderValgrind();

// A whole number from the environment, or fallback when unset or bad.
long EnvNumber(const char* name, long fallback);

// The size of a long case: n, or the smaller under_valgrind there.
inline long CutDown(long n, long under_valgrind) { return UnderValgrind() ? under_valgrind : n; }

// A fresh folder under the temporary directory, removed with everything in
// it when the object goes. With enter set, it is the current directory
// meanwhile.
class TempDir {
 public:
  explicit TempDir(bool enter = false);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // Writes a file of raw bytes (the name is taken as raw bytes too).
  void Write(const std::string& name, std::string_view bytes) const;
  // Copies the program's two documentation files into the folder.
  void CopyDocs() const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// The source tree's documentation folder.
std::filesystem::path DocsFolder();

}  // namespace vp::robustness
