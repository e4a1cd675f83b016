#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/GdiTypes.h"
#include "platform/graphics/TextRecords.h"

// The call recorder: a test attaches one to a device context (GDI calls) or
// to a GDI+ graphics, and every drawing call made there appends one record
// and is drawn as well, so a test can check the calls, the pixels or both.
// Detached, a call pays one pointer test. Records are appended on the
// drawing thread; read them once drawing has stopped.
namespace gdi {

struct RecordedPen {
  uint32_t colour = 0;  // 0xAARRGGBB
  float width = 0;      // world units
  int32_t line_join = 0;
  int32_t start_cap = 0;
  int32_t end_cap = 0;
  int32_t dash_cap = 0;
  int32_t alignment = 0;
  int32_t dash_style = 0;
};

struct CallRecord {
  std::string operation;          // the call's name: "DrawLine", "FillPolygon", "FillRect", "GetHDC", ...
  std::vector<double> arguments;  // as passed; a point list as its count, then x, y of each point
  double world[6] = {1, 0, 0, 1, 0, 0};    // world transform m11, m12, m21, m22, dx, dy (identity for GDI)
  double mapping[6] = {1, 0, 0, 1, 0, 0};  // the context's mapping as a matrix of the same form
  int32_t smoothing_mode = 0;
  bool has_pen = false;
  RecordedPen pen;
  bool has_brush = false;
  uint32_t brush_colour = 0;
  bool is_clipped = false;
  RECT clip_bounds{};  // device pixels
  RECT bounds{};       // device pixels written; all 0 when none was
  bool is_dropped = false;  // refused (bad input, busy, invalid context): nothing drawn
  int32_t status = 0;       // GDI+ status of the call (0 for GDI calls that worked)
  bool has_text = false;    // a text call: what it asked for and what drew it
  fonts::TextRecord text;
};

struct CallRecorder {
  std::vector<CallRecord> records;
  // The records of one operation, in order.
  std::vector<const CallRecord*> Of(const std::string& operation) const {
    std::vector<const CallRecord*> found;
    for (const CallRecord& record : records)
      if (record.operation == operation) found.push_back(&record);
    return found;
  }
};

// Attaches a recorder to the context's GDI drawing calls (FillRect, TextOut, DrawText,
// ClearBitmap); null detaches. False for an invalid context.
bool AttachRecorder(HDC dc, CallRecorder* recorder);

}  // namespace gdi
