#include "flightdynamics/input_output/FGXMLElement.h"

#include <charconv>
#include <cmath>

#include "flightdynamics/input_output/FGLoadError.h"
#include "flightdynamics/input_output/FGUnitConverter.h"

namespace flightdynamics {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Locale-independent, so that a host that set a decimal comma cannot change
// how the files read. Accepts what the C library's strtod accepts for decimal
// numbers, a leading '+' included; rejects hexadecimal, infinities and NaN.
bool ParseNumber(std::string_view word, double& value) {
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  if (word.empty()) return false;
  char first = word.front() == '-' && word.size() > 1 ? word[1] : word.front();
  if (!(first == '.' || (first >= '0' && first <= '9'))) return false;
  const char* end = word.data() + word.size();
  auto [stop, error] = std::from_chars(word.data(), end, value, std::chars_format::general);
  return error == std::errc() && stop == end && std::isfinite(value);
}

std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

}  // namespace

FGXMLElement::FGXMLElement(std::string name, std::shared_ptr<const std::string> file, int line)
    : name_(std::move(name)), file_(std::move(file)), line_(line) {}

FGXMLElement::~FGXMLElement() {
  // Children are freed from a list instead of by recursion, so that no
  // depth of tree can exhaust the stack.
  std::vector<std::unique_ptr<FGXMLElement>> pending = std::move(children_);
  while (!pending.empty()) {
    std::unique_ptr<FGXMLElement> element = std::move(pending.back());
    pending.pop_back();
    for (auto& child : element->children_) pending.push_back(std::move(child));
    element->children_.clear();
  }
}

bool FGXMLElement::HasAttribute(std::string_view name) const {
  for (const auto& [key, value] : attributes_) {
    if (key == name) return true;
  }
  return false;
}

std::string FGXMLElement::GetAttributeValue(std::string_view name) const {
  for (const auto& [key, value] : attributes_) {
    if (key == name) return value;
  }
  return {};
}

double FGXMLElement::GetAttributeValueAsNumber(std::string_view name) const {
  if (!HasAttribute(name)) ThrowError("<" + name_ + "> has no attribute " + std::string(name));
  std::string text = GetAttributeValue(name);
  std::vector<std::string_view> words = SplitWords(text);
  double value = 0;
  if (words.size() != 1 || !ParseNumber(words[0], value)) {
    ThrowError("attribute " + std::string(name) + "=\"" + text + "\" of <" + name_ + "> is not a number");
  }
  return value;
}

std::string FGXMLElement::GetDataLine(unsigned index) const {
  return index < data_.size() ? data_[index].text : std::string();
}

int FGXMLElement::GetDataLineSourceLine(unsigned index) const {
  return index < data_.size() ? data_[index].line : line_;
}

double FGXMLElement::GetDataAsNumber() const {
  if (data_.empty()) ThrowError("<" + name_ + "> holds no number");
  double value = 0;
  if (data_.size() != 1 || !ParseNumber(data_[0].text, value)) {
    ThrowErrorAtLine(data_[0].line, "<" + name_ + "> holds \"" + data_[0].text + "\", not one number");
  }
  return value;
}

std::vector<double> FGXMLElement::GetDataLineAsNumbers(unsigned index) const {
  std::vector<double> numbers;
  if (index >= data_.size()) return numbers;
  for (std::string_view word : SplitWords(data_[index].text)) {
    double value = 0;
    if (!ParseNumber(word, value)) {
      ThrowErrorAtLine(data_[index].line,
                       "\"" + std::string(word) + "\" in <" + name_ + "> is not a number");
    }
    numbers.push_back(value);
  }
  return numbers;
}

unsigned FGXMLElement::GetNumElements(std::string_view name) const {
  unsigned count = 0;
  for (const auto& child : children_) {
    if (child->name_ == name) ++count;
  }
  return count;
}

FGXMLElement* FGXMLElement::GetElement(unsigned index) {
  if (index >= children_.size()) return nullptr;
  cursor_ = index + 1;
  return children_[index].get();
}

FGXMLElement* FGXMLElement::GetNextElement() { return FindNextElement(""); }

FGXMLElement* FGXMLElement::FindElement(std::string_view name) {
  cursor_ = 0;
  return FindNextElement(name);
}

