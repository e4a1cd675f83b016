#pragma once
#include <cstdint>

#include "blocks/CautionWarningSystemData.h"

struct ElectricalSystemData;
struct HydraulicalSystemData;
struct FADECSystemData;
struct PSEUSystemData;
struct PCUSystemData;
struct FlightControlsSystemData;
struct AirdataSystemData;
struct EGPWSSystemData;
struct StallSystemData;
struct FuelSystemData;
struct FDRSystemData;
struct AntiiceSystemData;
struct FireSystemData;
struct CabinSystemData;
struct AirSystemData;
struct EFISSystemData;
struct OilSystemData;

// The blocks the panel's light conditions read.
struct CautionLightSources {
  const ElectricalSystemData& electrics;
  const HydraulicalSystemData& hydraulics;
  const FADECSystemData& fadec;
  const PSEUSystemData& pseu;
  const PCUSystemData& pcu;
  const FlightControlsSystemData& flight_controls;
  const AirdataSystemData& air_data;
  const EGPWSSystemData& egpws;
  const StallSystemData& stall;
  const FuelSystemData& fuel;
  const FDRSystemData& fdr;
  const AntiiceSystemData& antiice;
  const FireSystemData& fire;
  const CabinSystemData& cabin;
  const AirSystemData& air;
  const EFISSystemData& efis;
  const OilSystemData& oil;
};

// One panel light: where its condition comes from and how it is derived. A
// light with no condition has a byte nothing writes, so it lights only in the
// lamp test. The condition may read conditions already written this update.
struct CautionLight {
  const char* source;  // the field or fields the condition reads
  bool (*condition)(const CautionLightSources& s, const CautionWarning_InputsDataType& ins);
};

// Light index (row x 14 + column) -> its condition.
extern const CautionLight kCautionLights[CautionWarningSystemData::kLightCount];

// Writes the condition byte of every light that has a condition: 1 present,
// 0 not. Light 39 is written before light 25, which reads it.
void EvaluateLightConditions(const CautionLightSources& sources, CautionWarning_InputsDataType& ins);
