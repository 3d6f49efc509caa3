# Installs the front end's npm packages exactly as locked (`npm ci`), unless the installed set already
# matches the lockfile: scripts/install-deps writes the same stamp, so a new build tree (or the second
# tree beside the first) does not delete and install them all again.
#   cmake -DNPM=<npm> -DWEBUI_DIR=<webui> -P install_packages.cmake
set(lock ${WEBUI_DIR}/package-lock.json)
set(stamp ${WEBUI_DIR}/node_modules/.gemsight-lock)
if(EXISTS ${stamp})
    file(SHA256 ${lock} lock_hash)
    file(SHA256 ${stamp} stamp_hash)
    if(lock_hash STREQUAL stamp_hash)
        # Newer than the lockfile and package.json, so the build sees it as done.
        file(TOUCH ${stamp})
        return()
    endif()
endif()
execute_process(COMMAND ${NPM} ci --no-audit --no-fund WORKING_DIRECTORY ${WEBUI_DIR} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "npm ci failed (${result})")
endif()
file(COPY_FILE ${lock} ${stamp})
