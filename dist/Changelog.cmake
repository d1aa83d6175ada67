# Reads CHANGELOG.md: a "## VERSION (YYYY-MM-DD)" heading for each release, newest
# first, and under it the changes as "- " items, their further lines indented by
# two spaces. Used when configuring (the metainfo's releases) and by cpack (the
# Debian changelog, which indents each line by two more).

# cpack runs its scripts under old policies.
cmake_policy(VERSION 3.20)

# Lines are taken one by one with string(FIND), not as a CMake list, so that a
# semicolon in the text stays text. A change's lines fit the Debian changelog's
# 80 columns once indented.
set(ZOKLAD_CHANGELOG_LONGEST_LINE 78)

# Sets PREFIX_VERSIONS to the releases' versions, newest first, and for each
# version V PREFIX_V_DATE to its date and PREFIX_V_TEXT to its changes, their
# lines joined by newlines with the blank ones left out.
function(zoklad_read_changelog file prefix)
  file(READ ${file} rest)
  set(versions)
  set(version)
  set(number 0)
  while(NOT rest STREQUAL "")
    math(EXPR number "${number} + 1")
    string(FIND "${rest}" "\n" end)
    if(end EQUAL -1)
      set(line "${rest}")
      set(rest "")
    else()
      string(SUBSTRING "${rest}" 0 ${end} line)
      math(EXPR end "${end} + 1")
      string(SUBSTRING "${rest}" ${end} -1 rest)
    endif()
    if(line MATCHES "^## ([0-9][0-9.]*) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
      set(version ${CMAKE_MATCH_1})
      if(version IN_LIST versions)
        message(FATAL_ERROR "${file}:${number}: release ${version} a second time")
      endif()
      list(APPEND versions ${version})
      set(${prefix}_${version}_DATE ${CMAKE_MATCH_2} PARENT_SCOPE)
      set(text_${version})
    elseif(line MATCHES "^##")
      message(FATAL_ERROR "${file}:${number}: a release's heading is \"## VERSION (YYYY-MM-DD)\"")
    elseif(version AND NOT line STREQUAL "")
      if(NOT line MATCHES "^(- |  )")
        message(FATAL_ERROR "${file}:${number}: a change starts with \"- \", its further lines with two spaces")
      endif()
      string(LENGTH "${line}" length)
      if(length GREATER ZOKLAD_CHANGELOG_LONGEST_LINE)
        message(FATAL_ERROR "${file}:${number}: longer than ${ZOKLAD_CHANGELOG_LONGEST_LINE} characters")
      endif()
      if(DEFINED text_${version})
        string(APPEND text_${version} "\n")
      endif()
      string(APPEND text_${version} "${line}")
    endif()
  endwhile()
  if(NOT versions)
    message(FATAL_ERROR "${file} names no release")
  endif()
  foreach(version IN LISTS versions)
    if(NOT DEFINED text_${version})
      message(FATAL_ERROR "${file}: release ${version} lists no changes")
    endif()
    set(${prefix}_${version}_TEXT "${text_${version}}" PARENT_SCOPE)
  endforeach()
  set(${prefix}_VERSIONS ${versions} PARENT_SCOPE)
endfunction()
