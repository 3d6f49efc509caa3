# The Windows package: `cmake --build --preset windows --target package` makes a zip and an NSIS
# installer holding gemsight.exe, gemsight-tool.exe, resources/ (with the built web front end) and
# a notice naming the bundled libraries' licenses, with a Start-menu entry and an uninstaller. The
# executables are linked statically: they need only DLLs that come with Windows, none beside them.

gemsight_windows_resources(gemsight LEVEL requireAdministrator
    DESCRIPTION "Gemsight, the weapon-essence assistant for Norvane")
gemsight_windows_resources(gemsight-tool LEVEL asInvoker DESCRIPTION "Gemsight developer tool")
gemsight_windows_resources(norvane-sim LEVEL asInvoker DESCRIPTION "Simulated Norvane game")

install(TARGETS gemsight-tool RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/NOTICE.txt DESTINATION .)
# The front end is bundled by the webui target into resources/webui_dist, which the resources
# directory install (src/app) carries; a package build must therefore build it first.
if(TARGET webui)
    add_dependencies(gemsight webui)
endif()

set(CPACK_PACKAGE_NAME "Gemsight")
set(CPACK_PACKAGE_VENDOR "Gemsight")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Weapon-essence assistant for Norvane")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_FILE_NAME "Gemsight-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Gemsight")
set(CPACK_PACKAGE_EXECUTABLES "gemsight;Gemsight")
set(CPACK_GENERATOR "ZIP;NSIS")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# The programs are stripped when linked (WindowsTarget.cmake): a strip here would stamp each package's
# copy with its own time, and the zip's and the installer's files would differ.
set(CPACK_STRIP_FILES OFF)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/packaging/windows/NOTICE.txt)

# A 64-bit Unicode installer (the default 32-bit one cannot run where there is no 32-bit
# subsystem), installing for all users, which needs administrator rights like the program itself.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_DISPLAY_NAME "Gemsight ${PROJECT_VERSION}")
set(CPACK_NSIS_PACKAGE_NAME "Gemsight")
set(CPACK_NSIS_INSTALLED_ICON_NAME "gemsight.exe")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY ".")
set(CPACK_NSIS_MUI_FINISHPAGE_RUN "gemsight.exe")
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")

include(CPack)
