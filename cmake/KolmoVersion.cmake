# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
# The released version and its date come from one place, the top entry of
# packaging/changelog:
#   kolmo (1.0.0) unstable; urgency=medium
#    -- The Kolmo developers <kolmo@kolmo.org>  Wed, 16 Dec 2026 00:00:00 +0000
# Sets KOLMO_RELEASE_VERSION and KOLMO_RELEASE_DATE (YYYY-MM-DD). Included
# before project(), which takes its version from here.
set(KOLMO_CHANGELOG ${CMAKE_CURRENT_LIST_DIR}/../packaging/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KOLMO_CHANGELOG})
file(STRINGS ${KOLMO_CHANGELOG} _kolmo_top LIMIT_COUNT 1 REGEX "^kolmo \\(")
file(STRINGS ${KOLMO_CHANGELOG} _kolmo_trailer LIMIT_COUNT 1 REGEX "^ -- ")
if(NOT _kolmo_top MATCHES "^kolmo \\(([0-9.]+)\\)")
  message(FATAL_ERROR "${KOLMO_CHANGELOG}: the top entry names no version")
endif()
set(KOLMO_RELEASE_VERSION ${CMAKE_MATCH_1})
if(NOT _kolmo_trailer MATCHES ">  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "${KOLMO_CHANGELOG}: the top entry has no date")
endif()
set(_kolmo_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND _kolmo_months ${CMAKE_MATCH_2} _kolmo_month)
math(EXPR _kolmo_month "${_kolmo_month} + 1" OUTPUT_FORMAT DECIMAL)
string(LENGTH "${CMAKE_MATCH_1}" _kolmo_len)
set(_kolmo_day ${CMAKE_MATCH_1})
if(_kolmo_len EQUAL 1)
  set(_kolmo_day 0${_kolmo_day})
endif()
if(_kolmo_month LESS 10)
  set(_kolmo_month 0${_kolmo_month})
endif()
set(KOLMO_RELEASE_DATE ${CMAKE_MATCH_3}-${_kolmo_month}-${_kolmo_day})
# Midnight UTC of the release date: the time of a package's files outside git.
execute_process(COMMAND date -u -d ${KOLMO_RELEASE_DATE} +%s OUTPUT_VARIABLE KOLMO_RELEASE_EPOCH
                OUTPUT_STRIP_TRAILING_WHITESPACE)
