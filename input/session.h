// The three packages of a program, started on a machine's platform in the
// order they require: DEF first (its settings, mouse detection and mouse
// keys), then the window package (InitWindows), then the menu package
// (InitMenus), which reads keys through DEF and draws through the windows.
//
//   vp::platform::HeadlessMachine m;      // or a TerminalMachine inside Run()
//   vp::Session s(m.platform());
//   s.windows().OpenWindow(...);
//   s.menus().NewMenu(...);
//
// The session owns the packages; they live as long as it does and must not
// outlive the machine whose platform they were given.
#pragma once
#pragma GCC visibility push(default)  // the library's API: exported (popped at the end)

#include <vendaris/input/def.h>
#include <vendaris/input/pelkan.h>
#include <vendaris/platform/platform.h>
#include <vendaris/windows/vendaris.h>

namespace vp {

class Session {
 public:
  explicit Session(platform::Platform pc)
      : pc_(pc), def_(pc), windows_(pc), menus_(windows_, def_) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  platform::Platform& pc() { return pc_; }
  Def& def() { return def_; }
  Vendaris& windows() { return windows_; }
  Pelkan& menus() { return menus_; }

 private:
  // Members are made in this order, which is the packages' start-up order.
  platform::Platform pc_;
  Def def_;
  Vendaris windows_;
  Pelkan menus_;
};

}  // namespace vp

#pragma GCC visibility pop
