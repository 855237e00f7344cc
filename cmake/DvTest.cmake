# dv_add_test(NAME SOURCES file... [LIBS lib...])
# One GoogleTest executable per unit under test, registered with CTest.
include(GoogleTest)
function(dv_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "DV_SOURCE_DIR=${PROJECT_SOURCE_DIR};DV_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()
