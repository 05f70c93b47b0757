#include "tools/transcript/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tools::transcript {
namespace {

TEST(DecodeBase64InPlaceTest, CanonicalStandardBase64Only) {
  struct Case {
    std::string_view text;
    bool ok;
    std::string_view bytes;
  };
  const Case cases[] = {
      {"", true, ""},
      {"/w==", true, "\xff"},
      {"AAE=", true, std::string_view("\0\x01", 2)},
      {"wyg/", true, "\xc3(?"},
      {"YWJjZA==", true, "abcd"},
      // Not the canonical form: bits the padding leaves over are set.
      {"/x==", false, ""},
      {"AAF=", false, ""},
      // Not standard base64 with its padding.
      {"YQ", false, ""},
      {"a===", false, ""},
      {"ab=c", false, ""},
      {"ab-_", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string buffer(c.text);
    std::size_t size = buffer.size();
    ASSERT_EQ(DecodeBase64InPlace(buffer.data(), &size), c.ok);
    if (c.ok) {
      EXPECT_EQ(std::string_view(buffer.data(), size), c.bytes);
    }
  }
}

}  // namespace
}  // namespace tools::transcript
