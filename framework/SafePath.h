#pragma once
#include <optional>
#include <string>

// Joins a name that came from outside (a file, a script, a page) onto the
// folder it is meant for, so that it reaches nothing beyond that folder.
// '/' and '\' both separate, since the names come from Windows-era files;
// "." and ".." are resolved lexically before the check. A name that then
// leaves the folder, an absolute name (one that starts with a separator) and
// a name with a drive letter give nullopt; otherwise the folder (taken as it
// is), one '/' and the normalised name ("" and "." give the folder itself).
std::optional<std::string> JoinInside(const std::string& folder, const std::string& name);
