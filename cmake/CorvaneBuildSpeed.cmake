# What keeps a cold build of every library and test short on a small
# machine (CI has two cores). The sanitized build spends most of its time
# generating and instrumenting code, so:
#  - fmt's formatting engine is used from the shared libfmt instead of being
#    instantiated in every unit that logs (pch/FmtExternTemplates.h, included
#    first in every unit of every target that calls corvane_speed_up);
#  - unity builds (CORVANE_UNITY_BUILD, on in scripts/test.sh): a target's
#    sources are compiled in batches, so the Asio/Beast templates and the
#    inline code of the records and requests they share are instantiated,
#    optimised and instrumented once per batch instead of once per file;
#  - precompiled headers (CORVANE_PRECOMPILED_HEADERS, on in scripts/test.sh):
#    each target of several units (CORVANE_PCH_MIN_UNITS) precompiles the library headers
#    (Boost, Qt, GoogleTest, spdlog/fmt, the standard library) that at least
#    two of its files include, so a batch loads them instead of parsing them;
#    the smaller test programs and libraries share one such header of their
#    kind (a quarter of a cold build's compile time);
#  - code that only starts and drives peers (test support, launchers of
#    slapd, GStreamer's RTSP server, the scripted RTSP peer) is not
#    instrumented by the sanitizers: it is not under test.

option(CORVANE_PRECOMPILED_HEADERS "Precompile each target's most included library headers" OFF)
# A precompiled header costs a parse and some 100-300 MB of disk; a target of
# fewer units than this shares the header of its kind instead (below), which
# keeps the sanitized build small on a small CI disk.
set(CORVANE_PCH_MIN_UNITS 5 CACHE STRING "Fewest compile units of a target that gets a precompiled header")
# A header shared by the small targets holds the library headers that at
# least this many of their sources include.
set(CORVANE_SHARED_PCH_MIN_SOURCES 3 CACHE STRING "Fewest sources of the small targets that include a header of their shared precompiled header")
set(CORVANE_FMT_EXTERN_HEADER ${CMAKE_CURRENT_LIST_DIR}/pch/FmtExternTemplates.h)
# Library headers worth precompiling: they are large and their users many.
set(CORVANE_PCH_HEADER_REGEX "^(boost/|gtest/|gmock/|spdlog/|fmt/|rapidjson/|toml|pugixml|Q[A-Za-z]+$|Qt[A-Za-z]+/|[a-z_]+$)")
if(CORVANE_PRECOMPILED_HEADERS AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  # ccache only caches units that use a precompiled header with this
  # sloppiness (the header's own compile is cached as well).
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

option(CORVANE_UNITY_BUILD "Compile each target's sources in batches (unity build)" OFF)
set(CORVANE_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch")
set(_corvane_unity_groups_script ${CMAKE_CURRENT_LIST_DIR}/unity_groups.py)
if(CORVANE_UNITY_BUILD OR CORVANE_PRECOMPILED_HEADERS)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_corvane_unity_groups_script})
endif()
# Where the scan finds the project's headers that sources include with <>.
set(CORVANE_UNITY_INCLUDE_ROOTS
  ${PROJECT_SOURCE_DIR}/Common/include ${PROJECT_SOURCE_DIR}/CorvaneCommonLibrary ${PROJECT_SOURCE_DIR}/RtspClient
  ${PROJECT_SOURCE_DIR}/DeviceClient/MorvaxDeviceClient ${PROJECT_SOURCE_DIR}/CoreService
  ${PROJECT_SOURCE_DIR}/QCoreServiceManager ${PROJECT_SOURCE_DIR}/tests/support)

# corvane_speed_up(<target>): fmt's engine from the library for every unit;
# for a target of several sources also unity batches (CORVANE_UNITY_BUILD)
# and a precompiled header (CORVANE_PRECOMPILED_HEADERS).
function(corvane_speed_up target)
  # At the end of the folder's CMakeLists.txt, once every source property
  # and include folder of the target is known.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _corvane_speed_up [[${target}]])")
endfunction()

