# corvane_add_test_suites(<target> [TIMEOUT <s>] [RESOURCE_LOCK <name>]
#                         [ENVIRONMENT <var=value>...])
#
# One CTest test per GoogleTest suite of a test program, named after the
# suite and run as `<program> --gtest_filter=<suite>.*`. The suites are
# listed from the built program when CTest starts (and again whenever the
# program is newer than the list), as GoogleTest's own discovery does.
#
# A suite rather than a case per process: most of a small case's cost is the
# process around it (loading the libraries, the sanitizers' start and leak
# check, a GUI application and its fonts), which a suite's cases now share.
# A suite whose cases were all skipped reports "Skipped" (the test mains
# return 77 then).
set(_corvane_list_suites_script ${CMAKE_CURRENT_LIST_DIR}/CorvaneListSuites.cmake)

function(corvane_add_test_suites target)
  cmake_parse_arguments(ARG "" "TIMEOUT;RESOURCE_LOCK" "ENVIRONMENT" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  set(_base "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  # Environment entries may hold ';', which the generated file keeps apart
  # by a separator of its own.
  string(REPLACE ";" "|" _environment "${ARG_ENVIRONMENT}")
  file(GENERATE OUTPUT "${_base}_suites_include.cmake" CONTENT
"set(_corvane_cmake [==[${CMAKE_COMMAND}]==])
set(_corvane_program [==[$<TARGET_FILE:${target}>]==])
set(_corvane_list [==[${_base}_suites.cmake]==])
set(_corvane_workdir [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(_corvane_timeout [==[${ARG_TIMEOUT}]==])
set(_corvane_lock [==[${ARG_RESOURCE_LOCK}]==])
set(_corvane_environment [==[${_environment}]==])
include([==[${_corvane_list_suites_script}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_base}_suites_include.cmake")
  # Listed by the build once linked: CTest would otherwise start every
  # program in turn, alone, before its first test.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D_corvane_list_only=ON -P "${_base}_suites_include.cmake"
    VERBATIM)
endfunction()
