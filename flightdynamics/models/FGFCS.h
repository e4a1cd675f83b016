#pragma once
#include <memory>
#include <string>
#include <vector>

#include "flightdynamics/input_output/FGPropertyTies.h"
#include "flightdynamics/models/FGModel.h"

namespace flightdynamics {

class FGFCSComponent;
class FGXMLElement;

// The flight controls: pilot commands, surface positions, brakes, steering
// and per-engine throttle, propeller advance and feather, and the channels
// of components the definition builds on them:
//
//   <flight_control name="FCS">
//     <channel name="Pitch">
//       <summer name="Pitch Trim Sum">
//         <input>fcs/elevator-cmd-norm</input> <input>fcs/pitch-trim-cmd-norm</input>
//         <clipto> <min>-1</min> <max>1</max> </clipto>
//       </summer>
//       <aerosurface_scale name="Elevator Control">
//         <input>fcs/pitch-trim-sum</input>
//         <range> <min>-0.35</min> <max>0.3</max> </range>
//         <output>fcs/elevator-pos-rad</output>
//       </aerosurface_scale>
//     </channel>
//   </flight_control>
//
// <autopilot> and <system> sections have the same form (inline, or in a file
// named by a "file" attribute); every step runs the autopilot's, then the
// flight controls', then the systems' components, each in document order.
//
// Where no component writes a position, the position follows its command:
// each step a command that changed since the last step is copied into its
// position (elevator, aileron, rudder, steering, flaps, speedbrake, spoiler,
// gear, and per engine throttle, mixture, propeller advance and feather). A
// position set directly therefore stays until its command changes. Every
// surface but the steering also publishes the size of its deflection,
// "fcs/mag-<surface>-pos-rad".
class FGFCS : public FGModel {
 public:
  enum OutputForm { ofRad, ofDeg, ofNorm, ofMag };

  explicit FGFCS(FGFDMExec* executive);
  ~FGFCS() override;
  // Reads one <flight_control>, <autopilot> or <system> section.
  void Load(FGXMLElement& element);
  // Decides, once every section is read, which positions follow their commands.
  void FinishLoad();
  bool Run(bool holding) override;
  double GetDt() const;

  // Commands, normalised.
  double GetDaCmd() const { return DaCmd; }
  double GetDeCmd() const { return DeCmd; }
  double GetDrCmd() const { return DrCmd; }
  double GetDsCmd() const { return DsCmd; }
  double GetDfCmd() const { return DfCmd; }
  double GetDsbCmd() const { return DsbCmd; }
  double GetDspCmd() const { return DspCmd; }
  double GetPitchTrimCmd() const { return PTrimCmd; }
  double GetYawTrimCmd() const { return YTrimCmd; }
  double GetRollTrimCmd() const { return RTrimCmd; }
  void SetDaCmd(double v) { DaCmd = v; }
  void SetDeCmd(double v) { DeCmd = v; }
  void SetDrCmd(double v) { DrCmd = v; }
  void SetDsCmd(double v) { DsCmd = v; }
  void SetDfCmd(double v) { DfCmd = v; }
  void SetDsbCmd(double v) { DsbCmd = v; }
  void SetDspCmd(double v) { DspCmd = v; }
  void SetPitchTrimCmd(double v) { PTrimCmd = v; }
  void SetYawTrimCmd(double v) { YTrimCmd = v; }
  void SetRollTrimCmd(double v) { RTrimCmd = v; }

  // The landing gear lever and the gear's position, 0 up .. 1 down; both
  // start down ("gear/gear-cmd-norm", "gear/gear-pos-norm"). The contact
  // units' own flags belong to the host's gear logic, which reads these.
  double GetGearCmd() const { return GearCmd; }
  double GetGearPos() const { return GearPos; }
  void SetGearCmd(double v) { GearCmd = v; }
  void SetGearPos(double v) { GearPos = v; }

  // Brakes, 0..1.
  double GetLBrake() const { return LeftBrake; }
  double GetRBrake() const { return RightBrake; }
  double GetCBrake() const { return CenterBrake; }
  void SetLBrake(double v) { LeftBrake = v; }
  void SetRBrake(double v) { RightBrake = v; }
  void SetCBrake(double v) { CenterBrake = v; }

