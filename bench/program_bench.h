// The figures of the real program, measured through a pseudo-terminal.
#pragma once

#include <filesystem>

#include "bench/table.h"

namespace vp::bench {

// Runs vpdemo (in a copy of the folder `docs`) and measures it. Throws
// std::runtime_error when the program does not behave as expected.
ProgramFigures MeasureProgram(const std::filesystem::path& vpdemo,
                              const std::filesystem::path& docs);

}  // namespace vp::bench
