/*
 * Checks form coding of Value dictionaries. formEncode writes sorted key=value pairs, with nested
 * keys as k[sub] and array items as k[], all percent-escaped. formDecode reads such text back into
 * nested objects and arrays.
 */
#include <gtest/gtest.h>

#include "common/FormEncoding.h"

namespace zentu {
namespace {

TEST(FormEncoding, SortsKeysAndNestsDictionariesAndArrays) {
  Value v = Value::object();
  v["z"] = "last";
  v["a"] = 1;
  v["m"] = {{"y", 2}, {"b", "x"}};
  v["list"] = Value::array({"p", "q"});
  v["deep"] = {{"k", Value::array({Value{{"w", 3}}})}};
  // Sorting applies at every level and the brackets are escaped too, so deep.k[0].w becomes
  // deep%5Bk%5D%5B%5D%5Bw%5D=3.
  EXPECT_EQ(formEncode(v),
            "a=1&deep%5Bk%5D%5B%5D%5Bw%5D=3&list%5B%5D=p&list%5B%5D=q&m%5Bb%5D=x&m%5By%5D=2&z=last");
}

TEST(FormEncoding, ValuesUseTheirTextAndNullsAreBareKeys) {
  Value v = {{"f", 0.99}, {"b", true}, {"n", nullptr}, {"i", -7}, {"s", ""}, {"empty", Value::array()},
             {"obj", Value::object()}};
  // true is written as 1 and null as the key alone, while empty arrays and objects add no pair.
  EXPECT_EQ(formEncode(v), "b=1&f=0.99&i=-7&n&s=");
  EXPECT_EQ(formEncode(Value::array({1})), "") << "only a dictionary has pairs";
  EXPECT_EQ(formEncode(Value::object()), "");
}

TEST(FormEncoding, EscapesEverythingButLettersDigitsAndDashDotUnderscoreTildeSlashQuestion) {
  struct Case {
    std::string in, out;
  };
  for (const Case& c : std::vector<Case>{
           {"AZaz09-._~/?", "AZaz09-._~/?"},
           {":#[]@", "%3A%23%5B%5D%40"},
           {"!$&'()*+,;=", "%21%24%26%27%28%29%2A%2B%2C%3B%3D"},
           {" %\"<>\\^`{|}", "%20%25%22%3C%3E%5C%5E%60%7B%7C%7D"},
           {"\n\t", "%0A%09"},
           {"玩", "%E7%8E%A9"},
           {"😀", "%F0%9F%98%80"},
       }) {
    EXPECT_EQ(percentEscape(c.in), c.out) << c.in;
    EXPECT_EQ(percentUnescape(c.out), c.in);
  }
  EXPECT_EQ(percentUnescape("%zz%4"), "%zz%4") << "broken escapes stay as they are";
}

TEST(FormDecoding, ReadsPairsPlusAsSpaceAndNesting) {
  // Pairs left empty by "&&" and the empty key of "=skip" are dropped, and "flag" with no '=' gets
  // an empty string. Escaped brackets still nest, so names are unescaped before they are split.
  Value v = formDecode("b=2&a=x+y%21&&flag&list[]=1&list[]=2&m%5Bk%5D=v&=skip&a2=%E7%8E%A9");
  EXPECT_EQ(v, Value::parse(R"({"b":"2","a":"x y!","flag":"","list":["1","2"],"m":{"k":"v"},"a2":"玩"})"));
  EXPECT_EQ(formDecode("a=1&a[b]=2"), Value::parse(R"({"a":{"b":"2"}})")) << "later shape wins, no throw";
  // Brackets that do not pair up leave the name as written.
  EXPECT_EQ(formDecode("a[b=1&c]=2&[x]=3"), Value::parse(R"({"a[b":"1","c]":"2","[x]":"3"})"));
  EXPECT_EQ(formDecode(""), Value::object());
}

TEST(FormDecoding, RoundTripsWhatTheEncoderWrites) {
  // Keys in sorted order, as the decoder meets them.
  Value v = {{"m", {{"x", "1"}, {"y", Value::array({"a", "b"})}}}, {"user", "玩家 one&two=3"}, {"z", "+"}};
  EXPECT_EQ(formDecode(formEncode(v)), v);
}

}  // namespace
}  // namespace zentu
