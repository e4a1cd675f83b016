#include "module/GaugeList.h"

#include "host/gauges/ArcduPopupGauge.h"
#include "host/gauges/CduPopupGauge.h"
#include "host/gauges/DisplayGauges.h"
#include "host/gauges/MainGauge.h"
#include "host/gauges/SharedCockpitPanelGauge.h"
#include "host/gauges/StbyPopupGauge.h"
#include "panels/vc/Sheet1Gauge.h"
#include "panels/vc/Sheet2Gauge.h"
#include "panels/vc/Sheet3Gauge.h"
#include "platform/gauge/Gauge.h"

namespace {

// The gauges the host installs. Their element lists, mouse tables and
// callbacks are filled in by the gauges' own code as it is built; until then
// the host installs them as empty gauges.
constexpr gauge::GaugeHeader& g_main = MainGauge;
constexpr gauge::GaugeHeader& g_pfd = PFD1_gauge;
constexpr gauge::GaugeHeader& g_mfd = MFD1_gauge;
constexpr gauge::GaugeHeader& g_ed = ED_gauge;
constexpr gauge::GaugeHeader& g_cdu = FMSPOPUP_gauge;
constexpr gauge::GaugeHeader& g_arcdu = ARCDUPOPUP_gauge;
constexpr gauge::GaugeHeader& g_stby = STBYPOPUP_gauge;
constexpr gauge::GaugeHeader& g_sc = SCPanel_gauge;
constexpr gauge::GaugeHeader& g_vc1 = VC_sheet1_gauges;
constexpr gauge::GaugeHeader& g_vc2 = VC_sheet2_gauges;
constexpr gauge::GaugeHeader& g_vc3 = VC_sheet3_gauges;

gauge::GaugeHeader* g_list[] = {&g_main, &g_pfd, &g_mfd, &g_ed,  &g_cdu, &g_arcdu,
                                &g_stby, &g_sc,  &g_vc1, &g_vc2, &g_vc3, nullptr};

}  // namespace

gauge::GaugeHeader** LinkedGaugeHeaders() { return g_list; }
