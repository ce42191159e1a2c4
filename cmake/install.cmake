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

install(EXPORT VendarisTargets
  NAMESPACE Vendaris::
  FILE VendarisTargets.cmake
  DESTINATION ${VP_INSTALL_CMAKEDIR})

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
  DESTINATION ${VP_INSTALL_CMAKEDIR})
