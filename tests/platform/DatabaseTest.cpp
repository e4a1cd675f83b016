/*
 * Checks the OLE DB style layer over SQLite files, from the connection string down to single
 * column values. The fixture writes a small table, opens a source and a session on it without
 * asking for write access, and leaves one command for the tests to reopen. A statement runs
 * through Open, then MoveFirst and MoveNext place the cursor, and columns are read by 1-based
 * ordinal. Further tests cover string quoting, the rewriting of TOP, writes through a second
 * session, and which files and providers a source accepts.
 */
#include "platform/database/OleDb.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/database/Backends.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NavDbFixtures.h"

namespace {

using namespace oledb;
using V = NavDbWriter::Value;

// GetLength gives bytes, not characters. Only the low byte of each UTF-16 unit is kept, so the
// result is right only for characters below 256.
std::string Text(const CCommand& c, size_t ordinal) {
  uint32_t length = 0;
  EXPECT_TRUE(c.GetLength(ordinal, &length));
  const auto* units = static_cast<const unsigned char*>(c.GetValue(ordinal));
  std::string s;
  for (uint32_t i = 0; i + 1 < length; i += 2) s += static_cast<char>(units[i]);
  return s;
}

// T must have the width of the column's type, since sizeof(T) bytes are copied without a look at
// that type: int16_t for DBTYPE_I2, uint8_t for DBTYPE_UI1.
template <class T>
T Number(const CCommand& c, size_t ordinal) {
  T v{};
  std::memcpy(&v, c.GetValue(ordinal), sizeof v);
  return v;
}

// The result ends in a semicolon, so a caller can append another item such as "Mode=ReadWrite;".
std::string InitString(const std::string& path, const char* provider = "Microsoft.Jet.OLEDB.4.0") {
  return std::string("Provider=") + provider + ";Data Source=" + QuoteInitValue(path) + ";User ID=admin;Password=;";
}

TEST(InitStringTest, ItemsAreFoundByKeyWithQuotedValues) {
  // The second item has a lower-case key, blanks around the equals sign, a semicolon inside the
  // quotes and doubled quotes, which each stand for one quote in the value.
  const std::string init = "Provider=Microsoft.ACE.OLEDB.12.0; data source = \"/a;b/\"\"x\"\".mdb\" ;User ID=admin;Password=;";
  EXPECT_EQ(InitStringItem(init, "Provider"), "Microsoft.ACE.OLEDB.12.0");
  EXPECT_EQ(InitStringItem(init, "Data Source"), "/a;b/\"x\".mdb");
  EXPECT_EQ(InitStringItem(init, "user id"), "admin");
  EXPECT_EQ(InitStringItem(init, "Password"), "");
  // An absent key gives the same empty string as the empty Password above, so a caller can't tell
  // the two apart.
  EXPECT_EQ(InitStringItem(init, "Mode"), "");
  // A quoted value comes back unchanged.
  for (const char* path : {"/plain/nd.mdb", "/semi;colon/nd.mdb", "/quote\"d/nd.mdb", " lead"}) {
    // The item after the path shows that the value ends at its closing quote, and " lead" that a
    // leading blank survives.
    EXPECT_EQ(InitStringItem("Data Source=" + QuoteInitValue(path) + ";X=1", "Data Source"), path);
  }
}

class SqliteCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (std::filesystem::current_path() / "database_test.db").string();
    // Row 1 has a value in each column, row 2 has nulls and a number too small for SMALLINT, and
    // row 3 has text outside ASCII. SetUp runs before each test of the fixture, one of which
    // inserts and deletes rows.
    WriteNavDbFixture(path_,
                      {{"T", {{V{int64_t{1}}, V{std::string("Alpha")}, V{2.5}, V{int64_t{7}}, V{int64_t{300}}},
                              {V{int64_t{2}}, V{nullptr}, V{nullptr}, V{nullptr}, V{int64_t{-70000}}},
                              {V{int64_t{3}}, V{std::string("\xC3\xA9t\xC3\xA9")}, V{1.0}, V{int64_t{1}}, V{int64_t{5}}}}}},
                      "CREATE TABLE T (ID INTEGER PRIMARY KEY, Name TEXT, X REAL, B TINYINT, S SMALLINT);", false);
    // No Mode item is given, and a source opened this way refuses writes.
    ASSERT_EQ(source_.OpenFromInitializationString(InitString(path_)), S_OK);
    ASSERT_EQ(session_.Open(source_), S_OK);
  }

  std::string path_;
  CDataSource source_;
  CSession session_;
  CCommand command_;
};

