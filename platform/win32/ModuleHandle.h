#pragma once

// Stand-in for GetModuleHandleA: the handle of a module already loaded into
// the process. A null name gives the process's own program, which is always
// there, so the handle is never null then. The handle is only an identity
// (what DirectInput8Create asks for); nothing is loaded and no reference is kept.
namespace win32 {

void* GetModuleHandleA(const char* module_name);

}  // namespace win32
