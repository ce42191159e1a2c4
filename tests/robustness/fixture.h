// What the robustness tests share: the drivers of tests/support, and the
// build's settings that cut the long cases down (sanitizers, valgrind).
#pragma once

#include <cstdlib>

#include <vendaris/platform/keys.h>
#include "tests/support/demo_run.h"
#include "tests/support/temp_folder.h"

namespace vp::robustness {

using testing_support::Capture;
using testing_support::DemoRun;
using testing_support::DocsFolder;
using testing_support::HeadlessMachine;
using testing_support::OnScreen;
using testing_support::ReadFile;
using testing_support::ScreenImage;
using testing_support::TempFolder;
using namespace vp::keys;

// True in a build with the address sanitizer, and when run under valgrind.
bool UnderSanitizer();
bool UnderValgrind();

// A whole number from the environment, or fallback when unset or bad.
long EnvNumber(const char* name, long fallback);

// The size of a long case: n, or the smaller under_valgrind there.
inline long CutDown(long n, long under_valgrind) { return UnderValgrind() ? under_valgrind : n; }

}  // namespace vp::robustness