TEST_F(SqliteCommandTest, ColumnsComeByPositionWithTypeStatusLengthAndValue) {
  ASSERT_EQ(command_.Open(session_, "SELECT * FROM T"), S_OK);
  ASSERT_EQ(command_.MoveFirst(), S_OK);
  ASSERT_EQ(command_.GetColumnCount(), 5u);
  uint16_t type = 0;
  // Starts at a value other than DBSTATUS_S_OK, so the check below passes only if GetStatus stores
  // something.
  uint32_t status = 99;
  // The types expected for INTEGER, TEXT, REAL, TINYINT and SMALLINT, in the order of the CREATE
  // TABLE.
  const uint16_t types[] = {DBTYPE_I4, DBTYPE_WSTR, DBTYPE_R8, DBTYPE_UI1, DBTYPE_I2};
  for (size_t i = 1; i <= 5; ++i) {
    ASSERT_TRUE(command_.GetColumnType(i, &type));
    EXPECT_EQ(type, types[i - 1]) << "column " << i;
    ASSERT_TRUE(command_.GetStatus(i, &status));
    EXPECT_EQ(status, DBSTATUS_S_OK);
  }
  EXPECT_EQ(Number<int32_t>(command_, 1), 1);
  EXPECT_EQ(Text(command_, 2), "Alpha");
  uint32_t length = 0;
  ASSERT_TRUE(command_.GetLength(2, &length));
  EXPECT_EQ(length, 10u);  // five UTF-16 units
  EXPECT_DOUBLE_EQ(Number<double>(command_, 3), 2.5);
  EXPECT_EQ(Number<uint8_t>(command_, 4), 7);
  EXPECT_EQ(Number<int16_t>(command_, 5), 300);
  // Ordinal 0 and past the last are not columns.
  EXPECT_FALSE(command_.GetStatus(0, &status));
  EXPECT_FALSE(command_.GetStatus(6, &status));
  EXPECT_EQ(command_.GetValue(6), nullptr);

  ASSERT_EQ(command_.MoveNext(), S_OK);
  ASSERT_TRUE(command_.GetStatus(2, &status));
  EXPECT_EQ(status, DBSTATUS_S_ISNULL);
  // The stored -70000 is clamped to the smallest 16-bit value; cutting off its high bits would
  // have given -4464.
  EXPECT_EQ(Number<int16_t>(command_, 5), -32768);  // held to the column's width

  ASSERT_EQ(command_.MoveNext(), S_OK);
  ASSERT_TRUE(command_.GetLength(2, &length));
  EXPECT_EQ(length, 6u);  // "été": three code units
  // The text is stored as five UTF-8 bytes but handed out as UTF-16, so the first byte is the low
  // half of U+00E9 and not the UTF-8 lead byte 0xC3.
  EXPECT_EQ(static_cast<const unsigned char*>(command_.GetValue(2))[0], 0xE9);

  EXPECT_EQ(command_.MoveNext(), DB_S_ENDOFROWSET);
  // Past the end there is no current row, so even a valid ordinal has no status.
  EXPECT_FALSE(command_.GetStatus(1, &status));
  // Moving to the first row again starts over.
  ASSERT_EQ(command_.MoveFirst(), S_OK);
  EXPECT_EQ(Number<int32_t>(command_, 1), 1);
  command_.Close();
  // Close ends the rowset, so the restart that worked just above now fails.
  EXPECT_NE(command_.MoveFirst(), S_OK);
}

TEST_F(SqliteCommandTest, AColumnWithoutADeclaredTypeTakesEachValuesClass) {
  // The declared types are the statement's; an expression has none, so its
  // type follows the value of each row.
  ASSERT_EQ(command_.Open(session_, "SELECT Name, CASE WHEN ID = 2 THEN 5 ELSE Name END FROM T"), S_OK);
  uint16_t type = 0;
  ASSERT_EQ(command_.MoveFirst(), S_OK);
  ASSERT_TRUE(command_.GetColumnType(2, &type));
  EXPECT_EQ(type, DBTYPE_WSTR);
  ASSERT_EQ(command_.MoveNext(), S_OK);
  ASSERT_TRUE(command_.GetColumnType(1, &type));
  EXPECT_EQ(type, DBTYPE_WSTR) << "a null of a declared column keeps its type";
  ASSERT_TRUE(command_.GetColumnType(2, &type));
  EXPECT_EQ(type, DBTYPE_I4);
  EXPECT_EQ(Number<int32_t>(command_, 2), 5);
}

