# `cpack -G DEB` in the build folder: a Debian package of what `cmake --install`
# installs (the program, its camera module, menu entry, icon, AppStream data),
# installed under /usr, made from the build as it is (nothing is rebuilt).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorvat)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Zorvat developers <zorvat@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "live view and measurement for USB microscope cameras")
set(CPACK_PACKAGE_DESCRIPTION
  "Shows the live picture of a USB digital microscope or inspection camera,
captures still pictures and measures on them, in pixels or, after a
calibration, in micrometres, millimetres or mils. Focus-stacks picture
series from the camera or from files, also from the command line
(zorvat --stack). Chinese interface with an English catalogue.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# Debug information stays in the build; the package gets stripped files.
set(CPACK_STRIP_FILES ON)
# Chinese text needs a CJK font; Qt's own dialogs take their Chinese from the
# translations package.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk, qttranslations5-l10n")

# The libraries' packages, as dpkg-shlibdeps finds them for the program and the
# module (CPack needs `file` to tell which installed files are binaries).
find_program(ZORVAT_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(ZORVAT_FILE_COMMAND file)
if(ZORVAT_DPKG_SHLIBDEPS AND ZORVAT_FILE_COMMAND)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  # Debian 12's names; OpenCV's packages carry its soname (4.6 -> 406).
  math(EXPR _cv_so "${OpenCV_VERSION_MAJOR} * 100 + ${OpenCV_VERSION_MINOR}")
  set(_deps libc6 libgcc-s1 libstdc++6 libqt5core5a libqt5gui5 libqt5widgets5)
  foreach(m core imgproc video calib3d features2d videoio)
    list(APPEND _deps libopencv-${m}${_cv_so})
  endforeach()
  list(JOIN _deps ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
  message(STATUS "dpkg-shlibdeps or file missing: the package's dependencies are listed by name")
endif()

include(CPack)
