// Fuzz target: ImportPath over a call stack of arbitrary frame names, and
// the mangled-name decoder over each name, both compared with references
// written here from the naming rules.
//
// Input: the first byte picks the frame count `skip` (its value modulo 12);
// the rest, split at NUL bytes, are the frame names from the outermost call
// inwards, at most kMaxFrames of them; an empty name is a frame whose
// function cannot be identified.
#include <utf8proc.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "fuzz/utf8.h"
#include "orchard/base/demangle/demangle.h"
#include "orchard/base/importpath/importpath.h"
#include "orchard/platform/callstack/callstack.h"

namespace orchard::fuzz {
namespace {

namespace callstack = platform::callstack;

// Bounds the recursion of ImportPathBelow. Sixteen is more than the deepest frame asked for (skip
// up to 11, search up to frame 8), so stacks can be shorter or longer than either limit.
constexpr std::size_t kMaxFrames = 16;
// Its slash keeps skip 0 out of the search for a mangled name, so the last-dot rule answers
// "orchard/base/importpath".
constexpr std::string_view kImportPathFrame = "orchard/base/importpath.ImportPath";
constexpr std::string_view kUnknown = "???";

// The stack as ImportPath sees it: frame 0 is its own, frame k (k >= 1) the
// k-th name from the end of `names`.
struct Stack {
  // A reference, and each View points into its strings, so the vector must outlive both and stay
  // unchanged while they are used.
  const std::vector<std::string>& names;

  struct View {
    bool exists = false;
    bool identified = false;
    std::string_view name;
  };

  // With names {"a", "b", "c"}, At(1) is "c", At(3) is "a" and At(4) does not exist. An empty name
  // still exists but is not identified; the reference treats the two cases differently.
  View At(int k) const {
    if (k == 0) return {true, true, kImportPathFrame};
    // The negative test comes first because the cast would turn a negative k into a huge index.
    if (k < 0 || static_cast<std::size_t>(k) > names.size()) return {};
    const std::string& name = names[names.size() - static_cast<std::size_t>(k)];
    return {true, !name.empty(), name};
  }
};

// One of the four shapes is enough. The empty name has none of them, so an unidentified frame is
// never mangled.
bool IsMangled(std::string_view name) {
  return name.starts_with("orchard..z2f") || name.starts_with("orchard_") ||
         name.ends_with("..import") || name == "__go_init_main";
}

// One escape's digits as a signed hexadecimal number within 32 bits.
std::optional<std::int64_t> ReadEscape(std::string_view digits) {
  // The digits must not be empty. A sign takes up one of the digit places: "+f" is 15 and "-1" is
  // -1.
  bool negative = false;
  if (digits.front() == '+' || digits.front() == '-') {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  std::int64_t magnitude = 0;  // at most 8 digits: no overflow
  for (char c : digits) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return std::nullopt;
    magnitude = magnitude * 16 + d;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  // Only eight digits without a sign can go past the limit: "7fffffff" passes, "80000000" is 2^31
  // and gives nothing.
  if (value < -(std::int64_t{1} << 31) || value > (std::int64_t{1} << 31) - 1) return std::nullopt;
  return value;
}

std::string ReferenceNewDemangle(std::string_view s) {
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t digits = 0;
    if (s.substr(i).starts_with("..") && i + 2 < s.size()) {
      const char letter = s[i + 2];
      // Zero stands for "no escape here", both for another letter and, on the next line, for a
      // name that ends before its digits do. The dots are then copied as plain characters.
      digits = letter == 'z' ? 2 : letter == 'u' ? 4 : letter == 'U' ? 8 : 0;
      if (s.size() - i < 3 + digits) digits = 0;
    }
    if (digits == 0) {
      // Each plain byte is taken as the code point of the same number, so byte 0xE9 comes out as
      // the two bytes of U+00E9 and the result is valid UTF-8 whatever the input.
      AppendUtf8(out, static_cast<unsigned char>(s[i]));
      ++i;
      continue;
    }
    std::optional<std::int64_t> value = ReadEscape(s.substr(i + 3, digits));
    // One unreadable escape, or one that spells U+FFFD itself, gives back the whole name
    // undecoded, dropping what `out` already holds.
    if (!value || *value == 0xFFFD) return std::string(s);
    // The sign is tested before the cast to an unsigned type. Negative values, surrogates and
    // values past U+10FFFF become U+FFFD and decoding goes on, unlike the case above.
    const bool scalar = *value >= 0 && IsScalarValue(static_cast<char32_t>(*value));
    AppendUtf8(out, scalar ? static_cast<char32_t>(*value) : kReplacement);
    i += 3 + digits;
  }
  return out;
}

std::string ReferenceOldDemangle(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c == '_') c = '/';
  }
  return out;
}

// Every name without the newer prefix takes the older scheme, even one that is mangled only by its
// "..import" ending.
std::string ReferenceDemanglePackagePath(std::string_view s) {
  return s.starts_with("orchard..z2f") ? ReferenceNewDemangle(s) : ReferenceOldDemangle(s);
}

bool IsDecimalDigit(const Rune& r) {
  if (!r.valid) return false;
  // Above U+00FF the Unicode category decides, so U+0663, an Arabic-Indic three, counts as a
  // digit.
  if (r.code <= 0xFF) return r.code >= '0' && r.code <= '9';
  return utf8proc_category(static_cast<utf8proc_int32_t>(r.code)) == UTF8PROC_CATEGORY_ND;
}

