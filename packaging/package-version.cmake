# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
# The version of a package built from the source tree at SOURCE_DIR, so that
# every later build sorts higher (dpkg --compare-versions) and development
# builds sort below the next release:
#   - outside git (or without git): the released version, e.g. 1.0.0;
#   - at a commit tagged v<release>, without changes: the released version;
#   - before the release is tagged (the tag v<release> is not among the
#     commit's ancestors): <release>~git<commit time>.<commit count>.<hash>,
#     e.g. 1.0.0~git20261216101500.251.3f2a9c1, which sorts below 1.0.0;
#   - after it: <release>+git<commit time>.<commit count>.<hash>, above the
#     release and below the next one (whose changelog entry comes first);
#   - with changes not yet committed: the above plus .dirty<time>, the time
#     of the newest file in the tree (tracked or new; a deleted file by its
#     folder), so that an edit, and the revert of one, sorts higher still.
# The commit time is the committer's, in UTC to the second: an amend, a
# revert, a rebase or a cherry-pick makes a commit with a later time, so it
# sorts higher, whatever its hash or commit count; the count and the hash only
# tell apart commits made within one second.
# Also gives the time the package's files take (SOURCE_DATE_EPOCH): the
# commit's, the newest change's, or the release date's.
#
# Run as a script it prints the version:
#   cmake -DSOURCE_DIR=. -DRELEASE_VERSION=1.0.0 -DRELEASE_EPOCH=... -P package-version.cmake

function(kolmo_package_version source_dir release release_epoch out_version out_epoch out_commit)
  set(version ${release})
  set(epoch ${release_epoch})
  set(commit "")
  find_program(KOLMO_GIT git)
  if(KOLMO_GIT)
    set(git ${CMAKE_COMMAND} -E env TZ=UTC LC_ALL=C ${KOLMO_GIT} -C ${source_dir})
    execute_process(COMMAND ${git} log -1 --format=%ct%n%cd%n%h --abbrev=7 --date=format-local:%Y%m%d%H%M%S
                    OUTPUT_VARIABLE head RESULT_VARIABLE rc ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  if(KOLMO_GIT AND rc EQUAL 0 AND head)
    string(REPLACE "\n" ";" head "${head}")
    list(GET head 0 epoch)
    list(GET head 1 time)
    list(GET head 2 commit)
    execute_process(COMMAND ${git} rev-list --count HEAD OUTPUT_VARIABLE count OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${git} describe --tags --exact-match --match v${release} HEAD
                    RESULT_VARIABLE untagged OUTPUT_QUIET ERROR_QUIET)
    execute_process(COMMAND ${git} merge-base --is-ancestor v${release} HEAD
                    RESULT_VARIABLE unreleased OUTPUT_QUIET ERROR_QUIET)
    set(snapshot ${time}.${count}.${commit})
    if(unreleased)
      set(snapshot ${release}~git${snapshot})
    else()
      set(snapshot ${release}+git${snapshot})
    endif()
    execute_process(COMMAND ${git} status --porcelain --untracked-files=normal
                    OUTPUT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(untagged OR status)
      set(version ${snapshot})
    endif()
    if(status)
      # Every file of the tree, committed or new, and the folders of deleted
      # ones: the newest dates the change. A file put back as committed is
      # written anew, so the time never goes back.
      execute_process(COMMAND ${git} -c core.quotepath=off ls-files --cached --others --exclude-standard
                      OUTPUT_VARIABLE files OUTPUT_STRIP_TRAILING_WHITESPACE)
      string(REPLACE "\n" ";" files "${files}")
      set(newest 0)
      foreach(path IN LISTS files)
        set(path ${source_dir}/${path})
        while(NOT EXISTS ${path} AND NOT path STREQUAL source_dir)
          get_filename_component(path ${path} DIRECTORY)
        endwhile()
        file(TIMESTAMP ${path} time "%s" UTC)
        if(time GREATER newest)
          set(newest ${time})
        endif()
      endforeach()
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
