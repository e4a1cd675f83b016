#pragma once
#include <string>

// The folder under which the bitmap element layer looks up panel bitmap files
// (relative paths beginning "panel/"). Setting or clearing it also makes no
// element table current; clearing keeps the folder text, and a null folder
// only clears.
void SetPanelFolder(const char* folder);
void ClearPanelFolder();
std::string PanelFolder();
