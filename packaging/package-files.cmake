# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
# Run by cpack on the staged files before it packs them. A package of a
# version that is not the release gets a changelog whose top entry names it,
# above the released entries, dated like the package's files.
if(CPACK_PACKAGE_VERSION STREQUAL KOLMO_RELEASE_VERSION)
  return()
endif()
execute_process(COMMAND date -u -R -d @$ENV{SOURCE_DATE_EPOCH} OUTPUT_VARIABLE date
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(source "the working tree")
if(KOLMO_PACKAGE_COMMIT)
  set(source "commit ${KOLMO_PACKAGE_COMMIT}")
endif()
if(CPACK_PACKAGE_VERSION MATCHES "\\.dirty")
  string(APPEND source " with changes not yet committed")
endif()
file(READ ${KOLMO_CHANGELOG} released)
set(text "kolmo (${CPACK_PACKAGE_VERSION}) UNRELEASED; urgency=medium

  * Development build from ${source}.

 -- ${CPACK_PACKAGE_CONTACT}  ${date}

${released}")
set(staged ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/${KOLMO_DOC_DIR})
file(WRITE ${staged}/changelog "${text}")
execute_process(COMMAND gzip -9nf ${staged}/changelog RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "gzip ${staged}/changelog failed")
endif()
