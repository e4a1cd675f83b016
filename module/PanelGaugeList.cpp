#include "module/PanelGaugeList.h"

#include <array>
#include <cstring>

#include "panels/2d/AltGearPanels.h"
#include "panels/2d/BreakerPanels.h"
#include "panels/2d/CLPanel.h"
#include "panels/2d/CptPanel.h"
#include "panels/2d/FoPanel.h"
#include "panels/2d/SidePanels.h"
#include "panels/2d/CntAft2Panel.h"
#include "panels/2d/CntAftPanel.h"
#include "panels/2d/CntFwdPanel.h"
#include "panels/2d/CntMidPanel.h"
#include "panels/2d/OhdPanel.h"
#include "platform/gauge/Gauge.h"

namespace {

constexpr std::array<gauge::GaugeHeader*, 16> kPanels = {
    &CptPanel_gauge,    &FoPanel_gauge,     &OhdPanel_gauge,
    &CntFwdPanel_gauge, &CntAftPanel_gauge, &CntAft2Panel_gauge,
    &CntMidPanel_gauge, &CptSidePanel_gauge, &FoSidePanel_gauge,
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
