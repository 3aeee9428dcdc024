# korvel_add_test(<name> SOURCES <files...> LIBS <targets...> [SERIAL] [SLOW] [PROCESS] [THREADED] [TIMEOUT <s>])
# One QtTest executable, registered with CTest, run headless.
# Labels: the area (the folder under tests/, so `ctest -L ticket` runs the ticket's tests,
# and each sub-folder of it too), plus `slow` for tests that take seconds, `process` for
# tests that start programs of their own (a front, a panel, the updater) and `threaded` for
# tests of code that runs on several threads (the ThreadSanitizer run takes them: ctest -L threaded).
function(korvel_add_test name)
  cmake_parse_arguments(T "SERIAL;SLOW;PROCESS;THREADED" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(KORVEL_TSAN)
    # Qt's hand-over of posted events, made visible to ThreadSanitizer.
    list(APPEND T_SOURCES ${CMAKE_SOURCE_DIR}/tests/support/TsanQtHandover.cpp)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE korvel_common Qt5::Test ${T_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # Several times slower under a sanitizer.
  if(KORVEL_SANITIZE OR KORVEL_TSAN)
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 3")
  endif()
  file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  # tests/app/callbacks gives "app" and "callbacks": `ctest -L app` still runs all of app.
  string(REPLACE "/" ";" _labels "${_rel}")
  if(T_SLOW)
    list(APPEND _labels slow)
  endif()
  if(T_PROCESS)
    list(APPEND _labels process)
  endif()
  if(T_THREADED)
    list(APPEND _labels threaded)
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KORVEL_BIN_DIR=${KORVEL_BIN_DIR}"
    TIMEOUT ${T_TIMEOUT}
    LABELS "${_labels}")
  if(KORVEL_SANITIZE)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
      "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0"
      "ASAN_OPTIONS=detect_leaks=1"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
  if(KORVEL_TSAN)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
      "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/tsan.supp:halt_on_error=1:second_deadlock_stack=1:print_suppressions=0")
  endif()
  if(T_SERIAL)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()
