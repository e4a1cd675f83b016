/*
 * Holds one process-wide set of block and drawing pointers and a small render state, and hands
 * both out by reference. A fetch fills the set from the registry and ends by resetting the display
 * state, which works through the EFIS pointer just fetched. Three of the pointers are stored
 * atomically to match the atomic loads of the render threads; the rest are plain writes. Clearing
 * is plain throughout and therefore depends on the render threads having stopped.
 */
#include "display/DisplayBlockPointers.h"

#include "display/DisplayEntries.h"

#include "blocks/AFCSSystemData.h"
#include "blocks/AHRSSystemData.h"
#include "blocks/ASNSystemData.h"
#include "blocks/AirSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/AudioSystemData.h"
#include "blocks/CabinSystemData.h"
#include "blocks/CautionWarningSystemData.h"
#include "blocks/ClocksSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/EGPWSSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FADECSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/FMCSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/HGSSystemData.h"
#include "blocks/HydraulicalSystemData.h"
#include "blocks/InstructorSystemData.h"
#include "blocks/NavDataSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/PCUSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/SoundSystemData.h"
#include "blocks/StallSystemData.h"
#include "blocks/StatesSystemData.h"
#include "blocks/TCASSystemData.h"
#include "blocks/WXRSystemData.h"
#include "framework/CProp.h"

namespace {
DisplayBlockPointers g_blocks{};
DisplayRenderState g_render{};
}  // namespace

DisplayBlockPointers& DisplayBlocks() { return g_blocks; }
DisplayRenderState& DisplayRender() { return g_render; }

namespace {

// The fields the render threads read while the set changes.
template <class T>
void StoreShared(T*& field, T* value) {
  // The field stays an ordinary pointer and is atomic only for this access, so readers on other
  // threads must go through LoadDisplayPointer for the pair to hold.
  std::atomic_ref<T*>(field).store(value);
}

}  // namespace

void FetchSystemDataPointers(CProp* registry) {
  // A null registry leaves the earlier pointers and the render state as they were.
  if (!registry) return;
  DisplayBlockPointers& p = g_blocks;
  StoreShared(p.StatesData_, GetStatesSystemData(registry));
  p.EFISdata_ = GetEFISSystemData(registry);
  p.electricsData_ = GetElectricalSystemData(registry);
  p.FADEC_ = GetFADECSystemData(registry);
  p.PCU_ = GetPCUSystemData(registry);
  p.airData_ = GetAirdataSystemData(registry);
  p.Fuel_ = GetFuelSystemData(registry);
  p.AHRS_ = GetAHRSSystemData(registry);
  StoreShared(p.fdeData_, GetFDESystemData(registry));
  p.FlightControls_ = GetFlightControlsSystemData(registry);
  p.Hydraulical_ = GetHydraulicalSystemData(registry);
  p.CautionWarning_ = GetCautionWarningSystemData(registry);
  p.Nav_ = GetNavSystemData(registry);
  p.NavData_ = GetNavDataSystemData(registry);
  p.FMC_ = GetFMCSystemData(registry);
  p.AFCS_ = GetAFCSSystemData(registry);
  p.Stall_ = GetStallSystemData(registry);
  p.Cabin_ = GetCabinSystemData(registry);
  p.Antiice_ = GetAntiiceSystemData(registry);
  p.TCAS_ = GetTCASSystemData(registry);
  p.Audio_ = GetAudioSystemData(registry);
  p.Air_ = GetAirSystemData(registry);
  p.Clocks_ = GetClocksSystemData(registry);
  p.EGPWS_ = GetEGPWSSystemData(registry);
  p.WXR_ = GetWXRSystemData(registry);
  p.Instructor_ = GetInstructorSystemData(registry);
  p.PSEU_ = GetPSEUSystemData(registry);
  p.Sound_ = GetSoundSystemData(registry);
  p.HGS_ = GetHGSSystemData(registry);
  p.ASN_ = GetASNSystemData(registry);
  // Stored after the blocks, so a render thread that loads this new pointer also sees the block
  // pointers written above it.
  StoreShared(p.graphics, registry->get<GraphicalSubsystem>("Graphical Subsystem"));
  p.fonts = registry->get<FontsSubsystem>("Fonts Subsystem");
  // Must follow the EFIS fetch, because the reset writes the start page through that pointer.
  ResetDisplayRenderState();
}

void ClearSystemDataPointers() {
  // Only once the render threads have stopped: no thread reads the set now.
  g_blocks = {};
  // Unlike the reset, this touches neither the EFIS block nor the busy byte.
  g_render = {};
}

void ResetDisplayRenderState() {
  // Page 4 is kEdPrimaryPage; the test lets the reset run while the set is empty.
  if (g_blocks.EFISdata_) g_blocks.EFISdata_->ED_.system_page = 4;
  g_render = {};
  // IsRedrawDue refuses every screen while this byte is nonzero, so a 1 left behind would stop all
  // drawing.
  StoreDisplayDrawBusy(0);
}
