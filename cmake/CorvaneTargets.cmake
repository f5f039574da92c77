include(CorvaneBuildSpeed)
include(CorvaneTestSuites)

# An area is a sub-folder with a CMakeLists.txt of its own: it builds its own
# library or test program, so the folders above it leave its files out.
function(_corvane_skip_areas out root)
  file(GLOB_RECURSE _lists CONFIGURE_DEPENDS "${root}/*/CMakeLists.txt")
  set(_areas "")
  foreach(_list ${_lists})
    get_filename_component(_area ${_list} DIRECTORY)
    list(APPEND _areas "${_area}/")
  endforeach()
  set(_kept "")
  foreach(_file ${${out}})
    set(_inside FALSE)
    foreach(_area ${_areas})
      string(FIND "${_file}" "${_area}" _at)
      if(_at EQUAL 0)
        set(_inside TRUE)
      endif()
    endforeach()
    if(NOT _inside)
      list(APPEND _kept ${_file})
    endif()
  endforeach()
  set(${out} ${_kept} PARENT_SCOPE)
endfunction()

# corvane_add_areas([SKIP <folder>...]): adds the areas below the calling
# folder, outermost only (an area adds the areas inside it itself), except the
# named folders.
function(corvane_add_areas)
  cmake_parse_arguments(ARG "" "" "SKIP" ${ARGN})
  file(GLOB_RECURSE _lists CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
  set(_areas "")
  foreach(_list ${_lists})
    get_filename_component(_area ${_list} DIRECTORY)
    file(RELATIVE_PATH _name ${CMAKE_CURRENT_SOURCE_DIR} ${_area})
    if(NOT _name IN_LIST ARG_SKIP)
      list(APPEND _areas ${_area})
    endif()
  endforeach()
  list(SORT _areas)
  set(_added "")
  foreach(_area ${_areas})
    set(_nested FALSE)
    foreach(_outer ${_added})
      string(FIND "${_area}/" "${_outer}/" _at)
      if(_at EQUAL 0)
        set(_nested TRUE)
      endif()
    endforeach()
    if(NOT _nested)
      add_subdirectory(${_area})
      list(APPEND _added ${_area})
    endif()
  endforeach()
endfunction()

# Shared libraries keep the sanitized test build small: each test program
# then carries only its own code instead of a copy of every library it uses
# (scripts/test.sh turns it on).
option(CORVANE_SHARED_LIBS "Build the project's libraries as shared libraries" OFF)

# corvane_qml_resources(<target> <qrc>...): the target's QML resources,
# compiled when the target is built, so that a first start (no QML cache
# yet) compiles no QML from source; without Qt's QML compiler the resources
# carry the sources.
function(corvane_qml_resources target)
  set(_resources ${ARGN})
  find_package(Qt5QuickCompiler QUIET)
  if(Qt5QuickCompiler_FOUND)
    qtquick_compiler_add_resources(_resources ${_resources})
  endif()
  target_sources(${target} PRIVATE ${_resources})
  set_target_properties(${target} PROPERTIES AUTORCC ON)
endfunction()

# corvane_library(NAME <target> [DEPS ...]): one library (static, or shared
# with CORVANE_SHARED_LIBS) made of every .cpp below the calling folder. A
# folder without sources yet becomes an INTERFACE library so that its
# dependants already link against it.
function(corvane_library)
  cmake_parse_arguments(ARG "" "NAME" "DEPS;INCLUDE" ${ARGN})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  _corvane_skip_areas(_sources ${CMAKE_CURRENT_SOURCE_DIR})
  set(_cpp ${_sources})
  list(FILTER _cpp INCLUDE REGEX "\\.cpp$")
  if(_cpp)
    if(CORVANE_SHARED_LIBS)
      add_library(${ARG_NAME} SHARED ${_sources})
      # Calls to a library's own functions (the inline ones of every header
      # it uses among them) bind inside it when it is linked, not through
      # the dynamic linker's symbol search at run time: with some forty
      # libraries that search is a quarter of a program's start.
      target_link_options(${ARG_NAME} PRIVATE -Wl,-Bsymbolic-functions)
    else()
      add_library(${ARG_NAME} STATIC ${_sources})
    endif()
    target_include_directories(${ARG_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${ARG_INCLUDE})
    target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS})
    set_target_properties(${ARG_NAME} PROPERTIES AUTOMOC ON POSITION_INDEPENDENT_CODE ON CORVANE_PCH_KIND library)
    corvane_speed_up(${ARG_NAME})
  else()
    add_library(${ARG_NAME} INTERFACE)
    target_include_directories(${ARG_NAME} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR} ${ARG_INCLUDE})
    target_link_libraries(${ARG_NAME} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# The environment every test runs in. The device emulators and most peers
# the tests start are Python scripts, started some hundreds of times in a
# run: their compiled modules are kept in the build tree, also where the
# user's environment asks Python not to write them (PYTHONDONTWRITEBYTECODE),
# so that a start does not compile them again.
set(CORVANE_TEST_ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen" "CORVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
  "PYTHONPYCACHEPREFIX=${PROJECT_BINARY_DIR}/pycache" "PYTHONDONTWRITEBYTECODE=")

# corvane_test_program_flags(<target>): a test program's own code in the
# sanitized clang build carries no line tables: GoogleTest names the file and
# line of each failure itself, the libraries under test keep theirs for the
# sanitizers' reports, and a test program's code is about half the build.
function(corvane_test_program_flags target)
  if(CORVANE_SANITIZE AND NOT CORVANE_BUILD_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE -g0)
  endif()
endfunction()

# corvane_test(NAME <target> DIR <folder> [RESOURCE_LOCK <name>] DEPS ...): one
# GoogleTest executable of every .cpp below DIR, registered with CTest suite
# by suite (CorvaneTestSuites.cmake). It links the libraries under test; no
# library source is compiled again for it.
function(corvane_test)
  cmake_parse_arguments(ARG "" "NAME;DIR;RESOURCE_LOCK" "DEPS" ${ARGN})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp" "${ARG_DIR}/*.h")
  list(FILTER _sources EXCLUDE REGEX "/fuzz/")
  _corvane_skip_areas(_sources ${ARG_DIR})
  set(_cpp ${_sources})
  list(FILTER _cpp INCLUDE REGEX "\\.cpp$")
  if(NOT _cpp)
    return()
  endif()
  add_executable(${ARG_NAME} ${_sources})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} CorvaneTestSupport GTest::gtest GTest::gmock)
  set_target_properties(${ARG_NAME} PROPERTIES AUTOMOC ON CORVANE_PCH_KIND test)
  corvane_test_program_flags(${ARG_NAME})
  corvane_speed_up(${ARG_NAME})
  set(_lock "")
  if(ARG_RESOURCE_LOCK)
    set(_lock RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  corvane_add_test_suites(${ARG_NAME} ${_lock} ENVIRONMENT ${CORVANE_TEST_ENVIRONMENT})
endfunction()
