#include "flightdynamics/input_output/FGPropertyManager.h"

#include <simgear/props/props.hxx>

#include <algorithm>
#include <utility>
#include <vector>

#include "flightdynamics/input_output/FGConsole.h"

namespace flightdynamics {
namespace {

// A raw value served by two functions; no setter makes it read-only.
template <class T>
class FunctionValue : public SGRawValue<T> {
 public:
  FunctionValue(std::function<T()> get, std::function<void(T)> set) : get_(std::move(get)), set_(std::move(set)) {}
  T getValue() const override { return get_ ? get_() : SGRawValue<T>::DefaultValue(); }
  bool setValue(T value) override {
    if (!set_) return false;
    set_(value);
    return true;
  }
  SGRaw* clone() const override { return new FunctionValue(get_, set_); }

 private:
  std::function<T()> get_;
  std::function<void(T)> set_;
};

// SimGear reports an invalid path by throwing its reason as a string, over
// two lines; the reason is folded into one, to stay one console line.
SGPropertyNode* FindNode(SGPropertyNode* root, std::string_view path, bool create, std::string* reason) {
  std::string why;
  try {
    return root->getNode(std::string(path), create);
  } catch (const std::string& text) {
    why = text;
  } catch (const std::exception& error) {
    why = error.what();
  }
  if (reason) {
    for (size_t at = why.find('\n'); at != std::string::npos; at = why.find('\n', at)) why.replace(at, 1, "; ");
    *reason = why;
  }
  return nullptr;
}

}  // namespace

struct FGPropertyManager::Impl {
  SGPropertyNode_ptr root;
  std::vector<SGPropertyNode_ptr> tied;  // nodes this manager tied, to untie at the end
  std::vector<std::pair<std::string, std::string>> reads;  // path, file
};

void FGPropertyManager::NoteRead(const std::string& path, const std::string& file) {
  impl_->reads.emplace_back(path, file);
}

void FGPropertyManager::ReportUndefinedReads() {
  std::vector<std::pair<std::string, std::string>> reads = std::move(impl_->reads);
  impl_->reads.clear();
  std::sort(reads.begin(), reads.end());
  reads.erase(std::unique(reads.begin(), reads.end()), reads.end());
  for (const auto& [path, file] : reads) {
    SGPropertyNode* node = GetNode(path);
    if (node && (node->isTied() || node->getType() != simgear::props::NONE)) continue;
    FGConsole::Line("Property \"", path, "\" read in ", file, " is neither defined nor published; it reads 0");
  }
}

void FGPropertyManager::ForgetReads() { impl_->reads.clear(); }

FGPropertyManager::FGPropertyManager() : impl_(std::make_unique<Impl>()) { impl_->root = new SGPropertyNode; }

FGPropertyManager::FGPropertyManager(SGPropertyNode* root) : impl_(std::make_unique<Impl>()) {
  impl_->root = root;
}

FGPropertyManager::~FGPropertyManager() {
  for (SGPropertyNode_ptr& node : impl_->tied) {
    if (node->isTied()) node->untie();
  }
}

SGPropertyNode* FGPropertyManager::GetNode() const { return impl_->root.get(); }

SGPropertyNode* FGPropertyManager::GetNode(std::string_view path, bool create) const {
  return FindNode(impl_->root.get(), path, create, nullptr);
}

bool FGPropertyManager::HasNode(std::string_view path) const { return GetNode(path) != nullptr; }

double FGPropertyManager::GetDouble(std::string_view path, double fallback) const {
  SGPropertyNode* node = GetNode(path);
  return node ? node->getDoubleValue() : fallback;
}

int FGPropertyManager::GetInt(std::string_view path, int fallback) const {
  SGPropertyNode* node = GetNode(path);
  return node ? node->getIntValue() : fallback;
}

bool FGPropertyManager::GetBool(std::string_view path, bool fallback) const {
  SGPropertyNode* node = GetNode(path);
  return node ? node->getBoolValue() : fallback;
}

bool FGPropertyManager::SetDouble(std::string_view path, double value) {
  SGPropertyNode* node = GetNode(path, true);
  return node && node->setDoubleValue(value);
}

bool FGPropertyManager::SetInt(std::string_view path, int value) {
  SGPropertyNode* node = GetNode(path, true);
  return node && node->setIntValue(value);
}

bool FGPropertyManager::SetBool(std::string_view path, bool value) {
  SGPropertyNode* node = GetNode(path, true);
  return node && node->setBoolValue(value);
}

SGPropertyNode* FGPropertyManager::NodeToTie(const std::string& name) {
  std::string reason = "empty name";
  SGPropertyNode* node = name.empty() ? nullptr : FindNode(impl_->root.get(), name, true, &reason);
  if (!node) {
    FGConsole::Line("Failed to tie property ", name, ": ", reason);
    return nullptr;
  }
  if (node->isTied()) {
    FGConsole::Line("Failed to tie property ", name, ": it is already tied");
    return nullptr;
  }
  return node;
}

bool FGPropertyManager::Finish(const std::string& name, SGPropertyNode* node, bool is_tied) {
  if (!is_tied) {
    FGConsole::Line("Failed to tie property ", name);
    return false;
  }
  impl_->tied.push_back(node);
  return true;
}

bool FGPropertyManager::Tie(const std::string& name, double* pointer, bool use_default) {
  SGPropertyNode* node = NodeToTie(name);
  return node && Finish(name, node, node->tie(SGRawValuePointer<double>(pointer), use_default));
}

bool FGPropertyManager::Tie(const std::string& name, int* pointer, bool use_default) {
  SGPropertyNode* node = NodeToTie(name);
  return node && Finish(name, node, node->tie(SGRawValuePointer<int>(pointer), use_default));
}

bool FGPropertyManager::Tie(const std::string& name, bool* pointer, bool use_default) {
  SGPropertyNode* node = NodeToTie(name);
  return node && Finish(name, node, node->tie(SGRawValuePointer<bool>(pointer), use_default));
}

bool FGPropertyManager::TieFunctions(const std::string& name, std::function<double()> get,
                                     std::function<void(double)> set, bool use_default) {
  SGPropertyNode* node = NodeToTie(name);
  return node && Finish(name, node, node->tie(FunctionValue<double>(std::move(get), std::move(set)), use_default));
}

bool FGPropertyManager::TieFunctions(const std::string& name, std::function<int()> get,
                                     std::function<void(int)> set, bool use_default) {
  SGPropertyNode* node = NodeToTie(name);
  return node && Finish(name, node, node->tie(FunctionValue<int>(std::move(get), std::move(set)), use_default));
}

bool FGPropertyManager::TieFunctions(const std::string& name, std::function<bool()> get,
                                     std::function<void(bool)> set, bool use_default) {
  SGPropertyNode* node = NodeToTie(name);
  return node && Finish(name, node, node->tie(FunctionValue<bool>(std::move(get), std::move(set)), use_default));
}

bool FGPropertyManager::Untie(const std::string& name) {
  SGPropertyNode* node = GetNode(name);
  if (!node || !node->isTied()) {
    FGConsole::Line("Failed to untie property ", name, ": it is not tied");
    return false;
  }
  node->untie();
  std::erase_if(impl_->tied, [node](const SGPropertyNode_ptr& p) { return p.get() == node; });
  return true;
}

bool FGPropertyManager::IsTied(std::string_view name) const {
  SGPropertyNode* node = GetNode(name);
  return node && node->isTied();
}

}  // namespace flightdynamics
