#include "flightdynamics/math/FGTable.h"

#include <algorithm>

#include "flightdynamics/input_output/FGXMLElement.h"
#include "flightdynamics/math/FGPropertyValue.h"

namespace flightdynamics {
namespace {

constexpr int kRow = 0;
constexpr int kColumn = 1;
constexpr int kTable = 2;

// Where a key falls among breakpoints: value = (1 - fraction) * at(lower) +
// fraction * at(upper). Keys at or past either end hold that end; a NaN key
// holds the first, so that no index ever leaves the table.
struct Bracket {
  size_t lower;
  size_t upper;
  double fraction;
};

Bracket Find(const std::vector<double>& keys, double key) {
  if (keys.size() < 2 || !(key > keys.front())) return {0, 0, 0.0};
  if (!(key < keys.back())) return {keys.size() - 1, keys.size() - 1, 0.0};
  // keys[upper - 1] <= key < keys[upper], so the span is never zero.
  size_t upper = static_cast<size_t>(std::upper_bound(keys.begin(), keys.end(), key) - keys.begin());
  size_t lower = upper - 1;
  return {lower, upper, (key - keys[lower]) / (keys[upper] - keys[lower])};
}

double Blend(double a, double b, double fraction) { return fraction == 0.0 ? a : a + fraction * (b - a); }

void CheckOrder(const FGXMLElement& data, int line, double previous, double key, const char* what) {
  if (key < previous) data.ThrowErrorAtLine(line, std::string(what) + " breakpoints decrease");
}

}  // namespace

FGTable::FGTable(FGPropertyManager& property_manager, FGXMLElement& element)
    : name_(element.GetAttributeValue("name")), location_(element.Location()) {
  std::string type = element.GetAttributeValue("type");
  if (!type.empty() && type != "internal") element.ThrowError("unknown table type \"" + type + "\"");

  std::vector<FGXMLElement*> data;
  for (unsigned i = 0; i < element.GetNumElements(); ++i) {
    FGXMLElement* child = element.GetElement(i);
    if (child->GetName() == "tableData") {
      data.push_back(child);
    } else if (child->GetName() == "independentVar") {
      std::string lookup = child->GetAttributeValue("lookup");
      int axis = lookup.empty() || lookup == "row" ? kRow
                 : lookup == "column"              ? kColumn
                 : lookup == "table"               ? kTable
                                                   : -1;
      if (axis < 0) child->ThrowError("unknown lookup \"" + lookup + "\"");
      if (variables_[axis]) child->ThrowError("a second independentVar for the " + lookup + " lookup");
      variables_[axis] = std::make_unique<FGPropertyValue>(property_manager, child->GetDataLine(0), *child);
    }
  }
  if (data.empty()) element.ThrowError("table has no <tableData>");

  if (data.size() == 1 && !data[0]->HasAttribute("breakPoint")) {
    ReadData(*data[0]);
  } else {
    dimension_ = 3;
    for (FGXMLElement* slice : data) {
      double key = slice->GetAttributeValueAsNumber("breakPoint");
      if (!table_keys_.empty()) CheckOrder(*slice, slice->GetLineNumber(), table_keys_.back(), key, "table");
      table_keys_.push_back(key);
      slices_.push_back(std::unique_ptr<FGTable>(new FGTable(*slice, location_)));
      if (slices_.back()->dimension_ != 2) slice->ThrowError("each tableData of a 3-D table needs two dimensions");
    }
  }

  bool any_variable = variables_[kRow] || variables_[kColumn] || variables_[kTable];
  if (any_variable) {
    static const char* const kAxisNames[] = {"row", "column", "table"};
    for (int axis = 0; axis < 3; ++axis) {
      bool needed = axis < dimension_;
      if (needed && !variables_[axis]) {
        element.ThrowError(std::string("table needs an independentVar with lookup=\"") + kAxisNames[axis] + "\"");
      }
      if (!needed && variables_[axis]) {
        element.ThrowError(std::string("a ") + std::to_string(dimension_) + "-D table takes no " +
                           kAxisNames[axis] + " independentVar");
      }
    }
  }
}

FGTable::FGTable(FGXMLElement& data, const std::string& location) : location_(location) { ReadData(data); }

FGTable::~FGTable() = default;

void FGTable::ReadData(FGXMLElement& data) {
  unsigned lines = data.GetNumDataLines();
  if (lines == 0) data.ThrowError("empty <tableData>");
  std::vector<double> first = data.GetDataLineAsNumbers(0);
  bool is_1d = first.size() == 2 && (lines == 1 || data.GetDataLineAsNumbers(1).size() == 2);
  unsigned first_row_line = 0;
  size_t row_width = 2;
  if (is_1d) {
    dimension_ = 1;
  } else {
    dimension_ = 2;
    if (lines < 2) data.ThrowError("a 2-D <tableData> needs column breakpoints and at least one row");
    column_keys_ = first;
    for (size_t c = 1; c < column_keys_.size(); ++c) {
      CheckOrder(data, data.GetDataLineSourceLine(0), column_keys_[c - 1], column_keys_[c], "column");
    }
    first_row_line = 1;
    row_width = column_keys_.size() + 1;
  }
  for (unsigned i = first_row_line; i < lines; ++i) {
    std::vector<double> row = data.GetDataLineAsNumbers(i);
    int source_line = data.GetDataLineSourceLine(i);
    if (row.size() != row_width) {
      data.ThrowErrorAtLine(source_line, "table row has " + std::to_string(row.size()) + " numbers, expected " +
                                             std::to_string(row_width));
    }
    if (!row_keys_.empty()) CheckOrder(data, source_line, row_keys_.back(), row[0], "row");
    row_keys_.push_back(row[0]);
    values_.insert(values_.end(), row.begin() + 1, row.end());
  }
}

double FGTable::Lookup2D(double row_key, double column_key) const {
  Bracket r = Find(row_keys_, row_key);
  if (column_keys_.empty()) return Blend(values_[r.lower], values_[r.upper], r.fraction);
  Bracket c = Find(column_keys_, column_key);
  size_t columns = column_keys_.size();
  auto at = [&](size_t row, size_t column) { return values_[row * columns + column]; };
  double low = Blend(at(r.lower, c.lower), at(r.lower, c.upper), c.fraction);
  double high = Blend(at(r.upper, c.lower), at(r.upper, c.upper), c.fraction);
  return Blend(low, high, r.fraction);
}

double FGTable::GetValue(double key) const { return GetValue(key, 0.0, 0.0); }

double FGTable::GetValue(double row_key, double column_key) const { return GetValue(row_key, column_key, 0.0); }

double FGTable::GetValue(double row_key, double column_key, double table_key) const {
  if (dimension_ < 3) return Lookup2D(row_key, column_key);
  Bracket t = Find(table_keys_, table_key);
  double low = slices_[t.lower]->Lookup2D(row_key, column_key);
  if (t.fraction == 0.0) return low;
  return Blend(low, slices_[t.upper]->Lookup2D(row_key, column_key), t.fraction);
}

double FGTable::GetValue() const {
  auto read = [this](int axis) { return variables_[axis] ? variables_[axis]->GetValue() : 0.0; };
  switch (dimension_) {
    case 1:
      return Lookup2D(read(kRow), 0.0);
    case 2:
      return Lookup2D(read(kRow), read(kColumn));
    default:
      return GetValue(read(kRow), read(kColumn), read(kTable));
  }
}

bool FGTable::HasIndependentVariables() const {
  for (int axis = 0; axis < dimension_; ++axis) {
    if (!variables_[axis]) return false;
  }
  return true;
}

std::string FGTable::GetName() const { return name_.empty() ? "table at " + location_ : name_; }

}  // namespace flightdynamics
