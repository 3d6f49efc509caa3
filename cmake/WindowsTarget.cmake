# What a Windows (MinGW-w64) build needs beyond the Linux one: the header-only libraries taken from
# the build machine's Debian packages, GoogleTest from Debian's source, and the Windows API settings.

# Boost.Asio/Beast, nlohmann-json and fmt are header-only and portable, but their directory is the
# build machine's /usr/include, which must never reach the cross compiler's search path (its C
# library headers would shadow MinGW's). A folder of links to just those trees stands in for it.
set(GEMSIGHT_HOST_HEADERS ${PROJECT_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${GEMSIGHT_HOST_HEADERS})
foreach(tree boost nlohmann fmt)
    if(NOT EXISTS /usr/include/${tree})
        message(FATAL_ERROR "/usr/include/${tree} is missing: run scripts/install-deps")
    endif()
    file(CREATE_LINK /usr/include/${tree} ${GEMSIGHT_HOST_HEADERS}/${tree} SYMBOLIC)
endforeach()

add_library(gemsight_host_boost INTERFACE)
target_include_directories(gemsight_host_boost SYSTEM INTERFACE ${GEMSIGHT_HOST_HEADERS})
# Asio's sockets are Winsock's.
target_link_libraries(gemsight_host_boost INTERFACE ws2_32 mswsock)
add_library(Boost::headers ALIAS gemsight_host_boost)
add_library(Boost::boost ALIAS gemsight_host_boost)

add_library(gemsight_host_json INTERFACE)
target_include_directories(gemsight_host_json SYSTEM INTERFACE ${GEMSIGHT_HOST_HEADERS})
add_library(nlohmann_json::nlohmann_json ALIAS gemsight_host_json)

add_library(gemsight_host_fmt INTERFACE)
target_include_directories(gemsight_host_fmt SYSTEM INTERFACE ${GEMSIGHT_HOST_HEADERS})
target_compile_definitions(gemsight_host_fmt INTERFACE FMT_HEADER_ONLY=1)
add_library(fmt::fmt ALIAS gemsight_host_fmt)
add_library(fmt::fmt-header-only ALIAS gemsight_host_fmt)

# Windows 10 API level; no min/max macros from <windows.h>; its other clashing macros are removed
# by a prelude every C++ file starts with.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 NOMINMAX UNICODE _UNICODE)
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${PROJECT_SOURCE_DIR}/cmake/windows/prelude.hpp>")

# GCC 12 at -O3 warns that std::string's operator+ may copy overlapping ranges of impossible sizes
# (GCC bug 105651, a false positive fixed in GCC 13); with warnings as errors it would stop the build.
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict>")

# Everything static (libstdc++, libgcc, winpthreads): an executable needs only system DLLs.
add_link_options(-static)
# Release programs are stripped as they are linked, so every copy (build tree, zip, installer) is the
# same file.
add_link_options("$<$<CONFIG:Release>:-s>")

# GoogleTest built from Debian's source package, with the project's own compiler and flags.
macro(gemsight_add_googletest)
    set(GEMSIGHT_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree")
    if(NOT EXISTS ${GEMSIGHT_GOOGLETEST_SOURCE}/CMakeLists.txt)
        message(FATAL_ERROR "${GEMSIGHT_GOOGLETEST_SOURCE} is missing: run scripts/install-deps")
    endif()
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    add_subdirectory(${GEMSIGHT_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endmacro()

# gemsight_windows_resources(<target> LEVEL asInvoker|requireAdministrator DESCRIPTION <text>)
# Embeds the application manifest (execution level, per-monitor DPI awareness v2) and version
# information from packaging/windows into an executable.
enable_language(RC)
function(gemsight_windows_resources target)
    cmake_parse_arguments(ARG "" "LEVEL;DESCRIPTION" "" ${ARGN})
    set(manifest_name ${target})
    set(manifest_version "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
    set(manifest_execution_level ${ARG_LEVEL})
    set(manifest_description "${ARG_DESCRIPTION}")
    set(out ${PROJECT_BINARY_DIR}/windows-resources/${target})
    set(manifest_file ${out}/${target}.manifest)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/app.manifest.in ${manifest_file} @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/app.rc.in ${out}/${target}.rc @ONLY)
    target_sources(${target} PRIVATE ${out}/${target}.rc)
    set_property(SOURCE ${out}/${target}.rc APPEND PROPERTY OBJECT_DEPENDS ${manifest_file})
endfunction()

# OpenCV's static freetype module lists FreeType before HarfBuzz, but HarfBuzz's FreeType glue needs
# FreeType after it on a static link line.
if(TARGET opencv_freetype AND EXISTS "${GEMSIGHT_WINDOWS_DEPS_PREFIX}/lib/libfreetype.a")
    set_property(TARGET opencv_freetype APPEND PROPERTY INTERFACE_LINK_LIBRARIES
        "${GEMSIGHT_WINDOWS_DEPS_PREFIX}/lib/libfreetype.a")
endif()
