#pragma once
#include <cstdint>

struct DrawingObjectMaker;

inline constexpr const char* kGraphicalSubsystemKey = "Graphical Subsystem";

// The drawing object the displays share. For now it holds the drawing
// settings the states system reads from the GRAPHICS section; the drawing
// tools join it with the graphics stand-in.
class GraphicalSubsystem {
 public:
  GraphicalSubsystem() = default;
  ~GraphicalSubsystem() = default;
  GraphicalSubsystem(const GraphicalSubsystem&) = delete;
  GraphicalSubsystem& operator=(const GraphicalSubsystem&) = delete;

  // Sets SmoothingQuality and the smoothing mode that follows from it.
  void SetSmoothingQuality(uint8_t quality);

  static constexpr int32_t kSmoothingHighSpeed = 1;
  static constexpr int32_t kSmoothingAntiAlias = 4;

  uint8_t SmoothingQuality = 0;  // non-zero: anti-aliased drawing
  uint8_t VECTOR_RATE = 0;       // redraw intervals in ticks are shifted left by this many bits
  uint8_t LoadEqualization = 0;  // non-zero: the render thread loops instead of suspending
  int32_t smoothing_mode = kSmoothingHighSpeed;
};

// Makes and frees the registered drawing object for the states system.
extern const DrawingObjectMaker kGraphicalSubsystemMaker;
