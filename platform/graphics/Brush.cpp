#include "platform/graphics/Brush.h"

#include <memory>
#include <utility>

#include "platform/graphics/ObjectTable.h"

namespace gdi {

using detail::ObjectTable;

HBRUSH CreateSolidBrush(COLORREF colour) {
  auto brush = std::make_unique<detail::BrushObject>();
  brush->colour = colour & 0x00FFFFFF;
  ObjectTable& table = ObjectTable::Instance();
  auto lock = table.Lock();
  return HBRUSH{{table.Add(std::move(brush))}};
}

HGDIOBJ GetStockObject(int index) {
  ObjectTable& table = ObjectTable::Instance();
  auto lock = table.Lock();
  return HGDIOBJ{table.stock_brush(index)};
}

}  // namespace gdi
