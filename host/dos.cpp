#include <vendaris/platform/dos.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include <vendaris/host/internal/held_write.h>
#include <vendaris/platform/cp866.h>

namespace vp::platform {

namespace fs = std::filesystem;

namespace {

// The host path as the file system library takes it.
fs::path Fs(const HostPath& path) { return fs::path(path.native()); }

constexpr size_t kMaxDosName = 12;
constexpr size_t kMaxTextLine = 255;
constexpr uint8_t kEofChar = 0x1A;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Directory entries read between two calls of the interrupt hook.
constexpr unsigned kEntriesBetweenInterrupts = 256;

// Calls fn(name, entry type, directory descriptor) for every entry of dir
// but "." and "..": the type is the directory's d_type, DT_UNKNOWN where the
// file system gives none. The C library reads the directory because
// std::filesystem's directory iterator ends the process (std::terminate)
// when the heap runs out while it steps; here a std::bad_alloc reaches the
// caller, as it does when the heap has no room for the C library's buffer
// of the directory. False when the directory cannot be opened or read.
// interrupt, when set, is called every kEntriesBetweenInterrupts entries.
template <typename Fn>
bool ForEachName(const fs::path& dir, const InterruptHook& interrupt, Fn fn) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) {
    if (errno == ENOMEM) throw std::bad_alloc();  // the heap has no room for its buffer
    return false;
  }
  const std::unique_ptr<DIR, int (*)(DIR*)> closer(d, ::closedir);
  for (unsigned count = 1;; ++count) {
    if (interrupt && count % kEntriesBetweenInterrupts == 0) interrupt();
    errno = 0;
    const dirent* e = ::readdir(d);
    if (e == nullptr) return errno == 0;
    const char* name = e->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    fn(name, e->d_type, ::dirfd(d));
  }
}

enum class EntryKind { kFile, kDirectory, kOther };

// What an entry is, links followed: from its directory type where that says
// enough, else looked up. A link that leads nowhere is kOther.
EntryKind KindOf(int dir_fd, const char* name, unsigned char type) {
  switch (type) {
    case DT_REG:
      return EntryKind::kFile;
    case DT_DIR:
      return EntryKind::kDirectory;
    case DT_LNK:
    case DT_UNKNOWN:
      break;
    default:
      return EntryKind::kOther;
  }
  struct stat st {};
  if (::fstatat(dir_fd, name, &st, 0) != 0) return EntryKind::kOther;
  if (S_ISDIR(st.st_mode)) return EntryKind::kDirectory;
  return S_ISREG(st.st_mode) ? EntryKind::kFile : EntryKind::kOther;
}

uint8_t AsciiUpper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(static_cast<uint8_t>(a[i])) != AsciiUpper(static_cast<uint8_t>(b[i])))
      return false;
  return true;
}

// Glob match with * (any run) and ? (one character), letters in either case.
bool GlobMatch(std::string_view pat, std::string_view name) {
  size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pat.size() && pat[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pat.size() && (pat[p] == '?' || AsciiUpper(static_cast<uint8_t>(pat[p])) ==
                                                       AsciiUpper(static_cast<uint8_t>(name[n])))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size();
}

// DOS wildcards: as a glob, and a mask ending in ".*" also matches a name
// without any dot ("*.*" every name, "README.*" the file README).
bool DosMaskMatch(std::string_view mask, std::string_view name) {
  if (GlobMatch(mask, name)) return true;
  if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos)
    return GlobMatch(mask.substr(0, mask.size() - 2), name);
  return false;
}

