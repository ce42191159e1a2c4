# The installed package: the libraries (cmake/library.cmake), the headers
# (installed by vp_add_package and the terminal machine) and a CMake package
# configuration, so that a client writes find_package(Vendaris) and links
# Vendaris::Vendaris, and Vendaris::Terminal for the terminal machine.
# The fuzz build makes no library to install (cmake/library.cmake).
if(VP_BUILD_FUZZ)
  return()
endif()
include(CMakePackageConfigHelpers)

set(VP_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Vendaris)
# The configuration looks for ncursesw only when the terminal backend is part
# of the installed tree.
if(TARGET vp_terminal)
  set(VP_HAVE_TERMINAL ON)
else()
  set(VP_HAVE_TERMINAL OFF)
endif()
# The static terminal library, installed beside the shared one, names ALSA's
# target in its link when it plays sound.
if(TARGET vp_terminal AND VP_SOUND)
  set(VP_TERMINAL_NEEDS_ALSA ON)
else()
  set(VP_TERMINAL_NEEDS_ALSA OFF)
endif()

install(EXPORT VendarisTargets
  NAMESPACE Vendaris::
  FILE VendarisTargets.cmake
  DESTINATION ${VP_INSTALL_CMAKEDIR}
  COMPONENT dev)

configure_package_config_file(
  ${PROJECT_SOURCE_DIR}/cmake/VendarisConfig.cmake.in
  ${PROJECT_BINARY_DIR}/VendarisConfig.cmake
  INSTALL_DESTINATION ${VP_INSTALL_CMAKEDIR})
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/VendarisConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)

install(FILES
  ${PROJECT_BINARY_DIR}/VendarisConfig.cmake
  ${PROJECT_BINARY_DIR}/VendarisConfigVersion.cmake
  ${PROJECT_SOURCE_DIR}/cmake/VendarisCurses.cmake
  DESTINATION ${VP_INSTALL_CMAKEDIR}
  COMPONENT dev)

# pkg-config files for clients that do not use CMake: vendaris (the packages)
# and, with the terminal machine, vendaris-terminal. Their prefix is found from
# where the file lies, so an installed tree can be moved.
file(RELATIVE_PATH VP_PC_TO_PREFIX /vp/${CMAKE_INSTALL_LIBDIR}/pkgconfig /vp)
set(VP_PC_PREFIX "\${pcfiledir}/${VP_PC_TO_PREFIX}")
# The static terminal library brings its need for ncursesw (and ALSA, with
# sound) to a client's link.
set(VP_PC_TERMINAL_PRIVATE ncursesw)
if(VP_SOUND)
  string(APPEND VP_PC_TERMINAL_PRIVATE ", alsa")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/vendaris.pc.in ${PROJECT_BINARY_DIR}/vendaris.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vendaris.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
if(TARGET vp_terminal)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/vendaris-terminal.pc.in
    ${PROJECT_BINARY_DIR}/vendaris-terminal.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/vendaris-terminal.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
endif()

# vpdemo's manual page and the documents it shows.
if(TARGET vpdemo)
  install(FILES ${PROJECT_SOURCE_DIR}/demo/app/vpdemo.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
  install(FILES ${PROJECT_SOURCE_DIR}/demo/docs/VENDARIS.DOC ${PROJECT_SOURCE_DIR}/demo/docs/PELKAN.DOC
    DESTINATION ${CMAKE_INSTALL_DATADIR}/vpdemo COMPONENT program)
endif()
