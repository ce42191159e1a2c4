/*
 * Gives fuzz targets real paths to open: a refillable memory file reached through its descriptor,
 * and a temporary folder that is removed at normal exit.
 */
#include "fuzz_support.h"

#include <sys/mman.h>
#include <unistd.h>

#include <stdexcept>

namespace vp::fuzz {

InputFile::InputFile() {
  fd_ = memfd_create("vp-fuzz-input", 0);
  if (fd_ < 0) throw std::runtime_error("memfd_create failed");
  // The path works only while fd_ stays open in this process.
  path_ = "/proc/self/fd/" + std::to_string(fd_);
}

InputFile::~InputFile() {
  if (fd_ >= 0) close(fd_);
}

void InputFile::Fill(const uint8_t* data, size_t size) {
  // Emptying first drops the old tail: 10 bytes after 100 leave 10.
  VP_FUZZ_CHECK(ftruncate(fd_, 0) == 0);
  size_t done = 0;
  while (done < size) {
    // A write may be short, so the next one resumes at done.
    const ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
    VP_FUZZ_CHECK(n > 0);
    done += static_cast<size_t>(n);
  }
}

namespace {

std::filesystem::path& Folder() {
  static std::filesystem::path folder;
  return folder;
}

void RemoveFolder() {
  std::error_code ec;
  std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
  std::filesystem::remove_all(Folder(), ec);
}

}  // namespace

std::filesystem::path EnterDocsFolder() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vp-fuzz-XXXXXX").string();
  // mkdtemp fills in the X's inside tmpl, so dir is taken afterwards.
  VP_FUZZ_CHECK(mkdtemp(tmpl.data()) != nullptr);
  const std::filesystem::path dir = tmpl;
  const std::filesystem::path docs = std::filesystem::path(VP_SOURCE_DIR) / "demo" / "docs";
  for (const char* name : {"VENDARIS.DOC", "PELKAN.DOC"})
    std::filesystem::copy_file(docs / name, dir / name);
  std::filesystem::current_path(dir);
  Folder() = dir;
  // Registered after Folder()'s static is built, so the handler runs before that path is
  // destroyed.
  std::atexit(RemoveFolder);
  return dir;
}

}  // namespace vp::fuzz
