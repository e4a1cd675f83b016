/*
 * Chooses a database backend from a file's leading bytes and gives callers one forward-moving row
 * at a time. Control runs from CDataSource to CSession to CCommand: the first two pass along a
 * shared handle to the opened file and its kind, and the command builds a backend of its own on
 * that handle. Commands must be opened before they are moved, and column reads answer only while a
 * row is current. The detail helpers at the end adapt SQL text and UTF-8 values for backends.
 */
#include "platform/database/OleDb.h"

#include <atomic>
#include <cctype>
#include <cstring>

#include "platform/database/Backends.h"
#include "platform/win32/RegularFile.h"

namespace oledb {

FileKind DetectFileKind(const std::string& path) {
  // Only a regular file is a database: a FIFO would block the opening
  // thread for ever, so it is missing, as a device or a folder is.
  std::string head;
  if (win32::ReadRegularFile(path, 32, &head, false) != win32::RegularFileRead::kOk) return FileKind::kMissing;
  const size_t got = head.size();
  // The 15 letters are compared with their terminating zero, hence 16 bytes. The size test comes
  // first, so a shorter file is never read past its end.
  if (got >= 16 && std::memcmp(head.data(), "SQLite format 3", 16) == 0) return FileKind::kSqlite;
  // Jet and ACE files name their engine at byte 4 of the first page.
  if (got >= 20 && (std::memcmp(head.data() + 4, "Standard Jet DB", 16) == 0 ||
                    std::memcmp(head.data() + 4, "Standard ACE DB", 16) == 0)) {
    return FileKind::kJet;
  }
  return FileKind::kForeign;
}

namespace {

bool KeyEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

// Scans items from the left and returns the first whose key matches, so a duplicate later on is
// ignored. For `Data Source="a;b""c";Mode=x`, asking for Data Source gives `a;b"c`: inside quotes
// a semicolon is plain text.
std::string InitStringItem(std::string_view init, std::string_view key) {
  size_t i = 0;
  while (i < init.size()) {
    const size_t eq = init.find('=', i);
    if (eq == std::string_view::npos) break;
    const std::string_view item_key = Trim(init.substr(i, eq - i));
    std::string value;
    size_t j = eq + 1;
    while (j < init.size() && init[j] == ' ') ++j;
    if (j < init.size() && init[j] == '"') {
      for (++j; j < init.size(); ++j) {
        if (init[j] == '"') {
          if (j + 1 < init.size() && init[j + 1] == '"') {
            value += '"';
            ++j;
          } else {
            ++j;
            break;
          }
        } else {
          value += init[j];
        }
      }
      // Anything between the closing quote and the next semicolon is skipped.
      const size_t semi = init.find(';', j);
      i = semi == std::string_view::npos ? init.size() : semi + 1;
    } else {
      const size_t semi = init.find(';', j);
      const size_t end = semi == std::string_view::npos ? init.size() : semi;
      value = std::string(Trim(init.substr(j, end - j)));
      i = end + 1;
    }
    if (KeyEquals(item_key, key)) return value;
  }
  return {};
}

std::string QuoteInitValue(std::string_view value) {
  // Outer blanks also call for quotes, because InitStringItem trims unquoted values. `a"b` becomes
  // `"a""b"`, which reads back unchanged.
  if (value.find_first_of(";\"") == std::string_view::npos && Trim(value).size() == value.size()) {
    return std::string(value);
  }
  std::string quoted = "\"";
  for (char c : value) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + '"';
}

CDataSource::CDataSource() = default;
CDataSource::~CDataSource() = default;

HRESULT CDataSource::OpenFromInitializationString(const std::string& init_string) {
  // The old file is released before anything is checked, so a failed open leaves the source
  // closed.
  Close();
  const std::string provider = InitStringItem(init_string, "Provider");
  if (!KeyEquals(provider, "Microsoft.Jet.OLEDB.4.0") && !KeyEquals(provider, "Microsoft.ACE.OLEDB.12.0")) {
    return E_FAIL;
  }
  const std::string path = InitStringItem(init_string, "Data Source");
  if (path.empty()) return E_INVALIDARG;
  const FileKind kind = DetectFileKind(path);
  if (kind == FileKind::kSqlite) {
    backend_ = detail::OpenSqliteFile(path, KeyEquals(InitStringItem(init_string, "Mode"), "ReadWrite"));
  } else if (kind == FileKind::kJet) {
    backend_ = detail::OpenMdbFile(path);
  }
  if (!backend_) return E_FAIL;
  kind_ = kind;
  return S_OK;
}

void CDataSource::Close() {
  backend_.reset();
  kind_ = FileKind::kMissing;
}

HRESULT CSession::Open(const CDataSource& source) {
  if (!source.backend_) return DB_E_NOTREADY;
  // Sharing ownership keeps the file open for this session even after the source is closed.
  file_ = source.backend_;
  kind_ = source.kind_;
  return S_OK;
}

void CSession::Close() {
  file_.reset();
  kind_ = FileKind::kMissing;
}

CCommand::CCommand() = default;
CCommand::~CCommand() = default;

// On success no row is current yet; MoveFirst or MoveNext has to fetch one. The backend is kept
// only when Execute returns S_OK.
HRESULT CCommand::Open(const CSession& session, const std::string& sql, std::vector<Parameter> parameters) {
  Close();
  error_text_.clear();
  if (!session.file_) return DB_E_NOTREADY;
  backend_ = session.kind_ == FileKind::kSqlite ? detail::MakeSqliteBackend(session.file_)
                                                : detail::MakeMdbBackend(session.file_);
  const HRESULT hr = backend_->Execute(sql, parameters);
  if (hr != S_OK) {
    // The text is copied out first because it belongs to the backend destroyed on the next line.
    error_text_ = backend_->ErrorText();
    backend_.reset();
  }
  return hr;
}

HRESULT CCommand::MoveFirst() {
  has_row_ = false;
  row_.clear();
  if (!backend_) return E_FAIL;
  if (const HRESULT hr = backend_->Rewind(); hr != S_OK) return hr;
  return MoveNext();
}

namespace {
// Counts across all commands and threads; a row fetched again after a rewind counts again. Relaxed
// order is enough, as no other data is published through it.
std::atomic<uint64_t> g_fetched_rows{0};
}  // namespace

uint64_t FetchedRowCount() { return g_fetched_rows.load(std::memory_order_relaxed); }

HRESULT CCommand::MoveNext() {
  has_row_ = false;
  if (!backend_) return E_FAIL;
  const HRESULT hr = backend_->Fetch(row_);
  // Compared with S_OK exactly, since DB_S_ENDOFROWSET is a positive code and would pass a test
  // for non-negative results.
  has_row_ = hr == S_OK;
  if (has_row_) g_fetched_rows.fetch_add(1, std::memory_order_relaxed);
  // Drops whatever the backend left in the row, so GetColumnCount gives 0 past the end.
  if (!has_row_) row_.clear();
  return hr;
}

// The one gate for the column getters: ordinal 1 is row_[0]. The pointer refers into row_, so
// moving or closing the command invalidates it.
const ColumnValue* CCommand::Column(size_t ordinal) const {
  if (!has_row_ || ordinal == 0 || ordinal > row_.size()) return nullptr;
  return &row_[ordinal - 1];
}

bool CCommand::GetColumnType(size_t ordinal, uint16_t* type) const {
  const ColumnValue* c = Column(ordinal);
  if (!c) return false;
  *type = c->type;
  return true;
}

bool CCommand::GetStatus(size_t ordinal, uint32_t* status) const {
  const ColumnValue* c = Column(ordinal);
  if (!c) return false;
  *status = c->status;
  return true;
}

bool CCommand::GetLength(size_t ordinal, uint32_t* length) const {
  const ColumnValue* c = Column(ordinal);
  if (!c) return false;
  *length = static_cast<uint32_t>(c->bytes.size());
  return true;
}

// An empty value may give a null or a non-null pointer, so tell SQL nulls by GetStatus.
const void* CCommand::GetValue(size_t ordinal) const {
  const ColumnValue* c = Column(ordinal);
  return c ? c->bytes.data() : nullptr;
}

// Leaves error_text_ alone; only Open clears it.
void CCommand::Close() {
  if (backend_) backend_->CloseRowset();
  backend_.reset();
  row_.clear();
  has_row_ = false;
}

namespace detail {

// Turns `SELECT TOP 5 * FROM t;` into `SELECT * FROM t LIMIT 5`. Text that departs from the
// pattern at any step is returned untouched.
std::string TopToLimit(const std::string& sql) {
  size_t i = 0;
  const auto blanks = [&] {
    const size_t from = i;
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
    return i > from;
  };
  // Advances only on a full match; w must be upper case, as only the SQL side is folded.
  const auto word = [&](const char* w) {
    const size_t n = std::strlen(w);
    if (sql.size() - i < n) return false;
    for (size_t k = 0; k < n; ++k)
      if (std::toupper(static_cast<unsigned char>(sql[i + k])) != w[k]) return false;
    i += n;
    return true;
  };
  blanks();
  if (!word("SELECT") || !blanks() || !word("TOP") || !blanks()) return sql;
  const size_t digits = i;
  while (i < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i]))) ++i;
  const std::string count = sql.substr(digits, i - digits);
  // Nine digits at most keep the count within 32 bits.
  if (count.empty() || count.size() > 9 || !blanks()) return sql;
  std::string rest = sql.substr(i);
  // A semicolon left in place would end the statement before the appended LIMIT.
  while (!rest.empty() && (rest.back() == ';' || std::isspace(static_cast<unsigned char>(rest.back()))))
    rest.pop_back();
  return "SELECT " + rest + " LIMIT " + count;
}

