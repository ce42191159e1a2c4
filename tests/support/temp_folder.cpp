/*
 * Creates a uniquely named folder, fills it with test files and deletes it again. The constructor
 * may also move the whole process into the folder, so the destructor has to move it back before
 * deleting. Failures while setting up or writing throw; those while cleaning up are swallowed.
 */
#include "tests/support/temp_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace vp::testing_support {

namespace fs = std::filesystem;

TempFolder::TempFolder(Mode mode) {
  // `mkdtemp` replaces the X's in place, so after the call `name` holds the real path.
  std::string name = (fs::temp_directory_path() / "vp-test-XXXXXX").string();
  if (::mkdtemp(name.data()) == nullptr)
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + name);
  path_ = name;
  if (mode == kEnter) {
    previous_ = fs::current_path();
    fs::current_path(path_);
  }
}

TempFolder::~TempFolder() {
  // The `error_code` overloads keep the destructor from throwing. `previous_` is empty unless the
  // folder was entered.
  std::error_code ec;
  if (!previous_.empty()) fs::current_path(previous_, ec);
  fs::remove_all(path_, ec);
}

void TempFolder::Write(std::string_view name, std::string_view bytes) const {
  const fs::path file = path_ / name;
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

void TempFolder::CopyDocument(std::string_view name) const {
  fs::copy_file(DocsFolder() / name, path_ / name, fs::copy_options::overwrite_existing);
}

void TempFolder::CopyDocuments() const {
  for (const char* name : {"VENDARIS.DOC", "PELKAN.DOC"}) CopyDocument(name);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path DocsFolder() { return fs::path(VP_SOURCE_DIR) / "demo" / "docs"; }

}  // namespace vp::testing_support