# The interpreter the batching and header scripts run with. A version
# manager's shim (pyenv) starts a shell and its lookups on every call, which
# is seconds per target on a loaded machine: the interpreter it names is
# asked for once and used directly.
macro(_corvane_find_python)
  if(NOT CORVANE_PYTHON)
    if(NOT Python3_EXECUTABLE)
      find_package(Python3 COMPONENTS Interpreter)
    endif()
    if(Python3_EXECUTABLE)
      execute_process(COMMAND ${Python3_EXECUTABLE} -c "import sys; print(sys.executable)"
                      OUTPUT_VARIABLE _corvane_python_real OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _rc)
      if(_rc EQUAL 0 AND EXISTS "${_corvane_python_real}")
        set(CORVANE_PYTHON "${_corvane_python_real}" CACHE INTERNAL "")
      else()
        set(CORVANE_PYTHON "${Python3_EXECUTABLE}" CACHE INTERNAL "")
      endif()
    endif()
  endif()
endmacro()

function(_corvane_speed_up target)
  _corvane_find_python()
  get_target_property(_sources ${target} SOURCES)
  set(_cpp ${_sources})
  list(FILTER _cpp INCLUDE REGEX "\\.cpp$")
  list(LENGTH _cpp _count)
  _corvane_unit_estimate(${target} _units)
  get_target_property(_kind ${target} CORVANE_PCH_KIND)
  if(NOT CORVANE_PRECOMPILED_HEADERS OR _count LESS 1)
    # Without a precompiled header that includes it first, the header is
    # put in front of each unit (units with options of their own as well).
    target_compile_options(${target} PRIVATE -include${CORVANE_FMT_EXTERN_HEADER})
  elseif(_count LESS 2 OR _units LESS CORVANE_PCH_MIN_UNITS)
    _corvane_share_pch(${target} "${_kind}")
  else()
    _corvane_precompile(${target} "${_kind}")
  endif()
  if(CORVANE_UNITY_BUILD AND _count GREATER 1)
    _corvane_unity_groups(${target})
  endif()
endfunction()

