// CP866 texts with static storage, converted at compile time, for tables of
// string_views: Cp<"ОКНА">() is the CP866 form of "ОКНА".
#pragma once

#include <string_view>

#include <vendaris/platform/cp866.h>

namespace vp::demo {

template <detail::Utf8Literal L>
inline constexpr auto kCpText = literals::operator""_cp<L>();

template <detail::Utf8Literal L>
constexpr std::string_view Cp() {
  return kCpText<L>.view();
}

}  // namespace vp::demo
