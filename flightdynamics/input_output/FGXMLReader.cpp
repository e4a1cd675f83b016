#include "flightdynamics/input_output/FGXMLReader.h"

#include <expat.h>

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "flightdynamics/input_output/FGLoadError.h"
#include "platform/win32/RegularFile.h"

namespace flightdynamics {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Free text for readers of the file, which may hold markup of its own: no
// model reads it, so the reader leaves it out of the tree wherever it stands.
constexpr std::string_view kDocumentation = "documentation";

// What a file that failed looked like, and why it failed.
struct FileFailure {
  dev_t device;
  ino_t inode;
  off_t size;
  timespec changed;
  FGLoadError error;
};

struct FailedFiles {
  std::mutex mutex;
  std::map<std::string, FileFailure> by_path;
};

FailedFiles& TheFailedFiles() {
  static FailedFiles failed;
  return failed;
}

bool IsSameFile(const FileFailure& failure, const struct stat& st) {
  return failure.device == st.st_dev && failure.inode == st.st_ino && failure.size == st.st_size &&
         failure.changed.tv_sec == st.st_mtim.tv_sec && failure.changed.tv_nsec == st.st_mtim.tv_nsec;
}

}  // namespace

// The parse state of one document; a friend of FGXMLElement, so that only the
// reader fills elements.
class FGXMLReaderBuilder {
 public:
  explicit FGXMLReaderBuilder(const std::string& file_name)
      : file_(std::make_shared<const std::string>(file_name)) {}

  std::unique_ptr<FGXMLElement> Parse(std::string_view text) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) throw FGLoadError(*file_, 0, "XML parser could not be created");
    parser_ = parser;
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &StartElement, &EndElement);
    XML_SetCharacterDataHandler(parser, &CharacterData);
    // Expat takes int lengths; definition files are far below 2 GB, but feed
    // in pieces anyway so that nothing is truncated.
    constexpr size_t kPiece = 1 << 20;
    bool ok = true;
    size_t offset = 0;
    do {
      size_t length = std::min(kPiece, text.size() - offset);
      bool last = offset + length == text.size();
      ok = XML_Parse(parser, text.data() + offset, static_cast<int>(length), last) != XML_STATUS_ERROR;
      offset += length;
      if (last) break;
    } while (ok);
    if (!ok) {
      int line = static_cast<int>(XML_GetCurrentLineNumber(parser));
      std::string reason = XML_ErrorString(XML_GetErrorCode(parser));
      XML_ParserFree(parser);
      if (too_deep_line_ > 0) {
        throw FGLoadError(*file_, too_deep_line_,
                          "elements nest deeper than " + std::to_string(FGXMLReader::kMaxDepth) + " levels");
      }
      throw FGLoadError(*file_, line, "XML error: " + reason);
    }
    XML_ParserFree(parser);
    if (!root_) throw FGLoadError(*file_, 1, "no root element");
    return std::move(root_);
  }

 private:
  static void StartElement(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* self = static_cast<FGXMLReaderBuilder*>(data);
    if (self->skipped_depth_ > 0 || (!self->open_.empty() && name == kDocumentation)) {
      if (self->skipped_depth_ == 0) self->FlushText();
      ++self->skipped_depth_;
      return;
    }
    self->FlushText();
    int line = static_cast<int>(XML_GetCurrentLineNumber(self->parser_));
    // Expat itself does not recurse, but every reader of the tree does.
    if (self->open_.size() >= FGXMLReader::kMaxDepth) {
      self->too_deep_line_ = line;
      XML_StopParser(self->parser_, XML_FALSE);
      return;
    }
    auto element = std::make_unique<FGXMLElement>(name, self->file_, line);
    for (const XML_Char** a = attributes; a[0]; a += 2) element->AddAttribute(a[0], a[1]);
    if (self->open_.empty()) {
      self->root_ = std::move(element);
      self->open_.push_back(self->root_.get());
    } else {
      self->open_.push_back(self->open_.back()->AddChild(std::move(element)));
    }
  }

  static void EndElement(void* data, const XML_Char*) {
    auto* self = static_cast<FGXMLReaderBuilder*>(data);
    if (self->skipped_depth_ > 0) {
      --self->skipped_depth_;
      return;
    }
    self->FlushText();
    self->open_.pop_back();
  }

  static void CharacterData(void* data, const XML_Char* text, int length) {
    auto* self = static_cast<FGXMLReaderBuilder*>(data);
    if (self->open_.empty() || self->skipped_depth_ > 0) return;
    if (self->text_.empty()) self->text_line_ = static_cast<int>(XML_GetCurrentLineNumber(self->parser_));
    self->text_.append(text, static_cast<size_t>(length));
  }

  // Splits the text gathered since the last tag into trimmed, non-blank data
  // lines of the open element, each with the file line it stands on.
  void FlushText() {
    if (text_.empty() || open_.empty()) {
      text_.clear();
      return;
    }
    int line = text_line_;
    size_t start = 0;
    while (start <= text_.size()) {
      size_t end = text_.find('\n', start);
      if (end == std::string::npos) end = text_.size();
      size_t first = start, last = end;
      while (first < last && IsBlank(text_[first])) ++first;
      while (last > first && IsBlank(text_[last - 1])) --last;
      if (last > first) open_.back()->AddDataLine(text_.substr(first, last - first), line);
      ++line;
      start = end + 1;
    }
    text_.clear();
  }

  std::shared_ptr<const std::string> file_;
  XML_Parser parser_ = nullptr;
  std::unique_ptr<FGXMLElement> root_;
  std::vector<FGXMLElement*> open_;
  std::string text_;
  int text_line_ = 0;
  unsigned skipped_depth_ = 0;  // open elements inside a <documentation>
  int too_deep_line_ = 0;       // where the nesting bound was broken
};

std::unique_ptr<FGXMLElement> FGXMLReader::ReadFile(const std::filesystem::path& path) {
  const std::string name = path.string();
  struct stat st {};
  const bool is_there = ::stat(name.c_str(), &st) == 0;
  FailedFiles& failed = TheFailedFiles();
  if (is_there) {
    std::lock_guard lock(failed.mutex);
    const auto found = failed.by_path.find(name);
    if (found != failed.by_path.end() && IsSameFile(found->second, st)) throw found->second.error;
  }
  try {
    // A FIFO or a folder at the name cannot be opened, as a missing file.
    std::string text;
    switch (win32::ReadRegularFile(name, kMaxFileBytes, &text)) {
      case win32::RegularFileRead::kOk:
        break;
      case win32::RegularFileRead::kMissing:
        throw FGLoadError("cannot open " + name);
      case win32::RegularFileRead::kTooLarge:
        throw FGLoadError(name + ": " + std::to_string(st.st_size) + " bytes, more than the " +
                          std::to_string(kMaxFileBytes >> 20) + " MiB a definition file may hold");
    }
    std::unique_ptr<FGXMLElement> root = FGXMLReaderBuilder(name).Parse(text);
    std::lock_guard lock(failed.mutex);
    failed.by_path.erase(name);
    return root;
  } catch (const FGLoadError& error) {
    // A missing file is looked for again: it may yet be made.
    if (is_there) {
      std::lock_guard lock(failed.mutex);
      failed.by_path.insert_or_assign(name, FileFailure{st.st_dev, st.st_ino, st.st_size, st.st_mtim, error});
    }
    throw;
  }
}

std::unique_ptr<FGXMLElement> FGXMLReader::ReadString(std::string_view text, const std::string& file_name) {
  return FGXMLReaderBuilder(file_name).Parse(text);
}

}  // namespace flightdynamics
