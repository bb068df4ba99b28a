#include "host/windows/win32_shader_compiler.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <d3dcompiler.h>

#include <string>

namespace {

// From the system folder only, never a DLL of that name beside the program or in the working
// folder. Windows 7 without update KB2533623 refuses the flag: the full path does the same there.
HMODULE LoadFromSystemFolder(const wchar_t* name) {
    HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module || GetLastError() != ERROR_INVALID_PARAMETER) return module;
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    const std::wstring path = std::wstring(folder, length) + L"\\" + name;
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

pD3DCompile Compiler() {
    static const pD3DCompile compile = [] {
        HMODULE module = LoadFromSystemFolder(L"d3dcompiler_47.dll");
        return module ? reinterpret_cast<pD3DCompile>(reinterpret_cast<void*>(GetProcAddress(module, "D3DCompile")))
                      : nullptr;
    }();
    return compile;
}

}  // namespace

bool LoadShaderCompiler() { return Compiler() != nullptr; }

// The backend's calls of D3DCompile come here: the program links no import of the DLL. The
// parameters are named as the system's header names them.
extern "C" HRESULT WINAPI D3DCompile(const void* data, SIZE_T data_size, const char* filename,
                                     const D3D_SHADER_MACRO* defines, ID3DInclude* include, const char* entrypoint,
                                     const char* target, UINT sflags, UINT eflags, ID3DBlob** shader,
                                     ID3DBlob** error_messages) {
    const pD3DCompile compile = Compiler();
    if (!compile) {
        if (shader) *shader = nullptr;
        if (error_messages) *error_messages = nullptr;
        return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    }
    return compile(data, data_size, filename, defines, include, entrypoint, target, sflags, eflags, shader,
                   error_messages);
}
