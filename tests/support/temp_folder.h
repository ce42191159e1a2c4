// A folder of a test's own under the temporary directory ($TMPDIR), removed
// with everything in it when the object goes, and the files tests read.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vp::testing_support {

class TempFolder {
 public:
  // kEnter makes the folder the current directory while the object lives;
  // the one before comes back when it goes.
  enum Mode { kStayHere, kEnter };

  explicit TempFolder(Mode mode = kStayHere);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
  // Writes a file of raw bytes (the name is taken as raw bytes too); throws
  // when it cannot.
  void Write(std::string_view name, std::string_view bytes) const;
  // Copies one of the program's documentation files (VENDARIS.DOC,
  // PELKAN.DOC) into the folder, or both.
  void CopyDocument(std::string_view name) const;
  void CopyDocuments() const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// The whole file as bytes; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// The source tree's documentation folder (demo/docs).
std::filesystem::path DocsFolder();

}  // namespace vp::testing_support
