# vobi_add_test(NAME name SOURCES files... LIBS libs...)
# Builds one GoogleTest executable and registers its cases with ctest. The shared test main
# (tests/support/test_main.cpp) runs every test headless with private HOME and XDG folders,
# so no test can touch the real user's files.
function(vobi_add_test)
    cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} vobi_testsupport GTest::gtest GTest::gmock)
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    gtest_discover_tests(${T_NAME}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 300)
endfunction()
