/*
 * Detects the address sanitizer at compile time and valgrind at run time, and reads whole numbers
 * from the environment.
 */
#include "fixture.h"

#include <valgrind/valgrind.h>

namespace vp::robustness {

bool UnderSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

bool UnderValgrind() { return RUNNING_ON_VALGRIND != 0; }

long EnvNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return fallback;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  // With 12x, strtol stops at x, so fallback is returned.
  return end != nullptr && *end == '\0' ? n : fallback;
}

}  // namespace vp::robustness
