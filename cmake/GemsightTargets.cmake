# Helpers that give every Gemsight target the same standard, warnings and include root.

function(gemsight_target_defaults target)
    target_compile_features(${target} PUBLIC cxx_std_20)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
    if(GEMSIGHT_WARNINGS_AS_ERRORS)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# gemsight_add_library(<name> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# Creates the static library gemsight_<name>; headers are included as "<folder>/<file>.hpp".
function(gemsight_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(gemsight_${name} STATIC ${ARG_SOURCES})
    add_library(gemsight::${name} ALIAS gemsight_${name})
    target_include_directories(gemsight_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(gemsight_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    gemsight_target_defaults(gemsight_${name})
endfunction()

# gemsight_add_test(<name> LABEL unit|integration|e2e SOURCES ... DEPS ... [RESOURCE_LOCK name]
#                   [LOCKED_TESTS regex] [RUN_SERIAL] [COST n] [PROCESSORS n])
# Sources named *_posix_test.cpp are left out of Windows builds, *_windows_test.cpp out of others.
# One GoogleTest executable; every test in it becomes a CTest test labelled with the label and the
# executable's name (scripts/test-deep picks suites by the latter; in a cross build, the whole
# program is one CTest test). Tests holding the same RESOURCE_LOCK never run at the same time;
# LOCKED_TESTS limits the lock to the tests whose names match it (the others share nothing). A
# RUN_SERIAL test runs with no other beside it and has the label `serial` too (scripts/test runs
# those on their own). COST orders a fresh tree's first run (CTest starts the
# costliest first; later runs order by the times it recorded), PROCESSORS is how many of `ctest -j`'s
# slots each test takes (a test that keeps more than one core busy). In a cross build, CROSS_SHARDS
# splits a long program into that many CTest tests (GoogleTest sharding), so they can run side by
# side, and CROSS_FILTER is a --gtest_filter for what the emulator runs.
function(gemsight_add_test name)
    cmake_parse_arguments(ARG "RUN_SERIAL"
        "LABEL;TIMEOUT;RESOURCE_LOCK;LOCKED_TESTS;COST;PROCESSORS;CROSS_SHARDS;CROSS_FILTER"
        "SOURCES;DEPS;ENVIRONMENT" ${ARGN})
    if(NOT ARG_LABEL)
        set(ARG_LABEL unit)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    # Tests of one operating system's half of a seam live in *_posix_test.cpp / *_windows_test.cpp.
    if(WIN32)
        list(FILTER ARG_SOURCES EXCLUDE REGEX "_posix_test\\.cpp$")
    else()
        list(FILTER ARG_SOURCES EXCLUDE REGEX "_windows_test\\.cpp$")
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
    # GEMSIGHT_SOURCE_DIR, GEMSIGHT_BINARY_DIR and the built programs' paths (GemsightTestPaths.cmake).
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} gemsight_test_paths GTest::gtest GTest::gmock
        GTest::gtest_main)
    gemsight_target_defaults(${name})
    set(schedule_properties)
    if(ARG_RESOURCE_LOCK AND (CMAKE_CROSSCOMPILING OR NOT ARG_LOCKED_TESTS))
        set(schedule_properties RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
    endif()
    set(labels ${ARG_LABEL} ${name})
    if(ARG_RUN_SERIAL)
        list(APPEND schedule_properties RUN_SERIAL TRUE)
        list(APPEND labels serial)
    endif()
    foreach(property COST PROCESSORS)
        if(ARG_${property})
            list(APPEND schedule_properties ${property} ${ARG_${property}})
        endif()
    endforeach()
    if(CMAKE_CROSSCOMPILING)
        # Under an emulator (Wine) every start costs about a second: one CTest test per program, or
        # per shard of it.
        set(filter)
        if(ARG_CROSS_FILTER)
            set(filter "--gtest_filter=${ARG_CROSS_FILTER}")
        endif()
        if(NOT ARG_CROSS_SHARDS)
            set(ARG_CROSS_SHARDS 1)
        endif()
        math(EXPR last_shard "${ARG_CROSS_SHARDS} - 1")
        foreach(shard RANGE ${last_shard})
            set(test_name ${name})
            set(environment ${ARG_ENVIRONMENT})
            if(ARG_CROSS_SHARDS GREATER 1)
                set(test_name ${name}_shard${shard})
                list(APPEND environment GTEST_TOTAL_SHARDS=${ARG_CROSS_SHARDS} GTEST_SHARD_INDEX=${shard})
            endif()
            add_test(NAME ${test_name} COMMAND ${name} --gtest_brief=1 ${filter})
            set_tests_properties(${test_name} PROPERTIES
                LABELS "${labels}" TIMEOUT ${ARG_TIMEOUT} ${schedule_properties} ENVIRONMENT "${environment}")
        endforeach()
        return()
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} ${schedule_properties} ENVIRONMENT "${ARG_ENVIRONMENT}")
    # The second label is added after discovery: gtest_discover_tests flattens a list-valued property.
    # So is a lock that only some of the program's tests hold.
    set(lock_line)
    if(ARG_RESOURCE_LOCK AND ARG_LOCKED_TESTS)
        set(lock_line
            "    if(\"\${test}\" MATCHES [=[${ARG_LOCKED_TESTS}]=])\n"
            "        set_tests_properties(\"\${test}\" PROPERTIES RESOURCE_LOCK ${ARG_RESOURCE_LOCK})\n"
            "    endif()\n")
    endif()
    set(label_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
    file(WRITE ${label_file}
        "foreach(test IN LISTS ${name}_TESTS)\n"
        "    set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${labels}\")\n"
        ${lock_line}
        "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_file})
endfunction()
