#pragma once
#include <string>

namespace simhost {

// The situation the host saves at the end of every run, as a path without
// extension: the install folder's "kvz27-run", made absolute and normal as a
// simulator names its flights. The module writes this name into the flight
// file's kneeboard entries, and a later load follows them from whatever
// folder it runs in; a relative name would only be found from the folder the
// saving run was started in.
std::string SituationPath(const std::string& install_folder);

}  // namespace simhost
