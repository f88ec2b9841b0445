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
