#pragma once
#include <string>

#include "flightdynamics/input_output/FGPropertyTies.h"
#include "flightdynamics/math/FGColumnVector3.h"
#include "flightdynamics/math/FGMatrix33.h"

namespace flightdynamics {

class FGFDMExec;
class FGXMLElement;

// What turns an engine's output into a force: the base class is the direct
// thruster, whose thrust is the engine's output as given (lbs). Other
// thrusters (a propeller) derive from it and are created by the thruster
// file's root element name through FGPropulsion's thruster-type table.
//
// Thruster file:                    placement, in the aircraft's engine element:
//   <direct name="Direct"/>           <thruster file="Direct">
//                                       <location unit="IN"> ... </location>
//                                       <orient unit="DEG"> <roll/> <pitch> 2 </pitch> <yaw/> </orient>
//                                     </thruster>
//
// `element` is the thruster file's root; its parent is the placement element.
// The force vFn and moment vMn are in the thruster's own axes (x along the
// thrust line); the orientation carries them into body axes.
class FGThruster {
 public:
  enum eType { ttNozzle, ttRotor, ttPropeller, ttDirect };

  FGThruster(FGFDMExec* executive, FGXMLElement& element, int engine_number);
  virtual ~FGThruster();
  FGThruster(const FGThruster&) = delete;
  FGThruster& operator=(const FGThruster&) = delete;

  // One step with the engine's output (here: thrust, lbs); returns the thrust.
  virtual double Calculate(double input);
  virtual double GetPowerRequired() { return 0.0; }
  // The step of its own motion (a propeller's rpm), set once by the engine at load.
  virtual void SetdeltaT(double dt_s) { deltaT = dt_s; }
  double GetdeltaT() const { return deltaT; }
  virtual double GetRPM() const { return 0.0; }
  virtual void SetRPM(double) {}
  virtual std::string GetThrusterLabels(int id, const std::string& delimiter) const;
  virtual std::string GetThrusterValues(int id, const std::string& delimiter) const;

  eType GetType() const { return Type; }
  const std::string& GetName() const { return Name; }
  double GetThrust() const { return Thrust; }
  double GetGearRatio() const { return GearRatio; }
  // Structural locations, inches: where the thruster is and where its force acts.
  const FGColumnVector3& GetLocation() const { return vXYZn; }
  const FGColumnVector3& GetActingLocation() const { return vActingXYZn; }
  void SetActingLocation(const FGColumnVector3& location_in) { vActingXYZn = location_in; }
  const FGMatrix33& GetTransformMatrix() const { return mT; }

  // Body-axis force and moment about the centre of gravity `cg_in`.
  FGColumnVector3 GetBodyForces() const { return mT * vFn; }
  FGColumnVector3 GetMoments(const FGColumnVector3& cg_in) const;

 protected:
  FGFDMExec* FDMExec;
  FGPropertyManager* PropertyManager;
  std::string Name;
  int EngineNum;
  eType Type = ttDirect;
  double Thrust = 0.0;
  double GearRatio = 1.0;
  double deltaT = 0.0;
  FGColumnVector3 vFn, vMn;  // thruster axes
  FGColumnVector3 vXYZn, vActingXYZn;
  FGMatrix33 mT = FGMatrix33::Identity();  // thruster axes to body axes
  FGPropertyTies ties_;
};

}  // namespace flightdynamics
