#pragma once
#include <string>
#include <string_view>

// Maps a path written the host's way below a folder (backslashes, as in
// "\nav\nd.mdb" or "\..\..\..\weather\wxmapping.bin") onto this file system:
// the folder is taken as it is, the backslashes of the appended part become
// slashes, and "." and ".." are resolved lexically (no link is followed and
// the file need not exist).
std::string InstallPath(std::string_view folder, std::string_view backslash_path);
