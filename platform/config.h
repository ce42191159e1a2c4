// The language standard the library's headers are written in. Every public
// header includes this one first, so that a program compiled below C++20
// stops here with one message instead of a page of errors from the first
// C++20 construct it meets.
#pragma once
#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

#if !defined(__cplusplus) || __cplusplus < 202002L
#error "Vendaris needs C++20 or later: compile with -std=c++20 or a later standard"
// #error does not end the compilation; a header that cannot be found does, so
// that no further error follows the message above.
#include <vendaris/stop-at-the-error-above>
#endif

#pragma GCC visibility pop
