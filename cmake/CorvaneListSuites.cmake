# Run by CTest (through the include file corvane_add_test_suites writes):
# lists the suites of _corvane_program into _corvane_list when that is older
# than the program, then adds the tests it holds. Run also as a script once
# the program is linked (-D_corvane_list_only=ON), so that the build lists
# the suites, the programs side by side, and CTest only reads the lists.
if(NOT EXISTS "${_corvane_program}")
  if(NOT _corvane_list_only)
    add_test("${_corvane_program}_NOT_BUILT" "${_corvane_program}_NOT_BUILT")
  endif()
  return()
endif()
# The include file is written again when a test's properties change (its
# environment, say): the list then is made again as well.
if(NOT EXISTS "${_corvane_list}" OR "${_corvane_program}" IS_NEWER_THAN "${_corvane_list}"
   OR "${CMAKE_PARENT_LIST_FILE}" IS_NEWER_THAN "${_corvane_list}")
  string(REPLACE "|" ";" _environment "${_corvane_environment}")
  execute_process(COMMAND "${_corvane_cmake}" -E env ${_environment} "${_corvane_program}" --gtest_list_tests
                  WORKING_DIRECTORY "${_corvane_workdir}"
                  TIMEOUT 120
                  OUTPUT_VARIABLE _output
                  ERROR_VARIABLE _errors
                  RESULT_VARIABLE _result)
  if(NOT _result EQUAL 0)
    message(WARNING "Could not list the tests of ${_corvane_program} (${_result}):\n${_output}${_errors}")
    if(NOT _corvane_list_only)
      add_test("${_corvane_program}_LIST_FAILED" "${_corvane_program}_LIST_FAILED")
    endif()
    return()
  endif()
  # A suite's line is its name and a dot at the line's start, perhaps with a
  # comment on its type parameter ("Typed/0.  # TypeParam = int"); its cases
  # follow, indented. Disabled suites are left out, as GoogleTest leaves out
  # disabled cases of a suite it runs.
  string(REPLACE ";" "," _output "${_output}")
  string(REPLACE "\n" ";" _lines "${_output}")
  set(_content "")
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^([A-Za-z0-9_/]+)\\.( .*)?$")
      set(_suite "${CMAKE_MATCH_1}")
      if(_suite MATCHES "(^|/)DISABLED_")
        continue()
      endif()
      string(APPEND _content
        "add_test([==[${_suite}]==] [==[${_corvane_program}]==] [==[--gtest_filter=${_suite}.*]==])\n"
        "set_tests_properties([==[${_suite}]==] PROPERTIES WORKING_DIRECTORY [==[${_corvane_workdir}]==]"
        " TIMEOUT ${_corvane_timeout} SKIP_RETURN_CODE 77 ENVIRONMENT [==[${_environment}]==])\n")
      if(_corvane_lock)
        string(APPEND _content "set_tests_properties([==[${_suite}]==] PROPERTIES RESOURCE_LOCK [==[${_corvane_lock}]==])\n")
      endif()
    endif()
  endforeach()
  file(WRITE "${_corvane_list}" "${_content}")
endif()
if(NOT _corvane_list_only)
  include("${_corvane_list}")
endif()
