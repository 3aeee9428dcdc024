# korvel_add_test(<name> SOURCES <files...> LIBS <targets...> [SERIAL] [SLOW] [PROCESS] [TIMEOUT <s>])
# One QtTest executable, registered with CTest, run headless.
# Labels: the area (the folder under tests/, so `ctest -L ticket` runs the ticket's tests),
# plus `slow` for tests that take seconds and `process` for tests that start programs of
# their own (a front, a panel, the updater).
function(korvel_add_test name)
  cmake_parse_arguments(T "SERIAL;SLOW;PROCESS" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE korvel_common Qt5::Test ${T_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" _area "${_rel}")
  set(_labels ${_area})
  if(T_SLOW)
    list(APPEND _labels slow)
  endif()
  if(T_PROCESS)
    list(APPEND _labels process)
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KORVEL_BIN_DIR=${KORVEL_BIN_DIR}"
    TIMEOUT ${T_TIMEOUT}
    LABELS "${_labels}")
  if(KORVEL_SANITIZE)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
      "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp;ASAN_OPTIONS=detect_leaks=1")
  endif()
  if(T_SERIAL)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()
