#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Stand-in for the OLE DB consumer calls the navigation database makes: a data
// source opened from an initialisation string, a session on it, and one command
// that runs an SQL text with bound `?` parameters and walks its rows, giving
// each column by position with its type code, status, length and value.
//
// The file's own signature picks the backend: an SQLite file runs through
// prepared statements; a Jet or ACE file is read through mdbtools, which
// understands only the few read-only statement forms the module uses. Both
// take the Jet form "SELECT TOP n ..." for at most n rows.
namespace oledb {

using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT DB_S_ENDOFROWSET = 0x00040EC6;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT DB_E_ERRORSINCOMMAND = static_cast<HRESULT>(0x80040E14u);
inline constexpr HRESULT DB_E_NOTABLE = static_cast<HRESULT>(0x80040E37u);
inline constexpr HRESULT DB_E_NOTREADY = static_cast<HRESULT>(0x80040E1Cu);

// Column type codes, the OLE DB numbering.
enum DbType : uint16_t {
  DBTYPE_EMPTY = 0,
  DBTYPE_I2 = 2,
  DBTYPE_I4 = 3,
  DBTYPE_R4 = 4,
  DBTYPE_R8 = 5,
  DBTYPE_BOOL = 11,
  DBTYPE_UI1 = 17,
  DBTYPE_UI2 = 18,
  DBTYPE_UI4 = 19,
  DBTYPE_BYTES = 128,
  DBTYPE_WSTR = 130,
};

enum DbStatus : uint32_t {
  DBSTATUS_S_OK = 0,
  DBSTATUS_S_ISNULL = 3,
};

// Longest text or byte value a column hands out; longer values are cut, so a
// hostile file cannot make one row cost more than this.
inline constexpr size_t kMaxValueBytes = 8192;

// One column of the current row: type code, status, value bytes (WSTR as
// UTF-16 code units without a terminator; numbers in their native width).
struct ColumnValue {
  uint16_t type = DBTYPE_EMPTY;
  uint32_t status = DBSTATUS_S_ISNULL;
  std::vector<unsigned char> bytes;
};

using Parameter = std::variant<int32_t, double, std::string>;

// What a backend does for the command. Implementations live beside this file.
class Backend {
 public:
  virtual ~Backend() = default;
  // Prepares and executes a statement; rows are produced by Fetch.
  virtual HRESULT Execute(const std::string& sql, const std::vector<Parameter>& parameters) = 0;
  // Moves before the first row again.
  virtual HRESULT Rewind() = 0;
  // Steps to the next row and fills its columns; DB_S_ENDOFROWSET past the last.
  virtual HRESULT Fetch(std::vector<ColumnValue>& row) = 0;
  virtual void CloseRowset() = 0;
  // Why the last Execute failed, in words the caller can log; empty when it
  // has nothing to add to the result code.
  const std::string& ErrorText() const { return error_text_; }

 protected:
  std::string error_text_;
};

// Kind of file found at a path, from its first bytes.
enum class FileKind { kMissing, kSqlite, kJet, kForeign };
FileKind DetectFileKind(const std::string& path);

// Items of an initialisation string "Key=value;Key=value;...". Values may be
// double-quoted (a doubled quote inside stands for one); keys compare without
// regard to case. Absent keys give an empty text.
std::string InitStringItem(std::string_view init_string, std::string_view key);
// Quotes a value for an initialisation string when it needs it.
std::string QuoteInitValue(std::string_view value);

// Rows the commands of this process have fetched so far, so that tests can
// see how much of a table a query read.
uint64_t FetchedRowCount();

class CDataSource {
 public:
  CDataSource();
  ~CDataSource();
  CDataSource(const CDataSource&) = delete;
  CDataSource& operator=(const CDataSource&) = delete;

  // Provider "Microsoft.Jet.OLEDB.4.0" or "Microsoft.ACE.OLEDB.12.0", the file
  // in "Data Source". Fails for other providers and for a file that is missing,
  // of neither kind, or unreadable by its backend. The file is only read
  // unless "Mode" is "ReadWrite" (an SQLite file then takes writes too).
  HRESULT OpenFromInitializationString(const std::string& init_string);
  void Close();
  bool IsOpen() const { return backend_ != nullptr; }

 private:
  friend class CSession;
  std::shared_ptr<void> backend_;  // the opened file, shared with sessions
  FileKind kind_ = FileKind::kMissing;
};

class CSession {
 public:
  HRESULT Open(const CDataSource& source);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }

 private:
  friend class CCommand;
  std::shared_ptr<void> file_;
  FileKind kind_ = FileKind::kMissing;
};

// The command with its rowset. Ordinals count from 1, as in "SELECT *".
class CCommand {
 public:
  CCommand();
  ~CCommand();
  CCommand(const CCommand&) = delete;
  CCommand& operator=(const CCommand&) = delete;

  HRESULT Open(const CSession& session, const std::string& sql, std::vector<Parameter> parameters = {});
  HRESULT MoveFirst();
  HRESULT MoveNext();
  size_t GetColumnCount() const { return row_.size(); }
  // False for an ordinal outside the row (no rowset, 0, or past the last).
  bool GetColumnType(size_t ordinal, uint16_t* type) const;
  bool GetStatus(size_t ordinal, uint32_t* status) const;
  bool GetLength(size_t ordinal, uint32_t* length) const;
  const void* GetValue(size_t ordinal) const;
  void Close();
  // The backend's words for the last failed Open (empty when it gave none).
  const std::string& ErrorText() const { return error_text_; }

 private:
  const ColumnValue* Column(size_t ordinal) const;

  std::unique_ptr<Backend> backend_;
  std::string error_text_;
  std::vector<ColumnValue> row_;
  bool has_row_ = false;
};

}  // namespace oledb
