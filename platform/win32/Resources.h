#pragma once
#include <cstddef>
#include <cstdint>

// Stand-in for a module's resource section: resources found by 16-bit id and
// type name, their bytes read in place. A module's table is set once by the
// code that owns the module (resources/ for ours); tests set their own under
// any handle they like.
namespace win32 {

struct ResourceRecord {
  uint16_t id = 0;
  const char* type = nullptr;  // e.g. "BINARY"; compared byte for byte
  const void* bytes = nullptr;
  uint32_t size = 0;
  // The face a font resource is known by, where the resource is a font and
  // the module gives it a name of its own; null otherwise.
  const char* face_name = nullptr;
};

using HRSRC = const ResourceRecord*;
using HGLOBAL = const void*;

// Sets (or with count 0 removes) the resource table of a module. The records
// must live as long as the module is listed.
void SetModuleResources(void* module, const ResourceRecord* records, size_t count);

// Null when the module has no table or no resource of that id and type.
HRSRC FindResourceA(void* module, uint16_t id, const char* type);
HGLOBAL LoadResource(void* module, HRSRC resource);
const void* LockResource(HGLOBAL loaded);
uint32_t SizeofResource(void* module, HRSRC resource);

// The name a listed module resource gives the font at these bytes: the one
// this thread locked last when it holds them, else the first listed; null
// when the bytes are no named resource of any listed module.
const char* ResourceFaceName(const void* bytes);

}  // namespace win32
