// The file list of the ФАЙЛЫ command reads the current folder through the DOS
// directory search and keeps its first 200 entries. Measured here on folders
// of 20,000 and 100,000 empty files: the time of the read (the best of a few
// runs, in this process, the folder's entries in the kernel's caches; a plain
// readdir loop over the folder beside each, the kernel's share) and the
// peak resident memory of a child process that reads the folder and ends,
// against the same child reading an empty folder.
#include "bench/files_bench.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <vendaris/platform/dos.h>
#include "demo/program.h"

namespace vp::bench {
namespace {

namespace fs = std::filesystem;

// A folder of `count` empty files, removed when it goes. The names are of
// several lengths and come in no order, as in a real folder.
struct Folder {
  fs::path path;
  explicit Folder(int count) {
    char tmpl[] = "/tmp/vp-bench-files-XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = tmpl;
    for (int i = 0; i < count; ++i) {
      const unsigned key = static_cast<unsigned>(i) * 2654435761u;
      char name[64];
      std::snprintf(name, sizeof name, "%08x%.*s.%03d", key, static_cast<int>(key % 24),
                    "_a_longer_name_than_dos_", i % 1000);
      const int fd = ::open((path / name).c_str(), O_CREAT | O_WRONLY | O_EXCL | O_CLOEXEC, 0644);
      if (fd < 0) throw std::runtime_error("cannot create a file in " + path.string());
      ::close(fd);
    }
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
};

// The pattern the file list searches: the folder's DOS form and "*.*".
std::vector<demo::DirectoryEntry> List(platform::Dos& dos) {
  return demo::ListDirectory(dos, dos.CurrentDirectory(0) + "\\*.*");
}

// Runs fn in `folder` as the current directory.
template <typename Fn>
auto InFolder(const fs::path& folder, Fn fn) {
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  struct Back {
    fs::path to;
    ~Back() {
      std::error_code ec;
      fs::current_path(to, ec);
    }
  } back{previous};
  return fn();
}

double MsBetween(std::chrono::steady_clock::time_point t0,
                 std::chrono::steady_clock::time_point t1) {
  return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// Every entry of the current folder read and counted, nothing more.
long ReadAlone() {
  DIR* d = ::opendir(".");
  if (d == nullptr) throw std::runtime_error("cannot read the folder");
  long n = 0;
  while (::readdir(d) != nullptr) ++n;
  ::closedir(d);
  return n;
}

FileListTime Time(const Folder& folder, int files, int runs) {
  std::vector<double> ms;
  double readdir_best = 0;
  InFolder(folder.path, [&] {
    platform::Dos dos;
    for (int r = 0; r < runs; ++r) {
      const auto t0 = std::chrono::steady_clock::now();
      if (ReadAlone() != files + 2) throw std::runtime_error("the folder lost files");
      const auto t1 = std::chrono::steady_clock::now();
      const auto entries = List(dos);
      const auto t2 = std::chrono::steady_clock::now();
      if (entries.size() != static_cast<size_t>(std::min(files, demo::kMaxDirectoryEntries)))
        throw std::runtime_error("the file list did not keep its entries");
      const double alone = MsBetween(t0, t1);
      readdir_best = r == 0 ? alone : std::min(readdir_best, alone);
      ms.push_back(MsBetween(t1, t2));
    }
    return 0;
  });
  std::sort(ms.begin(), ms.end());
  return {files, ms.front(), ms[ms.size() / 2], readdir_best, runs};
}

// The peak resident memory (kB) of `self` reading the folder in a child of
// its own: the lowest of three runs. The child tells its own VmHWM, the high
// mark of the program it runs: the rusage of a child also counts what it
// shared of this process between its fork and its exec.
long PeakKb(const fs::path& self, const fs::path& folder, int files) {
  long best = 0;
  const std::string expected = std::to_string(std::min(files, demo::kMaxDirectoryEntries));
  for (int run = 0; run < 3; ++run) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::execl(self.c_str(), self.c_str(), "--list-folder", folder.c_str(), expected.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
      text.append(buf, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      throw std::runtime_error("the file list's memory run failed");
    const long kb = std::atol(text.c_str());
    if (kb <= 0) throw std::runtime_error("the file list's memory run told no peak");
    if (run == 0 || kb < best) best = kb;
  }
  return best;
}

// This process's VmHWM in kB, 0 when unknown.
long OwnPeakKb() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return 0;
  long kb = 0;
  char line[256];
  while (std::fgets(line, sizeof line, f) != nullptr)
    if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
  std::fclose(f);
  return kb;
}

}  // namespace

int ListFolderForMemory(const fs::path& folder, int expected_entries) {
  const bool right = InFolder(folder, [&] {
    platform::Dos dos;
    return List(dos).size() == static_cast<size_t>(expected_entries);
  });
  std::printf("%ld\n", OwnPeakKb());
  return right ? 0 : 1;
}

FileListFigures MeasureFileList(const fs::path& self) {
  FileListFigures f;
  {
    const Folder folder(20000);
    f.times.push_back(Time(folder, 20000, 11));
  }
  {
    const Folder empty(0);
    f.peak_kb_empty = PeakKb(self, empty.path, 0);
  }
  f.files_for_memory = 100000;
  const Folder folder(f.files_for_memory);
  f.times.push_back(Time(folder, f.files_for_memory, 21));
  f.peak_kb_full = PeakKb(self, folder.path, f.files_for_memory);
  return f;
}

}  // namespace vp::bench
