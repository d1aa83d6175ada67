# Run by cpack between installing into its staging folder and making the package:
# what the .deb has that an install into a prefix does not.
#   - The program in games/ (/usr/games, where Debian keeps games) instead of
#     bin/. The window module, in lib/games/zoklad, is ../lib/games/zoklad from
#     either.
#   - usr/share/doc/zoklad/changelog.Debian.gz, made from CHANGELOG.md: an entry
#     for each release, packaged as revision CPACK_DEBIAN_PACKAGE_RELEASE and
#     signed by the package's maintainer.
#   - Lintian's overrides (dist/lintian-overrides), each with its reason.
cmake_policy(VERSION 3.20)
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
if("${CPACK_DEBIAN_PACKAGE_MAINTAINER}" STREQUAL "")
  message(FATAL_ERROR "A .deb needs a maintainer: configure with -DZOKLAD_MAINTAINER=\"Name <address>\"")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/Changelog.cmake)
find_program(ZOKLAD_GZIP gzip REQUIRED)

# DATE (YYYY-MM-DD) as a Debian changelog's trailer writes it, at midnight UTC.
function(zoklad_changelog_date date out)
  string(REGEX MATCH "^([0-9]+)-0?([0-9]+)-(0?([0-9]+))$" matched "${date}")
  set(year ${CMAKE_MATCH_1})
  set(month ${CMAKE_MATCH_2})
  set(day ${CMAKE_MATCH_3})
  set(day_number ${CMAKE_MATCH_4})
  # Sakamoto's rule for the day of the week, the year counted from March.
  set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${month} - 1")
  list(GET month_offsets ${index} offset)
  if(month LESS 3)
    math(EXPR year_from_march "${year} - 1")
  else()
    set(year_from_march ${year})
  endif()
  math(EXPR weekday "(${year_from_march} + ${year_from_march} / 4 - ${year_from_march} / 100 + ${year_from_march} / 400
                      + ${offset} + ${day_number}) % 7")
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET weekdays ${weekday} weekday_name)
  list(GET months ${index} month_name)
  set(${out} "${weekday_name}, ${day} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
file(RENAME ${root}/bin ${root}/games)

zoklad_read_changelog(${CMAKE_CURRENT_LIST_DIR}/../CHANGELOG.md release)
set(changelog "")
foreach(version IN LISTS release_VERSIONS)
  zoklad_changelog_date(${release_${version}_DATE} date)
  string(REPLACE "\n" "\n  " changes "\n${release_${version}_TEXT}")
  string(REPLACE "\n  - " "\n  * " changes "${changes}")
  string(APPEND changelog
         "${CPACK_PACKAGE_NAME} (${version}-${CPACK_DEBIAN_PACKAGE_RELEASE}) unstable; urgency=medium\n"
         "${changes}\n\n -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${date}\n\n")
endforeach()
string(STRIP "${changelog}" changelog)
set(changelog_file ${root}/share/doc/${CPACK_PACKAGE_NAME}/changelog.Debian)
file(WRITE ${changelog_file} "${changelog}\n")
execute_process(COMMAND ${ZOKLAD_GZIP} -9nf ${changelog_file} COMMAND_ERROR_IS_FATAL ANY)

file(READ ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides overrides)
file(WRITE ${root}/share/lintian/overrides/${CPACK_PACKAGE_NAME} "${overrides}")
