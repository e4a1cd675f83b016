#pragma once
#include "framework/CSystem.h"

class CProp;

// The connector to the host's camera service: follows the host's view for the
// camera tracking and the sound listener.
class P3DConnector : public CSystem {
 public:
  explicit P3DConnector(CProp* registry);
  void Update() override;

 private:
  CProp* registry_;
};
