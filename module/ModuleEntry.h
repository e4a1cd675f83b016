#pragma once
#include <string>

#include "framework/ModuleContext.h"

// The install folder: the parent of the folder that holds the module file.
std::string GetModuleFolder();
// The same rule on a module file's path: cut the file name, then its folder.
std::string InstallFolderOf(const std::string& module_path);

void GaugeModuleStart();
void GaugeModuleStop();
