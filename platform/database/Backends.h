#pragma once
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/database/OleDb.h"

// The two file backends behind the command. An opened file is held as an
// opaque shared handle so that the data source, its sessions and a running
// command can close in any order.
namespace oledb::detail {

// Null when it cannot be read. Only a file opened writable takes statements
// that change it.
std::shared_ptr<void> OpenSqliteFile(const std::string& path, bool writable = false);
std::unique_ptr<Backend> MakeSqliteBackend(std::shared_ptr<void> file);

std::shared_ptr<void> OpenMdbFile(const std::string& path);
std::unique_ptr<Backend> MakeMdbBackend(std::shared_ptr<void> file);

// The Jet form "SELECT TOP n rest" as SQLite's "SELECT rest LIMIT n"; any
// other text as it is.
std::string TopToLimit(const std::string& sql);

// UTF-8 to UTF-16 code units as column bytes, at most kMaxValueBytes; a
// malformed sequence gives U+FFFD.
void AppendUtf16(std::vector<unsigned char>& out, std::string_view utf8);

// A number's bytes as a column value.
template <class T>
void PutNumber(std::vector<unsigned char>& out, T value) {
  out.resize(sizeof value);
  std::memcpy(out.data(), &value, sizeof value);
}

}  // namespace oledb::detail
