// The held-back output file: whole records only, and a tail kept after them.
#include <vendaris/host/internal/held_write.h>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace vp::platform {
namespace {

// Writes each record and flushes it, in a child process whose file size is
// limited to `limit` bytes. What the file then holds, and the error told.
std::pair<std::string, int> WriteLimited(const std::string& path,
                                         const std::vector<std::string>& records,
                                         const std::string& tail, rlim_t limit) {
  int report[2];
  if (pipe(report) != 0) return {"no pipe", -1};
  const pid_t child = fork();
  if (child == 0) {  // the limit is the child's alone
    int error = -1;
    const rlimit lim{limit, RLIM_INFINITY};
    if (setrlimit(RLIMIT_FSIZE, &lim) == 0) {
      HeldFileBuf file;
      if (file.Open(path)) {
        file.KeepTail(tail);
        std::ostream out(&file);
        for (const std::string& r : records) out << r << std::flush;
        error = file.error();
      }
    }
    _exit(write(report[1], &error, sizeof error) == sizeof error ? 0 : 1);
  }
  close(report[1]);
  int error = -1;
  const bool reported = read(report[0], &error, sizeof error) == sizeof error;
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!reported || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {"no report", -1};
  return {testing_support::ReadFile(path), error};
}

// Each record goes over the tail and the tail follows it again; a record cut
// by the size limit goes, and the tail is back after the record before it
// (a format's closing bytes, such as a GIF's trailer). A later record that
// would fit is not written: the file stays as it was at the failure.
TEST(HeldFileBuf, TheTailFollowsTheLastWholeRecord) {
  const testing_support::TempFolder folder;
  const std::string path = (folder / "held").string();
  struct Case {
    rlim_t limit;
    std::string file;
    int error;
  };
  const std::vector<std::string> records = {"HEAD", "one", "two-two", "3"};
  for (const Case& c : std::vector<Case>{{1000, "HEADonetwo-two3;", 0},
                                         {12, "HEADone;", EFBIG},
                                         {15, "HEADonetwo-two;", EFBIG},
                                         {3, "", EFBIG}}) {
    SCOPED_TRACE(c.limit);
    EXPECT_EQ(WriteLimited(path, records, ";", c.limit), std::pair(c.file, c.error));
  }
  EXPECT_EQ(WriteLimited(path, records, "", 12), std::pair(std::string("HEADone"), EFBIG));
}

}  // namespace
}  // namespace vp::platform
