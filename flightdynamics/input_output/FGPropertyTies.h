#pragma once
#include <string>
#include <utility>
#include <vector>

#include "flightdynamics/input_output/FGPropertyManager.h"

namespace flightdynamics {

// The properties one object has tied, untied together when the object goes:
// a member of each model, contact unit, tank and component, declared after the
// values it ties so that it is destroyed (and unties) before them.
//
//   ties_.Tie("gear/unit[0]/WOW", &WOW);
//   ties_.Tie("gear/unit[0]/compression-ft", this, &FGLGear::GetCompLen);
class FGPropertyTies {
 public:
  explicit FGPropertyTies(FGPropertyManager* property_manager) : property_manager_(property_manager) {}
  ~FGPropertyTies() { UntieAll(); }
  FGPropertyTies(const FGPropertyTies&) = delete;
  FGPropertyTies& operator=(const FGPropertyTies&) = delete;

  // The arguments of FGPropertyManager::Tie after the name.
  template <class... Args>
  bool Tie(const std::string& name, Args&&... args) {
    bool tied = property_manager_->Tie(name, std::forward<Args>(args)...);
    if (tied) names_.push_back(name);
    return tied;
  }
  void UntieAll() {
    for (const std::string& name : names_) property_manager_->Untie(name);
    names_.clear();
  }
  FGPropertyManager* GetPropertyManager() const { return property_manager_; }

 private:
  FGPropertyManager* property_manager_;
  std::vector<std::string> names_;
};

}  // namespace flightdynamics