std::string StripDrive(std::string_view s) {
  if (s.size() >= 2 && s[1] == ':' &&
      ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z')))
    s.remove_prefix(2);
  return std::string(s);
}

std::string TrimSeparators(std::string s) {
  while (s.size() > 1 && IsSeparator(s.back())) s.pop_back();
  return s;
}

// The native UTF-8 form of a CP866 path, backslashes made slashes.
std::string NativeText(std::string_view cp866) {
  std::string out;
  for (const char c : cp866) {
    if (c == '\\') {
      out.push_back('/');
    } else {
      AppendUtf8(out, kCp866Glyphs[static_cast<unsigned char>(c)]);
    }
  }
  return out;
}

int OpenError(int err, const fs::path& path) {
  switch (err) {
    case ENOENT: {
      std::error_code ec;
      const fs::path parent = path.parent_path();
      if (!parent.empty() && !fs::is_directory(parent, ec)) return kDosPathNotFound;
      return kDosFileNotFound;
    }
    case ENOTDIR:
      return kDosPathNotFound;
    default:
      return kDosAccessDenied;
  }
}

// Opens without ever blocking (a FIFO's open waits for its other end
// otherwise), then makes the descriptor blocking again.
int OpenNonBlocking(const fs::path& path, int flags, int& fd) {
  fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return OpenError(errno, path);
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  return kDosOk;
}

}  // namespace

std::string DosName(const std::string& native_name) {
  std::string cp = Utf8ToCp866(native_name, '?');
  if (cp.size() <= kMaxDosName) return cp;
  return cp.substr(0, 9) + "~" + cp.substr(cp.size() - 2);
}

// ---- Dos

std::string Dos::CurrentDirectory(uint8_t) {
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  // A current directory that was removed has no path any more; "." still
  // names it (and finds nothing in it), where an empty string would turn a
  // search of "\*.*" into one of the root directory.
  if (ec) return ".";
  return Utf8ToCp866(cwd.native(), '?');
}

HostPath Dos::NativePath(const std::string& cp866_name) {
  std::string name = StripDrive(cp866_name);
  // The current directory's CP866 form may have lost characters: a path
  // that begins with it continues from the real current directory, named
  // relatively, so that a folder whose whole path is longer than the
  // system's limit (4 KiB) still opens.
  const std::string cwd = TrimSeparators(CurrentDirectory(0));
  if (!cwd.empty() && name.compare(0, cwd.size(), cwd) == 0 &&
      (name.size() == cwd.size() || IsSeparator(name[cwd.size()]) || IsSeparator(cwd.back()))) {
    name.erase(0, cwd.size());
    while (!name.empty() && IsSeparator(name.front())) name.erase(0, 1);
    if (name.empty()) return ".";
  }
  fs::path path = fs::path(NativeText(name));

  // DOS names are not case-sensitive: find "VENDARIS.DOC" as "vendaris.doc".
  std::error_code ec;
  if (fs::exists(fs::symlink_status(path, ec)) || !path.has_filename()) return path;
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const std::string wanted = path.filename().native();
  std::vector<std::string> candidates;
  ForEachName(dir, interrupt_, [&](const char* n, unsigned char, int) {
    if (SameIgnoringCase(n, wanted)) candidates.emplace_back(n);
  });
  if (candidates.empty()) return path;
  std::sort(candidates.begin(), candidates.end());
  return path.parent_path() / candidates.front();
}

int Dos::FindFirst(const std::string& pattern, uint8_t attr, SearchRec& rec) {
  rec.matches.clear();
  rec.next = 0;
  rec.more = false;
  rec.mask_attr = attr;
  rec.keep = rec.batch;

  const std::string whole = StripDrive(pattern);
  const size_t sep = whole.find_last_of("\\/");
  std::string dir_part = sep == std::string::npos ? std::string() : whole.substr(0, sep + 1);
  rec.mask = sep == std::string::npos ? whole : whole.substr(sep + 1);
  dir_part = TrimSeparators(dir_part);

  std::error_code ec;
  rec.dir = dir_part.empty() ? HostPath(".") : NativePath(dir_part);
  if (!fs::is_directory(Fs(rec.dir), ec)) return kDosPathNotFound;
  if (rec.mask.empty()) return kDosNoMoreFiles;
  if (!ReadMatches(rec, nullptr)) return kDosPathNotFound;
  return FindNext(rec);
}

