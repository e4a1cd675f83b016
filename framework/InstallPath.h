#pragma once
#include <optional>
#include <string>
#include <string_view>

// Maps a path written the host's way below a folder (backslashes, as in
// "\nav\nd.mdb" or "\..\..\..\weather\wxmapping.bin") onto this file system:
// the folder is taken as it is, the backslashes of the appended part become
// slashes, and "." and ".." are resolved lexically (no link is followed and
// the file need not exist).
std::string InstallPath(std::string_view folder, std::string_view backslash_path);

// For a name from outside (a script, a page, a request field) that is to be
// appended to a folder: the separators it starts with, as in
// "\sound\announcement\a.wav", are the folder's own, and the rest must stay
// inside the folder (see JoinInside); nullopt when it leaves it.
std::optional<std::string> InstallPathInside(const std::string& folder, std::string_view name);
