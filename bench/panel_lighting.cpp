// Cost of the panel lighting on the host's thread. The FMS popup's element
// table (three light maps and the unit's body of 289 x 326 pixels, the two
// line-select key strips and the keyboard cut from the body under the key
// backlight) re-rendered after a change of the ambient colour; budget: under
// 2 ms. And 1024 night re-tint records of 64 x 64 pixels after a change of
// the panel brightness, which re-tints and copies every one; budget: under
// 5 ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/BenchBudget.h"
#include "display/ChangeDetector.h"
#include "host/gauges/layer/PanelElementLayer.h"
#include "host/gauges/layer/PanelLighting.h"
#include "panels/vc/NightSurfaces3D.h"
#include "platform/gauge/Gauge.h"

namespace {

uint32_t g_now = 0;
uint32_t BenchClock() { return g_now; }

// Host elements of the given sizes and positions, each with its own image.
struct Elements {
  struct Place {
    int32_t width, height, x, y;
  };
  explicit Elements(const std::vector<Place>& places) : list(places.size()), pixels(places.size()) {
    for (size_t i = 0; i < places.size(); ++i) {
      const int32_t stride = (places[i].width * 2 + 3) & ~3;
      pixels[i].assign(static_cast<size_t>(stride / 2) * places[i].height, 0x7FFF);
      gauge::ElementHeader& e = list[i];
      e.type = gauge::ELEMENT_TYPE_ICON;
      e.id = 30000 + static_cast<int32_t>(i);
      e.x = places[i].x;
      e.y = places[i].y;
      e.image = {places[i].width, places[i].height, stride, pixels[i].data()};
      e.next = i + 1 < places.size() ? &list[i + 1] : nullptr;
    }
    first = list.data();
    header.elements_list = &first;
  }
  std::vector<gauge::ElementHeader> list;
  std::vector<std::vector<uint16_t>> pixels;
  gauge::ElementHeader* first = nullptr;
  gauge::GaugeHeader header{};
};

void BM_FmsPopupTableAfterAnAmbientChange(benchmark::State& state) {
  SetPanelClock(BenchClock);
  Elements g({{289, 326, 0, 0}, {289, 326, 0, 0}, {289, 326, 0, 0}, {289, 326, 0, 0},
              {36, 101, 8, 54}, {39, 100, 242, 54}, {265, 146, 11, 170}});
  PanelElementTable* table = AllocatePanelElementTable(50 * kPanelElementRecordBytes);
  uint16_t count = 0;
  int32_t light_map = 0;
  uint8_t backlight = 200;
  uint32_t last_tick = 0;
  SetCurrentElementTable(&table, &count);
  for (int32_t n = 1; n <= 3; ++n) {
    PanelElementSource map;
    map.resource_id = 30851 + 3 * n;
    CreateSourceElement(&g.header, n, map);
  }
  PanelElementSource body;
  body.resource_id = 30851;
  body.light_map = &light_map;
  const int32_t body_record = CreatePanelElementFromSource(&g.header, 0, body);
  for (int32_t n = 4; n <= 6; ++n) {
    PanelElementSource keys;
    keys.cut_source = body_record;
    keys.cut_x = g.list[n].x;
    keys.cut_y = g.list[n].y;
    keys.light_map = &light_map;
    keys.level = &backlight;
    keys.level_map = body_record;
    CreatePanelElementFromSource(&g.header, n, keys);
  }
  bool is_night = false;
  benchbudget::CpuBudget budget(state, 2000.0);
  for (auto _ : state) {
    is_night = !is_night;
    AmbientLightColour = is_night ? 0x8C63 : 0x7FFF;
    g_now += 4;
    UpdatePanelElements(&g.header, &last_tick);
    benchmark::DoNotOptimize(CommitPanelElements(&g.header));
  }
  budget.Check();
  FreePanelElements();
  ForgetCurrentElementTable();
  SetPanelClock(nullptr);
  AmbientLightColour = 0x7FFF;
}
BENCHMARK(BM_FmsPopupTableAfterAnAmbientChange)->Unit(benchmark::kMillisecond);

void BM_NightRetintOf1024ImagesAfterABrightnessChange(benchmark::State& state) {
  NightSurfaces3DReset();
  Elements g(std::vector<Elements::Place>(kNightSurfaceCapacity, {64, 64, 0, 0}));
  for (int32_t n = 0; n < kNightSurfaceCapacity; ++n) NightSurfaces3DAdd(&g.header, n, &PanelBrightnessLevel);
  benchbudget::CpuBudget budget(state, 5000.0);
  for (auto _ : state) {
    PanelBrightnessLevel = PanelBrightnessLevel == 255 ? 180 : 255;
    updateRoutine(&g.header);
    benchmark::DoNotOptimize(NightSurfaces3DRefresh(&g.header));
  }
  budget.Check();
  NightSurfaces3DShutdown();
  PanelBrightnessLevel = 255;
}
BENCHMARK(BM_NightRetintOf1024ImagesAfterABrightnessChange)->Unit(benchmark::kMillisecond);

}  // namespace
