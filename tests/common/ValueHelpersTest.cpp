/*
 * Checks the lenient readers that turn a Value of any kind into an integer, bool, double, float or
 * text, and the normalized and find helpers. Most tests are tables of a key or value and its
 * expected result, with the key or dump streamed on failure so a bad row is easy to spot. The
 * expected numbers show the rules: numeric text is read from its leading number after spaces,
 * fractions are cut toward zero, out-of-range input saturates at the largest long long, and
 * unsuitable kinds or missing keys give zero, false or a fixed placeholder.
 */
#include <gtest/gtest.h>

#include "common/ValueHelpers.h"

namespace zentu {
namespace {

TEST(ValueHelpers, IntegerReadCountsNumbersAndNumericText) {
  // One dictionary holding every kind: integers, numeric and non-numeric text, fractions,
  // booleans, null, an array, and numbers far beyond the long long range.
  Value d = Value::parse(R"({"i":7,"s":"1","sp":" 12","f":"3.7","neg":"-4x","n":-2.9,"t":true,"f0":false,
                             "yes":"true","word":"abc","null":null,"arr":[1],"big":1e300,"u":18446744073709551615})");
  struct Case {
    const char* key;
    long long expected;
  };
  // "3.7" gives 3 and -2.9 gives -2, so fractions are cut toward zero; "-4x" gives -4 from its
  // leading number; "true" as text gives 0; 1e300 and the unsigned 64-bit maximum both clamp to
  // the long long maximum.
  for (const Case& c : std::vector<Case>{{"i", 7}, {"s", 1}, {"sp", 12}, {"f", 3}, {"neg", -4}, {"n", -2}, {"t", 1},
                                         {"f0", 0}, {"yes", 0}, {"word", 0}, {"null", 0}, {"arr", 0}, {"absent", 0},
                                         {"big", 9223372036854775807LL}, {"u", 9223372036854775807LL}}) {
    EXPECT_EQ(valueInt(d, c.key), c.expected) << c.key;
  }
  // Twenty digits of text overflow long long and saturate; the one-argument form reads the value
  // itself.
  EXPECT_EQ(valueInt(Value("99999999999999999999")), 9223372036854775807LL) << "saturates";
  // A key lookup on an array gives 0.
  EXPECT_EQ(valueInt(Value::array(), "k"), 0) << "not a dictionary";
}

TEST(ValueHelpers, BoolReadTakesYesTrueAndNonZeroDigits) {
  struct Case {
    Value v;
    bool expected;
  };
  // Text counts as true for Y, yes, T, true, or leading digits that are not zero; "007" is true
  // but "0.5" is false because its integer part is 0, while the number 0.5 is true.
  for (const Case& c : std::vector<Case>{{true, true}, {false, false}, {1, true}, {0, false}, {0.5, true},
                                         {"Y", true}, {"yes", true}, {"T", true}, {"true", true}, {"7", true},
                                         {"  1", true}, {"007", true}, {"0", false}, {"0.5", false}, {"no", false},
                                         {"", false}, {nullptr, false}, {Value::object(), false}}) {
    EXPECT_EQ(valueBool(c.v), c.expected) << c.v.dump();
  }
  // A missing key reads as false.
  EXPECT_FALSE(valueBool(Value::object(), "absent"));
}

TEST(ValueHelpers, DoubleAndFloatReads) {
  EXPECT_DOUBLE_EQ(valueDouble(Value("0.99")), 0.99);
  // Leading spaces are skipped and the number, exponent included, is read up to the first letter:
  // -1.5e2 gives -150.
  EXPECT_DOUBLE_EQ(valueDouble(Value(" -1.5e2abc")), -150);
  EXPECT_DOUBLE_EQ(valueDouble(Value(6)), 6);
  EXPECT_DOUBLE_EQ(valueDouble(Value("x")), 0);
  EXPECT_DOUBLE_EQ(valueDouble(Value(true)), 1);
  EXPECT_FLOAT_EQ(valueFloat(Value::parse(R"({"a":"6.5"})"), "a"), 6.5f);
  EXPECT_EQ(valueDouble(Value::object(), "none"), 0);
}

TEST(ValueHelpers, TextRendersLikePercentAt) {
  struct Case {
    Value v;
    const char* expected;
  };
  // Doubles print with up to seven significant digits and no trailing zeros, like printf %g with a
  // precision of 7: 1/3 gives 0.3333333, 123456789 gives 123456800, and 1e-7 switches to exponent
  // form. Null prints as <null> and objects as compact JSON.
  for (const Case& c : std::vector<Case>{
           {"abc", "abc"}, {42, "42"}, {-3, "-3"}, {0.99, "0.99"}, {6.0, "6"}, {0.1, "0.1"},
           {1.0 / 3, "0.3333333"}, {123456789.0, "123456800"}, {-2.50, "-2.5"}, {0.0001234, "0.0001234"},
           {1e-7, "1e-07"}, {true, "1"}, {false, "0"}, {nullptr, "<null>"},
           {Value::parse(R"({"a":[1,"b"]})"), R"({"a":[1,"b"]})"}}) {
    EXPECT_EQ(valueText(c.v), c.expected) << c.v.dump();
  }
  // The float form prints 0.99 rather than the extra digits the float has once widened to double.
  EXPECT_EQ(floatText(0.99f), "0.99");
  EXPECT_EQ(floatText(6.0f), "6");
  EXPECT_EQ(floatText(648.0f), "648");
  EXPECT_EQ(floatText(0.1f), "0.1");
  // A missing key gives (null), which differs from the <null> printed for a null value.
  EXPECT_EQ(valueText(Value::object(), "missing"), "(null)");
}

TEST(ValueHelpers, NormalisationTurnsAbsentAndNullIntoEmptyText) {
  Value d = {{"n", nullptr}, {"s", "x"}, {"i", 5}, {"e", ""}};
  EXPECT_EQ(normalized(d, "absent"), "");
  EXPECT_EQ(normalized(d, "n"), "");
  EXPECT_EQ(normalized(d, "s"), "x");
  EXPECT_EQ(normalized(d, "i"), "5");
  EXPECT_EQ(normalized(d, "e"), "");
  EXPECT_EQ(normalized(Value()), "");
  // find returns the address of the element inside d itself, not a copy, and nullptr for a missing
  // key or a value that is not a dictionary.
  EXPECT_EQ(find(d, "s"), &d["s"]);
  EXPECT_EQ(find(d, "zz"), nullptr);
  EXPECT_EQ(find(Value("str"), "s"), nullptr);
}

}  // namespace
}  // namespace zentu
