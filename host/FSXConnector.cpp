#include "host/FSXConnector.h"

#include "blocks/FDESystemData.h"
#include "blocks/ScriptingSystemData.h"

FSXConnector::FSXConnector(CProp* registry) : registry_(registry), fdeData_(GetFDESystemData(registry)) {
  rate_divider = 0;
  GetScriptingSystemData(registry);
  // Until the host has placed the aircraft the flight model must not fly it.
  if (fdeData_) fdeData_->commendReposition = 2;
  constructed = 1;
}

void FSXConnector::Update() {}
