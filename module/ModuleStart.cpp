// Module start and stop on the host's thread.
#include <atomic>
#include <memory>

#include "blocks/EFISSystemData.h"
#include "blocks/StatesSystemData.h"
#include "display/DisplayBlockPointers.h"
#include "module/CKVZ7Base.h"
#include "host/cockpit/CockpitVarsCore.h"
#include "host/gauges/DisplayRenderThread.h"
#include "module/ModuleBlocks.h"
#include "module/ModuleEntry.h"
#include "host/peripherals/OffsetLinkExchange.h"
#include "panels/vc/NightSurfaces3D.h"
#include "host/gauges/layer/PanelFolder.h"

namespace {

CKVZ7Base* g_module_base = nullptr;
ModuleStartOptions g_options;

}  // namespace

CKVZ7Base* ModuleBase() { return g_module_base; }
void SetModuleStartOptions(const ModuleStartOptions& options) { g_options = options; }
const ModuleStartOptions& CurrentModuleStartOptions() { return g_options; }

void GaugeModuleStart() {
  if (IsModuleStarted()) return;
  BaseOptions base_options;
  base_options.manual_ticks = g_options.manual_ticks;
  if (g_options.thread_stop_timeout_ms) base_options.thread_stop_timeout_ms = g_options.thread_stop_timeout_ms;
  base_options.drawing_startup_wait_ms = g_options.drawing_startup_wait_ms;
  base_options.settings_ahead = g_options.settings_ahead;
  // The fetches write into the blocks (display defaults, the flight-control
  // calibration read again): once, before the worker threads read them.
  base_options.before_workers_start = [](CProp* registry) {
    FetchModuleBlocks(registry);
    // Once per start, before any render thread runs: the threads read the
    // set without a lock.
    FetchSystemDataPointers(registry);
    if (EFISSystemData* efis = ModuleBlocks().EFISdata_)
      for (ARCDU_type& arcdu : efis->ARCDUs)
        for (uint8_t& active : arcdu.cntrl_sound_volume_act) active = 1;
  };
  g_module_base = new CKVZ7Base(g_options.install_folder.empty() ? GetModuleFolder() : g_options.install_folder,
                         base_options);

  NightSurfaces3DReset();
  if (StatesSystemData* states = ModuleBlocks().StatesData_) SetPanelFolder(states->installFolder);
  DisplayRenderThread::SetRenderThreadStopTimeout(g_options.thread_stop_timeout_ms);
  DisplayRenderThread::StartRenderThread();
  DisplayRenderThread::StartAuxRenderThread();
  OffsetLinkExchangeOpen();
  SetModuleStarted(true);
}

void GaugeModuleStop() {
  if (!IsModuleStarted()) return;
  DisplayRenderThread::StopAuxRenderThread();
  DisplayRenderThread::StopRenderThread();
  // No render thread runs now: the set goes before the blocks it points at.
  ClearSystemDataPointers();
  NightSurfaces3DShutdown();
  ClearPanelFolder();
  delete g_module_base;
  g_module_base = nullptr;
  ModuleBlocks() = {};
  // The cockpit groups' change detectors and ids go back to their load-time
  // state: kept, a second start in the same process took the new panel's
  // zeros for switch moves and turned the batteries off.
  ResetCockpitVarsToLoadState();
  OffsetLinkExchangeClose();
  SetModuleStarted(false);
}
