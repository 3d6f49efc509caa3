# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (the POSIX thread model: std::thread
# and std::mutex need it). Tests and tools run under Wine through CMAKE_CROSSCOMPILING_EMULATOR.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(GEMSIGHT_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${GEMSIGHT_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GEMSIGHT_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${GEMSIGHT_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${GEMSIGHT_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "archiver")
set(CMAKE_RANLIB ${GEMSIGHT_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "ranlib")

# Libraries and headers come from the MinGW sysroot and the prefixes named in CMAKE_PREFIX_PATH /
# OpenCV_DIR; programs (ccache, makensis, node) come from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${GEMSIGHT_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The cross-built native libraries (scripts/build-windows-deps): the prefix that script names for
# the current sources and options, looked up again at every configure so a changed recipe or source
# version is picked up by an existing build tree; -DGEMSIGHT_WINDOWS_DEPS_PREFIX=... names another.
# Kept in the environment so the compiler checks CMake runs in the same process see it too.
set(GEMSIGHT_WINDOWS_DEPS_PREFIX "" CACHE PATH
    "Prefix holding the cross-built native libraries (empty: the one scripts/build-windows-deps names)")
if(GEMSIGHT_WINDOWS_DEPS_PREFIX)
    set(ENV{GEMSIGHT_WINDOWS_DEPS_PREFIX} "${GEMSIGHT_WINDOWS_DEPS_PREFIX}")
elseif(NOT DEFINED ENV{GEMSIGHT_WINDOWS_DEPS_PREFIX})
    execute_process(
        COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../../scripts/build-windows-deps --print-prefix
        OUTPUT_VARIABLE prefix OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "scripts/build-windows-deps --print-prefix failed")
    endif()
    set(ENV{GEMSIGHT_WINDOWS_DEPS_PREFIX} "${prefix}")
endif()
set(GEMSIGHT_WINDOWS_DEPS_PREFIX "$ENV{GEMSIGHT_WINDOWS_DEPS_PREFIX}")
if(NOT EXISTS "${GEMSIGHT_WINDOWS_DEPS_PREFIX}/.complete")
    message(FATAL_ERROR "No Windows libraries at ${GEMSIGHT_WINDOWS_DEPS_PREFIX}: "
                        "run scripts/build-windows-deps first")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${GEMSIGHT_WINDOWS_DEPS_PREFIX}")
set(OpenCV_DIR "${GEMSIGHT_WINDOWS_DEPS_PREFIX}" CACHE PATH "OpenCV's CMake package" FORCE)
set(OpenCV_STATIC ON)

if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
    find_program(GEMSIGHT_WINE wine)
    if(GEMSIGHT_WINE)
        set(CMAKE_CROSSCOMPILING_EMULATOR ${GEMSIGHT_WINE})
    endif()
endif()
