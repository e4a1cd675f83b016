#pragma once
#include <string>
#include <vector>

#include "flightdynamics/input_output/FGPropertyTies.h"
#include "flightdynamics/math/FGColumnVector3.h"
#include "flightdynamics/math/FGLocation.h"
#include "flightdynamics/math/FGMatrix33.h"

namespace flightdynamics {

class FGGroundCallback;
class FGXMLElement;

// One contact unit: a wheel on its strut (BOGEY) or a hard point of the
// structure (STRUCTURE).
//
//   <contact type="BOGEY" name="LEFT_MAIN">
//     <location unit="IN"> <x> 560 </x> <y> -160 </y> <z> -70 </z> </location>
//     <static_friction> 0.8 </static_friction>
//     <dynamic_friction> 0.5 </dynamic_friction>
//     <rolling_friction> 0.02 </rolling_friction>
//     <braking_friction> 0.45 </braking_friction>  <!-- braked and rolling; static_friction if absent -->
//     <spring_coeff unit="LBS/FT"> 120000 </spring_coeff>
//     <spring_table>   <!-- compression (in), force (lbs); instead of spring_coeff -->
//        0      0
//        8   6000
//       12  15000
//     </spring_table>
//     <damping_coeff unit="LBS/FT/SEC"> 12000 </damping_coeff>
//     <damping_coeff_rebound type="SQUARE" unit="LBS/FT2/SEC2"> 900 </damping_coeff_rebound>
//     <damping_table>  <!-- compression (in), factor on damping_coeff -->
//        0   0.1
//        4   1
//     </damping_table>
//     <tire_spring_coeff unit="LBS/FT"> 60000 </tire_spring_coeff>  <!-- a tyre in series; none if absent -->
//     <max_steer unit="DEG"> 0 </max_steer>
//     <brake_group> LEFT </brake_group>
//     <retractable> 1 </retractable>
//   </contact>
//
// The strut is a spring and a damper along the ground normal (it pushes, it
// never pulls). The spring is linear, or follows spring_table: an oleo's air
// spring is soft where it meets the runway and stiffens steeply toward the
// end of its stroke, which no single coefficient gives. The table's force
// rises with the compression; past its last row it goes on with the slope
// of its last two rows (the strut bottomed on its tyre and structure). The
// damper is linear, or square-law with type="SQUARE" (or a
// square-law unit); the rebound damping, when given, acts while the strut
// extends. damping_table scales the compression damping by the stroke, as an
// oleo's metering pin closes its orifice: open where the strut meets the
// runway, so that a touchdown's load builds over the first inches instead of
// arriving whole with the sink speed; between rows it is interpolated, beyond
// the ends it keeps their factors. On the first step of a contact the damper uses at most the speed
// that reaches the present compression within one step, and on every step it
// gives at most the force that stops the aircraft's mass in one step, so
// that a stiff, fast-hit unit never throws the aircraft back harder than it
// came.
//
// With tire_spring_coeff the wheel's tyre is a spring in series with the
// strut: the unit's compression is the tyre's deflection and the strut's
// stroke together, and the one force passes through both. The tyre deflects
// first; the strut strokes only once the tyre's force overcomes the air
// spring's preload (its table's first row) and its damper, so a touchdown's
// load builds as the tyre flattens instead of arriving with the sink speed in
// the damper. The stroke is the unit's own state, found on each step where
// the tyre's force meets the strut's spring and damper at the stroke's speed
// over the step (implicit in the stroke, so a stiff damper cannot throw the
// aircraft back); the two limits above are not needed then. Off the ground
// the strut is fully extended.
//
// Over the ground the wheel rolls with rolling friction, which
// the brake raises toward the braking friction (a rolling tyre under
// antiskid control; static_friction when not given), and resists sliding sideways
// with friction that saturates at the static coefficient at low slip and
// falls to the dynamic one beyond it. Near standstill friction is taken in
// proportion to the slip speed so that a braked aircraft comes to rest
// instead of chattering about zero; once at rest the tyre's footprint sticks
// and holds like a stiff spring up to the friction limit, where the brake
// raises the rolling friction toward the static one, so a braked wheel
// holds against any force below its static grip. A steerable unit (max_steer not 0) turns
// its wheel by the steering position times max_steer; 360 makes it castering
// (free to swivel: no side force). A structure point has dynamic friction in
// every direction and no brake or steering.
//
// A retractable unit touches the ground only while its gear-down flag is
// set; the owner of the gear (the host's gear logic) sets the up and down
// flags and the position, and nothing here recomputes them from each other.
// The structural location is read every step, so it may be moved at run time.
class FGLGear {
 public:
  enum class ContactType { kBogey, kStructure };
  enum class BrakeGroup { kNone, kLeft, kRight, kCenter, kNose, kTail };

  // Everything a unit needs for one step.
  struct Inputs {
    double Time = 0.0, dt = 0.0;
    double Mass = 0.0;    // slugs, of the aircraft; 0 leaves the damper unbounded
    FGLocation Location;  // centre of gravity
    FGMatrix33 Tb2l = FGMatrix33::Identity(), Tl2b = FGMatrix33::Identity(), Tec2l = FGMatrix33::Identity();
    FGColumnVector3 UVW, PQR;  // body velocity (ft/s) and rates (rad/s)
    FGColumnVector3 XYZcg;     // in
    double SteerPosNorm = 0.0;
    double BrakePos[6] = {};  // per brake group, 0..1
    const FGGroundCallback* Ground = nullptr;
  };