TEST_F(SqliteCommandTest, ParametersAreBoundNeverPastedIntoTheText) {
  // Pasted between quotes, the second value would close the string and its OR 1=1 would match all
  // three rows. Bound, it equals no name, so only the row with ID 3 is left.
  ASSERT_EQ(command_.Open(session_, "SELECT Name FROM T WHERE ID = ? OR Name = ?",
                          {int32_t{3}, std::string("Alpha' OR 1=1 --")}),
            S_OK);
  int rows = 0;
  for (HRESULT hr = command_.MoveFirst(); hr == S_OK; hr = command_.MoveNext()) ++rows;
  EXPECT_EQ(rows, 1);
  // The number of parameters must match the markers.
  EXPECT_EQ(command_.Open(session_, "SELECT * FROM T WHERE ID = ?"), DB_E_ERRORSINCOMMAND);
}

TEST_F(SqliteCommandTest, TheJetTopFormGivesAtMostThatManyRows) {
  const auto count = [this] {
    int rows = 0;
    for (HRESULT hr = command_.MoveFirst(); hr == S_OK; hr = command_.MoveNext()) ++rows;
    return rows;
  };
  const uint64_t fetched_before = FetchedRowCount();
  ASSERT_EQ(command_.Open(session_, "SELECT TOP 2 * FROM T"), S_OK);
  EXPECT_EQ(count(), 2);
  // Three rows exist, so a growth of 2 shows that the third was not read and then dropped.
  EXPECT_EQ(FetchedRowCount() - fetched_before, 2u);
  // Extra blanks, lower case and a closing semicolon must not hide the limit. All three rows have
  // an ID above 0, so the single row comes from TOP 1.
  ASSERT_EQ(command_.Open(session_, "  select  top 1  Name FROM T WHERE ID > ? ;", {int32_t{0}}), S_OK);
  EXPECT_EQ(count(), 1);
  // Both markers still receive their values after the rewrite, and a limit above the number of
  // matches changes nothing.
  ASSERT_EQ(command_.Open(session_, "SELECT TOP 9 * FROM T WHERE ID = ? OR ID = ?", {int32_t{1}, int32_t{3}}), S_OK);
  EXPECT_EQ(count(), 2);
  // A column of that name is no limit.
  EXPECT_EQ(detail::TopToLimit("SELECT TOP FROM T"), "SELECT TOP FROM T");
  EXPECT_EQ(detail::TopToLimit("SELECT TOPS 3 FROM T"), "SELECT TOPS 3 FROM T");
  // The closing semicolon has to go, because LIMIT is added at the end and would otherwise stand
  // after the statement.
  EXPECT_EQ(detail::TopToLimit("SELECT TOP 3 * FROM T;"), "SELECT * FROM T LIMIT 3");
}

TEST_F(SqliteCommandTest, WritesAndSecondStatementsAreRefused) {
  EXPECT_EQ(command_.Open(session_, "DELETE FROM T"), DB_E_ERRORSINCOMMAND);
  EXPECT_EQ(command_.Open(session_, "SELECT * FROM T; DROP TABLE T"), DB_E_ERRORSINCOMMAND);
  // With a SQLite file a missing table gives the general statement error, not DB_E_NOTABLE.
  EXPECT_EQ(command_.Open(session_, "SELECT * FROM Missing"), DB_E_ERRORSINCOMMAND);
  // Three rows are still counted, so neither the DELETE nor the DROP behind the semicolon took
  // effect.
  ASSERT_EQ(command_.Open(session_, "SELECT count(*) FROM T"), S_OK);
  ASSERT_EQ(command_.MoveFirst(), S_OK);
  EXPECT_EQ(Number<int32_t>(command_, 1), 3);
}

