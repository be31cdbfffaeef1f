# Run by CPack once the package's files are staged, before the package is made: its
# dependencies from dpkg-shlibdeps, the programs' libraries as Depends and the video encoder
# module's (FFmpeg's) as Recommends, so that the package installs without the video stack and
# only --video needs it. dpkg-shlibdeps leaves out of Recommends what Depends already holds.
set(staged ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
file(GLOB programs ${staged}/bin/*)
file(GLOB_RECURSE modules ${staged}/lib/*/bbs-ads/*.so ${staged}/lib/bbs-ads/*.so)
if(NOT programs OR NOT modules)
  message(FATAL_ERROR "PackageDepends: no programs or no video module under ${staged}")
endif()
list(TRANSFORM programs PREPEND -e)
list(TRANSFORM modules PREPEND -e)
# dpkg-shlibdeps reads the package's name from a debian/control; an empty one does.
set(work ${CPACK_TEMPORARY_DIRECTORY}/../shlibdeps)
file(MAKE_DIRECTORY ${work}/debian)
file(WRITE ${work}/debian/control "")
execute_process(COMMAND dpkg-shlibdeps -O --ignore-missing-info ${programs} -dRecommends ${modules}
                WORKING_DIRECTORY ${work} OUTPUT_VARIABLE found ERROR_VARIABLE problems
                RESULT_VARIABLE status)
file(REMOVE_RECURSE ${work})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "PackageDepends: dpkg-shlibdeps failed: ${problems}")
endif()
string(REGEX MATCH "shlibs:Depends=([^\n]*)" _ "${found}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
string(REGEX MATCH "shlibs:Recommends=([^\n]*)" _ "${found}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${CMAKE_MATCH_1}")
