/*
 * Exercises a settings reader that turns bracketed sections and key=value lines into a bounded
 * table of rows, then answers lookups by section and key. Most cases pass text through Parse,
 * which feeds it line by line without touching the disk; the last two write real files and go
 * through LoadFile. The caller clears the table first and owns the section string, which carries
 * the current section from one ParseLine call to the next. Numeric lookups mostly pass -1 as the
 * default, so an absent row differs from a stored value.
 */
#include "framework/SettingsTable.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace {

std::unique_ptr<SettingsTable> Parse(const std::string& text) {
  auto table = std::make_unique<SettingsTable>();
  table->Clear();
  std::string section;
  size_t start = 0;
  // The bound is inclusive, so text ending in a line feed also yields a last empty line: for "a\n"
  // start reaches 2, equal to the size, and ParseLine gets "".
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    table->ParseLine(text.substr(start, end - start), section);
    start = end + 1;
  }
  return table;
}

}  // namespace

TEST(SettingsTable, KeyLinesLoseBlanksTabsAndSemicolons) {
  auto t = Parse("[SYSTEM]\nTimingSource = 2 ; fast\n \t;Spaced = 7\n");
  ASSERT_EQ(+t->rowCount, 2u);
  EXPECT_STREQ(t->rows[0].key, "TimingSource");
  EXPECT_STREQ(t->rows[0].valueText, "2fast");
  // The stored text is "2fast"; only its leading number counts.
  EXPECT_EQ(t->GetDouble("SYSTEM", "TimingSource", -1), 2.0);
  // Not a comment: the semicolon is not the first character.
  EXPECT_EQ(t->GetDouble("SYSTEM", "Spaced", -1), 7.0);
}

TEST(SettingsTable, LineRulesInOrder) {
  auto t = Parse(
      "before=5\n"
      ";comment=1\n"
      "[A]\n"
      "a=1\n"
      "ab\n"
      "key=va[lue\n"  // contains '[': a section line
      "noequals42\n"
      "dup=1\n"
      "dup=2\n"
      "x[Sec]tail\n");
  EXPECT_EQ(t->GetDouble("", "before", -1), 5.0);
  EXPECT_EQ(t->GetDouble("A", "before", -1), -1.0);
  EXPECT_EQ(t->GetDouble("", "comment", -1), -1.0);
  EXPECT_EQ(t->GetDouble("A", "a", -1), 1.0);
  // Two characters are too few for a row, while the three of "a=1" suffice.
  EXPECT_EQ(t->FindText("A", "ab"), nullptr);
  // The section is the stripped line from its second character to the first ']'.
  EXPECT_STREQ(t->FindText("ey=va[lue", "noequals42"), "noequals42");
  // The row exists but its text starts with no number, so the result is 0 and not the default -1.
  EXPECT_EQ(t->GetDouble("ey=va[lue", "noequals42", -1), 0.0);
  // With duplicate keys the first row wins.
  EXPECT_EQ(t->GetDouble("ey=va[lue", "dup", -1), 1.0);
  EXPECT_EQ(t->GetString("[Sec", "x"), "");
  EXPECT_EQ(t->GetString("ey=va[lue", "dup"), "1");
  EXPECT_EQ(t->GetString("none", "none"), "");
}

TEST(SettingsTable, NumbersAreTheLongestPrefixAndRoundHalfUp) {
  auto t = Parse("[S]\na=2.5\nb=-2.5\nc=abc\nd=1e3x\ne=1e99\n");
  EXPECT_EQ(t->GetRounded("S", "a"), 3);
  // Halves go towards positive infinity, not away from zero: 2.5 gives 3, but -2.5 gives -2.
  EXPECT_EQ(t->GetRounded("S", "b"), -2);
  EXPECT_EQ(t->GetRounded("S", "c"), 0);
  EXPECT_EQ(t->GetDouble("S", "d", 0), 1000.0);
  // Values beyond the 32-bit range saturate.
  EXPECT_EQ(t->GetRounded("S", "e"), INT32_MAX);
  // The default is rounded too.
  EXPECT_EQ(t->GetRounded("S", "missing", 7.4), 7);
}

