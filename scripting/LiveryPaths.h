#pragma once
#include <cstddef>
#include <string>

struct StatesSystemData;

// The livery code is the last three characters of the host aircraft title;
// titles of nine characters or fewer carry none. Every per-livery file of the
// aircraft lies in the install folder's subfolder "/Texture." + code.
inline constexpr size_t kLiveryPathChars = 1024;

// The code, or an empty text when the title is too short to carry one.
std::string LiveryCode(const StatesSystemData& states);

// The title as the host wrote it, held to its field.
std::string AircraftTitle(const StatesSystemData& states);

// Install folder followed by file_name (which starts with '/'); false when
// the path does not fit kLiveryPathChars with its terminator, so that a
// truncated path never names some other file.
bool InstallFilePath(const StatesSystemData& states, const char* file_name, std::string& path);

// Install folder + "/Texture." + code + file_name; false without a livery
// code or when the path does not fit.
bool LiveryFilePath(const StatesSystemData& states, const char* file_name, std::string& path);

// Makes the folder a per-livery file lies in when it is missing, so that a
// livery the host names for the first time (or an installation copied
// without its livery folders) keeps its files. Only that last folder is made:
// a missing install folder stays missing and the write fails as before.
void MakeLiveryFolderOf(const std::string& file_path);
