// The launch record and its two texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orchard/base/build/build.h"
#include "orchard/base/toollog/internal/logger.h"
#include "orchard/base/toollog/testing_support/fixture.h"
#include "orchard/base/toollog/toollog.h"

namespace orchard::base::toollog {
namespace {

using internal::SyslogMessage;
using testing_support::ToollogTest;

// The quotation marks in the host name and the tab in the last argument make the expected texts
// show the escaping.
Log Sample() {
  Log t;
  t.host_name = "mac-\"7\".local";
  t.language = "cpp";
  t.argv = {"/usr/bin/prog", "-b", "tab\there"};
  t.log_timestamp = 1700000000;
  t.uid = 501;
  t.log_path = "//tools/demo:demo.main";
  t.build_timestamp = 1690000000;
  t.version = "12345";
  t.os = "MAC_OS";
  return t;
}

// The fixed fields of Sample in the order in which Message writes them. The part after "syslog_"
// comes from kLanguage and not from the record, so another language in Sample would change only
// the language field.
constexpr const char* kSampleText =
    "host_name: \"mac-\\\"7\\\".local\" language: \"cpp\" log_timestamp: 1700000000 uid: 501 "
    "log_path: \"//tools/demo:demo.main\" build_timestamp: 1690000000 version: \"12345\" "
    "logger: \"syslog_cpp\" os: MAC_OS";

TEST(MessageTest, TextWithAndWithoutArgumentsAndMetaData) {
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    std::vector<MetaDataEntry> meta;
    bool with_args;
    std::string tail;  // what follows the fixed fields
  };
  // The tail is appended to kSampleText to form the expected text. An empty list with arguments
  // asked for leaves a single blank, because Message adds the separator whether or not a piece
  // follows. Meta data comes last and does not depend on with_args.
  const Case cases[] = {
      {"no arguments asked", Sample().argv, {}, false, ""},
      {"one piece per argument, program path first",
       Sample().argv,
       {},
       true,
       " argv: \"/usr/bin/prog\" argv: \"-b\" argv: \"tab\\there\""},
      {"empty argument list ends with one blank", {}, {}, true, " "},
      {"an empty argument is quoted", {""}, {}, true, " argv: \"\""},
      {"meta data after the arguments",
       {"p"},
       {{"k", "v w"}, {"q\"", ""}},
       true,
       " argv: \"p\" meta_data < key: \"k\" value: \"v w\" > meta_data < key: \"q\\\"\" value: "
       "\"\" >"},
      {"meta data without arguments",
       {"p"},
       {{"k", "v"}},
       false,
       " meta_data < key: \"k\" value: \"v\" >"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log t = Sample();
    t.argv = c.argv;
    t.meta_data = c.meta;
    EXPECT_EQ(Message(t, c.with_args), std::string(kSampleText) + c.tail);
  }
}

// The field is signed; printed as unsigned, this id would read 4294967294.
TEST(MessageTest, NegativeUserIdPrintsSigned) {
  Log t = Sample();
  t.uid = -2;
  EXPECT_NE(Message(t, false).find(" uid: -2 "), std::string::npos);
}

// The program name comes from settings_.args() and not from Sample's argv, although both start
// with the same path here. The priority 38 and the pid 4242 are also taken from settings_.
TEST_F(ToollogTest, SyslogMessageCarriesProgramAndPidButNoArguments) {
  Log t = Sample();
  EXPECT_EQ(SyslogMessage(t, settings_),
            std::string("<38>/usr/bin/prog[4242]: ToolLogProto sluice_tag=magpie_initgrove ") +
                kSampleText);
}

// Sample still has arguments, yet the name is empty, since only settings_.args() supplies it. The
// tag shrinks to "[4242]: " directly after the priority.
TEST_F(ToollogTest, SyslogMessageWithoutProcessArguments) {
  settings_.args = [] { return std::vector<std::string>{}; };
  EXPECT_EQ(SyslogMessage(Sample(), settings_),
            std::string("<38>[4242]: ToolLogProto sluice_tag=magpie_initgrove ") + kSampleText);
}

TEST_F(ToollogTest, EntryGathersTheLaunch) {
  settings_.uid = [] { return 501u; };
  build::build_target = "//tools/varnlet:varnlet";
  build::build_timestamp = "1690000000";
  // The changelist passes through a number on its way to the version, so the sign and the leading
  // zero are gone: "+0123" becomes "123".
  build::build_changelist = "+0123";
  std::vector<std::string> args = {"/bin/x", "--syslog_on_start=true"};
  Log t = Entry(args, settings_);
  EXPECT_EQ(t.host_name, kHost);
  EXPECT_EQ(t.language, "cpp");
  EXPECT_EQ(t.argv, args);
  EXPECT_EQ(t.log_timestamp,
            std::chrono::duration_cast<std::chrono::seconds>(now_.time_since_epoch()).count());
  EXPECT_EQ(t.uid, 501);
  EXPECT_EQ(t.log_path, "//tools/varnlet:varnlet");
  EXPECT_EQ(t.build_timestamp, 1690000000);
  EXPECT_EQ(t.version, "123");
  EXPECT_EQ(t.os, "MAC_OS");
  EXPECT_TRUE(t.meta_data.empty());
}

// Times before the epoch still count whole seconds downwards.
TEST_F(ToollogTest, EntryTimeIsWholeSecondsRoundedDown) {
  // Truncating toward zero would give -1 here, so this fails if UnixSeconds stops using floor.
  settings_.now = [] {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(-1500));
  };
  EXPECT_EQ(Entry({}, settings_).log_timestamp, -2);
}

}  // namespace
}  // namespace orchard::base::toollog
