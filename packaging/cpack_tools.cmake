# Read by cpack before it builds the package. Without dpkg-shlibdeps CPack's DEB generator
# quietly writes an empty Depends, and without `file` it stops with an obscure message: both
# are refused here, naming the Debian package that brings the tool.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(RCBEAM_DPKG_SHLIBDEPS dpkg-shlibdeps)
  find_program(RCBEAM_FILE file)
  if(NOT RCBEAM_DPKG_SHLIBDEPS OR NOT RCBEAM_FILE)
    message(FATAL_ERROR "The .deb needs dpkg-shlibdeps (Debian package dpkg-dev) and file "
                        "(package file) to work out its dependencies; ./package installs both.")
  endif()
endif()