void AppendUtf16(std::vector<unsigned char>& out, std::string_view s) {
  auto put = [&out](uint32_t unit) {
    // The limit covers what out already holds, giving at most 4096 UTF-16 units.
    if (out.size() + 2 > kMaxValueBytes) return false;
    out.push_back(static_cast<unsigned char>(unit & 0xFF));
    out.push_back(static_cast<unsigned char>(unit >> 8));
    return true;
  };
  size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    // The default for malformed input: one bad byte yields U+FFFD and the scan resumes at the next
    // byte.
    uint32_t cp = 0xFFFD;
    size_t n = 1;
    if (b0 < 0x80) {
      cp = b0;
    } else {
      const size_t want = (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : (b0 & 0xF8) == 0xF0 ? 4 : 0;
      if (want != 0 && i + want <= s.size()) {
        // Keeps the lead byte's payload bits: masks 0x1F, 0x0F and 0x07 for lengths 2, 3 and 4.
        uint32_t v = b0 & (0x7F >> want);
        bool ok = true;
        for (size_t k = 1; k < want; ++k) {
          const auto b = static_cast<unsigned char>(s[i + k]);
          ok = ok && (b & 0xC0) == 0x80;
          v = (v << 6) | (b & 0x3F);
        }
        if (ok && v <= 0x10FFFF) {
          cp = v;
          n = want;
        }
      }
    }
    i += n;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      // U+1F600 leaves 0xF600 after the subtraction, giving the surrogates D83D and DE00.
      if (!put(0xD800 + (cp >> 10)) || !put(0xDC00 + (cp & 0x3FF))) return;
    } else if (!put(cp)) {
      return;
    }
  }
}

}  // namespace detail
}  // namespace oledb
