#pragma once
#include <optional>
#include <string>

// Joins a folder and a relative name from outside (a file, a script, a page)
// with a separator, and refuses a name that would leave the folder: an empty
// name, an absolute one, one with a drive letter, or one that climbs out with
// "..". Backslashes count as separators, as in names written on Windows. The
// name is normalised before the check ("a/../b" is "b"); the folder is taken
// as it is.
std::optional<std::string> JoinInside(const std::string& folder, const std::string& name);
