#include "module/PanelGaugeList.h"

#include <array>
#include <cstring>

#include "platform/gauge/Gauge.h"

namespace {

// Panels whose gauges are not built yet: installed as empty gauges of their
// name and default width until their code lands.
gauge::GaugeHeader g_cpt{.gauge_name = "CptPanel_gauge", .default_width = 1680};
gauge::GaugeHeader g_fo{.gauge_name = "FoPanel_gauge", .default_width = 1680};
gauge::GaugeHeader g_ohd{.gauge_name = "OhdPanel_gauge", .default_width = 1680};
gauge::GaugeHeader g_cnt_fwd{.gauge_name = "CntFwdPanel_gauge", .default_width = 938};
gauge::GaugeHeader g_cnt_aft{.gauge_name = "CntAftPanel_gauge", .default_width = 869};
gauge::GaugeHeader g_cnt_aft2{.gauge_name = "CntAft2Panel_gauge", .default_width = 869};
gauge::GaugeHeader g_cnt_mid{.gauge_name = "CntMidPanel_gauge", .default_width = 938};
gauge::GaugeHeader g_cpt_side{.gauge_name = "CptSidePanel_gauge", .default_width = 324};
gauge::GaugeHeader g_fo_side{.gauge_name = "FoSidePanel_gauge", .default_width = 324};
gauge::GaugeHeader g_cb_avionics{.gauge_name = "CBAvionicsPanel_gauge", .default_width = 601};
gauge::GaugeHeader g_cb_ac{.gauge_name = "CBACPanel_gauge", .default_width = 372};
gauge::GaugeHeader g_cb_left_dc{.gauge_name = "CBLeftDCPanel_gauge", .default_width = 703};
gauge::GaugeHeader g_cb_right_dc{.gauge_name = "CBRightDCPanel_gauge", .default_width = 706};
gauge::GaugeHeader g_floor_alt_gear{.gauge_name = "FloorAltGearPanel_gauge", .default_width = 217};
gauge::GaugeHeader g_top_alt_gear{.gauge_name = "TopAltGearPanel_gauge", .default_width = 217};
gauge::GaugeHeader g_cl{.gauge_name = "CLPanel_gauge", .default_width = 1300};

constexpr std::array<gauge::GaugeHeader*, 16> kPanels = {
    &g_cpt,         &g_fo,        &g_ohd,         &g_cnt_fwd,     &g_cnt_aft,       &g_cnt_aft2,
    &g_cnt_mid,     &g_cpt_side,  &g_fo_side,     &g_cb_avionics, &g_cb_ac,         &g_cb_left_dc,
    &g_cb_right_dc, &g_floor_alt_gear, &g_top_alt_gear, &g_cl};

}  // namespace

std::span<gauge::GaugeHeader* const> PanelGaugeHeaders() { return kPanels; }

gauge::GaugeHeader* FindPanelGauge(const char* name) {
  if (!name) return nullptr;
  for (gauge::GaugeHeader* g : kPanels)
    if (g->gauge_name && std::strcmp(g->gauge_name, name) == 0) return g;
  return nullptr;
}
