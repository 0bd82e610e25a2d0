# Helpers shared by every module: one static library per folder, the programs
# of the staged tree, one test program per test file, and automatic inclusion
# of sub-folders (docs/layout.md shows where new code goes).

# quillon_library(<target> [DEPS <targets...>] [SOURCES <extra sources...>]
#                  [EXCLUDE <file names...>])
# Builds every .cpp/.c/.h of the current folder, plus SOURCES (generated
# scanners), into a static library. EXCLUDE leaves out files of the folder that
# belong to a program instead (its main source).
function(quillon_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES;EXCLUDE" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c
    ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(_x ${ARG_EXCLUDE})
    list(REMOVE_ITEM _src ${CMAKE_CURRENT_SOURCE_DIR}/${_x})
  endforeach()
  set(_all ${_src} ${ARG_SOURCES})
  list(FILTER _all INCLUDE REGEX "\\.(cpp|c)$")
  if(NOT _all)
    # Header-only so far: an interface library keeps dependents building.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
    if(ARG_DEPS)
      target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    endif()
    return()
  endif()
  add_library(${target} STATIC ${_src} ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# quillon_program(<target> SOURCES <sources...> DEPS <targets...> DESTINATION <folder>)
# A program of the staged tree: built into <folder> below build/stage (bin,
# ej/bin), after the data files are staged. Its code lives in the folder's
# quillon_library; SOURCES is usually just the main source.
function(quillon_program target)
  cmake_parse_arguments(ARG "" "DESTINATION" "DEPS;SOURCES" ${ARGN})
  if(NOT ARG_DESTINATION OR NOT ARG_SOURCES)
    message(FATAL_ERROR "quillon_program(${target}): SOURCES and DESTINATION are required")
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUILLON_STAGE}/${ARG_DESTINATION})
  add_dependencies(${target} quillon_stage_data)
endfunction()

# quillon_test_target(<variable> <unit>): the test program of <unit>_test.cpp in
# the current folder, named test_<folder below tests/, "/" as "_">_<unit>
# (tests/platform/shell_test.cpp: test_platform_shell). Its CTest tests are
# <program>.<suite>.<test>.
function(quillon_test_target variable unit)
  file(RELATIVE_PATH _folder ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" _folder "${_folder}")
  set(${variable} test_${_folder}_${unit} PARENT_SCOPE)
endfunction()

# quillon_test([DEPS <targets...>] [SOURCES <extra sources...>])
# One GoogleTest program per *_test.cpp of the current folder, named by
# quillon_test_target, so that each unit's tests build and run on their own.
function(quillon_test)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quillon_test: unexpected ${ARG_UNPARSED_ARGUMENTS}; "
      "test programs are named from their folder, see quillon_test_target")
  endif()
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(_file ${_tests})
    get_filename_component(_stem ${_file} NAME_WE)
    string(REGEX REPLACE "_test$" "" _stem ${_stem})
    quillon_test_target(target ${_stem})
    add_executable(${target} ${_file} ${ARG_SOURCES})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock quillon_testmain)
    target_compile_definitions(${target} PRIVATE
      QUILLON_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      QUILLON_STAGE_DIR="${QUILLON_STAGE}"
      QUILLON_BINARY_DIR="${CMAKE_BINARY_DIR}")
    add_dependencies(${target} quillon_stage_data)
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      TEST_PREFIX "${target}.")
  endforeach()
endfunction()

# Adds every immediate sub-folder of the current folder that has a CMakeLists.txt.
function(quillon_add_subfolders)
  file(GLOB _children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  foreach(_c ${_children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_c} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_c}/CMakeLists.txt)
      add_subdirectory(${_c})
    endif()
  endforeach()
endfunction()

# quillon_bench(<target> [DEPS <targets...>]): a Google Benchmark program, built
# when the library is present; never run by CTest.
function(quillon_bench target)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  if(NOT benchmark_FOUND)
    return()
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_compile_definitions(${target} PRIVATE QUILLON_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QUILLON_STAGE_DIR="${QUILLON_STAGE}")
endfunction()
