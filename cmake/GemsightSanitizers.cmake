# Sanitizer and fuzzer instrumentation for every target, chosen by GEMSIGHT_SANITIZE and GEMSIGHT_FUZZ.
#
# The sanitizer presets (asan, tsan, fuzz) set these; a normal build leaves both empty and unchanged.

if(GEMSIGHT_SANITIZE)
    add_compile_options(-fsanitize=${GEMSIGHT_SANITIZE} -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=${GEMSIGHT_SANITIZE})
    # A finding stops the program: a test that provokes one fails instead of printing and passing.
    if(GEMSIGHT_SANITIZE MATCHES "undefined|address")
        add_compile_options(-fno-sanitize-recover=all)
        add_link_options(-fno-sanitize-recover=all)
    endif()
    # Compilers announce AddressSanitizer and ThreadSanitizer to the code, but not this one; a few
    # tests need to know (tests/support/sanitizer_build.hpp).
    if(GEMSIGHT_SANITIZE MATCHES "undefined")
        add_compile_definitions(GEMSIGHT_UNDEFINED_SANITIZER=1)
    endif()
    # Clang 14 cannot emit the function-type check's prefix data for split coroutine bodies ("Cannot
    # represent a difference across sections"), and the libraries it would check calls into are
    # built by GCC without that data anyway.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND GEMSIGHT_SANITIZE MATCHES "undefined")
        add_compile_options(-fno-sanitize=function)
    endif()
endif()

if(GEMSIGHT_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "GEMSIGHT_FUZZ needs clang (libFuzzer); configure with the fuzz preset")
    endif()
    # Coverage feedback for every library the targets link; the targets themselves link the driver.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
