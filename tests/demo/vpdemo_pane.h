// vpdemo in a real terminal: the program built next to the tests in a tmux
// pane of its own, typed at one key at a time.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "tests/support/tmux_pane.h"

namespace vp::demo::testing {

using testing_support::TmuxPane;

// The program the end-to-end tests run.
const std::filesystem::path& VpdemoPath();

// Starts vpdemo in the pane, run in `folder` with LC_ALL=C.UTF-8, the
// variables of `env` (TERM and any more, as env(1) takes them) and `args`.
// The pane stays open when the program has ended, and gives its exit status
// (TmuxPane::ExitStatus).
bool StartVpdemo(TmuxPane& pane, const std::filesystem::path& folder, const std::string& args,
                 const std::string& env = "TERM=tmux-256color", int cols = 80, int rows = 25);

// One key (a tmux key name such as Enter, Right, Escape, IC, or one
// character), then a short pause so that the next one comes on its own.
void Press(const TmuxPane& pane, const std::string& key);

// Waits until the pane shows every text, or with present false none of them.
bool WaitForAll(const TmuxPane& pane, std::initializer_list<std::string_view> texts,
                bool present = true);

}  // namespace vp::demo::testing
