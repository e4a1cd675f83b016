/*
 * Pins down which words the two number readers accept, and that a refused word leaves the caller's
 * variable untouched.
 */
#include "simhost/HostNumbers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using simhost::FiniteNumber;
using simhost::WholeNumberWithin;

TEST(HostNumbersTest, OnlyAWholeWordThatIsAFiniteNumberReads) {
  struct Case { const char* word; bool reads; double value; };
  // A leading space is accepted but a trailing one is not; 1e999 is refused because it exceeds a
  // double's range.
  const Case cases[] = {
      {"12.5", true, 12.5}, {"-3", true, -3}, {"1e3", true, 1000}, {" 7", true, 7},
      {"", false, 0}, {" ", false, 0}, {"5kt", false, 0}, {"5 ", false, 0},
      {"nan", false, 0}, {"inf", false, 0}, {"1e999", false, 0},
  };
  for (const Case& c : cases) {
    // No case expects -99, so a refused word that still stored 0 would be caught.
    double v = -99;
    EXPECT_EQ(FiniteNumber(c.word, &v), c.reads) << '"' << c.word << '"';
    EXPECT_EQ(v, c.reads ? c.value : -99) << "a refused word leaves the value: \"" << c.word << '"';
  }
}

TEST(HostNumbersTest, AWholeNumberReadsOnlyWithinItsRange) {
  struct Case { const char* word; bool reads; };
  // With limits 0 and 2 both ends count as inside; the row of nines overflows even a 64-bit long.
  const Case cases[] = {
      {"0", true}, {"2", true}, {"-1", false}, {"3", false}, {"", false},
      {"1.0", false}, {"1x", false}, {"99999999999999999999999", false},
  };
  for (const Case& c : cases) {
    long v = -99;
    EXPECT_EQ(WholeNumberWithin(c.word, 0, 2, &v), c.reads) << '"' << c.word << '"';
    if (!c.reads) {
      EXPECT_EQ(v, -99);
    }
  }
}

}  // namespace
