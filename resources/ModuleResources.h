#pragma once

// The module's own resource table: the eleven embedded fonts of type
// "BINARY", ids 8960 to 8970.
namespace resources {

inline constexpr const char* kFontResourceType = "BINARY";

// The module's instance handle; its resource table is listed with the
// resource stand-in on the first call.
void* ModuleInstance();

}  // namespace resources