  // Positions: radians (ofRad, ofDeg) and normalised (ofNorm, ofMag) are
  // held apart, since only the definition knows how they relate; flaps in
  // degrees and radians are one value.
  double GetDaLPos(int form = ofRad) const { return Get(DaLPos, form); }
  double GetDaRPos(int form = ofRad) const { return Get(DaRPos, form); }
  double GetDePos(int form = ofRad) const { return Get(DePos, form); }
  double GetDrPos(int form = ofRad) const { return Get(DrPos, form); }
  double GetDfPos(int form = ofRad) const { return Get(DfPos, form); }
  double GetDsbPos(int form = ofRad) const { return Get(DsbPos, form); }
  double GetDspPos(int form = ofRad) const { return Get(DspPos, form); }
  double GetSteerPos(int form = ofNorm) const { return Get(SteerPos, form); }
  void SetDaLPos(int form, double v) { Set(DaLPos, form, v); }
  void SetDaRPos(int form, double v) { Set(DaRPos, form, v); }
  void SetDePos(int form, double v) { Set(DePos, form, v); }
  void SetDrPos(int form, double v) { Set(DrPos, form, v); }
  void SetDfPos(int form, double v) { Set(DfPos, form, v); }
  void SetDsbPos(int form, double v) { Set(DsbPos, form, v); }
  void SetDspPos(int form, double v) { Set(DspPos, form, v); }
  void SetSteerPos(int form, double v) { Set(SteerPos, form, v); }

  // Per engine; engine -1 sets every engine.
  void AddThrottle();
  int GetNumThrottles() const { return static_cast<int>(engines_.size()); }
  double GetThrottleCmd(int engine) const { return At(engine).ThrottleCmd; }
  double GetThrottlePos(int engine) const { return At(engine).ThrottlePos; }
  double GetMixtureCmd(int engine) const { return At(engine).MixtureCmd; }
  double GetMixturePos(int engine) const { return At(engine).MixturePos; }
  double GetPropAdvanceCmd(int engine) const { return At(engine).PropAdvanceCmd; }
  double GetPropAdvance(int engine) const { return At(engine).PropAdvance; }
  bool GetFeatherCmd(int engine) const { return At(engine).PropFeatherCmd != 0.0; }
  bool GetPropFeather(int engine) const { return At(engine).PropFeather != 0.0; }
  void SetThrottleCmd(int engine, double v);
  void SetThrottlePos(int engine, double v);
  void SetMixtureCmd(int engine, double v);
  void SetMixturePos(int engine, double v);
  void SetPropAdvanceCmd(int engine, double v);
  void SetPropAdvance(int engine, double v);
  void SetFeatherCmd(int engine, bool feather);
  void SetPropFeather(int engine, bool feather);

  const std::vector<std::unique_ptr<FGFCSComponent>>& GetComponents() const { return components_; }

 private:
  struct Position {
    double rad = 0.0, norm = 0.0;
  };
  struct Engine {
    double ThrottleCmd = 0.0, ThrottlePos = 0.0, MixtureCmd = 0.0, MixturePos = 0.0;
    double PropAdvanceCmd = 0.0, PropAdvance = 0.0, PropFeatherCmd = 0.0, PropFeather = 0.0;
  };
  // A command and the position that follows it.
  struct Follower {
    const double* command;
    double* position;
    double sign;
    std::string position_property;
    double last_command = 0.0;
    bool channelled = false;
  };
  static double Get(const Position& p, int form);
  static void Set(Position& p, int form, double v);
  const Engine& At(int engine) const { return engines_[engine]; }
  template <class F>
  void ForEngines(int engine, F f);
  void LoadComponents(FGXMLElement& section, std::vector<FGFCSComponent*>& group);
  void BuildFollowers();
  void bind();
  double GetPositionDeg(int id) const;
  double GetPositionMagRad(int id) const;
  void SetPositionDeg(int id, double deg);

  double DaCmd = 0.0, DeCmd = 0.0, DrCmd = 0.0, DsCmd = 0.0, DfCmd = 0.0, DsbCmd = 0.0, DspCmd = 0.0;
  double PTrimCmd = 0.0, YTrimCmd = 0.0, RTrimCmd = 0.0;
  double LeftBrake = 0.0, RightBrake = 0.0, CenterBrake = 0.0;
  double GearCmd = 1.0, GearPos = 1.0;  // 0 up .. 1 down; down until told otherwise
  Position DaLPos, DaRPos, DePos, DrPos, DfPos, DsbPos, DspPos, SteerPos;
  Position* const positions_[8] = {&DaLPos, &DaRPos, &DePos, &DrPos, &DfPos, &DsbPos, &DspPos, &SteerPos};
  std::vector<Engine> engines_;
  std::vector<Follower> followers_;

  std::vector<std::unique_ptr<FGXMLElement>> documents_;  // section files
  std::vector<std::unique_ptr<FGFCSComponent>> components_;
  std::vector<FGFCSComponent*> autopilot_, flight_control_, systems_;
  FGPropertyTies ties_;
};

}  // namespace flightdynamics
