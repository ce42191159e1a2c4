// The file list's directory read on large folders: its time, and the peak
// memory of a process that does nothing else.
#pragma once

#include <filesystem>
#include <vector>

namespace vp::bench {

// The goals: a folder of 100,000 files read in at most this time, with a
// peak memory at most this much above an empty folder's.
inline constexpr double kFileListGoalMs = 40;
inline constexpr long kFileListMemoryGoalKb = 1024;

struct FileListTime {
  int files = 0;
  double best_ms = 0;    // the best of the runs
  double median_ms = 0;  // their median
  // The best of the same runs' plain readdir loops over the folder, each
  // just before the list's read: what the kernel's part of it costs here.
  double readdir_best_ms = 0;
  int runs = 0;
};

struct FileListFigures {
  std::vector<FileListTime> times;
  int files_for_memory = 0;
  long peak_kb_empty = 0;  // peak resident memory reading an empty folder
  long peak_kb_full = 0;   // and a folder of files_for_memory files
};

// Makes the folders, measures and removes them. `self` is this program,
// which ListFolderForMemory runs in a child of its own for the memory figures.
FileListFigures MeasureFileList(const std::filesystem::path& self);

// The child's part: reads `folder` as the file list does, prints its own
// peak resident memory in kB and returns the exit status (0 when the list
// has the entries expected).
int ListFolderForMemory(const std::filesystem::path& folder, int expected_entries);

}  // namespace vp::bench
