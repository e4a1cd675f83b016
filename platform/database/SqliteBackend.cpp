#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/database/Backends.h"

namespace oledb::detail {
namespace {

// Marks a column without a declared type among a statement's column types.
constexpr uint16_t kUndeclared = 0xFFFF;

// The column type a declared SQL type stands for, by the words Jet and SQLite
// schemas use; an undeclared column (an expression) takes its value's class.
uint16_t TypeFromDeclared(const char* declared, int storage_class) {
  if (declared && *declared) {
    std::string d(declared);
    for (char& c : d) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto has = [&d](const char* word) { return d.find(word) != std::string::npos; };
    if (has("TINYINT") || has("BYTE")) return DBTYPE_UI1;
    if (has("SMALLINT") || has("SHORT")) return DBTYPE_I2;
    if (has("INT") || has("LONG")) return DBTYPE_I4;
    if (has("SINGLE")) return DBTYPE_R4;
    if (has("REAL") || has("DOUBLE") || has("FLOAT")) return DBTYPE_R8;
    if (has("CHAR") || has("TEXT") || has("CLOB") || has("MEMO")) return DBTYPE_WSTR;
    return DBTYPE_BYTES;
  }
  switch (storage_class) {
    case SQLITE_INTEGER: return DBTYPE_I4;
    case SQLITE_FLOAT: return DBTYPE_R8;
    case SQLITE_TEXT: return DBTYPE_WSTR;
    default: return DBTYPE_BYTES;
  }
}

template <class T>
T Saturate(sqlite3_int64 v) {
  return static_cast<T>(std::clamp<sqlite3_int64>(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

class SqliteBackend final : public Backend {
 public:
  explicit SqliteBackend(std::shared_ptr<void> file) : file_(std::move(file)) {}
  ~SqliteBackend() override { CloseRowset(); }

  HRESULT Execute(const std::string& jet_sql, const std::vector<Parameter>& parameters) override {
    CloseRowset();
    const std::string sql = TopToLimit(jet_sql);
    auto* db = static_cast<sqlite3*>(file_.get());
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, &tail) != SQLITE_OK || !stmt_) {
      CloseRowset();
      return DB_E_ERRORSINCOMMAND;
    }
    // One statement per command; writes only on a file opened for them.
    while (tail && *tail && std::isspace(static_cast<unsigned char>(*tail))) ++tail;
    const bool writes = !sqlite3_stmt_readonly(stmt_);
    if ((tail && *tail) || (writes && sqlite3_db_readonly(db, "main") != 0) ||
        sqlite3_bind_parameter_count(stmt_) != static_cast<int>(parameters.size())) {
      CloseRowset();
      return DB_E_ERRORSINCOMMAND;
    }
    for (size_t i = 0; i < parameters.size(); ++i) {
      const int index = static_cast<int>(i) + 1;
      int rc = SQLITE_OK;
      if (const auto* n = std::get_if<int32_t>(&parameters[i])) {
        rc = sqlite3_bind_int(stmt_, index, *n);
      } else if (const auto* x = std::get_if<double>(&parameters[i])) {
        rc = sqlite3_bind_double(stmt_, index, *x);
      } else {
        const auto& s = std::get<std::string>(parameters[i]);
        rc = sqlite3_bind_text(stmt_, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      }
      if (rc != SQLITE_OK) {
        CloseRowset();
        return E_FAIL;
      }
    }
    // A write runs here, as an executed command does; it has no rows.
    if (writes) {
      const int rc = sqlite3_step(stmt_);
      CloseRowset();
      return rc == SQLITE_DONE ? S_OK : E_FAIL;
    }
    // The declared types are the statement's: worked out once, not for every
    // row (a whole table read spent about a third of its time on them).
    declared_types_.resize(static_cast<size_t>(sqlite3_column_count(stmt_)));
    for (size_t i = 0; i < declared_types_.size(); ++i) {
      const char* declared = sqlite3_column_decltype(stmt_, static_cast<int>(i));
      declared_types_[i] = declared && *declared ? TypeFromDeclared(declared, SQLITE_NULL) : kUndeclared;
    }
    return S_OK;
  }

  HRESULT Rewind() override {
    if (!stmt_) return E_FAIL;
    sqlite3_reset(stmt_);
    return S_OK;
  }

  HRESULT Fetch(std::vector<ColumnValue>& row) override {
    if (!stmt_) return E_FAIL;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_DONE) return DB_S_ENDOFROWSET;
    // A damaged page shows here as an error: the rowset simply ends.
    if (rc != SQLITE_ROW) return E_FAIL;
    const int n = sqlite3_column_count(stmt_);
    row.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) ReadColumn(i, row[static_cast<size_t>(i)]);
    return S_OK;
  }

  void CloseRowset() override {
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }

 private:
  void ReadColumn(int i, ColumnValue& c) {
    const int storage = sqlite3_column_type(stmt_, i);
    const uint16_t declared = static_cast<size_t>(i) < declared_types_.size() ? declared_types_[i] : kUndeclared;
    c.type = declared != kUndeclared ? declared : TypeFromDeclared(nullptr, storage);
    c.bytes.clear();
    if (storage == SQLITE_NULL) {
      c.status = DBSTATUS_S_ISNULL;
      return;
    }
    c.status = DBSTATUS_S_OK;
    switch (c.type) {
      case DBTYPE_UI1: PutNumber(c.bytes, Saturate<uint8_t>(sqlite3_column_int64(stmt_, i))); break;
      case DBTYPE_I2: PutNumber(c.bytes, Saturate<int16_t>(sqlite3_column_int64(stmt_, i))); break;
      case DBTYPE_I4: PutNumber(c.bytes, Saturate<int32_t>(sqlite3_column_int64(stmt_, i))); break;
      case DBTYPE_R4: PutNumber(c.bytes, static_cast<float>(sqlite3_column_double(stmt_, i))); break;
      case DBTYPE_R8: PutNumber(c.bytes, sqlite3_column_double(stmt_, i)); break;
      case DBTYPE_WSTR: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        const int len = sqlite3_column_bytes(stmt_, i);
        if (text) AppendUtf16(c.bytes, std::string_view(text, static_cast<size_t>(len)));
        break;
      }
      default: {
        const auto* blob = static_cast<const unsigned char*>(sqlite3_column_blob(stmt_, i));
        const auto len = std::min<size_t>(static_cast<size_t>(sqlite3_column_bytes(stmt_, i)), kMaxValueBytes);
        if (blob) c.bytes.assign(blob, blob + len);
        break;
      }
    }
  }

  std::shared_ptr<void> file_;
  sqlite3_stmt* stmt_ = nullptr;
  std::vector<uint16_t> declared_types_;  // per column of the statement, kUndeclared none
};

}  // namespace

std::shared_ptr<void> OpenSqliteFile(const std::string& path, bool writable) {
  sqlite3* db = nullptr;
  const int flags = writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  // SQLite opens lazily: reading the schema now turns a cut-off or damaged
  // file into a failed open rather than into failing queries later.
  if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  // A file opened for reading keeps its shared lock from the first read on:
  // otherwise every statement takes and drops the file lock and reads the
  // header again, most of the cost of the FMS's single-row look-ups (a
  // procedure's legs take about ninety). Only the database tools write these
  // files, and not while the module has them open.
  if (!writable) sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
  return std::shared_ptr<void>(db, [](void* p) { sqlite3_close(static_cast<sqlite3*>(p)); });
}

std::unique_ptr<Backend> MakeSqliteBackend(std::shared_ptr<void> file) {
  return std::make_unique<SqliteBackend>(std::move(file));
}

}  // namespace oledb::detail
