# Helpers that keep each folder's CMakeLists.txt to a few lines.

# Warnings as errors on our own code only.
function(korvel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# korvel_library(<name> [DEPS <targets>...] [SOURCES <files>...])
# A shared library made of the .cpp/.h/.ui files of the current folder (or
# SOURCES). Shared, so that a singleton such as the ProgID registry exists once
# in a process however many of our libraries use it.
function(korvel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(srcs ${ARG_SOURCES})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
      ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  endif()
  if(NOT srcs)
    # A room whose code has not landed yet still links.
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} SHARED ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  korvel_warnings(${name})
endfunction()

# korvel_program(<name> DEPS <targets>... [SOURCES <files>...])
function(korvel_program name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(srcs ${ARG_SOURCES})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
      ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  endif()
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  korvel_warnings(${name})
  set_property(GLOBAL APPEND PROPERTY KORVEL_PROGRAMS ${name})
endfunction()

# korvel_add_tests(LIBS <targets>... [DATABASE])
# One test executable and one ctest test per tst_*.cpp file of the current
# folder. With DATABASE each test is registered a second time, with the suffix
# _pg, to run against the PostgreSQL cluster that scripts/test starts. Each
# test runs on a session bus of its own, so that tests running in parallel
# never meet on the bus (two servers claiming one bus name).
find_program(DBUS_RUN_SESSION dbus-run-session)
if(DBUS_RUN_SESSION)
  set(KORVEL_TEST_LAUNCHER ${DBUS_RUN_SESSION} --)
endif()

# The server-side and database test folders: CI runs them a second time in a
# build with ENABLE_SANITIZERS (label "sanitized", built by the target
# sanitized_tests), so that a memory fault fails it.
set(KORVEL_SANITIZED_TEST_DIRS
  platform/base platform/db platform/serial platform/opc platform/crypto schema controls/datasource
  server/core server/link server/groups tools/panelsim e2e fuzz)

# Marks a test (and the target it runs) as one of the sanitizer run.
function(korvel_sanitized_test test target)
  set_property(TEST ${test} APPEND PROPERTY LABELS sanitized)
  set_property(GLOBAL APPEND PROPERTY KORVEL_SANITIZED_TARGETS ${target})
endfunction()

function(korvel_add_tests)
  cmake_parse_arguments(ARG "DATABASE" "TIMEOUT" "LIBS;ENV;FILES" ${ARGN})
  # A timeout catches a hang, nothing else: the widest GUI test files take
  # near five minutes on a machine at load 50, so the default leaves room.
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 900)
  endif()
  file(RELATIVE_PATH test_dir ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  set(sanitized FALSE)
  if(test_dir IN_LIST KORVEL_SANITIZED_TEST_DIRS)
    set(sanitized TRUE)
  endif()
  # A folder whose tests need different settings names some of them with
  # FILES first; a call without FILES takes the folder's other tests.
  get_property(claimed DIRECTORY PROPERTY KORVEL_CLAIMED_TESTS)
  if(ARG_FILES)
    set(tests)
    foreach(file ${ARG_FILES})
      list(APPEND tests ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    endforeach()
    set_property(DIRECTORY APPEND PROPERTY KORVEL_CLAIMED_TESTS ${tests})
  else()
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    if(claimed)
      list(REMOVE_ITEM tests ${claimed})
    endif()
  endif()
  foreach(file ${tests})
    get_filename_component(name ${file} NAME_WE)
    add_executable(${name} ${file})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} korvel_testsupport Qt6::Test)
    korvel_warnings(${name})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
    add_test(NAME ${name} COMMAND ${KORVEL_TEST_LAUNCHER} $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KORVEL_TEST_DIALECT=sqlite;${ARG_ENV}")
    if(sanitized)
      korvel_sanitized_test(${name} ${name})
    endif()
    if(ARG_DATABASE)
      add_test(NAME ${name}_pg COMMAND ${KORVEL_TEST_LAUNCHER} $<TARGET_FILE:${name}>)
      set_tests_properties(${name}_pg PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS postgres
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KORVEL_TEST_DIALECT=postgres;${ARG_ENV}")
      if(sanitized)
        korvel_sanitized_test(${name}_pg ${name})
      endif()
    endif()
  endforeach()
endfunction()
