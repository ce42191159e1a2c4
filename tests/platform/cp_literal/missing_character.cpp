// Compiled by check.cmake: with VP_MISSING_CHARACTER defined it must fail,
// naming the euro sign, its place in the literal and this file's line of it;
// without it, it must compile.
#include <vendaris/platform/cp866.h>

using namespace vp::literals;

int main() {
  auto fine = "Привет, ╔═╗ №1"_cp;
#ifdef VP_MISSING_CHARACTER
  auto price = "Цена: 5 €"_cp;  // the euro sign is the 9th character
  return static_cast<int>(fine.size() + price.size());
#else
  return static_cast<int>(fine.size());
#endif
}