FGXMLElement* FGXMLElement::FindNextElement(std::string_view name) {
  for (size_t i = cursor_; i < children_.size(); ++i) {
    if (name.empty() || children_[i]->name_ == name) {
      cursor_ = static_cast<unsigned>(i + 1);
      return children_[i].get();
    }
  }
  cursor_ = 0;
  return nullptr;
}

std::string FGXMLElement::FindElementValue(std::string_view name) {
  FGXMLElement* child = FindElement(name);
  return child ? child->GetDataLine(0) : std::string();
}

double FGXMLElement::FindElementValueAsNumber(std::string_view name) {
  return FindRequiredElement(name)->GetDataAsNumber();
}

double FGXMLElement::FindElementValueAsNumberConvertTo(std::string_view name, std::string_view target_unit) {
  return FindRequiredElement(name)->GetDataAsNumberConvertTo(target_unit);
}

double FGXMLElement::GetDataAsNumberConvertTo(std::string_view target_unit) const {
  double value = GetDataAsNumber();
  if (!HasAttribute("unit")) return value;
  std::string unit = GetAttributeValue("unit");
  if (!FGUnitConverter::IsKnown(unit)) ThrowError("unknown unit \"" + unit + "\" in <" + name_ + ">");
  std::optional<double> converted = FGUnitConverter::Convert(value, unit, target_unit);
  if (!converted) {
    ThrowError("unit \"" + unit + "\" of <" + name_ + "> cannot be converted to \"" +
               std::string(target_unit) + "\"");
  }
  // "1e308" is a number, but not once it is taken into a smaller unit.
  if (!std::isfinite(*converted)) {
    ThrowErrorAtLine(data_[0].line, "<" + name_ + "> holds " + data_[0].text + " " + unit +
                                        ", out of range in " + std::string(target_unit));
  }
  return *converted;
}

void FGXMLElement::CheckChildren(const std::vector<std::string_view>& known, const std::string& what) const {
  for (const auto& child : children_) {
    if (child->name_ == "description") continue;
    bool is_known = false;
    for (std::string_view name : known) is_known = is_known || child->name_ == name;
    if (!is_known) child->ThrowError("unknown element <" + child->name_ + "> in " + what);
  }
}

std::string FGXMLElement::Location() const { return *file_ + ":" + std::to_string(line_); }

void FGXMLElement::ThrowError(const std::string& text) const { throw FGLoadError(*file_, line_, text); }

void FGXMLElement::ThrowErrorAtLine(int line, const std::string& text) const {
  throw FGLoadError(*file_, line, text);
}

void FGXMLElement::AddAttribute(std::string name, std::string value) {
  attributes_.emplace_back(std::move(name), std::move(value));
}

void FGXMLElement::AddDataLine(std::string text, int line) { data_.push_back({std::move(text), line}); }

FGXMLElement* FGXMLElement::AddChild(std::unique_ptr<FGXMLElement> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
  return children_.back().get();
}

FGXMLElement* FGXMLElement::FindRequiredElement(std::string_view name) {
  FGXMLElement* child = FindElement(name);
  if (!child) ThrowError("<" + name_ + "> has no <" + std::string(name) + "> element");
  return child;
}

FGColumnVector3 FGXMLElement::GetTripletConvertTo(std::string_view target_unit) {
  std::string unit = GetAttributeValue("unit");
  if (!unit.empty() && !FGUnitConverter::IsKnown(unit)) ThrowError("unknown unit \"" + unit + "\" in <" + name_ + ">");
  bool angles = !FindElement("x") && !FindElement("y") && !FindElement("z");
  const char* const names[2][3] = {{"x", "y", "z"}, {"roll", "pitch", "yaw"}};
  FGColumnVector3 v;
  for (int i = 0; i < 3; ++i) {
    FGXMLElement* child = FindElement(names[angles ? 1 : 0][i]);
    if (!child) continue;
    double value = child->GetDataAsNumber();
    if (!unit.empty()) {
      std::optional<double> converted = FGUnitConverter::Convert(value, unit, target_unit);
      if (!converted) {
        ThrowError("unit \"" + unit + "\" of <" + name_ + "> cannot be converted to \"" + std::string(target_unit) +
                   "\"");
      }
      value = *converted;
      if (!std::isfinite(value)) {
        child->ThrowError("<" + child->GetName() + "> of <" + name_ + "> is out of range in " +
                          std::string(target_unit));
      }
    }
    v(i + 1) = value;
  }
  return v;
}

}  // namespace flightdynamics
