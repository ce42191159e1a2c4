# Debian packages made by CPack (make package): the program vpdemo with its
# manual page and documentation files, the run-time libraries and the
# development files. Meant for a shared release build (the `package` preset);
# a static build gives an empty run-time package.
if(VP_BUILD_DEMO)
  install(FILES ${PROJECT_SOURCE_DIR}/demo/app/vpdemo.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
  install(FILES ${PROJECT_SOURCE_DIR}/demo/docs/VENDARIS.DOC ${PROJECT_SOURCE_DIR}/demo/docs/PELKAN.DOC
    DESTINATION ${CMAKE_INSTALL_DATADIR}/vpdemo COMPONENT program)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vendaris)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vendaris developers <vendaris@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Text-mode window and menu packages on an emulated PC screen")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program's own libraries come from the run-time package (a dependency
# given below); dpkg-shlibdeps finds them in the build tree.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
  ${PROJECT_BINARY_DIR}/platform ${PROJECT_BINARY_DIR}/machines ${PROJECT_BINARY_DIR}/machines/terminal
  ${PROJECT_BINARY_DIR}/windows ${PROJECT_BINARY_DIR}/drawing ${PROJECT_BINARY_DIR}/input
  ${PROJECT_BINARY_DIR}/devices)
set(CPACK_COMPONENTS_ALL program runtime dev)

set(VP_SONAME_PACKAGE libvendaris${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME vpdemo)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION games)
set(CPACK_COMPONENT_PROGRAM_DESCRIPTION "demonstration program of the Vendaris and Pelkan packages
vpdemo shows the packages' windows, frames, lines, menus and line editor on
an emulated 80x25 PC text screen in the terminal.")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${VP_SONAME_PACKAGE})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "Vendaris window and menu packages (run-time libraries)
The shared libraries of the window package Vendaris, the menu package Pelkan,
the input unit DEF and the emulated PC they run on.")
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libvendaris-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
  "${VP_SONAME_PACKAGE} (= ${PROJECT_VERSION}), libncurses-dev")
set(CPACK_COMPONENT_DEV_DESCRIPTION "Vendaris window and menu packages (development files)
Headers under include/vendaris, the CMake package (find_package(Vendaris))
and the pkg-config files vendaris and vendaris-terminal.")
if(BUILD_SHARED_LIBS)
  set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "${VP_SONAME_PACKAGE} (= ${PROJECT_VERSION})")
endif()
include(CPack)
