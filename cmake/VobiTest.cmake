# vobi_add_test(NAME name SOURCES files... LIBS libs... LABELS label)
# Builds one GoogleTest executable and registers its cases with ctest. The shared test main
# (tests/support/test_main.cpp) runs every test headless with private HOME and XDG folders,
# so no test can touch the real user's files.
# LABELS (for ctest -L) names the most the program's tests need, one of:
#   unit     no windows and no child program: the whole label runs in seconds;
#   window   builds real windows and widgets in the test process;
#   program  starts the real program, the service or the content generator as a process.
# A second label "tsan" (LABELS unit tsan) marks the tests of the worker paths (threads, the
# request pool, downloads, the sound fetches, the service's workers): scripts/test.sh --tsan builds only these,
# with ThreadSanitizer, and runs them with ctest -L tsan. The target vobi_tsan_tests builds
# them all.
# RESOURCE_LOCK (optional) names something the cases must not share with other tests running
# at the same time (ctest -j): e.g. "movie_player" for tests that wait for movie frames, which
# the player's software renderer may not deliver in time when two engines draw at once.
function(vobi_add_test)
    cmake_parse_arguments(T "" "NAME;RESOURCE_LOCK" "SOURCES;LIBS;LABELS" ${ARGN})
    list(POP_FRONT T_LABELS kind)
    if(NOT kind MATCHES "^(unit|window|program)$" OR (T_LABELS AND NOT T_LABELS STREQUAL "tsan"))
        message(FATAL_ERROR "vobi_add_test(${T_NAME}): LABELS must be one of unit, window, program, "
            "optionally followed by tsan")
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} vobi_testsupport GTest::gtest GTest::gmock)
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set(lock)
    if(T_RESOURCE_LOCK)
        set(lock RESOURCE_LOCK ${T_RESOURCE_LOCK})
    endif()
    gtest_discover_tests(${T_NAME}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 300 LABELS ${kind} ${lock})
    if(T_LABELS STREQUAL "tsan")
        # The discovered cases are known only when ctest reads the test list: this file,
        # read after the one that adds them, gives each of them the second label.
        set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_tsan_label.cmake)
        file(WRITE ${labels_file}
            "if(DEFINED ${T_NAME}_TESTS)\n"
            "  set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES LABELS \"${kind};tsan\")\n"
            "endif()\n")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
        if(NOT TARGET vobi_tsan_tests)
            add_custom_target(vobi_tsan_tests)
        endif()
        add_dependencies(vobi_tsan_tests ${T_NAME})
    endif()
endfunction()
