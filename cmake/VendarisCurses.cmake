# Vendaris::ncursesw: the wide-character curses library of the terminal
# backend as an imported target. The build and the installed package
# configuration both include this file, so the exported vp_terminal names the
# same target in either place.
if(NOT TARGET Vendaris::ncursesw)
  add_library(Vendaris::ncursesw INTERFACE IMPORTED GLOBAL)
  set_target_properties(Vendaris::ncursesw PROPERTIES
    INTERFACE_LINK_LIBRARIES "${CURSES_LIBRARIES}"
    INTERFACE_INCLUDE_DIRECTORIES "${CURSES_INCLUDE_DIRS}")
  if(CURSES_CFLAGS)
    set_target_properties(Vendaris::ncursesw PROPERTIES
      INTERFACE_COMPILE_OPTIONS "${CURSES_CFLAGS}")
  endif()
endif()