TEST_F(SqliteCommandTest, AFileOpenedReadWriteTakesOneBoundWriteThatRunsOnOpen) {
  CDataSource source;
  CSession session;
  // The same file is opened a second time while the fixture's source stays open; only this source
  // may write.
  ASSERT_EQ(source.OpenFromInitializationString(InitString(path_) + "Mode=ReadWrite;"), S_OK);
  ASSERT_EQ(session.Open(source), S_OK);
  ASSERT_EQ(command_.Open(session, "INSERT INTO T (ID, Name) VALUES (?, ?)", {int32_t{9}, std::string("O'Neil")}), S_OK);
  EXPECT_NE(command_.MoveFirst(), S_OK);  // a write has no rows
  // Removes IDs 1 and 2. The rows read back below are 3 and the newly inserted 9.
  ASSERT_EQ(command_.Open(session, "DELETE FROM T WHERE ID < ?", {int32_t{3}}), S_OK);
  // Refused as a whole: the first DELETE must not run either, or the rows expected below would be
  // gone.
  EXPECT_EQ(command_.Open(session, "DELETE FROM T; DELETE FROM T"), DB_E_ERRORSINCOMMAND);
  // A failing write reports it.
  EXPECT_EQ(command_.Open(session, "INSERT INTO T (ID) VALUES (?)", {int32_t{3}}), E_FAIL);
  ASSERT_EQ(command_.Open(session, "SELECT ID, Name FROM T"), S_OK);
  ASSERT_EQ(command_.MoveFirst(), S_OK);
  EXPECT_EQ(Number<int32_t>(command_, 1), 3);
  ASSERT_EQ(command_.MoveNext(), S_OK);
  EXPECT_EQ(Number<int32_t>(command_, 1), 9);
  EXPECT_EQ(Text(command_, 2), "O'Neil");
  EXPECT_EQ(command_.MoveNext(), DB_S_ENDOFROWSET);
  // The read-only session of the fixture still refuses writes.
  EXPECT_EQ(command_.Open(session_, "DELETE FROM T"), DB_E_ERRORSINCOMMAND);
}

TEST(DataSourceTest, OnlyTheTwoProvidersAndKnownFileKindsOpen) {
  const std::string folder = (std::filesystem::current_path() / "datasource").string();
  std::filesystem::create_directories(folder);
  const std::string db = folder + "/ok.db";
  WriteNavDbFixture(db, {});
  CDataSource source;
  EXPECT_EQ(source.OpenFromInitializationString(InitString(db)), S_OK);
  EXPECT_EQ(source.OpenFromInitializationString(InitString(db, "Microsoft.ACE.OLEDB.12.0")), S_OK);
  EXPECT_NE(source.OpenFromInitializationString(InitString(db, "SQLOLEDB")), S_OK);
  // The source was open from the call before; a failed open leaves it closed and does not keep the
  // earlier file.
  EXPECT_FALSE(source.IsOpen());
  EXPECT_NE(source.OpenFromInitializationString(InitString(folder + "/none.db")), S_OK);
  // A FIFO (no writer ever comes), a device or a folder is no database: it is
  // missing, and the open does not wait.
  const std::string fifo = folder + "/fifo.mdb";
  // mkfifo fails if the name exists, so one left by an earlier run has to go first.
  std::remove(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& special : {fifo, std::string("/dev/zero"), folder}) {
    EXPECT_EQ(DetectFileKind(special), FileKind::kMissing) << special;
    EXPECT_NE(source.OpenFromInitializationString(InitString(special)), S_OK) << special;
  }
  // The unnamed stream is destroyed at the end of this statement, so the text is on file before
  // the kind is detected.
  std::ofstream(folder + "/text.mdb") << "not a database";
  EXPECT_EQ(DetectFileKind(folder + "/text.mdb"), FileKind::kForeign);
  EXPECT_NE(source.OpenFromInitializationString(InitString(folder + "/text.mdb")), S_OK);
  // A Jet signature on a file that is nothing more fails in the backend.
  {
    std::ofstream jet(folder + "/fake.mdb", std::ios::binary);
    // The length is given because the data begins with a zero byte: 4 bytes, 15 characters of
    // signature and a closing zero make 20. The enclosing block closes the stream before the file
    // is read.
    jet.write("\0\1\0\0Standard Jet DB\0", 20);
  }
  EXPECT_EQ(DetectFileKind(folder + "/fake.mdb"), FileKind::kJet);
  EXPECT_NE(source.OpenFromInitializationString(InitString(folder + "/fake.mdb")), S_OK);

  CSession session;
  // The last open failed, so the source is closed here; the failure passes on to the session and
  // from there to the command.
  EXPECT_NE(session.Open(source), S_OK);
  CCommand command;
  EXPECT_NE(command.Open(session, "SELECT 1"), S_OK);
}

}  // namespace
