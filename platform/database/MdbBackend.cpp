// glib first: mdbtools.h pulls it in inside its C linkage block.
#include <glib.h>
#include <mdbtools.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "platform/database/Backends.h"

// Jet and ACE files are read through mdbtools. It has no SQL engine of its own
// that we could trust with the module's texts, so this backend understands the
// forms the module sends and nothing else:
//   SELECT [TOP n] * | col[, col...] FROM table [WHERE col = ? [AND|OR col = ? ...]]
// A whole table is read, filtered on the bound values, and kept until the
// rowset closes. Anything else, writes included, is refused with a log line.
namespace oledb::detail {
namespace {

// Bounds on what one query may hold, so that a hostile file cannot exhaust memory.
constexpr size_t kMaxRows = 4'000'000;
// ReadTable allocates a bind buffer for each column of the table, so a wider table is refused
// before that.
constexpr size_t kMaxColumns = 256;
constexpr size_t kMaxTokens = 64;

// A bracketed name and a bare one both become kWord, the first without its brackets.
struct Token {
  enum Kind { kWord, kSymbol } kind;
  std::string text;
};

// The casts to unsigned char are needed because tolower is undefined for negative values other
// than EOF.
bool SameWord(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// "SELECT * FROM [My Table] WHERE id = ?" gives eight tokens, with My Table as a single word.
// Quotes, dots, signs and parentheses have no token, so a text with a literal in it fails here.
bool Tokenize(const std::string& sql, std::vector<Token>& out) {
  size_t i = 0;
  while (i < sql.size()) {
    const auto c = static_cast<unsigned char>(sql[i]);
    if (std::isspace(c)) {
      ++i;
    } else if (std::isalnum(c) || c == '_') {
      size_t j = i;
      while (j < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_')) ++j;
      out.push_back({Token::kWord, sql.substr(i, j - i)});
      i = j;
    } else if (c == '[') {
      const size_t j = sql.find(']', i);
      if (j == std::string::npos) return false;
      out.push_back({Token::kWord, sql.substr(i + 1, j - i - 1)});
      i = j + 1;
    } else if (c == '*' || c == ',' || c == '=' || c == '?' || c == ';') {
      out.push_back({Token::kSymbol, std::string(1, static_cast<char>(c))});
      ++i;
    } else {
      return false;
    }
    if (out.size() > kMaxTokens) return false;
  }
  // One final semicolon is dropped. One left elsewhere fits no rule of Parse, which is how a
  // second statement gets refused.
  if (!out.empty() && out.back().text == ";") out.pop_back();
  return true;
}

struct Query {
  bool all_columns = false;
  std::vector<std::string> columns;
  std::string table;
  std::vector<std::string> filter_columns;  // each compared with the next parameter
  bool filter_any = false;                  // OR instead of AND
  size_t top = 0;                           // at most this many rows; 0 no limit
};

// Walks the tokens once with the cursor i and has to end exactly on the last one; trailing tokens
// make it fail. q may be partly filled when the result is false.
bool Parse(const std::vector<Token>& t, Query& q) {
  size_t i = 0;
  auto word = [&](const char* w) { return i < t.size() && t[i].kind == Token::kWord && SameWord(t[i].text, w); };
  auto symbol = [&](const char* s) { return i < t.size() && t[i].kind == Token::kSymbol && t[i].text == s; };
  // Unlike word and symbol, which only look, this one steps past the token it takes.
  auto name = [&](std::string& out) {
    if (i >= t.size() || t[i].kind != Token::kWord) return false;
    out = t[i++].text;
    return true;
  };
  if (!word("SELECT")) return false;
  ++i;
  if (word("TOP")) {
    ++i;
    // At most nine digits keep the count, 999999999 at the largest, within a 32-bit unsigned long.
    if (i >= t.size() || t[i].kind != Token::kWord || t[i].text.size() > 9 ||
        t[i].text.find_first_not_of("0123456789") != std::string::npos) {
      return false;
    }
    q.top = std::stoul(t[i].text);
    // Zero cannot pass as a count, since in Query it stands for no limit.
    if (q.top == 0) return false;
    ++i;
  }
  if (symbol("*")) {
    q.all_columns = true;
    ++i;
  } else {
    do {
      // The first pass has no comma to skip; on later passes the cursor stands on the comma that
      // the loop condition saw.
      if (!q.columns.empty()) ++i;
      std::string c;
      if (!name(c)) return false;
      q.columns.push_back(c);
    } while (symbol(","));
  }
  if (!word("FROM")) return false;
  ++i;
  if (!name(q.table)) return false;
  if (i == t.size()) return true;
  if (!word("WHERE")) return false;
  ++i;
  for (;;) {
    std::string c;
    if (!name(c) || !symbol("=")) return false;
    ++i;
    if (!symbol("?")) return false;
    ++i;
    q.filter_columns.push_back(c);
    if (i == t.size()) return true;
    const bool is_or = word("OR");
    if (!is_or && !word("AND")) return false;
    // The first connective sets the mode and later ones must agree. For "a = ? OR b = ? AND c = ?"
    // the OR sets filter_any, then AND arrives with two filters held and the parse fails.
    if (q.filter_columns.size() > 1 && is_or != q.filter_any) return false;  // no mixed logic
    q.filter_any = is_or;
    ++i;
  }
}

// Out-of-range values stick to the nearest limit instead of wrapping: as uint8_t, "300" gives 255
// and "-5" gives 0. Text without leading digits gives 0.
template <class T>
T ParseInteger(const char* text) {
  const long long v = std::strtoll(text, nullptr, 10);
  if (v < static_cast<long long>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (v > static_cast<long long>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(v);
}

// mdbtools hands every column out as text; turn it back into the column's type.
void Convert(int mdb_type, const char* text, int length, ColumnValue& c) {
  c.bytes.clear();
  // An empty text therefore reads as null as well. Booleans skip this test and get a value
  // whatever their length.
  if (length <= 0 && mdb_type != MDB_BOOL) {
    c.status = DBSTATUS_S_ISNULL;
    return;
  }
  c.status = DBSTATUS_S_OK;
  switch (mdb_type) {
    // True is -1, all bits set, as OLE's VARIANT_BOOL has it.
    case MDB_BOOL: PutNumber<int16_t>(c.bytes, text[0] == '1' ? -1 : 0); break;
    case MDB_BYTE: PutNumber(c.bytes, ParseInteger<uint8_t>(text)); break;
    case MDB_INT: PutNumber(c.bytes, ParseInteger<int16_t>(text)); break;
    case MDB_LONGINT: PutNumber(c.bytes, ParseInteger<int32_t>(text)); break;
    case MDB_FLOAT: PutNumber(c.bytes, static_cast<float>(std::strtod(text, nullptr))); break;
    case MDB_DOUBLE: PutNumber(c.bytes, std::strtod(text, nullptr)); break;
    case MDB_TEXT:
    case MDB_MEMO: AppendUtf16(c.bytes, std::string_view(text, static_cast<size_t>(length))); break;
    default: c.bytes.assign(text, text + std::min<size_t>(static_cast<size_t>(length), kMaxValueBytes)); break;
  }
}

// Has to stay in step with Convert: EqualsParameter copies as many bytes as the type named here
// implies, so a long integer must be DBTYPE_I4 here and four bytes there.
uint16_t TypeOf(int mdb_type) {
  switch (mdb_type) {
    case MDB_BOOL: return DBTYPE_BOOL;
    case MDB_BYTE: return DBTYPE_UI1;
    case MDB_INT: return DBTYPE_I2;
    case MDB_LONGINT: return DBTYPE_I4;
    case MDB_FLOAT: return DBTYPE_R4;
    case MDB_DOUBLE: return DBTYPE_R8;
    case MDB_TEXT:
    case MDB_MEMO: return DBTYPE_WSTR;
    default: return DBTYPE_BYTES;
  }
}

bool EqualsParameter(const ColumnValue& c, const Parameter& p) {
  if (c.status != DBSTATUS_S_OK) return false;
  auto number = [&c](double* out) {
    switch (c.type) {
      case DBTYPE_UI1: *out = c.bytes[0]; return true;
      case DBTYPE_I2: { int16_t v; std::memcpy(&v, c.bytes.data(), 2); *out = v; return true; }
      case DBTYPE_I4: { int32_t v; std::memcpy(&v, c.bytes.data(), 4); *out = v; return true; }
      case DBTYPE_R4: { float v; std::memcpy(&v, c.bytes.data(), 4); *out = v; return true; }
      case DBTYPE_R8: { double v; std::memcpy(&v, c.bytes.data(), 8); *out = v; return true; }
      default: return false;
    }
  };
  double value = 0;
  if (const auto* n = std::get_if<int32_t>(&p)) return number(&value) && value == *n;
  if (const auto* x = std::get_if<double>(&p)) return number(&value) && value == *x;
  if (c.type != DBTYPE_WSTR) return false;
  // Jet compares texts without regard to case.
  const auto& s = std::get<std::string>(p);
  // Two column bytes stand for each parameter byte, so "abc" needs exactly six. The test also
  // keeps the indexing below within the column.
  if (c.bytes.size() != 2 * s.size()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned unit = c.bytes[2 * i] | (c.bytes[2 * i + 1] << 8);
    // Only ASCII units can match; a column text with any other character is unequal.
    if (unit > 0x7F || std::tolower(static_cast<int>(unit)) != std::tolower(static_cast<unsigned char>(s[i]))) {
      return false;
    }
  }
  return true;
}

// Execute does all the reading and leaves the matching rows in memory; Fetch and Rewind then only
// move an index over them and never touch the file.
class MdbBackend final : public Backend {
 public:
  explicit MdbBackend(std::shared_ptr<void> file) : file_(std::move(file)) {}

  HRESULT Execute(const std::string& sql, const std::vector<Parameter>& parameters) override {
    // Clearing first means a statement that fails leaves an empty rowset, not the rows of the one
    // before.
    CloseRowset();
    error_text_.clear();
    std::vector<Token> tokens;
    Query q;
    if (!Tokenize(sql, tokens) || !Parse(tokens, q)) {
      error_text_ = "Database: statement not supported on this file: " + sql.substr(0, 200);
      return DB_E_ERRORSINCOMMAND;
    }
    // ReadTable takes parameters[f] for filter f without a bounds check, so the counts must agree
    // before it runs.
    if (q.filter_columns.size() != parameters.size()) return DB_E_ERRORSINCOMMAND;

    auto* mdb = static_cast<MdbHandle*>(file_.get());
    // The library call gets a mutable, zero-terminated copy of the name.
    std::vector<char> name(q.table.begin(), q.table.end());
    name.push_back('\0');
    MdbTableDef* table = mdb_read_table_by_name(mdb, name.data(), MDB_TABLE);
    if (!table) return DB_E_NOTABLE;
    const HRESULT hr = ReadTable(table, q, parameters);
    // ReadTable returns from several places, so the definition is freed here, once for all its
    // outcomes.
    mdb_free_tabledef(table);
    if (hr != S_OK) rows_.clear();
    return hr;
  }

  HRESULT Rewind() override {
    next_ = 0;
    return S_OK;
  }

  HRESULT Fetch(std::vector<ColumnValue>& row) override {
    if (next_ >= rows_.size()) return DB_S_ENDOFROWSET;
    // The row is copied, not moved, so that it can be fetched again after Rewind.
    row = rows_[next_++];
    return S_OK;
  }

  void CloseRowset() override {
    rows_.clear();
    next_ = 0;
  }

 private:
  HRESULT ReadTable(MdbTableDef* table, const Query& q, const std::vector<Parameter>& parameters) {
    if (!mdb_read_columns(table) || table->num_cols == 0 || table->num_cols > kMaxColumns) return E_FAIL;
    const unsigned n = table->num_cols;
    // Gives the zero-based position of the first column with that name in any letter case, or -1.
    auto column_index = [table, n](const std::string& wanted) -> int {
      for (unsigned i = 0; i < n; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        if (SameWord(wanted, col->name)) return static_cast<int>(i);
      }
      return -1;
    };
    std::vector<int> selected;
    if (q.all_columns) {
      for (unsigned i = 0; i < n; ++i) selected.push_back(static_cast<int>(i));
    } else {
      for (const auto& c : q.columns) selected.push_back(column_index(c));
    }
    std::vector<int> filters;
    for (const auto& c : q.filter_columns) filters.push_back(column_index(c));
    // An unknown name is refused here, before its -1 could be used as an index.
    for (int i : selected) if (i < 0) return DB_E_ERRORSINCOMMAND;
    for (int i : filters) if (i < 0) return DB_E_ERRORSINCOMMAND;

    // The extra byte leaves room for a terminator after a value of full length. The table keeps
    // the addresses of these buffers and of the lengths, so neither vector may be resized once
    // binding starts.
    std::vector<std::vector<char>> buffers(n, std::vector<char>(MDB_BIND_SIZE + 1, '\0'));
    std::vector<int> lengths(n, 0);
    std::vector<int> types(n);
    for (unsigned i = 0; i < n; ++i) {
      types[i] = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i))->col_type;
      // mdbtools numbers bound columns from 1.
      mdb_bind_column(table, static_cast<int>(i) + 1, buffers[i].data(), &lengths[i]);
    }
    mdb_rewind_table(table);
    std::vector<ColumnValue> all(n);
    while (mdb_fetch_row(table)) {
      for (unsigned i = 0; i < n; ++i) {
        // The length is brought into range before it serves as an index; at MDB_BIND_SIZE the
        // terminator lands in the last byte of the buffer.
        lengths[i] = std::min(std::max(lengths[i], 0), MDB_BIND_SIZE);
        buffers[i][static_cast<size_t>(lengths[i])] = '\0';
        all[i].type = TypeOf(types[i]);
        Convert(types[i], buffers[i].data(), lengths[i], all[i]);
      }
      // AND starts from true and OR from false. Without a WHERE filter_any is false, so each row
      // is kept.
      bool keep = !q.filter_any;
      for (size_t f = 0; f < filters.size(); ++f) {
        // Filters look at the full row, so a WHERE column need not be among the selected ones.
        const bool hit = EqualsParameter(all[static_cast<size_t>(filters[f])], parameters[f]);
        keep = q.filter_any ? (keep || hit) : (keep && hit);
      }
      if (!keep) continue;
      // At the cap the read stops and the rows gathered so far are returned with S_OK.
      if (rows_.size() >= kMaxRows) break;
      std::vector<ColumnValue> row;
      row.reserve(selected.size());
      // Copied because the same column may be selected more than once.
      for (int i : selected) row.push_back(all[static_cast<size_t>(i)]);
      rows_.push_back(std::move(row));
      // The rest of the table is not read for a TOP that is met.
      if (q.top != 0 && rows_.size() >= q.top) break;
    }
    return S_OK;
  }

  // Shares ownership, so the file stays open as long as this backend exists.
  std::shared_ptr<void> file_;
  std::vector<std::vector<ColumnValue>> rows_;
  size_t next_ = 0;
};

}  // namespace

std::shared_ptr<void> OpenMdbFile(const std::string& path) {
  MdbHandle* mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
  if (!mdb) return nullptr;
  // Lookups by table name search this catalog, so a file without a readable one counts as not
  // opened. Nothing owns the handle yet, hence the explicit close.
  if (!mdb_read_catalog(mdb, MDB_TABLE)) {
    mdb_close(mdb);
    return nullptr;
  }
  // The deleter closes the file when the last holder lets go, whichever that is.
  return std::shared_ptr<void>(mdb, [](void* p) { mdb_close(static_cast<MdbHandle*>(p)); });
}

std::unique_ptr<Backend> MakeMdbBackend(std::shared_ptr<void> file) {
  return std::make_unique<MdbBackend>(std::move(file));
}

}  // namespace oledb::detail
