#include "platform/graphics/DeviceContext.h"

#include <memory>
#include <utility>

#include "platform/graphics/Brush.h"
#include "platform/graphics/CallRecorder.h"
#include "platform/graphics/ObjectTable.h"

namespace gdi {

using detail::DeviceContextObject;
using detail::GdiObject;
using detail::ObjectTable;

namespace {

// Runs change on the context under the table's lock; fallback when the
// context is not valid.
template <class Result, class Change>
Result WithContext(HDC dc, Result fallback, Change change) {
  ObjectTable& table = ObjectTable::Instance();
  auto lock = table.Lock();
  DeviceContextObject* context = table.Find<DeviceContextObject>(dc.value);
  if (context == nullptr) return fallback;
  return change(*context);
}

// Keeps the selection counts right when a context takes a new object.
uint32_t Reselect(ObjectTable& table, uint32_t& slot, uint32_t handle) {
  const uint32_t previous = slot;
  if (GdiObject* old = table.Find(previous)) --old->selection_count;
  if (GdiObject* taken = table.Find(handle)) ++taken->selection_count;
  slot = handle;
  return previous;
}

bool SetExtent(HDC dc, SIZE Mapping::*extent, int32_t cx, int32_t cy, SIZE* previous) {
  return WithContext(dc, false, [&](DeviceContextObject& context) {
    if (previous != nullptr) *previous = context.mapping.*extent;
    if (context.mapping.mode == MM_TEXT) return true;
    if (cx == 0 || cy == 0) return false;
    context.mapping.*extent = SIZE{cx, cy};
    return true;
  });
}

bool SetOrigin(HDC dc, POINT Mapping::*origin, int32_t x, int32_t y, POINT* previous) {
  return WithContext(dc, false, [&](DeviceContextObject& context) {
    if (previous != nullptr) *previous = context.mapping.*origin;
    context.mapping.*origin = POINT{x, y};
    return true;
  });
}

bool GetExtent(HDC dc, SIZE Mapping::*extent, SIZE* out) {
  if (out == nullptr) return false;
  return WithContext(dc, false, [&](DeviceContextObject& context) {
    *out = context.mapping.*extent;
    return true;
  });
}

template <class Convert>
bool ConvertPoints(HDC dc, POINT* points, int count, Convert convert) {
  if (count < 0 || (count > 0 && points == nullptr)) return false;
  return WithContext(dc, false, [&](DeviceContextObject& context) {
    for (int i = 0; i < count; ++i) points[i] = convert(context.mapping, points[i]);
    return true;
  });
}

}  // namespace

HDC CreateCompatibleDC(HDC dc) {
  ObjectTable& table = ObjectTable::Instance();
  auto lock = table.Lock();
  if (dc && table.Find<DeviceContextObject>(dc.value) == nullptr) return {};
  auto context = std::make_unique<DeviceContextObject>();
  DeviceContextObject& fresh = *context;
  const uint32_t handle = table.Add(std::move(context));
  if (handle == 0) return {};
  Reselect(table, fresh.bitmap, table.stock_bitmap());
  Reselect(table, fresh.brush, table.stock_brush(WHITE_BRUSH));
  Reselect(table, fresh.font, table.stock_font());
  return HDC{handle};
}

bool DeleteDC(HDC dc) {
  ObjectTable& table = ObjectTable::Instance();
  auto lock = table.Lock();
  DeviceContextObject* context = table.Find<DeviceContextObject>(dc.value);
  if (context == nullptr) return false;
  Reselect(table, context->bitmap, 0);
  Reselect(table, context->brush, 0);
  Reselect(table, context->font, 0);
  table.Remove(dc.value);
  return true;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  ObjectTable& table = ObjectTable::Instance();
  auto lock = table.Lock();
  DeviceContextObject* context = table.Find<DeviceContextObject>(dc.value);
  GdiObject* taken = table.Find(object.value);
  if (context == nullptr || taken == nullptr) return {};
  switch (taken->type) {
    case OBJ_BITMAP:
      if (!taken->is_stock && taken->selection_count != 0 && context->bitmap != object.value) return {};
      return HGDIOBJ{Reselect(table, context->bitmap, object.value)};
    case OBJ_BRUSH:
      return HGDIOBJ{Reselect(table, context->brush, object.value)};
    case OBJ_FONT:
      return HGDIOBJ{Reselect(table, context->font, object.value)};
    default:
      return {};
  }
}

HGDIOBJ GetCurrentObject(HDC dc, uint32_t object_type) {
  return WithContext(dc, HGDIOBJ{}, [&](DeviceContextObject& context) {
    if (object_type == OBJ_BITMAP) return HGDIOBJ{context.bitmap};
    if (object_type == OBJ_BRUSH) return HGDIOBJ{context.brush};
    if (object_type == OBJ_FONT) return HGDIOBJ{context.font};
    return HGDIOBJ{};
  });
}

int SetBkMode(HDC dc, int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return WithContext(dc, 0, [&](DeviceContextObject& context) { return std::exchange(context.background_mode, mode); });
}

int GetBkMode(HDC dc) {
  return WithContext(dc, 0, [](DeviceContextObject& context) { return context.background_mode; });
}

int SetStretchBltMode(HDC dc, int mode) {
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return WithContext(dc, 0, [&](DeviceContextObject& context) { return std::exchange(context.stretch_mode, mode); });
}

int GetStretchBltMode(HDC dc) {
  return WithContext(dc, 0, [](DeviceContextObject& context) { return context.stretch_mode; });
}

int SetMapMode(HDC dc, int mode) {
  if (mode != MM_TEXT && mode != MM_ANISOTROPIC) return 0;
  return WithContext(dc, 0, [&](DeviceContextObject& context) {
    if (mode == MM_TEXT) {
      context.mapping.window_ext = SIZE{1, 1};
      context.mapping.viewport_ext = SIZE{1, 1};
    }
    return std::exchange(context.mapping.mode, mode);
  });
}

int GetMapMode(HDC dc) {
  return WithContext(dc, 0, [](DeviceContextObject& context) { return context.mapping.mode; });
}

bool SetWindowExtEx(HDC dc, int32_t cx, int32_t cy, SIZE* previous) {
  return SetExtent(dc, &Mapping::window_ext, cx, cy, previous);
}

bool SetViewportExtEx(HDC dc, int32_t cx, int32_t cy, SIZE* previous) {
  return SetExtent(dc, &Mapping::viewport_ext, cx, cy, previous);
}

bool SetWindowOrgEx(HDC dc, int32_t x, int32_t y, POINT* previous) {
  return SetOrigin(dc, &Mapping::window_org, x, y, previous);
}

bool SetViewportOrgEx(HDC dc, int32_t x, int32_t y, POINT* previous) {
  return SetOrigin(dc, &Mapping::viewport_org, x, y, previous);
}

bool GetWindowExtEx(HDC dc, SIZE* out) { return GetExtent(dc, &Mapping::window_ext, out); }

bool GetViewportExtEx(HDC dc, SIZE* out) { return GetExtent(dc, &Mapping::viewport_ext, out); }

bool AttachRecorder(HDC dc, CallRecorder* recorder) {
  return WithContext(dc, false, [&](DeviceContextObject& context) {
    context.recorder = recorder;
    return true;
  });
}

bool LPtoDP(HDC dc, POINT* points, int count) {
  return ConvertPoints(dc, points, count, [](const Mapping& mapping, POINT p) { return mapping.ToDevice(p); });
}

bool DPtoLP(HDC dc, POINT* points, int count) {
  return ConvertPoints(dc, points, count, [](const Mapping& mapping, POINT p) { return mapping.ToLogical(p); });
}

}  // namespace gdi
