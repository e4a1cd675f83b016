#pragma once
// The stand-in host's camera plug-in kit: a kit root, its camera service and
// a camera system with a few host views, offered to the module through its
// camera port before the module starts. Without the offer the module finds
// no kit, as on a host that does not ship one.
#include <memory>
#include <string>

namespace simhost {

class CameraService {
 public:
  CameraService();
  ~CameraService();
  // Offers the kit through the module's camera port; false when the module has none.
  bool Offer(void* module);
  // Once per frame: the active camera calls the callbacks registered for it.
  void Frame();
  // Makes the named camera the active one; false for an unknown name.
  bool Activate(const std::string& name);
  int RegisteredCallbacks() const;

  struct Kit;

 private:
  std::unique_ptr<Kit> kit_;
};

}  // namespace simhost
