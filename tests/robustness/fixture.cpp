#include "fixture.h"

#include <stdlib.h>
#include <valgrind/valgrind.h>

#include <fstream>
#include <stdexcept>

namespace vp::robustness {

bool UnderSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

bool UnderValgrind() { return RUNNING_ON_VALGRIND != 0; }

long EnvNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return fallback;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  return end != nullptr && *end == '\0' ? n : fallback;
}

TempDir::TempDir(bool enter) {
  const std::string tmpl = (std::filesystem::temp_directory_path() / "vp-robust-XXXXXX").string();
  std::string buf = tmpl;
  if (mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = buf;
  if (enter) {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!previous_.empty()) std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, std::string_view bytes) const {
  std::ofstream out(path_ / name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + (path_ / name).string());
}

void TempDir::CopyDocs() const {
  for (const char* name : {"VENDARIS.DOC", "PELKAN.DOC"})
    std::filesystem::copy_file(DocsFolder() / name, path_ / name,
                               std::filesystem::copy_options::overwrite_existing);
}

std::filesystem::path DocsFolder() {
  return std::filesystem::path(VP_TEST_DATA_DIR).parent_path().parent_path() / "demo" / "docs";
}

}  // namespace vp::robustness
