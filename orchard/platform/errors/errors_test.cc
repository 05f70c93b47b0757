/*
 * Pins how Error behaves as a value: what none looks like, which errors compare equal, and how
 * message and errno travel together from New, Errorf and SystemError.
 */
#include "orchard/platform/errors/errors.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "orchard/platform/errors/errorf.h"

namespace orchard::platform::errors {
namespace {

TEST(ErrorsTest, NoneIsFalseAndEmpty) {
  Error none;
  EXPECT_FALSE(none);
  EXPECT_EQ(none.Message(), "");
  EXPECT_EQ(none, Error());
}

TEST(ErrorsTest, IdentityIsSharedByCopiesOnly) {
  Error a = New("boom");
  Error copy = a;
  // Equality compares the shared pointer, not the text, so a second New with the same message is a
  // different error.
  Error same_text = New("boom");
  EXPECT_TRUE(a);
  EXPECT_EQ(a, copy);
  EXPECT_FALSE(a == same_text);
  EXPECT_EQ(Errorf("{} of {}", 3, "x").Message(), "3 of x");
}

TEST(ErrorsTest, SystemErrorKeepsErrnoAndNamesOperation) {
  struct Case {
    const char* op;
    const char* subject;
    int err;
    const char* want;
  };
  // The reason after the colon comes from strerror_r, so these texts rely on the C library's
  // English wording.
  const Case cases[] = {
      {"open", "/no/such", ENOENT, "open /no/such: No such file or directory"},
      {"write", "/dev/stdout", EPIPE, "write /dev/stdout: Broken pipe"},
      {"connect", "/run/sock", ECONNREFUSED, "connect /run/sock: Connection refused"},
  };
  for (const Case& c : cases) {
    Error err = SystemError(c.op, c.subject, c.err);
    EXPECT_EQ(err.Message(), c.want);
    EXPECT_EQ(err.Errno(), c.err) << c.want;
    EXPECT_FALSE(err == SystemError(c.op, c.subject, c.err)) << "every call a new identity";
  }
  EXPECT_EQ(New("plain").Errno(), 0);
  EXPECT_EQ(Error().Errno(), 0);
  EXPECT_EQ(SystemReason(EACCES), "Permission denied");
}

}  // namespace
}  // namespace orchard::platform::errors
