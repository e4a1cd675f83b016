#include "simhost/ModuleScenarioHost.h"

#include "simhost/GaugePictures.h"

namespace simhost {

bool ModuleScenarioHost::Read(const VariableRef& ref, double* value) {
  switch (ref.kind) {
    case VariableRef::Kind::kNamed:
      if (!panel_.HasNamedVariable(ref.name)) return false;
      *value = panel_.NamedVariable(ref.name);
      return true;
    case VariableRef::Kind::kHost:
      *value = world_.Get(ref.name, ref.units.empty() ? nullptr : ref.units.c_str());
      return true;
    case VariableRef::Kind::kDescribed:
      return port_ && port_->read_variable && port_->read_variable(ref.name.c_str(), value);
  }
  return false;
}

WriteResult ModuleScenarioHost::Write(const VariableRef& ref, double value) {
  switch (ref.kind) {
    case VariableRef::Kind::kNamed:
      // Only a variable the module registered is a switch of its cockpit.
      if (!panel_.HasNamedVariable(ref.name)) return WriteResult::kUnknown;
      panel_.SetNamedVariable(ref.name, value);
      return WriteResult::kDone;
    case VariableRef::Kind::kHost:
      world_.Set(ref.name, ref.units.empty() ? nullptr : ref.units.c_str(), value);
      return WriteResult::kDone;
    case VariableRef::Kind::kDescribed:
      if (!port_ || port_->version < 3 || !port_->write_variable) return WriteResult::kUnknown;
      switch (port_->write_variable(ref.name.c_str(), value)) {
        case 0: return WriteResult::kDone;
        case 2: return WriteResult::kOutOfRange;
        default: return WriteResult::kUnknown;
      }
  }
  return WriteResult::kUnknown;
}

bool ModuleScenarioHost::TakePictures(const std::string& tag) {
  int failures = 0;
  pictures_written_ += WriteGaugePictures(gauges_, picture_folder_, tag, &failures, picture_elements_);
  return failures == 0;
}

}  // namespace simhost
