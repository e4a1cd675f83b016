#include "systems/CElectricalSystem.h"

// The DC network, in the order power flows from the batteries, external power
// and the generators. The right main bus owns two nodes (its NodeIndex names
// the second); K23 is in no link and gets no node.
void CElectricalSystem::BuildNetwork() {
  electricTypeOutputs& o = block_->out;
  NetworkGraph& g = graph_;
  g.Clear();
  g.AddNode(&o.stbyBattery, {&o.SbyBatteryBus, &o.CR8});
  g.AddNode(&o.SbyBatteryBus, {});
  g.AddNode(&o.CR8, {&o.K24, &o.RightBatteryBus});
  g.AddNode(&o.K24, {&o.RightEssentialBus});
  g.AddNode(&o.auxBattery, {&o.AuxBatteryBus, &o.K3, &o.K7});
  g.AddNode(&o.K3, {&o.CR5});
  g.AddNode(&o.CR5, {&o.LeftEssentialBus});
  g.AddNode(&o.K7, {&o.LeftMainBus});
  g.AddNode(&o.mainBattery, {&o.MainBatteryBus, &o.K4, &o.K8});
  g.AddNode(&o.K4, {&o.CR4});
  g.AddNode(&o.CR4, {&o.RightEssentialBus});
  g.AddNode(&o.K8, {&o.RightMainBus});
  g.AddNode(&o.DCextPower, {&o.K9});
  g.AddNode(&o.K9, {&o.LeftMainBus});
  g.AddNode(&o.LeftBatteryBus, {});
  g.AddNode(&o.AuxBatteryBus, {&o.S3});
  g.AddNode(&o.S3, {&o.CR21});
  g.AddNode(&o.CR21, {&o.LeftBatteryBus});
  g.AddNode(&o.MainBatteryBus, {&o.S4});
  g.AddNode(&o.S4, {&o.CR20});
  g.AddNode(&o.CR20, {&o.LeftBatteryBus});
  g.AddNode(&o.RightBatteryBus, {});
  g.AddNode(&o.CR_RE_RBB, {&o.RightBatteryBus});
  g.AddNode(&o.LeftEssentialBus, {&o.K_EssentXfeed, &o.CR19});
  g.AddNode(&o.CR19, {&o.LeftBatteryBus});
  g.AddNode(&o.RightEssentialBus, {&o.CR_RE_RBB});
  g.AddNode(&o.K_EssentXfeed, {&o.RightEssentialBus});
  g.AddNode(&o.LeftMainBus, {&o.CR3, &o.K5, &o.K21, &o.CR6});
  g.AddNode(&o.CR3, {&o.LeftEssentialBus});
  g.AddNode(&o.K5, {&o.LeftSecondaryBus});
  g.AddNode(&o.CR6, {&o.K25});
  g.AddNode(&o.K25, {&o.stbyBattery});
  g.AddNode(&o.RightMainBus, {&o.CR2, &o.K6});
  g.AddNode(&o.CR2, {&o.RightEssentialBus});
  g.AddNode(&o.K6, {&o.RightSecondaryBus});
  g.AddNode(&o.LeftSecondaryBus, {&o.K22});
  g.AddNode(&o.K22, {&o.F2});
  g.AddNode(&o.F2, {&o.RightSecondaryBus});
  g.AddNode(&o.RightSecondaryBus, {});
  g.AddNode(&o.LeftTRU, {&o.LeftSecondaryBus});
  g.AddNode(&o.RightTRU, {&o.RightSecondaryBus});
  g.AddNode(&o.dcGen1, {&o.K1});
  g.AddNode(&o.K1, {&o.LeftMainBus});
  g.AddNode(&o.dcGen2, {&o.K2});
  g.AddNode(&o.K2, {&o.RightMainBus});
  g.AddNode(&o.APU, {&o.K26});
  g.AddNode(&o.K26, {&o.RightMainBus});
  // The bus tie: the right main bus joins the left one through K21.
  g.AddNode(&o.RightMainBus, {&o.K21});
  g.AddNode(&o.K21, {&o.RightMainBus});

  BuildAcPhaseNetwork(o.acA);
  BuildAcPhaseNetwork(o.acB);
  BuildAcPhaseNetwork(o.acC);
  g.BuildPredecessors();
}

// One AC phase. K1A joins the left AC bus to AC generator 1 (State 1) or to the
// cross-tie K3A (State 2); K3A feeds the tie from external power (1) or from AC
// generator 2 (2); K2A and K4A mirror this on the right; K5A and K6A join the
// galley buses to the AC buses; K7A hangs on the right AC bus alone.
void CElectricalSystem::BuildAcPhaseNetwork(electricTypeACPhase& p) {
  NetworkGraph& g = graph_;
  g.AddNode(&p.acGen1, {});
  g.AddNode(&p.acGen2, {});
  g.AddNode(&p.ACExtPower, {});
  g.AddNode(&p.K1a, {&p.acGen1, &p.K3a});
  g.AddNode(&p.K2a, {&p.acGen2, &p.K4a});
  g.AddNode(&p.K3a, {&p.ACExtPower, &p.acGen2});
  g.AddNode(&p.K4a, {&p.ACExtPower, &p.acGen1});
  g.AddNode(&p.K5a, {&p.LeftACBus});
  g.AddNode(&p.K6a, {&p.RightACBus});
  g.AddNode(&p.K7a, {&p.RightACBus});
  g.AddNode(&p.LeftACBus, {&p.K1a});
  g.AddNode(&p.RightACBus, {&p.K2a});
  g.AddNode(&p.LeftGalleyBus, {&p.K5a});
  g.AddNode(&p.RightGalleyBus, {&p.K6a});
}