bool Dos::ReadMatches(SearchRec& rec, const std::string* after) {
  // Of a large directory only the first `keep` names are held: a heap with
  // the greatest of them on top, which a name comes into only when it comes
  // before that one. The test of the name comes first, so that only what
  // would be kept has its mask tested and its type looked up.
  std::vector<std::string>& kept = rec.matches;
  kept.clear();
  rec.next = 0;
  const size_t keep = rec.keep;
  const uint8_t attr = rec.mask_attr;
  const bool every_name = rec.mask == "*" || rec.mask == "*.*";
  const bool read =
      ForEachName(Fs(rec.dir), interrupt_, [&](const char* name, unsigned char type, int dir_fd) {
        const std::string_view n = name;
        if (after != nullptr && n <= *after) return;
        if (keep != 0 && kept.size() == keep && n >= kept.front()) return;
        if (name[0] == '.' && !(attr & kAttrHidden)) return;
        if (!every_name && !DosMaskMatch(rec.mask, Utf8ToCp866(name, '?'))) return;
        const EntryKind kind = KindOf(
            dir_fd, name, entry_types_unknown_ ? static_cast<unsigned char>(DT_UNKNOWN) : type);
        if (kind == EntryKind::kOther) return;
        if (kind == EntryKind::kDirectory && !(attr & kAttrDirectory)) return;
        if (keep == 0) {
          kept.emplace_back(n);
          return;
        }
        if (kept.size() == keep) {
          std::pop_heap(kept.begin(), kept.end());
          kept.back().assign(n);
        } else {
          kept.emplace_back(n);
        }
        std::push_heap(kept.begin(), kept.end());
      });
  if (keep == 0) {
    std::sort(kept.begin(), kept.end());
  } else {
    std::sort_heap(kept.begin(), kept.end());
  }
  rec.more = keep != 0 && kept.size() == keep;
  return read;
}

int Dos::FindNext(SearchRec& rec) {
  for (;;) {
    while (rec.next < rec.matches.size()) {
      const std::string& name = rec.matches[rec.next++];
      // One look-up for the record, links followed.
      struct stat st {};
      if (::stat((Fs(rec.dir) / name).c_str(), &st) != 0) continue;  // gone since the search began
      const bool is_dir = S_ISDIR(st.st_mode);
      uint8_t a = is_dir ? kAttrDirectory : kAttrArchive;
      if (name.front() == '.') a |= kAttrHidden;
      if ((st.st_mode & S_IWUSR) == 0) a |= kAttrReadOnly;
      rec.attr = a;
      rec.size = S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0;
      rec.name = DosName(name);
      return kDosOk;
    }
    // Past the names of the last read: the next ones, twice as many.
    if (!rec.more) return kDosNoMoreFiles;
    const std::string last = rec.matches.back();
    rec.keep = rec.keep > SIZE_MAX / 2 ? SIZE_MAX : rec.keep * 2;
    if (!ReadMatches(rec, &last)) {
      rec.matches.clear();
      rec.more = false;
      return kDosNoMoreFiles;
    }
  }
}

void Dos::Exit(int code) { throw ProgramExit{code}; }

// ---- TextFile

namespace {

// A text file is read in blocks of 4 KiB: a page costs about what it shows.
// The rest of a line longer than the 255 characters kept is skipped in
// blocks of 1 MiB, at the speed of reading.
constexpr size_t kTextBlock = 4096;
constexpr size_t kSkipBlock = size_t{1} << 20;

// The first line end (CR, LF) or end-of-file mark (1Ah) in [begin, end), or
// end. Searched piece by piece, so that the three searches of a piece find
// it in the processor's nearest cache.
const uint8_t* FindLineEnd(const uint8_t* begin, const uint8_t* end) {
  constexpr size_t kPiece = 16 * 1024;
  while (begin < end) {
    const uint8_t* stop = begin + std::min(kPiece, static_cast<size_t>(end - begin));
    const uint8_t* const piece_end = stop;
    for (const uint8_t mark : {uint8_t{'\n'}, uint8_t{'\r'}, kEofChar}) {
      if (const void* hit = std::memchr(begin, mark, static_cast<size_t>(stop - begin)))
        stop = static_cast<const uint8_t*>(hit);
    }
    if (stop != piece_end) return stop;
    begin = piece_end;
  }
  return end;
}

}  // namespace