// `ini` must be where ".init" starts in `fn`; 5 is its length. "p.init", "p.init.0" and
// "p.init.ializers" pass; "p.initialize" fails because "i" is no separator. A separator with no
// digits after it passes too.
bool IsInitFunction(std::string_view fn, std::size_t ini) {
  std::string_view rest = fn.substr(ini + 5);
  if (rest.empty() || rest == ".ializers") return true;
  const Rune first = DecodeRune(rest);
  if (!first.valid || (first.code != '.' && first.code != 0xB7)) return false;
  for (rest.remove_prefix(first.size); !rest.empty();) {
    const Rune r = DecodeRune(rest);
    if (!IsDecimalDigit(r)) return false;
    rest.remove_prefix(r.size);
  }
  return true;
}

std::string ReferenceImportPath(const Stack& stack, int skip) {
  const Stack::View frame = stack.At(skip);
  if (!frame.exists) return std::string(kUnknown);
  // An unidentified frame goes on as an empty name, which has no slash and so starts the search
  // below.
  std::string_view name = frame.identified ? frame.name : std::string_view();
  if (name.find('/') == std::string_view::npos) {
    std::string_view tested = name;
    // The search covers frames 3 to 8 counted from ImportPath itself, whatever `skip` is. It
    // doesn't start when the name is already mangled, passes over unidentified frames and ends
    // where the stack does.
    for (int k = 3; !IsMangled(tested) && k <= 8; ++k) {
      const Stack::View searched = stack.At(k);
      if (!searched.exists) break;
      if (searched.identified) tested = searched.name;
    }
    // Only a mangled find replaces the name; otherwise the frame's own name is kept, not the last
    // one looked at.
    if (IsMangled(tested)) name = tested;
  }
  if (IsMangled(name)) {
    // Must come before decoding, which would turn this name into "//go/init/main".
    if (name == "__go_init_main") return "main";
    std::string decoded = ReferenceDemanglePackagePath(name);
    // Cuts at the first dot after decoding: "orchard..z2fbase..z2fflag.Parse" becomes
    // "orchard/base/flag.Parse", then "orchard/base/flag". Without a dot the whole text stays.
    return decoded.substr(0, decoded.find('.'));
  }
  // Tried before the last-dot rule, which would leave "a/b.init" of "a/b.init.0" where this gives
  // "a/b".
  const std::size_t ini = name.rfind(".init");
  if (ini != std::string_view::npos && IsInitFunction(name, ini)) {
    return std::string(name.substr(0, ini));
  }
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) return std::string(name.substr(0, dot));
  return std::string(kUnknown);
}

// Pushes names[i..] as frames, outermost first, and asks ImportPath from
// the innermost.
std::string ImportPathBelow(const std::vector<std::string>& names, std::size_t i, int skip) {
  if (i == names.size()) return base::importpath::ImportPath(skip);
  if (names[i].empty()) {
    // Recursion keeps each Frame local alive until ImportPath has answered; one made in a loop
    // body would end before the next began.
    callstack::Frame frame{callstack::Frame::Unidentified{}};
    return ImportPathBelow(names, i + 1, skip);
  }
  callstack::Frame frame(names[i]);
  return ImportPathBelow(names, i + 1, skip);
}

std::string ShownStack(const std::vector<std::string>& names, int skip) {
  std::string text = "skip " + std::to_string(skip) + ", frames outermost first:";
  for (const std::string& name : names) text += " " + Shown(name);
  return text;
}

void CheckDecoder(std::string_view name) {
  namespace demangle = base::demangle;
  const std::string shown = Shown(name);
  FUZZ_CHECK(demangle::IsMangledName(name) == IsMangled(name), shown + " mangled test");
  FUZZ_CHECK(demangle::HasMangledPackagePath(name) == name.starts_with("orchard..z2f"),
             shown + " newer-scheme test");
  const std::string decoded = demangle::NewDemangle(name);
  // A name returned undecoded may hold any bytes, so only a changed result has to be valid UTF-8.
  FUZZ_CHECK(decoded == name || IsValidUtf8(decoded), shown + " decoded as invalid UTF-8");
  const std::string want = ReferenceNewDemangle(name);
  FUZZ_CHECK(decoded == want, shown + " decoded as " + Shown(decoded) + ", want " + Shown(want));
  FUZZ_CHECK(demangle::OldDemangle(name) == ReferenceOldDemangle(name), shown + " old scheme");
  FUZZ_CHECK(demangle::DemanglePackagePath(name) == ReferenceDemanglePackagePath(name),
             shown + " package path");
}

}  // namespace
}  // namespace orchard::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orchard::fuzz;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const int skip = input.empty() ? 1 : static_cast<unsigned char>(input[0]) % 12;
  std::vector<std::string> names;
  if (!input.empty()) names = SplitAtNul(input.substr(1));
  // Drops names from the end, which are the innermost frames.
  if (names.size() > kMaxFrames) names.resize(kMaxFrames);

  // A leftover frame would shift the numbering of frames beyond this input's own, and the
  // reference knows only `names`.
  FUZZ_CHECK(orchard::platform::callstack::Depth() == 0, "frames left over from an earlier input");
  const std::string got = ImportPathBelow(names, 0, skip);
  const std::string want = ReferenceImportPath(Stack{names}, skip);
  FUZZ_CHECK(got == want,
             ShownStack(names, skip) + " gave " + Shown(got) + ", want " + Shown(want));
  FUZZ_CHECK(orchard::platform::callstack::Depth() == 0, "frames left after ImportPath");

  for (const std::string& name : names) CheckDecoder(name);
  return 0;
}
