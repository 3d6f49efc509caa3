// Included first in every C++ file of a Windows build (cmake/WindowsTarget.cmake): the Windows
// headers in the order Asio needs (winsock2.h before windows.h), then without the macros of theirs
// that share a name with our identifiers (LogLevel::ERROR, Method::DELETE). Later includes of the
// same headers are no-ops, so the names stay free for the whole file.
#pragma once

#include <winsock2.h>

#include <windows.h>

#undef DELETE
#undef ERROR