  FGLGear(FGPropertyManager& property_manager, FGXMLElement& element, int number);
  ~FGLGear();

  // Body-axis force (lbs) of this step; the moment about the centre of gravity.
  const FGColumnVector3& GetBodyForces(const Inputs& in);
  const FGColumnVector3& GetForces() const { return body_force_; }
  const FGColumnVector3& GetMoments() const { return moment_; }

  const std::string& GetName() const { return name_; }
  ContactType GetContactType() const { return type_; }
  BrakeGroup GetBrakeGroup() const { return brake_group_; }
  bool GetWOW() const { return WOW; }
  void SetWOW(bool wow) { WOW = wow; }
  double GetCompLen() const { return compress_length_ft_; }
  double GetCompVel() const { return compress_speed_fps_; }
  double GetWheelSpeed() const { return wheel_speed_fps_; }  // rolling speed, ft/s
  double GetNormalForce() const { return normal_force_lbs_; }
  double GetSteerAngleDeg() const { return steer_angle_deg_; }
  double GetMaxSteerDeg() const { return max_steer_deg_; }
  // The unit's force (lbs) at rest at a compression (ft): the spring, with
  // the tyre in series where there is one; 0 off the ground.
  double GetSpringForce(double compression_ft) const;
  double GetStroke() const { return stroke_ft_; }  // the strut's own stroke (ft), tyre left out
  bool IsRetractable() const { return retractable_; }

  bool GetGearUnitUp() const { return GearUp; }
  bool GetGearUnitDown() const { return GearDown; }
  void SetGearUp(bool up) { GearUp = up; }
  void SetGearDown(bool down) { GearDown = down; }
  double GetGearUnitPos() const { return GearPos; }
  void SetGearPos(double position) { GearPos = position; }
  double GetTirePressure() const { return TirePressureNorm; }
  void SetTirePressure(double pressure_norm) { TirePressureNorm = pressure_norm; }

  // Structural location, inches.
  const FGColumnVector3& GetLocation() const { return location_in_; }
  double GetLocationX() const { return location_in_(1); }
  double GetLocationY() const { return location_in_(2); }
  double GetLocationZ() const { return location_in_(3); }
  void SetLocation(const FGColumnVector3& location_in) { location_in_ = location_in; }
  void SetLocationX(double x_in) { location_in_(1) = x_in; }
  void SetLocationY(double y_in) { location_in_(2) = y_in; }
  void SetLocationZ(double z_in) { location_in_(3) = z_in; }

  // Flags and values the owner of the gear writes directly.
  bool WOW = false;
  bool GearUp = false;
  bool GearDown = true;
  double GearPos = 1.0;           // 0 up .. 1 down and locked
  double TirePressureNorm = 1.0;  // the owner's tyre model; 1 for a sound tyre

 private:
  void Reset();
  void ReadDamping(FGXMLElement& element, const char* name, double& coefficient, bool& is_square);
  void ReadSpringTable(FGXMLElement& table);
  void ReadDampingTable(FGXMLElement& table);
  // The compression damping's factor at a compression (ft); 1 without a table.
  double GetDampingFactor(double compression_ft) const;
  // The strut's spring (lbs) at a compression (ft), its table's first row at 0.
  double GetStrutSpringForce(double compression_ft) const;
  // The strut's damper (lbs) at a stroke (ft) moving at a speed (ft/s, + closing).
  double GetDamperForce(double stroke_ft, double speed_fps) const;
  // The stroke (ft) at which the tyre, deflected by the compression less the
  // stroke, carries what the strut gives moving from `from_ft` over `dt`
  // (dt 0: at rest).
  double SolveStroke(double compression_ft, double from_ft, double dt) const;

  std::string name_;
  ContactType type_ = ContactType::kBogey;
  BrakeGroup brake_group_ = BrakeGroup::kNone;
  FGColumnVector3 location_in_;
  double static_friction_ = 0.8, dynamic_friction_ = 0.5, rolling_friction_ = 0.02;
  double braking_friction_ = 0.8;
  double spring_ = 0.0, damping_ = 0.0, damping_rebound_ = 0.0;
  double tire_spring_ = 0.0;  // lbs/ft; 0: no tyre in series
  double stroke_ft_ = 0.0;    // the strut's stroke, with a tyre in series
  std::vector<double> spring_table_ft_, spring_table_lbs_;  // empty: the linear spring
  std::vector<double> damping_table_ft_, damping_table_factor_;  // empty: the damping as given
  bool is_square_damping_ = false, is_square_rebound_ = false;
  bool was_in_contact_ = false;
  bool is_sticking_ = false;  // the footprint holds its place on the ground
  double stick_roll_ft_ = 0.0, stick_side_ft_ = 0.0;  // the tyre's deflection from it
  double max_steer_deg_ = 0.0;
  bool retractable_ = false;

  double compress_length_ft_ = 0.0, compress_speed_fps_ = 0.0, wheel_speed_fps_ = 0.0;
  double normal_force_lbs_ = 0.0, steer_angle_deg_ = 0.0;
  double brake_ = 0.0;  // the braking applied, 0..1: the command, its release lagged
  FGColumnVector3 body_force_, moment_;
  FGPropertyTies ties_;
};

}  // namespace flightdynamics
