# vobi_add_test(NAME name SOURCES files... LIBS libs... LABELS label)
# Builds one GoogleTest executable and registers its cases with ctest. The shared test main
# (tests/support/test_main.cpp) runs every test headless with private HOME and XDG folders,
# so no test can touch the real user's files.
# LABELS (for ctest -L) names the most the program's tests need, one of:
#   unit     no windows and no child program: the whole label runs in seconds;
#   window   builds real windows and widgets in the test process;
#   program  starts the real program, the service or the content generator as a process.
function(vobi_add_test)
    cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT T_LABELS MATCHES "^(unit|window|program)$")
        message(FATAL_ERROR "vobi_add_test(${T_NAME}): LABELS must be one of unit, window, program")
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} vobi_testsupport GTest::gtest GTest::gmock)
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    gtest_discover_tests(${T_NAME}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 300 LABELS ${T_LABELS})
endfunction()
