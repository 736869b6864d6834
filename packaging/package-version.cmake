# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
# The version of a package built from the source tree at SOURCE_DIR:
#   - outside git (or without git): the released version, e.g. 1.0.0;
#   - at a commit tagged v<release>: the released version;
#   - at any other commit: <release>+git<commit date>.<commit count>.<hash>,
#     e.g. 1.0.0+git20261216.251.3f2a9c1, which sorts above the release and
#     above every earlier commit;
#   - with changes not yet committed: the above plus .dirty<time of the newest
#     changed file>, so that a rebuild after an edit sorts higher still.
# Also gives the time the package's files take (SOURCE_DATE_EPOCH): the
# commit's, the newest change's, or the release date's.
#
# Run as a script it prints the version:
#   cmake -DSOURCE_DIR=. -DRELEASE_VERSION=1.0.0 -DRELEASE_EPOCH=... -P PackageVersion.cmake

function(kolmo_package_version source_dir release release_epoch out_version out_epoch out_commit)
  set(version ${release})
  set(epoch ${release_epoch})
  set(commit "")
  find_program(KOLMO_GIT git)
  if(KOLMO_GIT)
    set(git ${CMAKE_COMMAND} -E env TZ=UTC LC_ALL=C ${KOLMO_GIT} -C ${source_dir})
    execute_process(COMMAND ${git} log -1 --format=%ct%n%cd%n%h --abbrev=7 --date=format-local:%Y%m%d
                    OUTPUT_VARIABLE head RESULT_VARIABLE rc ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  if(KOLMO_GIT AND rc EQUAL 0 AND head)
    string(REPLACE "\n" ";" head "${head}")
    list(GET head 0 epoch)
    list(GET head 1 date)
    list(GET head 2 commit)
    execute_process(COMMAND ${git} rev-list --count HEAD OUTPUT_VARIABLE count OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${git} describe --tags --exact-match --match v${release} HEAD
                    RESULT_VARIABLE untagged OUTPUT_QUIET ERROR_QUIET)
    if(untagged)
      set(version ${release}+git${date}.${count}.${commit})
    endif()
    # Changed, added, deleted or new files: the newest of them (a deleted
    # file by its folder) dates the change.
    execute_process(COMMAND ${git} -c core.quotepath=off diff --name-only HEAD
                    OUTPUT_VARIABLE changed OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${git} -c core.quotepath=off ls-files --others --exclude-standard
                    OUTPUT_VARIABLE added OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REPLACE "\n" ";" changes "${changed}\n${added}")
    set(newest 0)
    foreach(path IN LISTS changes)
      if(path STREQUAL "")
        continue()
      endif()
      set(path ${source_dir}/${path})
      while(NOT EXISTS ${path} AND NOT path STREQUAL source_dir)
        get_filename_component(path ${path} DIRECTORY)
      endwhile()
      file(TIMESTAMP ${path} time "%s" UTC)
      if(time GREATER newest)
        set(newest ${time})
      endif()
    endforeach()
    if(newest GREATER 0)
      set(epoch ${newest})
      execute_process(COMMAND date -u -d @${newest} +%Y%m%d%H%M%S OUTPUT_VARIABLE stamp
                      OUTPUT_STRIP_TRAILING_WHITESPACE)
      set(version ${version}.dirty${stamp})
    endif()
  endif()
  set(${out_version} ${version} PARENT_SCOPE)
  set(${out_epoch} ${epoch} PARENT_SCOPE)
  set(${out_commit} "${commit}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  kolmo_package_version(${SOURCE_DIR} ${RELEASE_VERSION} ${RELEASE_EPOCH} version epoch commit)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${version})
endif()
