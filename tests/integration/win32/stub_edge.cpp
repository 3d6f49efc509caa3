// A stand-in for msedge.exe that behaves as Edge does when started elevated without
// --do-not-de-elevate: it starts a detached copy of itself and exits at once, and the copy would show
// the page. Both write their command line to the file STUB_EDGE_LOG names. With --do-not-de-elevate the
// stub still hands off, so a test sees how Gemsight takes an Edge that ends right after its start.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

void record(const wchar_t* what) {
    wchar_t path[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"STUB_EDGE_LOG", path, MAX_PATH) == 0) {
        return;
    }
    std::FILE* log = _wfopen(path, L"a, ccs=UTF-8");
    if (log == nullptr) {
        return;
    }
    std::fwprintf(log, L"%ls: %ls\n", what, GetCommandLineW());
    std::fclose(log);
}

} // namespace

int wmain() {
    const std::wstring command_line = GetCommandLineW();
    if (command_line.find(L"--stub-relaunched") != std::wstring::npos) {
        record(L"relaunched");
        Sleep(60000); // "shows the page" until its job ends it, or for a minute at most
        return 0;
    }
    record(L"started");
    std::wstring copy = command_line + L" --stub-relaunched";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (CreateProcessW(self, copy.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr,
                       &startup, &started) != 0) {
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
    }
    return 0;
}
