# Shared helpers for Movara targets.

# The version every program carries, the way a version resource would.
set(MOVARA_FILE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${PROJECT_VERSION_TWEAK}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/fileversion.cpp.in
               ${CMAKE_BINARY_DIR}/generated/fileversion.cpp @ONLY)

# movara_add_library(name SOURCES... [LINK libs...] [PRIVATE libs...]):
# LINK for what the library's headers expose, PRIVATE for what only its
# sources use. Which folder may use which is cmake/layers.txt's business.
function(movara_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK;PRIVATE" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LINK})
  if(ARG_PRIVATE)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE})
  endif()
endfunction()

# movara_add_program(name SOURCES... [LINK libs...]): an executable that
# carries the embedded version text.
function(movara_add_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${CMAKE_BINARY_DIR}/generated/fileversion.cpp)
  target_compile_definitions(${name} PRIVATE MOVARA_VERSION_TEXT="${MOVARA_FILE_VERSION}")
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_LINK})
endfunction()

# movara_add_test(name SOURCES... [LINK libs...]): a QtTest executable
# registered with ctest, run offscreen.
function(movara_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LINK})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;MOVARA_SOURCE_DIR=${CMAKE_SOURCE_DIR};MOVARA_BINARY_DIR=${CMAKE_BINARY_DIR}"
    TIMEOUT 300)
endfunction()

# movara_add_web_x11_run(test): a test that starts the web engine, run once
# more where an X server draws (nothing without xvfb-run). Offscreen, nothing
# is drawn through GL and Qt never re-creates a window for it; only here do
# the tests show the main window keeping its own when the web view first
# appears, and the view working in the window of its own it then draws in.
function(movara_add_web_x11_run test)
  find_program(XVFB_RUN xvfb-run)
  if(NOT XVFB_RUN)
    return()
  endif()
  add_test(NAME ${test}_x11 COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${test}>)
  set_tests_properties(${test}_x11 PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;QTWEBENGINE_DISABLE_SANDBOX=1;MOVARA_SOURCE_DIR=${CMAKE_SOURCE_DIR};MOVARA_BINARY_DIR=${CMAKE_BINARY_DIR}"
    TIMEOUT 300
    RESOURCE_LOCK "xvfb;${test}")
  # The two runs of one test share its fixed files: one at a time.
  set_tests_properties(${test} PROPERTIES RESOURCE_LOCK ${test})
  if(MOVARA_SANITIZE)
    # The web engine's own frees through a base type of another size (see
    # tests/online/CMakeLists.txt); under X, the keyboard library also reads
    # a string past its end with strndup at connection time, before any of
    # the program's code runs.
    set_tests_properties(${test}_x11 PROPERTIES ENVIRONMENT_MODIFICATION
      "ASAN_OPTIONS=string_append::new_delete_type_mismatch=0;ASAN_OPTIONS=string_append::strict_string_checks=0")
  endif()
endfunction()
