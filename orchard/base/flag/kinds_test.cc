// The kinds of kinds.h: how each parses, lists and describes itself, what
// its declarations check, and which package each declaration records.
#include "orchard/base/flag/kinds.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "orchard/base/flag/flag.h"
#include "orchard/base/flag/internal/state.h"
#include "orchard/base/flag/kinds_test_shade.h"
#include "orchard/base/flag/testing_support/declare.h"
#include "orchard/base/flag/testing_support/sets.h"
#include "orchard/platform/errors/errors.h"
#include "orchard/platform/io/io.h"

namespace orchard::base::flag {
namespace {

using namespace std::chrono_literals;
using kinds_test::kShade;
using kinds_test::Shade;
using testing_support::CommandLineTest;
using testing_support::DeclareAs;
using testing_support::PanicText;

// The grammar of a choice: exactly one of its words, byte for byte. (The
// grammars of the double, uint64 and duration kinds are strconv's
// ParseFloat, ParseUint and ParseDuration, whose tests hold their tables.)
TEST(ChoiceValueTest, AcceptsExactlyItsWords) {
  // A row with no expected error must store its text. Any other row must report exactly that
  // message and leave the default in place.
  struct Case {
    std::string_view in;
    const char* error;  // nullptr: accepted
  };
  // Four refused rows come close to a word: "Text" differs in case, " text" has a leading blank,
  // "tex" stops short and "text,json" joins two words. The message quotes the refused text with
  // escapes, so a"b appears as "a\"b", and it lists the words in the order they were given.
  const Case cases[] = {
      {"text", nullptr},
      {"json", nullptr},
      {"x-y", nullptr},
      {"Text", R"(choice: parsing "Text": want one of text, json, x-y)"},
      {"", R"(choice: parsing "": want one of text, json, x-y)"},
      {" text", R"(choice: parsing " text": want one of text, json, x-y)"},
      {"tex", R"(choice: parsing "tex": want one of text, json, x-y)"},
      {"text,json", R"(choice: parsing "text,json": want one of text, json, x-y)"},
      {"a\"b", R"(choice: parsing "a\"b": want one of text, json, x-y)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    // Fresh for each row, and empty at first. Finding "json" here after a refused text therefore
    // shows that NewChoiceValue wrote the default through the pointer, and that no earlier row's
    // text was left behind.
    std::string variable;
    std::shared_ptr<Value> value = NewChoiceValue("json", {"text", "json", "x-y"}, &variable);
    const platform::errors::Error err = value->Set(c.in);
    // The branch is needed because a null pointer cannot be compared as message text.
    if (c.error == nullptr) {
      EXPECT_FALSE(err) << err.Message();
      // For the "json" row this equals the default and so proves little; the "text" and "x-y" rows
      // are the ones that show a new word being stored.
      EXPECT_EQ(variable, c.in);
    } else {
      EXPECT_EQ(err.Message(), c.error);
      EXPECT_EQ(variable, "json");
    }
  }
}

// Through each kind's value: what Set stores and prints, and that a refused
// text leaves the variable alone, for every new kind and a type of one's own.
TEST(KindValueTest, SetStoresWhatItAcceptsAndKeepsTheVariableOtherwise) {
  struct Case {
    const char* kind;
    // A factory rather than a finished value, because rows of one kind share a variable. Building
    // the value again puts the default back: the row before "x" leaves minus infinity in the
    // double, yet "x" must end with 0.5.
    std::function<std::shared_ptr<Value>()> make;  // default printed as "d"
    std::string_view in;
    const char* printed;  // String() afterwards
    const char* error;    // nullptr: accepted
    DynamicValue got;     // Get() afterwards
  };
  // The values write through pointers to these variables, which therefore have to outlive every
  // value made below. Each one starts out different from its kind's default (0 against 0.5, kLight
  // against kDark), so a default seen after a refused text must have been written when the value
  // was built.
  double d = 0;
  std::uint64_t u = 0;
  std::chrono::nanoseconds n(0);
  std::string c;
  Shade s = Shade::kLight;
  auto dbl = [&] { return NewDoubleValue(0.5, &d); };
  auto u64 = [&] { return NewUint64Value(7, &u); };
  auto dur = [&] { return NewDurationValue(90s, &n); };
  auto choice = [&] { return NewChoiceValue("a", {"a", "b"}, &c); };
  auto own = [&] { return NewTypedValue(Shade::kDark, kShade, &s); };
  // The last column spells out the type that Get() is compared with: 2h45m is 165 minutes given as
  // nanoseconds, and 0x_ff is a uint64 of 255. A type of one's own comes back as its formatted
  // text, so "light" is expected as a string and not as a Shade. Among the durations "0" needs no
  // unit while "90" is refused for lacking one, and for uint64 "-1" counts as out of range but
  // "1.5" as bad syntax.
  const Case cases[] = {
      {"double", dbl, "1e3", "1000", nullptr, 1000.0},
      {"double", dbl, "-inf", "-inf", nullptr, -std::numeric_limits<double>::infinity()},
      {"double", dbl, "x", "0.5", R"(strconv.ParseFloat: parsing "x": invalid syntax)", 0.5},
      {"double", dbl, "NaN", "0.5", R"(strconv.ParseFloat: parsing "NaN": invalid syntax)", 0.5},
      {"double", dbl, "1e999", "0.5", R"(strconv.ParseFloat: parsing "1e999": value out of range)",
       0.5},
      {"uint64", u64, "0x_ff", "255", nullptr, std::uint64_t{255}},
      {"uint64", u64, "18446744073709551615", "18446744073709551615", nullptr,
       std::numeric_limits<std::uint64_t>::max()},
      {"uint64", u64, "-1", "7", R"(strconv.ParseUint: parsing "-1": value out of range)",
       std::uint64_t{7}},
      {"uint64", u64, "1.5", "7", R"(strconv.ParseUint: parsing "1.5": invalid syntax)",
       std::uint64_t{7}},
      {"duration", dur, "2h45m", "2h45m0s", nullptr, std::chrono::nanoseconds(165min)},
      {"duration", dur, "0", "0s", nullptr, std::chrono::nanoseconds(0)},
      {"duration", dur, "300ms", "300ms", nullptr, std::chrono::nanoseconds(300ms)},
      {"duration", dur, "90", "1m30s", R"(strconv.ParseDuration: parsing "90": missing unit)",
       std::chrono::nanoseconds(90s)},
      {"duration", dur, "3d", "1m30s", R"(strconv.ParseDuration: parsing "3d": unknown unit "d")",
       std::chrono::nanoseconds(90s)},
      {"choice", choice, "b", "b", nullptr, std::string("b")},
      {"choice", choice, "c", "a", R"(choice: parsing "c": want one of a, b)", std::string("a")},
      {"own", own, "light", "light", nullptr, std::string("light")},
      {"own", own, "grey", "dark", R"(shade: parsing "grey": want light or dark)",
       std::string("dark")},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.kind) + " " + std::string(k.in));
    std::shared_ptr<Value> value = k.make();
    const platform::errors::Error err = value->Set(k.in);
    if (k.error == nullptr) {
      EXPECT_FALSE(err) << err.Message();
    } else {
      EXPECT_EQ(err.Message(), k.error);
    }
    // Both checks run for refused rows too, and there they show that the variable was left alone:
    // after "1e999" the value still prints 0.5 and Get() still gives 0.5.
    EXPECT_EQ(value->String(), k.printed);
    EXPECT_EQ(value->Get(), k.got);
  }
}

