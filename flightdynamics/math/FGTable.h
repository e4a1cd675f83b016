#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "flightdynamics/math/FGParameter.h"

namespace flightdynamics {

class FGPropertyManager;
class FGXMLElement;
class FGPropertyValue;

// A lookup table of one, two or three dimensions, linearly interpolated and
// holding its end values past the first and last breakpoints.
//
//   <table name="aero/cd0-mach">                        one dimension: key value
//     <independentVar lookup="row">velocities/mach</independentVar>
//     <tableData>
//       0.0  0.1
//       0.8  0.5
//     </tableData>
//   </table>
//
//   <table>                                             two dimensions
//     <independentVar lookup="row">aero/alpha-rad</independentVar>
//     <independentVar lookup="column">fcs/flap-pos-deg</independentVar>
//     <tableData>
//               0.0   30.0       column breakpoints
//       -0.1   -0.2   -0.1       row breakpoint, then one value per column
//        0.2    1.1    1.6
//     </tableData>
//   </table>
//
// Three dimensions: a third <independentVar lookup="table"> and one
// two-dimensional <tableData breakPoint="..."> per table breakpoint, each
// with breakpoints of its own.
//
// Without independent variables (the "internal" tables that models look up
// with keys of their own) only the GetValue overloads with keys apply; the
// keyless GetValue reads a missing variable as 0, and so does an overload
// given fewer keys than the table has axes. Breakpoints must not decrease;
// where two are equal the table steps there.
class FGTable : public FGParameter {
 public:
  FGTable(FGPropertyManager& property_manager, FGXMLElement& element);
  ~FGTable() override;

  double GetValue() const override;  // at the independent variables
  double GetValue(double key) const;
  double GetValue(double row_key, double column_key) const;
  double GetValue(double row_key, double column_key, double table_key) const;
  std::string GetName() const override;  // the name attribute, or "table at file:line"

  int GetDimension() const { return dimension_; }
  // True when every axis of the table has its independent variable.
  bool HasIndependentVariables() const;
  unsigned GetNumRows() const { return static_cast<unsigned>(row_keys_.size()); }
  unsigned GetNumColumns() const { return static_cast<unsigned>(column_keys_.size()); }

 private:
  // One two-dimensional slice (or a one-dimensional table with one column).
  FGTable(FGXMLElement& data, const std::string& location);
  void ReadData(FGXMLElement& data);
  double Lookup2D(double row_key, double column_key) const;

  std::string name_;
  std::string location_;
  int dimension_ = 1;
  std::vector<double> row_keys_;
  std::vector<double> column_keys_;  // one column, keyless, for 1-D
  std::vector<double> values_;       // row after row
  std::vector<double> table_keys_;   // 3-D only, with one slice per key
  std::vector<std::unique_ptr<FGTable>> slices_;
  std::array<std::unique_ptr<FGPropertyValue>, 3> variables_;  // row, column, table
};

}  // namespace flightdynamics
