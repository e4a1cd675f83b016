#pragma once
#include "framework/CSystem.h"

class CProp;
struct FDESystemData;

// The SimConnect client: moves the host's aircraft state into the blocks and
// the module's values back to the host.
class FSXConnector : public CSystem {
 public:
  explicit FSXConnector(CProp* registry);
  void Update() override;

 private:
  CProp* registry_;
  FDESystemData* fdeData_;
};