struct host::TextFileState {
  int fd = -1;
  std::array<uint8_t, kTextBlock> block{};
  // The skipping buffer, made when a line first needs it (none when the
  // memory cannot be had: the small blocks serve then). It begins a page:
  // the kernel copies whole pages into it at twice the speed it copies them
  // to a buffer that starts elsewhere.
  struct PageFree {
    void operator()(uint8_t* p) const { ::operator delete[](p, std::align_val_t{4096}); }
  };
  std::unique_ptr<uint8_t[], PageFree> skip;
  uint8_t* buf = block.data();  // the one the bytes at pos..len are in
  size_t pos = 0;
  size_t len = 0;
};

TextFile::TextFile() : impl_(std::make_unique<host::TextFileState>()) {}
TextFile::~TextFile() { Close(); }

int TextFile::Open(const HostPath& host_path, InterruptHook interrupt) {
  const fs::path path = Fs(host_path);
  Close();
  injected_error_ = 0;
  interrupt_ = std::move(interrupt);
  // Only a regular file is opened: a directory, a FIFO or a device is refused
  // before any open, so nothing can block.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return OpenError(errno, path);
  if (!S_ISREG(st.st_mode)) return kDosAccessDenied;
  int fd = -1;
  if (const int err = OpenNonBlocking(path, O_RDONLY, fd); err != kDosOk) return err;
  // The name might have been replaced between the test and the open.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return kDosAccessDenied;
  }
  impl_->fd = fd;
  impl_->pos = impl_->len = 0;
  return kDosOk;
}

bool TextFile::is_open() const { return impl_->fd >= 0; }

// Makes at least one byte available; returns how many are (0 at the end).
// skipping: the bytes are the rest of an over-long line, read in big blocks.
int TextFile::Fill(int& error, bool skipping) {
  error = kDosOk;
  auto& f = *impl_;
  if (f.pos < f.len) return static_cast<int>(f.len - f.pos);
  if (f.fd < 0) {
    error = kDosFileNotOpen;
    return 0;
  }
  if (skipping && !f.skip)
    f.skip.reset(
        static_cast<uint8_t*>(::operator new[](kSkipBlock, std::align_val_t{4096}, std::nothrow)));
  const bool big = skipping && f.skip;
  f.buf = big ? f.skip.get() : f.block.data();
  const size_t size = big ? kSkipBlock : kTextBlock;
  for (;;) {
    // Between blocks: a line that runs for gigabytes is skipped block by
    // block, and a signal is seen after each.
    if (interrupt_) interrupt_();
    const ssize_t n = ::read(f.fd, f.buf, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = kDosReadFault;
      return 0;
    }
    f.pos = 0;
    f.len = static_cast<size_t>(n);
    return static_cast<int>(n);
  }
}

bool TextFile::Eof(int& error) {
  if (injected_error_ != 0) {
    error = injected_error_;
    injected_error_ = 0;
    return true;
  }
  if (Fill(error) == 0) return true;
  return impl_->buf[impl_->pos] == kEofChar;
}

