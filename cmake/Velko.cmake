# velko_test(NAME [THREADED] [SAMPLE_DEVICE] [TIMEOUT SECONDS] SOURCES ... LIBS ...): one
# GoogleTest program, registered with CTest, each of its tests a CTest test of its own.
# TIMEOUT: the real time each test may take before CTest ends it as failed (default
# VELKO_TEST_TIMEOUT, 5 minutes: a test that hangs fails in minutes instead of holding a run for a
# quarter of an hour). Only programs whose tests compute for many minutes on a loaded machine under
# the sanitizers ask for more.
# THREADED programs exercise several threads; they carry the label "threaded" and are also run
# under ThreadSanitizer (target velko_threaded_tests, preset "tsan").
# SAMPLE_DEVICE programs use the standard sample device (mkdev::MakeSampleDevice,
# tools/mkdevice/testing/SampleDeviceCopy.h): each test copies the one the tool tests share
# (fixture tool_device, named in VELKO_TOOL_DEVICE) instead of building its own.
if(VELKO_TESTS AND NOT TARGET velko_threaded_tests)
  add_custom_target(velko_threaded_tests)
endif()
set(VELKO_TEST_TIMEOUT 300)
function(velko_test name)
  if(NOT VELKO_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "THREADED;SAMPLE_DEVICE" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT ${VELKO_TEST_TIMEOUT})
  endif()
  set(labels unit)
  if(T_THREADED)
    set(labels threaded)
    add_dependencies(velko_threaded_tests ${name})
  endif()
  set(device_properties)
  if(T_SAMPLE_DEVICE)
    set(device_properties FIXTURES_REQUIRED tool_device
                          ENVIRONMENT VELKO_TOOL_DEVICE=${PROJECT_BINARY_DIR}/tools/sample-device)
    if(T_THREADED)
      add_dependencies(velko_threaded_tests velko-mkdevice)
    endif()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE VELKO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             VELKO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS ${labels} ${device_properties})
endfunction()

# velko_library(NAME STATIC|SHARED|PLATFORM SOURCES ... LIBS ...)
# PLATFORM: one part of the shared library `platform` (platform/*/). Its sources are compiled once
# into NAME_objects, which `platform` is linked from; NAME itself stands for `platform`, so every
# target that links a part links the one shared library and the process holds one copy of the
# platform's state. LIBS that name other parts are left out (they are all in `platform`).
function(velko_library name kind)
  cmake_parse_arguments(L "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  if(kind STREQUAL "PLATFORM")
    add_library(${name}_objects OBJECT ${L_SOURCES})
    target_include_directories(${name}_objects PUBLIC ${PROJECT_SOURCE_DIR})
    list(FILTER L_LIBS EXCLUDE REGEX "^platform(_|$)")
    target_link_libraries(${name}_objects PUBLIC ${L_LIBS} PRIVATE ${L_PRIVATE_LIBS})
    set_property(GLOBAL APPEND PROPERTY VELKO_PLATFORM_PARTS ${name}_objects)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE platform)
    return()
  endif()
  add_library(${name} ${kind} ${L_SOURCES})
  # Every symbol is visible (no export macro), so the sources compile the same in any kind.
  set_target_properties(${name} PROPERTIES DEFINE_SYMBOL "")
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_LIBS} PRIVATE ${L_PRIVATE_LIBS})
endfunction()

# velko_bench(NAME [DATA_SETS] SOURCES ... LIBS ...): DATA_SETS for a benchmark that caches the data
# sets it writes (bench/common/DataSetCache.h, with the generator's stamp).
function(velko_bench name)
  if(NOT VELKO_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "DATA_SETS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  if(B_DATA_SETS)
    add_dependencies(${name} bench_generator_stamp)
    target_include_directories(${name} PRIVATE ${PROJECT_BINARY_DIR}/bench/common)
  endif()
  # The project's libraries are found relative to the benchmark (BUILD/bench/NAME/ -> BUILD/lib), as
  # the programs find theirs: a build folder copied elsewhere measures its own libraries.
  set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN/../../lib" BUILD_WITH_INSTALL_RPATH ON)
endfunction()

# velko_fuzz(NAME SOURCES ... LIBS ...): a libFuzzer target; only with clang. In a build with
# tests the same entry function is also built without the fuzzing engine as NAME_replay, and a
# test replays the inputs kept in regressions/NAME/ beside the target's sources (inputs that once
# broke a reader) and its starting inputs in seeds/NAME/ under the test build's sanitizers.
function(velko_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  if(VELKO_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
  endif()
  if(VELKO_TESTS)
    add_executable(${name}_replay ${F_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/FuzzReplay.cpp)
    target_link_libraries(${name}_replay PRIVATE ${F_LIBS})
    add_test(NAME ${name}_regressions COMMAND ${name}_replay ${CMAKE_CURRENT_SOURCE_DIR}/regressions/${name}
                                                             ${CMAKE_CURRENT_SOURCE_DIR}/seeds/${name})
    set_tests_properties(${name}_regressions PROPERTIES LABELS unit TIMEOUT 300)
  endif()
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt (tools/, bench/, fuzz/:
# one program, or a small group of them, per sub-folder).
macro(velko_add_child_folders)
  file(GLOB _children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  foreach(_child IN LISTS _children)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endmacro()
