# The hardening that Debian's own packages get (dpkg-buildflags with hardening=+all on Debian
# 12): PIE, _FORTIFY_SOURCE=2, the strong stack protector, format checks, RELRO and BIND_NOW.
# None of these touches floating-point code generation. Left out of the sanitizer build, whose
# AddressSanitizer checks the same accesses more closely than the fortified functions do.
option(RCBEAM_HARDEN "Build with Debian's hardening flags" ON)

if(RCBEAM_HARDEN AND NOT RCBEAM_SANITIZE)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
  # Position-independent code alone lets g++ assume that any function with external linkage may
  # be replaced at load time, so it inlines none of them into its callers; the project's
  # libraries are static, linked into its own programs, and nothing in them is ever replaced.
  add_compile_options(-fno-semantic-interposition)
  # glibc's fortified functions need the optimiser; a debug build would only warn. The level is
  # set, not added to, so that a compiler or CPPFLAGS with a level of its own cannot clash.
  set(optimised $<NOT:$<CONFIG:Debug>>)
  add_compile_options($<${optimised}:-U_FORTIFY_SOURCE> $<${optimised}:-D_FORTIFY_SOURCE=2>)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