int TextFile::ReadLine(std::string& line) {
  line.clear();
  if (injected_error_ != 0) {
    const int code = injected_error_;
    injected_error_ = 0;
    return code;
  }
  auto& f = *impl_;
  int error = kDosOk;
  for (;;) {
    if (Fill(error, line.size() >= kMaxTextLine) == 0) return error;
    // The characters of the line up to its end or the buffer's, in one piece.
    const uint8_t* const begin = f.buf + f.pos;
    const uint8_t* const end = f.buf + f.len;
    const uint8_t* const stop = FindLineEnd(begin, end);
    const auto run = static_cast<size_t>(stop - begin);
    line.append(reinterpret_cast<const char*>(begin),
                std::min(run, kMaxTextLine - std::min(kMaxTextLine, line.size())));
    f.pos += run;
    if (stop == end) continue;
    const uint8_t c = *stop;
    if (c == kEofChar) return kDosOk;  // left in place: the file ends here
    ++f.pos;
    if (c == '\n') return kDosOk;
    if (Fill(error) > 0 && f.buf[f.pos] == '\n') ++f.pos;  // CR, and a LF right after it
    return error;
  }
}

void TextFile::Close() {
  if (impl_ && impl_->fd >= 0) {
    ::close(impl_->fd);
    impl_->fd = -1;
  }
  if (impl_) impl_->pos = impl_->len = 0;
}

// ---- ByteFile

struct host::ByteFileState {
  int fd = -1;
  bool writing = false;
  std::array<uint8_t, 4096> buf{};
  size_t pos = 0;
  size_t len = 0;
};

ByteFile::ByteFile() : impl_(std::make_unique<host::ByteFileState>()) {}
ByteFile::~ByteFile() { Close(); }

namespace {

int RefuseDirectory(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return kDosAccessDenied;
  return kDosOk;
}

}  // namespace

int ByteFile::OpenRead(const HostPath& host_path) {
  const fs::path path = Fs(host_path);
  Close();
  if (const int err = RefuseDirectory(path); err != kDosOk) return err;
  int fd = -1;
  if (const int err = OpenNonBlocking(path, O_RDONLY, fd); err != kDosOk) return err;
  impl_->fd = fd;
  impl_->writing = false;
  impl_->pos = impl_->len = 0;
  return kDosOk;
}

int ByteFile::Create(const HostPath& host_path) {
  const fs::path path = Fs(host_path);
  Close();
  if (const int err = RefuseDirectory(path); err != kDosOk) return err;
  int fd = -1;
  if (const int err = OpenNonBlocking(path, O_WRONLY | O_CREAT | O_TRUNC, fd); err != kDosOk)
    return err;
  impl_->fd = fd;
  impl_->writing = true;
  impl_->pos = impl_->len = 0;
  return kDosOk;
}

bool ByteFile::is_open() const { return impl_->fd >= 0; }

int ByteFile::Read(uint8_t& byte) {
  auto& f = *impl_;
  if (f.fd < 0 || f.writing) return kDosFileNotOpen;
  if (f.pos == f.len) {
    ssize_t n;
    do {
      n = ::read(f.fd, f.buf.data(), f.buf.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) return kDosReadFault;
    if (n == 0) return kDosDiskRead;
    f.pos = 0;
    f.len = static_cast<size_t>(n);
  }
  byte = f.buf[f.pos++];
  return kDosOk;
}

int ByteFile::Write(uint8_t byte) {
  auto& f = *impl_;
  if (f.fd < 0 || !f.writing) return kDosFileNotOpen;
  for (;;) {
    // A file size limit (ulimit -f) fails the write like a full disk
    // instead of ending the program.
    const ssize_t n = WriteHoldingSignals(f.fd, &byte, 1);
    if (n == 1) return kDosOk;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) return kDosDiskFull;
    return kDosWriteFault;
  }
}

int ByteFile::Close() {
  if (!impl_ || impl_->fd < 0) return kDosOk;
  const int rc = ::close(impl_->fd);
  const int err = errno;
  impl_->fd = -1;
  impl_->pos = impl_->len = 0;
  if (rc != 0 && err != EINTR) return impl_->writing ? kDosWriteFault : kDosReadFault;
  return kDosOk;
}

}  // namespace vp::platform
