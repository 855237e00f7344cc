# SPDX-License-Identifier: GPL-3.0-or-later
# dv_add_test(NAME SOURCES file... [LIBS lib...])
# One GoogleTest executable per unit under test, registered with CTest. The tests find the
# source and build trees in the environment variables DV_SOURCE_DIR and DV_BINARY_DIR.
include(GoogleTest)
function(dv_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/dv_test_env.cpp)
  target_compile_definitions(${name} PRIVATE
    DV_SOURCE_DIR_DEFAULT="${PROJECT_SOURCE_DIR}" DV_BINARY_DIR_DEFAULT="${PROJECT_BINARY_DIR}")
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