// The listing line and the XML element of one flag of each kind, declared
// by the typed declarations of a set: defaults print unquoted, as they parse
// back; a choice's words end its usage text.
TEST(KindListingTest, EachKindListsItsDefaultAndType) {
  struct Case {
    const char* name;
    // Declares a single flag into the set it is handed, so that the listing and the XML hold
    // nothing but the flag of that row.
    std::function<void(FlagSet&)> declare;
    const char* line;
    const char* xml;
  };
  // Defaults appear in the form their kind prints, not as written in the declaration: 1 << 20
  // becomes 1048576, 1e21 gains a plus sign in its exponent, 90s becomes 1m30s, and 1500ns becomes
  // 1.5 followed by the micro sign U+00B5 and "s". The file element is "main", the package
  // recorded for flags declared in this file.
  const Case cases[] = {
      {"ratio", [](FlagSet& set) { set.Double("ratio", 0.1, "part kept"); },
       "  -ratio=0.1: part kept\n",
       "<flag><file>main</file><name>ratio</name><meaning>part kept</meaning>"
       "<default>0.1</default><current>0.1</current><type>double</type></flag>"},
      {"huge", [](FlagSet& set) { set.Double("huge", 1e21, "u"); }, "  -huge=1e+21: u\n",
       "<flag><file>main</file><name>huge</name><meaning>u</meaning>"
       "<default>1e+21</default><current>1e+21</current><type>double</type></flag>"},
      {"bytes", [](FlagSet& set) { set.Uint64("bytes", 1 << 20, "at most"); },
       "  -bytes=1048576: at most\n",
       "<flag><file>main</file><name>bytes</name><meaning>at most</meaning>"
       "<default>1048576</default><current>1048576</current><type>uint64</type></flag>"},
      {"timeout", [](FlagSet& set) { set.Duration("timeout", 90s, "wait"); },
       "  -timeout=1m30s: wait\n",
       "<flag><file>main</file><name>timeout</name><meaning>wait</meaning>"
       "<default>1m30s</default><current>1m30s</current><type>duration</type></flag>"},
      {"micro", [](FlagSet& set) { set.Duration("micro", 1500ns, "u"); },
       "  -micro=1.5\u00b5s: u\n",
       "<flag><file>main</file><name>micro</name><meaning>u</meaning>"
       "<default>1.5\u00b5s</default><current>1.5\u00b5s</current><type>duration</type></flag>"},
      {"format",
       [](FlagSet& set) {
         set.Choice("format", "text", {"text", "json"}, "output");
       },
       "  -format=text: output (one of text, json)\n",
       "<flag><file>main</file><name>format</name><meaning>output (one of text, json)</meaning>"
       "<default>text</default><current>text</current><type>choice</type></flag>"},
      {"bare",
       [](FlagSet& set) {
         // With an empty usage text the list of words stands alone, with no blank before its
         // parenthesis. The default is the second word, so the listing cannot be showing simply
         // the first.
         set.Choice("bare", "b", {"a", "b"}, "");
       },
       "  -bare=b: (one of a, b)\n",
       "<flag><file>main</file><name>bare</name><meaning>(one of a, b)</meaning>"
       "<default>b</default><current>b</current><type>choice</type></flag>"},
      {"shade", [](FlagSet& set) { set.Var("shade", Shade::kDark, "how dark", kShade); },
       "  -shade=dark: how dark\n",
       "<flag><file>main</file><name>shade</name><meaning>how dark</meaning>"
       "<default>dark</default><current>dark</current><type>shade</type></flag>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<FlagSet> set = NewFlagSet("s", ErrorHandling::kOnErrorReturn);
    platform::io::StringWriter out;
    // Set before the declaration, so the exact comparison below would also catch anything that
    // declaring the flag wrote.
    set->SetOutput(&out);
    c.declare(*set);
    set->PrintDefaults();
    EXPECT_EQ(out.Str(), c.line);
    // HelpXml writes to the same writer; without this the listing line would still stand before
    // the XML.
    out.Clear();
    ASSERT_FALSE(internal::FlagSetAccess::HelpXml(*set));
    const std::string xml = out.Str();
    const std::size_t start = xml.find("<flag>");
    ASSERT_NE(start, std::string::npos) << xml;
    // Cuts from the first opening tag through the last closing one; 7 is the length of "</flag>".
    // Since the search for the end runs backwards, a second flag in the document would make the
    // piece longer and fail the comparison.
    EXPECT_EQ(xml.substr(start, xml.rfind("</flag>") + 7 - start), c.xml);
  }
}

// A type of the program's own may ask for what the library's own kinds ask
// for: to be boolean (it then stands without an argument and takes the
// negated form), to list its default quoted, and to report its parse's error
// as it is, keeping what the parse left in the variable.
TEST(KindListingTest, OwnTypeMayBeBooleanQuotedAndReportItsOwnErrors) {
  // A copy, so the changes below do not reach the shared kShade. It keeps kShade's format
  // function, which is why the listing shows "light" although the new parse accepts just "true"
  // and "false".
  Conversions<Shade> lights = kShade;
  // Writes the variable before it decides whether to refuse: any text but "true" stores kDark, so
  // "dim" yields both kDark and an error. The return type is spelled out because the bare {} gives
  // the compiler nothing to deduce it from.
  lights.parse = [](std::string_view text, Shade* out) -> platform::errors::Error {
    *out = text == "true" ? Shade::kLight : Shade::kDark;
    if (text == "true" || text == "false") return {};
    return platform::errors::New("lights: no " + std::string(text));
  };
  lights.boolean = true;
  lights.quoted_default = true;
  // Under this setting the message carries the parse's own words, "lights: no dim". Plain kShade
  // has its error wrapped instead, as in: shade: parsing "grey": want light or dark.
  lights.refusal = Refusal::kStoreParsed;
  std::unique_ptr<FlagSet> set = NewFlagSet("s", ErrorHandling::kOnErrorReturn);
  platform::io::StringWriter out;
  set->SetOutput(&out);
  Shade* shade = set->Var("lit", Shade::kLight, "lights on", lights);
  set->PrintDefaults();
  EXPECT_EQ(out.Str(), "  -lit=\"light\": lights on\n");

  // No flag is called "nolit", so the parser drops the "no", finds the boolean flag "lit" and sets
  // it to "false", which this parse turns into kDark.
  EXPECT_FALSE(set->Parse({"-nolit"}));
  EXPECT_EQ(*shade, Shade::kDark);
  // A boolean flag without a value is set to "true". This also puts the variable back to kLight,
  // so the kDark found after the refused "dim" can only come from that last parse.
  EXPECT_FALSE(set->Parse({"-lit"}));
  EXPECT_EQ(*shade, Shade::kLight);
  // The two blanks before -lit belong to the parser's wording for boolean flags.
  EXPECT_EQ(set->Parse({"-lit=dim"}).Message(),
            "invalid boolean value \"dim\" for  -lit: lights: no dim");
  EXPECT_EQ(*shade, Shade::kDark);
}

// The typed declarations of a set cover the four first kinds too, listed
// exactly as the package-level declarations list them; the variables are
// the set's, and parsing reaches them.
TEST(KindListingTest, TypedDeclarationsOnASetParseIntoTheirVariables) {
  std::unique_ptr<FlagSet> set = NewFlagSet("notes add", ErrorHandling::kOnErrorReturn);
  platform::io::StringWriter out;
  set->SetOutput(&out);
  bool* verbose = set->Bool("verbose", false, "say more");
  std::int64_t* limit = set->Int("limit", 10, "at most");
  std::string* text = set->String("text", "", "the note");
  std::vector<std::string>* tags = set->StringList("tags", {"a", "b"}, "labels");
  double* ratio = set->Double("ratio", 0.5, "part");
  std::uint64_t* bytes = set->Uint64("bytes", 0, "size");
  std::chrono::nanoseconds* wait = set->Duration("wait", 0s, "how long");
  std::string* format = set->Choice("format", "text", {"text", "json"}, "output");
  Shade* shade = set->Var("shade", Shade::kLight, "how dark", kShade);
  // The listing goes by name, not by order of declaration: bytes comes first though it was
  // declared sixth. The string's default is the quoted one; the list prints as a bare a,b.
  set->PrintDefaults();
  EXPECT_EQ(out.Str(),
            "  -bytes=0: size\n"
            "  -format=text: output (one of text, json)\n"
            "  -limit=10: at most\n"
            "  -ratio=0.5: part\n"
            "  -shade=light: how dark\n"
            "  -tags=a,b: labels\n"
            "  -text=\"\": the note\n"
            "  -verbose=false: say more\n"
            "  -wait=0s: how long\n");
  // From here on the writer holds only what Parse writes, which the last check expects to be
  // nothing.
  out.Clear();
  // The values differ in form from what the listing prints: .25 has no leading zero, 0x10 is 16
  // and 1.5s is 1500ms. The last argument has no leading minus, so parsing stops there without an
  // error and leaves it for Args().
  EXPECT_FALSE(set->Parse({"-verbose", "-limit=3", "-text=hi", "-tags=x", "-ratio=.25",
                           "-bytes=0x10", "-wait=1.5s", "-format=json", "-shade=dark", "rest"}));
  EXPECT_TRUE(*verbose);
  EXPECT_EQ(*limit, 3);
  EXPECT_EQ(*text, "hi");
  // The first value given replaces the default list of a and b; it is not appended to it.
  EXPECT_EQ(*tags, std::vector<std::string>{"x"});
  EXPECT_EQ(*ratio, 0.25);
  EXPECT_EQ(*bytes, 16U);
  EXPECT_EQ(*wait, 1500ms);
  EXPECT_EQ(*format, "json");
  EXPECT_EQ(*shade, Shade::kDark);
  EXPECT_EQ(set->Args(), std::vector<std::string>{"rest"});
  EXPECT_EQ(out.Str(), "");
}

// A refused value reaches the user inside the parser's message, as the
// integer kind's does.
TEST(KindListingTest, RefusedValuesReadLikeTheIntegerKinds) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // In the row with two arguments "-3" is not read as a flag: a flag that is not boolean takes the
  // next argument whatever it starts with, so the text reaches the uint64 parse and is refused as
  // out of range.
  const Case cases[] = {
      {{"-n=x"}, R"(invalid value "x" for flag -n: strconv.ParseInt: parsing "x": invalid syntax)"},
      {{"-ratio=1,5"},
       R"(invalid value "1,5" for flag -ratio: strconv.ParseFloat: parsing "1,5": invalid syntax)"},
      {{"-bytes", "-3"},
       R"(invalid value "-3" for flag -bytes: strconv.ParseUint: parsing "-3": value out of range)"},
      {{"-wait=5"},
       R"(invalid value "5" for flag -wait: strconv.ParseDuration: parsing "5": missing unit)"},
      {{"-format=yaml"},
       R"(invalid value "yaml" for flag -format: choice: parsing "yaml": want one of text, json)"},
      {{"-shade=grey"},
       R"(invalid value "grey" for flag -shade: shade: parsing "grey": want light or dark)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::unique_ptr<FlagSet> set = NewFlagSet("s", ErrorHandling::kOnErrorReturn);
    platform::io::StringWriter out;
    set->SetOutput(&out);
    set->Int("n", 0, "u");
    set->Double("ratio", 0, "u");
    set->Uint64("bytes", 0, "u");
    set->Duration("wait", 0s, "u");
    set->Choice("format", "text", {"text", "json"}, "u");
    set->Var("shade", Shade::kLight, "u", kShade);
    EXPECT_EQ(set->Parse(c.args).Message(), c.message);
    // Only the first line is compared, since the usage text follows the message in the output. The
    // same words must be both returned and printed.
    EXPECT_EQ(out.Str().substr(0, out.Str().find('\n')), c.message);
  }
}

// Mistakes in a declaration that would list a default no command line can
// give back stop the program, on CommandLine and on any set alike.
TEST_F(CommandLineTest, DeclarationsRefuseDefaultsThatDoNotParseBack) {
  // Two functions for each mistake, because the package-level declarations are free functions that
  // always go to CommandLine, while the others are methods of the set they are called on.
  struct Case {
    std::function<void(FlagSet&)> on_set;
    std::function<void()> package_level;
    const char* panic;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // In the row with no words the default "a" is not among the choices either, so its text shows
  // that the empty list is reported ahead of the missing default. The rows with an empty and with
  // a repeated word have a valid default, which leaves one mistake in each.
  const Case cases[] = {
      {[&](FlagSet& set) { set.Double("r", nan, "u"); }, [&] { Double("r", nan, "u"); },
       "flag -r: default NaN cannot be given on a command line"},
      {[](FlagSet& set) { set.Choice("f", "a", {}, "u"); }, [] { Choice("f", "a", {}, "u"); },
       "flag -f: no choices"},
      {[](FlagSet& set) {
         set.Choice("f", "a", {"a", ""}, "u");
       },
       [] {
         Choice("f", "a", {"a", ""}, "u");
       },
       "flag -f: an empty choice"},
      {[](FlagSet& set) {
         set.Choice("f", "a", {"a", "b", "a"}, "u");
       },
       [] {
         Choice("f", "a", {"a", "b", "a"}, "u");
       },
       "flag -f: choice \"a\" given twice"},
      {[](FlagSet& set) {
         set.Choice("f", "c", {"a", "b"}, "u");
       },
       [] {
         Choice("f", "c", {"a", "b"}, "u");
       },
       "flag -f: default \"c\" is not one of its choices"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panic);
    std::unique_ptr<FlagSet> set = NewFlagSet("s", ErrorHandling::kOnErrorReturn);
    EXPECT_EQ(PanicText([&] { c.on_set(*set); }), c.panic);
    // A refused declaration must leave no flag behind. This matters most on CommandLine, which all
    // rows share: four of them use the name "f", and one left installed would still be there for
    // the next.
    EXPECT_EQ(set->Lookup("r"), nullptr);
    EXPECT_EQ(set->Lookup("f"), nullptr);
    EXPECT_EQ(PanicText(c.package_level), c.panic);
    EXPECT_EQ(CommandLine().Lookup("r"), nullptr);
    EXPECT_EQ(CommandLine().Lookup("f"), nullptr);
  }
}

// Every declaration function records the import path of the code that calls
// it: the caller's frame when it names one, else the package of the file
// the call is written in.
TEST_F(CommandLineTest, EachDeclarationRecordsItsCallersPackage) {
  struct Case {
    const char* name;
    std::function<void(const std::string& name)> declare;
  };
  std::unique_ptr<FlagSet> own = NewFlagSet("own", ErrorHandling::kOnErrorReturn);
  // The functions below are stored as std::function, which needs copyable captures, so they hold
  // this plain pointer; the unique_ptr keeps the set alive until the test ends.
  FlagSet* set = own.get();
  const Case cases[] = {
      {"double", [](const std::string& n) { Double(n, 0, "u"); }},
      {"uint64", [](const std::string& n) { Uint64(n, 0, "u"); }},
      {"duration", [](const std::string& n) { Duration(n, 0s, "u"); }},
      {"choice", [](const std::string& n) { Choice(n, "a", {"a"}, "u"); }},
      {"var", [](const std::string& n) { Var(n, Shade::kLight, "u", kShade); }},
      {"set_bool", [set](const std::string& n) { set->Bool(n, false, "u"); }},
      {"set_int", [set](const std::string& n) { set->Int(n, 0, "u"); }},
      {"set_string", [set](const std::string& n) { set->String(n, "", "u"); }},
      {"set_string_list", [set](const std::string& n) { set->StringList(n, {}, "u"); }},
      {"set_double", [set](const std::string& n) { set->Double(n, 0, "u"); }},
      {"set_uint64", [set](const std::string& n) { set->Uint64(n, 0, "u"); }},
      {"set_duration", [set](const std::string& n) { set->Duration(n, 0s, "u"); }},
      {"set_choice", [set](const std::string& n) { set->Choice(n, "a", {"a"}, "u"); }},
      {"set_var", [set](const std::string& n) { set->Var(n, Shade::kLight, "u", kShade); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The prefix of the row's name decides where its flags are looked up, so a row that declares
    // through the set must have a name starting with "set_", or the lookup would search
    // CommandLine.
    const bool on_set = std::string_view(c.name).starts_with("set_");
    const FlagSet& target = on_set ? *set : CommandLine();
    const std::string framed = std::string(c.name) + "_framed";
    const std::string unframed = std::string(c.name) + "_unframed";
    // The frame's name ends in a function, and the recorded path is what stands before it:
    // "orchard/base/lib.init" gives "orchard/base/lib". The two suffixes let one row declare twice
    // into the same set without a clash of names.
    DeclareAs("orchard/base/lib.init", [&] { c.declare(framed); });
    c.declare(unframed);  // this file's package: "main"
    ASSERT_NE(target.Lookup(framed), nullptr);
    EXPECT_EQ(target.Lookup(framed)->import_path, "orchard/base/lib");
    // A flag counts as important when it was declared by "main", and not when it came from the
    // library's frame.
    EXPECT_FALSE(target.Lookup(framed)->important);
    ASSERT_NE(target.Lookup(unframed), nullptr);
    EXPECT_EQ(target.Lookup(unframed)->import_path, "main");
    EXPECT_TRUE(target.Lookup(unframed)->important);
  }
  // Fourteen rows make twenty-eight declarations, and none of them may have written to the
  // fixture's writer.
  EXPECT_EQ(out_.Str(), "");
}

// Var is a template in a header, instantiated alike in every file that uses
// it; the package is read where each call is written, so a file of another
// package declaring flags of the same type records its own package.
TEST_F(CommandLineTest, VarRecordsThePackageOfTheFileThatCallsIt) {
  Var("here", Shade::kLight, "u", kShade);
  std::unique_ptr<FlagSet> set = NewFlagSet("own", ErrorHandling::kOnErrorReturn);
  set->Var("here_on_set", Shade::kLight, "u", kShade);
  // Uses Var with the same Shade type from a file built under another package name. Identical
  // template instantiations are merged when the program is linked, so a package read inside the
  // template's body would come out the same for both files.
  kinds_test::DeclareShadesElsewhere(*set);
  struct Case {
    const FlagSet& set;
    const char* name;
    const char* import_path;
  };
  const Case cases[] = {
      {CommandLine(), "here", "main"},
      {*set, "here_on_set", "main"},
      {CommandLine(), "there", kinds_test::kElsewhere},
      {*set, "there_on_set", kinds_test::kElsewhere},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.set.Lookup(c.name), nullptr);
    EXPECT_EQ(c.set.Lookup(c.name)->import_path, c.import_path);
  }
}

// Hiding a flag removes it from the printed defaults but not from the set: it can still be looked
// up and set on the command line. The result of Hide tells whether a flag of that name was
// declared, so a misspelt name shows up as false.
TEST(HideTest, HidesOnlyADeclaredFlag) {
  std::unique_ptr<FlagSet> set = NewFlagSet("s", ErrorHandling::kOnErrorReturn);
  platform::io::StringWriter out;
  set->SetOutput(&out);
  std::int64_t* n = set->Int("n", 0, "u");
  set->Int("m", 0, "u");
  EXPECT_FALSE(set->Hide("x"));
  EXPECT_TRUE(set->Hide("n"));
  EXPECT_TRUE(set->Lookup("n")->hidden);
  set->PrintDefaults();
  EXPECT_EQ(out.Str(), "  -m=0: u\n");
  EXPECT_FALSE(set->Parse({"-n=4"}));
  EXPECT_EQ(*n, 4);
}

}  // namespace
}  // namespace orchard::base::flag
