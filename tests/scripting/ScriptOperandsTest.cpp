/*
 * Exercises operand evaluation and assignment directly on a loaded script's slot: literals, '$'
 * variables, '%' names and '#' references bound to the demo block. The fixture loads a signed
 * script under key 1 without starting it, which is enough to give the tests a slot with a variable
 * table to pass to EvaluateOperand and AssignOperand. The last two tests start scripts of their
 * own, to show what a missing signature changes and which line number the log gives.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scripting/ScriptValues.h"
#include "tests/scripting/ScriptTestBed.h"

namespace {

class ScriptOperandsTest : public ScriptTestBed {
 protected:
  void SetUp() override {
    ScriptTestBed::SetUp();
    // The script's four '$' operands set the capacity of the variable table to 4, which the
    // capacity test below relies on.
    Load(1, " BEGIN\n COPY $A $B\n COPY $C $D\n END\n");
    slot = Slot(1);
  }
  ScriptValue Eval(const char* operand) { return system->EvaluateOperand("7", *slot, operand, nullptr); }
  // A '#' operand bound the way the parser binds it.
  ScriptOperandRef Ref(int index) {
    // Ids count up from the 0x7100 the test bed installs the table with, so index 12 has id
    // 0x710C.
    return ScriptOperandRef{&demo->header.Table()[index], static_cast<uint16_t>(0x7100 + index)};
  }
  void AssignHash(int index, double number) {
    ScriptValue v;
    v.number = number;
    const ScriptOperandRef ref = Ref(index);
    // The text "#X" matches no descriptor: the reference alone picks the variable that is written.
    system->AssignOperand("7", *slot, "#X", v, &ref);
  }
  ScriptSlot* slot = nullptr;
};

TEST_F(ScriptOperandsTest, LiteralsAndTheirPrintedForms) {
  // The number comes from the leading digits while the text keeps the whole operand: "12ABC" gives
  // 12 and "1E3X" gives 1000. Some forms strtod would accept count as 0 here: ".5" has no digit
  // before the point, and "0X10" ends after its first 0. An overflowing exponent is 0 too, not
  // infinity.
  struct Case {
    const char* operand;
    double number;
    const char* text;
  } cases[] = {
      {"12ABC", 12, "12ABC"}, {"-3.5", -3.5, "-3.5"}, {".5", 0, ".5"},      {"1E3X", 1000, "1E3X"},
      {"0X10", 0, "0X10"},    {"1E999", 0, "1E999"},  {"-", 0, "-"},         {"", 0, "0"},
      {"$NEVER", 0, "0"},     {"%OTHER", 0, "0"},     {"COCKPIT", 0, "COCKPIT"},
  };
  for (const Case& c : cases) {
    const ScriptValue v = Eval(c.operand);
    EXPECT_DOUBLE_EQ(v.number, c.number) << c.operand;
    EXPECT_STREQ(v.text, c.text) << c.operand;
  }
  EXPECT_STREQ(system->EvaluateOperand(nullptr, *slot, nullptr, nullptr).text, "") << "no operand at all";
}

TEST_F(ScriptOperandsTest, NumbersPrintWholeOrWithSixDecimals) {
  // Whole numbers print without a decimal point and fractions with six decimals. At 1e20 the form
  // changes to an exponent with as many digits as the value needs, up to the 17 of the last case.
  struct Case {
    double number;
    const char* text;
  } cases[] = {{3.0, "3"},
               {2.5, "2.500000"},
               {-0.25, "-0.250000"},
               {-7.0, "-7"},
               {2147483647.0, "2147483647"},
               {-2147483648.0, "-2147483648"},
               {3e9, "3000000000"},  // beyond 32 bits: all its digits
               {-1e12, "-1000000000000"},
               {99999999999999984.0, "99999999999999984"},
               {1e20, "1e+20"},  // exact in the shortest form
               {-1.2345678901234567e250, "-1.2345678901234567e+250"}};
  for (const Case& c : cases) {
    char text[ScriptValue::kTextChars];
    PrintScriptNumber(c.number, text);
    EXPECT_STREQ(text, c.text) << c.number;
  }
}

TEST_F(ScriptOperandsTest, RandomGivesANewNumberFrom0To1WithEightDecimals) {
  const ScriptValue a = Eval("%RANDOM");
  const ScriptValue b = Eval("%RANDOM");
  EXPECT_GE(a.number, 0.0);
  EXPECT_LE(a.number, 1.0);
  EXPECT_NE(a.number, b.number);
  const std::string text = a.text;
  ASSERT_NE(text.find('.'), std::string::npos);
  // The digits after the point are the length less the point's position less one: "0.12345678"
  // gives 10 - 1 - 1 = 8.
  EXPECT_EQ(text.size() - text.find('.') - 1, 8u) << text;
}

TEST_F(ScriptOperandsTest, VariablesCarryTextAndReadTheirNumberFromIt) {
  ScriptValue v;
  // Only the text is set to -2, so reading -2 back shows that the number field was not used.
  std::snprintf(v.text, sizeof v.text, "-2");
  system->AssignOperand("7", *slot, "$A", v, nullptr);
  EXPECT_DOUBLE_EQ(Eval("$A").number, -2) << "the text decides the number";
  system->AssignOperand("7", *slot, "$B", Eval("COCKPIT"), nullptr);
  EXPECT_STREQ(Eval("$B").text, "COCKPIT");

  // Copying through a '$' variable rounds to the printed form: 0.1234567 becomes "0.123457", and
  // the seventh decimal is lost for later reads.
  demo->f64 = 0.1234567;
  const ScriptOperandRef ref = Ref(10);
  system->AssignOperand("7", *slot, "$C", system->EvaluateOperand("7", *slot, "#F64", &ref), nullptr);
  EXPECT_STREQ(Eval("$C").text, "0.123457");
  EXPECT_DOUBLE_EQ(Eval("$C").number, 0.123457);
}

TEST_F(ScriptOperandsTest, VariableTableIsHeldToItsCapacityAndNameLength) {
  ScriptValue v;
  v.number = 1;
  system->AssignOperand("7", *slot, ("$" + std::string(64, 'N')).c_str(), v, nullptr);
  EXPECT_EQ(slot->variableCount, 0) << "name of 64 characters";
  // $E is the fifth name and finds the table full, so the count stays at 4.
  for (const char* name : {"$A", "$B", "$C", "$D", "$E"}) system->AssignOperand("7", *slot, name, v, nullptr);
  EXPECT_EQ(slot->variableCount, 4) << "the script counted four '$' operands";
  EXPECT_EQ(system->AddScriptVariable(*slot, "F"), -1);
  EXPECT_TRUE(log.lines.empty()) << "refused silently";
}

TEST_F(ScriptOperandsTest, HashReadsEveryScriptTypeAndRefusesOthers) {
  // A read with the wrong sign or width would give another number: 200 as a signed char is -56,
  // and 60000 as a signed short is -5536.
  demo->u8 = 200;
  demo->i8 = -5;
  demo->u16 = 60000;
  demo->i16 = -300;
  demo->s16 = -301;
  demo->i32 = -70000;
  demo->l32 = 70000;
  demo->ui32 = 4000000000u;
  demo->ul32 = 4000000001u;
  demo->f32 = 1.5f;
  const double expected[] = {200, -5, 60000, -300, -301, -70000, 70000, 4000000000.0, 4000000001.0, 1.5};
  for (int i = 0; i < 10; ++i) {
    const ScriptOperandRef ref = Ref(i);
    EXPECT_DOUBLE_EQ(system->EvaluateOperand("7", *slot, "#X", &ref).number, expected[i]) << i;
  }
  // Index 11 is the __int64 field and 13 the two-byte field described as int. A descriptor must
  // match in both type name and size to be read.
  for (int i : {11, 13}) {
    const ScriptOperandRef ref = Ref(i);
    const ScriptValue v = system->EvaluateOperand("7", *slot, "#X", &ref);
    EXPECT_EQ(v.number, 0);
    EXPECT_STREQ(v.text, "");
  }
  EXPECT_EQ(log.Count("Error in line 7KVZ Var Type not recognized: __int64"), 1u);
  EXPECT_EQ(log.Count("Error in line 7KVZ Var Type not recognized: int"), 1u) << "size disagrees with the type";
  // A reference without a descriptor is an error and is logged, while a null pointer to the
  // reference makes the operand plain text.
  const ScriptOperandRef none{};
  system->EvaluateOperand("7", *slot, "#X", &none);
  EXPECT_EQ(log.Count("Error in line 7KVZ Var not referenced"), 1u);
  EXPECT_STREQ(system->EvaluateOperand("7", *slot, "#X", nullptr).text, "#X") << "no reference: a literal";
}

TEST_F(ScriptOperandsTest, HashWritesConvertToTheVariableType) {
  // Narrow unsigned targets keep the low bits: 300 - 256 = 44, and -1 becomes 255. Fractions are
  // cut, not rounded.
  AssignHash(0, 300);
  // The unary plus makes a copy, so that EXPECT_EQ takes no reference to a field of the packed
  // block, which may be misaligned.
  EXPECT_EQ(+demo->u8, 44);
  AssignHash(0, -1);
  EXPECT_EQ(+demo->u8, 255);
  AssignHash(0, 2.9);
  EXPECT_EQ(+demo->u8, 2);
  AssignHash(2, 70000);
  EXPECT_EQ(+demo->u16, 70000 & 0xFFFF);
  AssignHash(7, 3000000000.0);
  EXPECT_EQ(+demo->ui32, 3000000000u);
  // Beyond the range of a signed int the result is INT32_MIN, not the wrapped -1294967296; NaN
  // ends the same way.
  AssignHash(5, 3000000000.0);
  EXPECT_EQ(+demo->i32, INT32_MIN);
  AssignHash(5, NAN);
  EXPECT_EQ(+demo->i32, INT32_MIN);
  AssignHash(9, 0.1);
  EXPECT_EQ(+demo->f32, 0.1f);
  AssignHash(10, 0.1234567);
  EXPECT_EQ(+demo->f64, 0.1234567);
}

TEST_F(ScriptOperandsTest, NonFiniteNumbersLeaveFloatingPointVariablesAsTheyWere) {
  demo->f64 = 1.0;
  demo->f32 = 2.0f;
  AssignHash(10, INFINITY);
  AssignHash(10, NAN);
  // 1e300 is finite as a double but has no finite float value, so the float is left alone just as
  // for infinity.
  AssignHash(9, 1e300);
  EXPECT_EQ(+demo->f64, 1.0);
  EXPECT_EQ(+demo->f32, 2.0f);
}

TEST_F(ScriptOperandsTest, UnsignedScriptsReadButNeverWriteSystemVariables) {
  Start(2, " BEGIN\n COPY #Demo_->u8 5\n COPY $R #Demo_->u8\n END\n", false);
  demo->u8 = 9;
  // Three steps run BEGIN and both copies; the refused write leaves 9 in place for the second copy
  // to read.
  Steps(3);
  EXPECT_EQ(+demo->u8, 9);
  EXPECT_EQ(Number(2, "R"), 9);
  EXPECT_TRUE(log.lines.empty());

  Start(3, " BEGIN\n COPY #Demo_->u8 5\n END\n");
  Steps(2);
  EXPECT_EQ(+demo->u8, 5) << "a signed script writes";
}

TEST_F(ScriptOperandsTest, AssigningToAConstantIsLogged) {
  Start(2, " BEGIN\n COPY 5 7\n COPY %RANDOM 1\n END\n");
  Steps(3);
  EXPECT_EQ(log.Count("Error in line 2Trying to assing a value to a constant"), 1u);
  EXPECT_EQ(log.Count("Error in line 3Trying to assing a value to a constant"), 1u);
}

}  // namespace
