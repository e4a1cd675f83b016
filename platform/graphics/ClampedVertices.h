#pragma once
#include <agg_basics.h>

#include "platform/graphics/TextRender.h"

namespace gdi {

// An AGG vertex source whose coordinates are held to what the rasteriser's
// fixed-point cells take (a NaN goes to the lower limit), so no shape, however
// far out, overflows the cells.
template <class Source>
class ClampedVertices {
 public:
  explicit ClampedVertices(Source& source) : source_(source) {}
  void rewind(unsigned path_id) { source_.rewind(path_id); }
  unsigned vertex(double* x, double* y) {
    const unsigned command = source_.vertex(x, y);
    if (agg::is_vertex(command)) {
      *x = fonts::ClampDeviceCoordinate(*x);
      *y = fonts::ClampDeviceCoordinate(*y);
    }
    return command;
  }

 private:
  Source& source_;
};

}  // namespace gdi