TEST(SettingsTable, KeepsAtMost512RowsButStillFollowsSections) {
  std::string text = "[S]\n";
  for (int i = 0; i < 513; ++i) text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  text += "[T]\n";
  auto t = Parse(text);
  EXPECT_EQ(+t->rowCount, 512u);
  // k0 to k511 fill the 512 rows; k512 is dropped and overwrites nothing.
  EXPECT_EQ(t->GetDouble("S", "k511", -1), 511.0);
  EXPECT_EQ(t->GetDouble("S", "k512", -1), -1.0);
}

TEST(SettingsTable, OverlongAndNonAsciiLinesStayInBounds) {
  std::string long_key(1000, 'k');
  std::string text = "[" + std::string(500, 's') + "]\n" + long_key + "=" + std::string(5000, '9') +
                     "\n\xC3\xA9t\xC3\xA9=\xFF\xFE\n";
  auto t = Parse(text);
  ASSERT_EQ(+t->rowCount, 2u);
  // One character of each field is kept for the terminating null.
  EXPECT_EQ(std::string(t->rows[0].key).size(), SettingsRow::kKeyChars - 1u);
  EXPECT_EQ(std::string(t->rows[0].valueText).size(), SettingsRow::kValueChars - 1u);
  EXPECT_STREQ(t->rows[1].valueText, "\xFF\xFE");
  // Looked up by the names as cut they are found; by a name one character
  // longer than its field, not.
  const std::string section63(63, 's'), key63(63, 'k');
  EXPECT_NE(t->FindText(section63.c_str(), key63.c_str()), nullptr);
  EXPECT_EQ(t->FindText(section63.c_str(), (key63 + "k").c_str()), nullptr);
  EXPECT_EQ(t->FindText((section63 + "s").c_str(), key63.c_str()), nullptr);
}

TEST(SettingsTable, LoadsAFileWithCarriageReturnsAndNoFinalLineFeed) {
  const std::string path = "settings_test.ini";
  {
    // The inner scope closes the stream, so the bytes are in the file before LoadFile opens it.
    std::ofstream out(path, std::ios::binary);
    out << "[SYSTEM]\r\nTimingSource=1\r\n[GRAPHICS]\r\nEnable=1";
  }
  auto t = std::make_unique<SettingsTable>();
  t->Clear();
  ASSERT_TRUE(t->LoadFile(path));
  EXPECT_EQ(t->GetDouble("SYSTEM", "TimingSource", -1), 1.0);
  EXPECT_EQ(t->GetDouble("GRAPHICS", "Enable", -1), 1.0);
  EXPECT_FALSE(t->LoadFile("no-such-file.ini"));
}

// A settings file at the bound loads; one past it, or far past it (sparse,
// so it costs no disk), is refused unread with an error naming it, and the
// rows already in the table stay.
TEST(SettingsTable, AFileLargerThanTheBoundIsALoadErrorWithItsName) {
  const std::string path = "settings_large.ini";
  auto t = std::make_unique<SettingsTable>();
  t->Clear();
  std::string section;
  t->ParseLine("[SYSTEM]", section);
  t->ParseLine("TimingSource=2", section);
  struct Row {
    uintmax_t size;
    bool loads;
  };
  // The accepted size comes first, because its GRAPHICS row must be stored before the refusals are
  // checked.
  for (const Row& row : {Row{SettingsTable::kMaxFileBytes, true}, Row{SettingsTable::kMaxFileBytes + 1, false},
                         Row{uintmax_t{1} << 30, false}}) {
    SCOPED_TRACE(row.size);
    {
      std::ofstream(path, std::ios::binary | std::ios::trunc) << "[GRAPHICS]\nEnable=1\n";
    }
    // Extends the short text with zero bytes up to the wanted size.
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(row.size)), 0);
    const uint32_t rows_before = t->rowCount;
    std::string error;
    EXPECT_EQ(t->LoadFile(path, &error), row.loads);
    EXPECT_EQ(t->GetDouble("SYSTEM", "TimingSource", -1), 2.0) << "what was stored stays";
    if (row.loads) {
      EXPECT_EQ(t->GetDouble("GRAPHICS", "Enable", -1), 1.0);
    } else {
      // The first round already stored GRAPHICS, so only the count can show that a refused file
      // added no rows.
      EXPECT_EQ(t->rowCount, rows_before);
      EXPECT_EQ(error, path + ": not a settings file (larger than 1 MiB)");
    }
  }
  std::remove(path.c_str());
}
