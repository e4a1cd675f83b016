#pragma once
#include <string>

// One settings row the stand-in host gives before the module starts: read
// ahead of the settings file, it stands in place of the file's own row.
struct SettingAhead {
  std::string section, key, value;
};
