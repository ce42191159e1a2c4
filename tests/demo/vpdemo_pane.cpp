/*
 * Runs the built vpdemo binary in a tmux pane through one shell command line, then sends it keys
 * and waits for its screen text to match.
 */
#include "vpdemo_pane.h"

#include <chrono>
#include <fstream>
#include <thread>

#include "tests/support/shell.h"

namespace vp::demo::testing {

using testing_support::ShellQuote;

const std::filesystem::path& VpdemoPath() {
  static const std::filesystem::path program = std::filesystem::path(VP_BINARY_DIR) / "vpdemo";
  return program;
}

bool StartVpdemo(TmuxPane& pane, const std::filesystem::path& folder, const std::string& args,
                 const std::string& env, int cols, int rows) {
  TmuxPane::Options o;
  o.cwd = folder;
  o.cols = cols;
  o.rows = rows;
  // The program's sound device (its --sound auto) is ALSA's null device, so
  // that a run of the tests is never heard.
  const std::filesystem::path alsa = pane.folder() / "asound.conf";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // program starts.
  std::ofstream(alsa) << "pcm.!default { type null }\n";
  // Only the two paths are quoted: env and args go in as they are, so the shell splits them into
  // separate words.
  return pane.Start("env LC_ALL=C.UTF-8 ALSA_CONFIG_PATH=" + ShellQuote(alsa.string()) + " " +
                        env + " " + ShellQuote(VpdemoPath().string()) + " " + args + "\n" +
                        pane.KeepOpen(),
                    o);
}

void Press(const TmuxPane& pane, const std::string& key) {
  if (key.size() == 1) {
    pane.Text(key);
  } else {
    pane.Key(key);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

bool WaitForAll(const TmuxPane& pane, std::initializer_list<std::string_view> texts, bool present) {
  // One screen must satisfy all the texts together; with present false, a single text still
  // showing fails it.
  return pane.WaitFor([&](const std::string& screen) {
    for (const std::string_view t : texts)
      if ((screen.find(t) != std::string::npos) != present) return false;
    return true;
  });
}

}  // namespace vp::demo::testing
