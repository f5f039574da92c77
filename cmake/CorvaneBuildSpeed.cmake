# What keeps a cold build of every library and test short on a small
# machine (CI has two cores). The sanitized build spends its time generating
# and instrumenting code, not parsing headers, so:
#  - unity builds (CORVANE_UNITY_BUILD, on in scripts/test.sh): a target's
#    sources are compiled in batches, so the Asio/Beast templates and the
#    inline code of the records and requests they share are instantiated,
#    optimised and instrumented once per batch instead of once per file;
#  - code that only starts and drives peers (test support, launchers of
#    slapd, GStreamer's RTSP server, the scripted RTSP peer) is not
#    instrumented by the sanitizers: it is not under test.
# Precompiled headers were tried and left out: with batches they made the
# build slower (loading a header image that holds Asio, Beast, Qt and
# GoogleTest costs each unit more than parsing what it includes).

option(CORVANE_UNITY_BUILD "Compile each target's sources in batches (unity build)" OFF)
set(CORVANE_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch")
set(_corvane_unity_groups_script ${CMAKE_CURRENT_LIST_DIR}/unity_groups.py)
if(CORVANE_UNITY_BUILD)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_corvane_unity_groups_script})
endif()
# Where the scan finds the project's headers that sources include with <>.
set(CORVANE_UNITY_INCLUDE_ROOTS
  ${PROJECT_SOURCE_DIR}/Common/include ${PROJECT_SOURCE_DIR}/CorvaneCommonLibrary ${PROJECT_SOURCE_DIR}/RtspClient
  ${PROJECT_SOURCE_DIR}/DeviceClient/MorvaxDeviceClient ${PROJECT_SOURCE_DIR}/CoreService
  ${PROJECT_SOURCE_DIR}/QCoreServiceManager ${PROJECT_SOURCE_DIR}/tests/support)

# corvane_speed_up(<target>): when CORVANE_UNITY_BUILD is set, compiles the
# target's sources in batches.
function(corvane_speed_up target)
  if(CORVANE_UNITY_BUILD)
    # At the end of the folder's CMakeLists.txt, once every source property
    # and include folder of the target is known.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _corvane_unity_groups [[${target}]])")
  endif()
endfunction()

# Batches of at most CORVANE_UNITY_BATCH_SIZE sources, chosen by
# unity_groups.py so that no two files of a batch define the same name at
# namespace scope (two anonymous-namespace helpers called Trim, say). A
# source left out of every batch (one that defines a macro, has flags of its
# own or carries SKIP_UNITY_BUILD_INCLUSION) is compiled on its own.
function(_corvane_unity_groups target)
  if(NOT Python3_EXECUTABLE)
    find_package(Python3 COMPONENTS Interpreter)
    if(NOT Python3_EXECUTABLE)
      message(WARNING "python3 not found: ${target} is built without unity batches")
      return()
    endif()
  endif()
  get_target_property(_sources ${target} SOURCES)
  set(_cpp "")
  foreach(_source ${_sources})
    if(NOT _source MATCHES "\\.cpp$")
      continue()
    endif()
    get_source_file_property(_skip ${_source} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(_options ${_source} COMPILE_OPTIONS)
    if(_skip OR _options)
      continue()
    endif()
    get_filename_component(_path ${_source} ABSOLUTE)
    list(APPEND _cpp ${_path})
  endforeach()
  set(_roots "")
  get_target_property(_includes ${target} INCLUDE_DIRECTORIES)
  foreach(_root ${_includes} ${CORVANE_UNITY_INCLUDE_ROOTS})
    if(NOT _root MATCHES "^\\$<")
      list(APPEND _roots -I ${_root})
    endif()
  endforeach()
  execute_process(COMMAND ${Python3_EXECUTABLE} ${_corvane_unity_groups_script} ${CORVANE_UNITY_BATCH_SIZE} ${_roots} ${_cpp}
                  OUTPUT_VARIABLE _lines RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(WARNING "unity_groups.py failed: ${target} is built without unity batches")
    return()
  endif()
  string(REPLACE "\n" ";" _lines "${_lines}")
  foreach(_line ${_lines})
    if(_line MATCHES "^([0-9]+) (.*)$")
      set_source_files_properties(${CMAKE_MATCH_2} PROPERTIES UNITY_GROUP ${target}_${CMAKE_MATCH_1})
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # A batch includes its sources like headers, so a class of one file with a
  # member of an anonymous-namespace type would be reported as if a header
  # defined it.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()

# corvane_unity_exclude(<file>...): sources compiled on their own in a unity
# build, for a clash the scan in unity_groups.py does not see (call it in the
# folder that defines the target, before the end of its CMakeLists.txt).
function(corvane_unity_exclude)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# corvane_drives_peers(<target> | SOURCES <file>...): compiled without the
# sanitizers' instrumentation (the binary is still linked with them).
function(corvane_drives_peers)
  cmake_parse_arguments(ARG "" "TARGET" "SOURCES" ${ARGN})
  if(NOT CORVANE_SANITIZE OR CORVANE_BUILD_FUZZ)
    return()
  endif()
  if(ARG_TARGET)
    target_compile_options(${ARG_TARGET} PRIVATE -fno-sanitize=all)
  endif()
  if(ARG_SOURCES)
    # Other flags than the target's: no precompiled header, no batch.
    set_source_files_properties(${ARG_SOURCES} PROPERTIES COMPILE_OPTIONS -fno-sanitize=all
                                SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()
