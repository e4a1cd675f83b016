#include "platform/graphics/GdiObjects.h"

#include "platform/graphics/ObjectTable.h"

namespace gdi {

using detail::ObjectTable;

bool DeleteObject(HGDIOBJ object) {
  if (ObjectTypeOfHandle(object.value) == OBJ_MEMDC) return false;  // contexts end through DeleteDC
  ObjectTable& table = ObjectTable::Instance();
  auto lock = table.Lock();
  detail::GdiObject* found = table.Find(object.value);
  if (found == nullptr) return false;
  if (found->is_stock) return true;
  if (found->selection_count != 0) return false;
  table.Remove(object.value);
  return true;
}

uint32_t GetObjectType(HGDIOBJ object) {
  ObjectTable& table = ObjectTable::Instance();
  auto lock = table.Lock();
  detail::GdiObject* found = table.Find(object.value);
  return found != nullptr ? found->type : 0;
}

uint32_t GetObjectType(HDC dc) { return GetObjectType(HGDIOBJ{dc.value}); }

size_t LiveObjectCount() {
  ObjectTable& table = ObjectTable::Instance();
  auto lock = table.Lock();
  return table.LiveCount() + detail::CountedLiveObjects();
}

}  // namespace gdi
