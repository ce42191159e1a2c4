# The installed package: the libraries and headers (installed by vp_add_package
# and the terminal backend) and a CMake package configuration, so that a client
# writes find_package(Vendaris) and links Vendaris::vp_windows and the others.
include(CMakePackageConfigHelpers)

set(VP_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Vendaris)
# The configuration looks for ncursesw only when the terminal backend is part
# of the installed tree.
if(TARGET vp_terminal)
  set(VP_HAVE_TERMINAL ON)
else()
  set(VP_HAVE_TERMINAL OFF)
endif()
# A static terminal library with sound names ALSA's target in its link.
if(TARGET vp_terminal AND VP_SOUND AND NOT BUILD_SHARED_LIBS)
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
# A static terminal library brings its need for ncursesw (and ALSA, with
# sound) to the client's link.
set(_vp_terminal_needs ncursesw)
if(VP_SOUND)
  string(APPEND _vp_terminal_needs ", alsa")
endif()
if(BUILD_SHARED_LIBS)
  set(VP_PC_REQUIRES "Requires: vendaris = ${PROJECT_VERSION}\nRequires.private: ${_vp_terminal_needs}")
else()
  set(VP_PC_REQUIRES "Requires: vendaris = ${PROJECT_VERSION}, ${_vp_terminal_needs}")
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

include(${PROJECT_SOURCE_DIR}/cmake/package.cmake)
