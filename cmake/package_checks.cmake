# Read by cpack before each package is made. Without dpkg-shlibdeps the .deb would be made with
# no dependencies at all, so it is not made.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(dpkg_shlibdeps dpkg-shlibdeps)
  if(NOT dpkg_shlibdeps)
    message(FATAL_ERROR "dpkg-shlibdeps is missing (Debian package dpkg-dev): it derives the "
      ".deb's dependencies")
  endif()
endif()
