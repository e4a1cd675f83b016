#include "display/GraphicalSubsystem.h"

#include "framework/CProp.h"
#include "framework/DrawingObjectMaker.h"
#include "framework/SettingsTable.h"

void GraphicalSubsystem::SetSmoothingQuality(uint8_t quality) {
  SmoothingQuality = quality;
  smoothing_mode = quality != 0 ? kSmoothingAntiAlias : kSmoothingHighSpeed;
}

namespace {

void CreateDrawingObject(CProp* registry, const SettingsTable& s) {
  // A second call reuses the object instead of losing the first one.
  auto* graphics = registry->get<GraphicalSubsystem>(kGraphicalSubsystemKey);
  if (!graphics) graphics = new GraphicalSubsystem;
  graphics->SetSmoothingQuality(static_cast<uint8_t>(s.GetRounded("GRAPHICS", "SmoothingQuality")));
  graphics->VECTOR_RATE = static_cast<uint8_t>(s.GetRounded("GRAPHICS", "VECTOR_RATE"));
  graphics->LoadEqualization = static_cast<uint8_t>(s.GetRounded("GRAPHICS", "LoadEqualization"));
  registry->addObject(kGraphicalSubsystemKey, graphics);
}

void DestroyDrawingObject(CProp* registry) {
  if (auto* graphics = registry->get<GraphicalSubsystem>(kGraphicalSubsystemKey)) {
    // The name goes with the object, so nothing can find a freed pointer.
    registry->removeObject(kGraphicalSubsystemKey);
    delete graphics;
  }
}

}  // namespace

const DrawingObjectMaker kGraphicalSubsystemMaker = {CreateDrawingObject, DestroyDrawingObject};
