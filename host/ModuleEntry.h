#pragma once
#include <string>

// The install folder: the parent of the folder that holds the module file.
std::string GetModuleFolder();

void GaugeModuleStart();
void GaugeModuleStop();
bool IsModuleStarted();
