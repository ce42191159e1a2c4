// The pictures of the demonstration program that the README shows: scripted
// runs on the headless machine, in a folder of fixed files with a scripted
// printer, each stopped where its picture is taken; and the start-up's window
// show recorded at its real pace as frames for an animation.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <vendaris/export/screen_export.h>
#include <vendaris/machines/headless/headless.h>

namespace vp::demo::shots {

struct Still {
  std::string name;  // the picture's file name without extension
  platform::VideoSnapshot screen;
};

// Every still picture, in the README's order. docs is the folder of the
// program's documentation files (demo/docs); the runs take place in a
// scratch folder of their own and leave the current directory as it was.
std::vector<Still> TakeStills(const std::filesystem::path& docs);

// One frame of an animation: a screen and how long it stays.
struct Frame {
  platform::VideoSnapshot screen;
  int delay_cs = 0;
};

// Shortest frame: GIF delays count in hundredths of a second and browsers
// show anything shorter than 2 as 10.
inline constexpr uint64_t kMinFrameUs = 20'000;
// How long the last frame stays before the show starts again.
inline constexpr int kFinalHoldCs = 400;

// Collects the screens of a run as it changes, at the machine's clock, into
// frames of at least kMinFrameUs: a change that comes sooner after the start
// of the frame before is merged into it (the frame shows the later screen).
// A screen equal to the frame before adds no frame.
class FrameRecorder {
 public:
  void Note(uint64_t now_us, const platform::VideoSnapshot& screen);
  // The frames, each delay the difference of the rounded start times (the
  // rounding carried on, so the whole keeps the real pace); the last frame
  // stays `hold_cs`.
  std::vector<Frame> Finish(int hold_cs) const;
  size_t size() const { return starts_us_.size(); }

 private:
  std::vector<uint64_t> starts_us_;
  std::vector<platform::VideoSnapshot> screens_;
};

// The start-up from the first write to the moment the main menu first waits
// for a key, each video write charged what it cost on a period PC.
std::vector<Frame> RecordStartupShow();

}  // namespace vp::demo::shots

namespace vp::demo::shots {

// The files of docs/pictures: NAME.png for every still (with the cursor),
// startup.gif for the show. Returns one line per file written, with its size.
std::vector<std::string> WritePictures(const std::filesystem::path& out,
                                       const std::filesystem::path& docs);

// Compares the pictures in `dir` with what the program draws now, by their
// decoded pixels. One line per picture that differs (its name and the first
// cell that differs, with what the program shows there now); empty when all
// match.
std::vector<std::string> CheckPictures(const std::filesystem::path& dir,
                                       const std::filesystem::path& docs);

}  // namespace vp::demo::shots
