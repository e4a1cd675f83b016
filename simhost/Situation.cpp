#include "simhost/Situation.h"

#include <filesystem>
#include <system_error>

namespace simhost {

std::string SituationPath(const std::string& install_folder) {
  const std::filesystem::path name = std::filesystem::path(install_folder) / "kvz27-run";
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(name, error);
  // Without a working folder to resolve against, the name as given is the
  // best there is.
  return (error ? name : absolute).lexically_normal().string();
}

}  // namespace simhost
