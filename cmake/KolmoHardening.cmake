# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
# Debian's hardening flags for the programs and everything linked into them:
# what `DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags` gives on
# Debian 12 (stack protector, fortified functions, format checks, PIE, full
# RELRO and immediate binding), plus stack clash protection and control-flow
# protection, which hardening-check also asks for. Written out here rather
# than read from dpkg-buildflags so that the build type keeps its own -O/-g
# and a machine without dpkg-dev builds the same code.
option(KOLMO_HARDENING "Build with Debian's hardening flags" ON)
set(KOLMO_HARDENED OFF)
if(KOLMO_HARDENING AND NOT KOLMO_SANITIZE AND NOT KOLMO_FUZZ)
  set(KOLMO_HARDENED ON)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong -fstack-clash-protection -fcf-protection
                      -Wformat -Werror=format-security)
  # The C library fortifies its functions only in an optimised build.
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
