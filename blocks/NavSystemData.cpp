/*
 * Builds the one navigation block that a registry holds, describes parts of it in a table, and
 * takes it down again. A request looks in the registry first, so later callers share the block the
 * first one made. On a miss the block is allocated zeroed, its entries are collected in a builder,
 * the table is installed in the block's own header, and only then are block and header registered.
 * Release works through the same two keys.
 */
#include "blocks/NavSystemData.h"

#include "framework/CProp.h"

NavSystemData* GetNavSystemData(CProp* registry) {
  if (auto* existing = registry->get<NavSystemData>(kNavBlockKey)) return existing;
  auto* d = AllocateZeroedBlock<NavSystemData>(kNavBlockKey);
  // Nothing is registered at this point, so the registry stays as it was and a later call tries
  // the allocation again. Callers must be ready for null.
  if (!d) return nullptr;

  IcpTableBuilder b;
  // Four nameless stretches of two sources each, slots 1 and 2 up to 7 and 8
  // (the receivers and the FMS sources; slots 0 and 9 carry nothing), one per
  // phase. Name look-ups skip them; ids and situation files do not.
  for (int pair = 0; pair < 4; ++pair) {
    // The size is 2 * 215 = 430 bytes and relies on the two sources being neighbours in the array:
    // pair 0 starts at slot 1 (NAV1, ADF1), pair 1 at slot 3 (NAV2, ADF2), pair 3 at slot 7.
    b.Add(&d->NavSources[1 + 2 * pair], 2 * sizeof(NavSourceType), 16, static_cast<uint16_t>(pair), nullptr,
          nullptr);
  }
  MarkerBeaconSourceType& m = d->MarkerBeaconSource;
  ICP_ADD(b, d->RadioAltimeters, 4, 0x0000, "Nav_->RadioAltimeters", "struct RadioAltimeterType [2]");
  ICP_ADD(b, m.OM_from_FS_flag, 64, 0x0002, "Nav_->MarkerBeaconSource.OM_from_FS_flag", "unsigned char");
  ICP_ADD(b, m.MM_from_FS_flag, 64, 0x0002, "Nav_->MarkerBeaconSource.MM_from_FS_flag", "unsigned char");
  ICP_ADD(b, m.IM_from_FS_flag, 64, 0x0002, "Nav_->MarkerBeaconSource.IM_from_FS_flag", "unsigned char");
  ICP_ADD(b, d->ilsVisionData[0], 0, 0x0000, "Nav_->ilsVisionData [0]", "struct ilsVisionDataType");
  ICP_ADD(b, d->ilsVisionData[1], 0, 0x0000, "Nav_->ilsVisionData [1]", "struct ilsVisionDataType");
  ICP_ADD(b, d->atcTransponders, 2, 0x0000, "Nav_->atcTransponders", "struct atcTransponderType [2]");
  ICP_ADD(b, m.OM_receiving, 32, 0x0010, "Nav_->MarkerBeaconSource.OM_receiving", "unsigned char");
  ICP_ADD(b, m.MM_receiving, 32, 0x0010, "Nav_->MarkerBeaconSource.MM_receiving", "unsigned char");
  ICP_ADD(b, m.IM_receiving, 32, 0x0010, "Nav_->MarkerBeaconSource.IM_receiving", "unsigned char");
  ICP_ADD(b, d->navsources_failures, 64, 0x1400, "Nav_->navsources_failures", "unsigned short [12]");
  ICP_ADD(b, d->_10Nearest_Navaids, 64, 0x0080, "Nav_->_10Nearest_Navaids",
          "struct _10Nearest_stations_data_type [10]");
  ICP_ADD(b, d->_10Nearest_Airports, 64, 0x0082, "Nav_->_10Nearest_Airports",
          "struct _10Nearest_stations_data_type [10]");

  NavSourceType& nav1 = d->NavSources[NavSystem_NAVSOURCE_NAV1];
  NavSourceType& nav2 = d->NavSources[NavSystem_NAVSOURCE_NAV2];
  NavSourceType& adf1 = d->NavSources[NavSystem_NAVSOURCE_ADF1];
  NavSourceType& adf2 = d->NavSources[NavSystem_NAVSOURCE_ADF2];
  // These fields also lie inside the nameless stretches, so their bytes are described twice; the
  // entries here are what a name look-up can find. nav1.freq, for one, is bytes 8 and 9 of the
  // first stretch.
  ICP_ADD(b, nav1.freq, 64, 0x0880, "Nav_->NavSources[NavSystem_NAVSOURCE_NAV1].freq", "unsigned short");
  ICP_ADD(b, nav2.freq, 64, 0x0881, "Nav_->NavSources[NavSystem_NAVSOURCE_NAV2].freq", "unsigned short");
  ICP_ADD(b, adf1.freq, 64, 0x0882, "Nav_->NavSources[NavSystem_NAVSOURCE_ADF1].freq", "unsigned short");
  ICP_ADD(b, adf2.freq, 64, 0x0883, "Nav_->NavSources[NavSystem_NAVSOURCE_ADF2].freq", "unsigned short");
  // The fourth argument does not identify an entry: 0x0780 stands at gs_avail, needle_avail and
  // needle of NAV1 alike. The name tells them apart.
  ICP_ADD(b, nav1.gs_avail, 64, 0x0780, "Nav_->NavSources[NavSystem_NAVSOURCE_NAV1].gs_avail", "unsigned char");
  ICP_ADD(b, nav2.gs_avail, 64, 0x0781, "Nav_->NavSources[NavSystem_NAVSOURCE_NAV2].gs_avail", "unsigned char");
  ICP_ADD(b, nav1.gs_needle, 64, 0x0782, "Nav_->NavSources[NavSystem_NAVSOURCE_NAV1].gs_needle", "double");
  ICP_ADD(b, nav2.gs_needle, 64, 0x0783, "Nav_->NavSources[NavSystem_NAVSOURCE_NAV2].gs_needle", "double");
  ICP_ADD(b, nav1.needle_avail, 64, 0x0780, "Nav_->NavSources[NavSystem_NAVSOURCE_NAV1].needle_avail",
          "unsigned char");
  ICP_ADD(b, nav2.needle_avail, 64, 0x0781, "Nav_->NavSources[NavSystem_NAVSOURCE_NAV2].needle_avail",
          "unsigned char");
  ICP_ADD(b, nav1.needle, 64, 0x0780, "Nav_->NavSources[NavSystem_NAVSOURCE_NAV1].needle", "double");
  ICP_ADD(b, nav2.needle, 64, 0x0781, "Nav_->NavSources[NavSystem_NAVSOURCE_NAV2].needle", "double");
  ICP_ADD(b, nav1.navsource_type, 64, 0x0782, "Nav_->NavSources[NavSystem_NAVSOURCE_NAV1].navsource_type",
          "unsigned short");
  ICP_ADD(b, nav2.navsource_type, 64, 0x0783, "Nav_->NavSources[NavSystem_NAVSOURCE_NAV2].navsource_type",
          "unsigned short");
  // Both transponders are already entered whole above; only mode and activeCode also get entries
  // of their own.
  ICP_ADD(b, d->atcTransponders[0].mode, 64, 0x0880, "Nav_->atcTransponders[0].mode", "unsigned char");
  ICP_ADD(b, d->atcTransponders[0].activeCode, 64, 0x0880, "Nav_->atcTransponders[0].activeCode",
          "unsigned short");
  ICP_ADD(b, d->atcTransponders[1].mode, 64, 0x0882, "Nav_->atcTransponders[1].mode", "unsigned char");
  ICP_ADD(b, d->atcTransponders[1].activeCode, 64, 0x0882, "Nav_->atcTransponders[1].activeCode",
          "unsigned short");
  b.Install(d->header, 0x2800);

  RegisterBlock(registry, kNavBlockKey, d, kNavIcpKey, &d->header);
  return d;
}

// Does nothing when the registry holds no block. Pointers handed out earlier must not be used
// after the release.
void ReleaseNavSystemData(CProp* registry) {
  auto* d = registry->get<NavSystemData>(kNavBlockKey);
  if (!d) return;
  ReleaseBlock(registry, kNavBlockKey, d, kNavIcpKey, &d->header);
}