# How many units the compiler runs for a target: its batches (estimated from
# the batch size), the sources that stay on their own and Qt's generated code.
function(_corvane_unit_estimate target out)
  get_target_property(_sources ${target} SOURCES)
  set(_batched 0)
  set(_alone 0)
  foreach(_source ${_sources})
    if(NOT _source MATCHES "\\.cpp$")
      continue()
    endif()
    get_source_file_property(_skip ${_source} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(_options ${_source} COMPILE_OPTIONS)
    if(NOT CORVANE_UNITY_BUILD OR _skip OR _options)
      math(EXPR _alone "${_alone} + 1")
    else()
      math(EXPR _batched "${_batched} + 1")
    endif()
  endforeach()
  math(EXPR _units "${_alone} + (${_batched} + ${CORVANE_UNITY_BATCH_SIZE} - 1) / ${CORVANE_UNITY_BATCH_SIZE}")
  get_target_property(_moc ${target} AUTOMOC)
  if(_moc)
    math(EXPR _units "${_units} + 1")
  endif()
  set(${out} ${_units} PARENT_SCOPE)
endfunction()

# The precompiled header of a target: the fmt declarations, then every
# library header matching CORVANE_PCH_HEADER_REGEX that two or more of its
# sources include, directly or through the project's headers (Qt's last, so
# that its keyword macros reach no other library's header). Sources with
# options of their own skip it and get the fmt declarations on their own.
function(_corvane_precompile target kind)
  _corvane_pch_sources(${target} _cpp)
  _corvane_scan_roots(${target} _roots)
  _corvane_pch_headers(_headers 2 "${_roots}" ${_cpp})
  if(NOT _headers)
    # Nothing worth a header of its own.
    _corvane_share_pch(${target} "${kind}")
    return()
  endif()
  target_precompile_headers(${target} PRIVATE ${CORVANE_FMT_EXTERN_HEADER} ${_headers})
endfunction()

# The sources of a target that take its precompiled header (absolute paths);
# the others (SKIP_PRECOMPILE_HEADERS) get the fmt declarations on their own.
function(_corvane_pch_sources target out)
  get_target_property(_sources ${target} SOURCES)
  set(_cpp "")
  foreach(_source ${_sources})
    if(NOT _source MATCHES "\\.cpp$")
      continue()
    endif()
    get_source_file_property(_skip ${_source} SKIP_PRECOMPILE_HEADERS)
    if(_skip)
      get_source_file_property(_options ${_source} COMPILE_OPTIONS)
      if(NOT _options)
        set(_options "")
      endif()
      set_source_files_properties(${_source} PROPERTIES COMPILE_OPTIONS "${_options};-include${CORVANE_FMT_EXTERN_HEADER}")
      continue()
    endif()
    get_filename_component(_path ${_source} ABSOLUTE)
    list(APPEND _cpp ${_path})
  endforeach()
  set(${out} ${_cpp} PARENT_SCOPE)
endfunction()

# The library headers (CORVANE_PCH_HEADER_REGEX) that at least <min> of the
# sources include, as "<header>" entries, Qt's last.
function(_corvane_pch_headers out min roots)
  set(_first "")
  set(_qt "")
  if(CORVANE_PYTHON)
    execute_process(COMMAND ${CORVANE_PYTHON} ${_corvane_unity_groups_script} --pch "${CORVANE_PCH_HEADER_REGEX}"
                            --min ${min} ${roots} ${ARGN}
                    OUTPUT_VARIABLE _lines RESULT_VARIABLE _rc)
    if(_rc EQUAL 0)
      string(REPLACE "\n" ";" _lines "${_lines}")
      foreach(_header ${_lines})
        if(_header MATCHES "^Q")
          list(APPEND _qt "<${_header}>")
        elseif(_header)
          list(APPEND _first "<${_header}>")
        endif()
      endforeach()
    endif()
  endif()
  set(${out} ${_first} ${_qt} PARENT_SCOPE)
endfunction()

# A target of few units (a test program of one or two batches, a small
# library) would parse its library headers in each unit, and a header of its
# own would cost more than it saves. It reuses instead one precompiled header
# shared by every such target of its kind (CORVANE_PCH_KIND: the test
# programs, the libraries) built with the same options: the library headers
# that their sources include, made once by a target that compiles nothing
# else. Its include folders and library macros (Qt's, Boost's, spdlog's,
# fmt's, GoogleTest's) are those of all the targets that share it; such a
# macro stays defined in a target that shares the header without defining it
# itself, where only those libraries' headers read it.
# A target of no kind (or no source that takes a precompiled header) gets
# the fmt declarations alone: quicker to read than a header is to make.
function(_corvane_share_pch target kind)
  _corvane_pch_sources(${target} _cpp)
  if(NOT kind OR NOT _cpp)
    target_compile_options(${target} PRIVATE -include${CORVANE_FMT_EXTERN_HEADER})
    return()
  endif()
  get_directory_property(_dir_options COMPILE_OPTIONS)
  get_target_property(_options ${target} COMPILE_OPTIONS)
  if(NOT _options)
    set(_options "")
  endif()
  string(MD5 _hash "${kind}|${_dir_options}|${_options}")
  string(SUBSTRING "${_hash}" 0 8 _hash)
  set(_base CorvaneSharedPch_${kind}_${_hash})
  if(NOT TARGET ${_base})
    set(_empty ${CMAKE_BINARY_DIR}/corvane_shared_pch/${_base}.cpp)
    file(CONFIGURE OUTPUT ${_empty} CONTENT "// The precompiled header's own unit: nothing of its own.\n")
    add_library(${_base} OBJECT ${_empty})
    set_target_properties(${_base} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    # The options of the first target that shares it (the others' are the
    # same: they are part of the name), with those of the libraries it uses.
    target_compile_options(${_base} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_OPTIONS>)
    set_property(GLOBAL APPEND PROPERTY CORVANE_SHARED_PCH_TARGETS ${_base})
  endif()
  target_include_directories(${_base} PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${_base} PRIVATE
    "$<FILTER:$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>,INCLUDE,^(QT_[A-Z]+_LIB|QT_NO_DEBUG|BOOST_|SPDLOG_|FMT_|GTEST_)>")
  _corvane_scan_roots(${target} _roots)
  set_property(GLOBAL APPEND PROPERTY ${_base}_ROOTS ${_roots})
  set_property(GLOBAL APPEND PROPERTY ${_base}_SOURCES ${_cpp})
  target_precompile_headers(${target} REUSE_FROM ${_base})
endfunction()

# Once every target is known (at the end of the top folder): the headers of
# each shared precompiled header, those that several of its users' sources
# include.
function(_corvane_finish_shared_pch)
  get_property(_bases GLOBAL PROPERTY CORVANE_SHARED_PCH_TARGETS)
  foreach(_base ${_bases})
    get_property(_roots GLOBAL PROPERTY ${_base}_ROOTS)
    get_property(_sources GLOBAL PROPERTY ${_base}_SOURCES)
    list(REMOVE_DUPLICATES _sources)
    # "-I <folder>" pairs: the same folder twice is one.
    set(_folders "")
    set(_pairs "")
    foreach(_item ${_roots})
      if(NOT _item STREQUAL "-I" AND NOT _item IN_LIST _folders)
        list(APPEND _folders ${_item})
        list(APPEND _pairs -I ${_item})
      endif()
    endforeach()
    _corvane_pch_headers(_headers ${CORVANE_SHARED_PCH_MIN_SOURCES} "${_pairs}" ${_sources})
    target_precompile_headers(${_base} PRIVATE ${CORVANE_FMT_EXTERN_HEADER} ${_headers})
  endforeach()
endfunction()
if(CORVANE_PRECOMPILED_HEADERS)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _corvane_finish_shared_pch)
endif()

# The include folders the scans in unity_groups.py resolve project headers in.
function(_corvane_scan_roots target out)
  set(_roots "")
  get_target_property(_includes ${target} INCLUDE_DIRECTORIES)
  foreach(_root ${_includes} ${CORVANE_UNITY_INCLUDE_ROOTS})
    if(_root AND NOT _root MATCHES "^\\$<")
      list(APPEND _roots -I ${_root})
    endif()
  endforeach()
  set(${out} ${_roots} PARENT_SCOPE)
endfunction()

# Batches of at most CORVANE_UNITY_BATCH_SIZE sources, chosen by
# unity_groups.py so that no two files of a batch define the same name at
# namespace scope (two anonymous-namespace helpers called Trim, say). A
# source left out of every batch (one that defines a macro, has flags of its
# own or carries SKIP_UNITY_BUILD_INCLUSION) is compiled on its own.
function(_corvane_unity_groups target)
  _corvane_find_python()
  if(NOT CORVANE_PYTHON)
    message(WARNING "python3 not found: ${target} is built without unity batches")
    return()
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
  _corvane_scan_roots(${target} _roots)
  execute_process(COMMAND ${CORVANE_PYTHON} ${_corvane_unity_groups_script} ${CORVANE_UNITY_BATCH_SIZE} ${_roots} ${_cpp}
                  OUTPUT_VARIABLE _lines RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(WARNING "unity_groups.py failed: ${target} is built without unity batches")
    return()
  endif()
  string(REPLACE "\n" ";" _lines "${_lines}")
  set(_batched "")
  foreach(_line ${_lines})
    if(_line MATCHES "^([0-9]+) (.*)$")
      set_source_files_properties(${CMAKE_MATCH_2} PROPERTIES UNITY_GROUP ${target}_${CMAKE_MATCH_1})
      list(APPEND _batched ${CMAKE_MATCH_2})
    endif()
  endforeach()
  # A batch lists its sources in the target's order: the batched ones go
  # first, in the order the script gave (a file's using-directives reach
  # only the files after it).
  set(_rest "")
  foreach(_source ${_sources})
    get_filename_component(_path ${_source} ABSOLUTE)
    if(NOT _path IN_LIST _batched)
      list(APPEND _rest ${_source})
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${_batched} ${_rest})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # A batch includes its sources like headers, so a class of one file with a
  # member of an anonymous-namespace type would be reported as if a header
  # defined it.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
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
