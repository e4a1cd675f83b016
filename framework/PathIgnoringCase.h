#pragma once
#include <cstdio>
#include <string>

// Files named by text from outside (script lines upper-cased whole, route
// folders copied from systems that ignore letter case) rarely match the
// letter case on disk. The path as given when it exists; otherwise the first
// existing path whose components equal it ignoring ASCII letter case;
// otherwise the path as given.
std::string ResolvePathIgnoringCase(const std::string& path);

// Opens a regular file for reading, found as ResolvePathIgnoringCase finds
// it; null for anything else (a folder, a pipe or a device would block the
// worker thread or never end).
std::FILE* OpenRegularFile(const std::string& path);
