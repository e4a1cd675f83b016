#include "module/PanelGaugeList.h"

#include <array>
#include <cstring>

#include "panels/2d/AltGearPanels.h"
#include "panels/2d/BreakerPanels.h"
#include "panels/2d/CLPanel.h"
#include "panels/2d/OhdPanel.h"
#include "platform/gauge/Gauge.h"

namespace {

// Panels whose gauges are not built yet: installed as empty gauges of their
// name and default width until their code lands.
gauge::GaugeHeader g_cpt{.gauge_name = "CptPanel_gauge", .default_width = 1680};
gauge::GaugeHeader g_fo{.gauge_name = "FoPanel_gauge", .default_width = 1680};
gauge::GaugeHeader g_cnt_fwd{.gauge_name = "CntFwdPanel_gauge", .default_width = 938};
gauge::GaugeHeader g_cnt_aft{.gauge_name = "CntAftPanel_gauge", .default_width = 869};
gauge::GaugeHeader g_cnt_aft2{.gauge_name = "CntAft2Panel_gauge", .default_width = 869};
gauge::GaugeHeader g_cnt_mid{.gauge_name = "CntMidPanel_gauge", .default_width = 938};
gauge::GaugeHeader g_cpt_side{.gauge_name = "CptSidePanel_gauge", .default_width = 324};
gauge::GaugeHeader g_fo_side{.gauge_name = "FoSidePanel_gauge", .default_width = 324};

constexpr std::array<gauge::GaugeHeader*, 16> kPanels = {
    &g_cpt,     &g_fo,          &OhdPanel_gauge,
    &g_cnt_fwd, &g_cnt_aft,     &g_cnt_aft2,
    &g_cnt_mid, &g_cpt_side,    &g_fo_side,
    &CBAvionicsPanel_gauge,     &CBACPanel_gauge,         &CBLeftDCPanel_gauge,   &CBRightDCPanel_gauge,
    &FloorAltGearPanel_gauge,   &TopAltGearPanel_gauge,   &CLPanel_gauge};

}  // namespace

std::span<gauge::GaugeHeader* const> PanelGaugeHeaders() { return kPanels; }

gauge::GaugeHeader* FindPanelGauge(const char* name) {
  if (!name) return nullptr;
  for (gauge::GaugeHeader* g : kPanels)
    if (g->gauge_name && std::strcmp(g->gauge_name, name) == 0) return g;
  return nullptr;
}
