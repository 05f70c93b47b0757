// The compiled part of {fmt}, built into the varnlet executable so that it
// needs no shared libfmt: loading a shared library costs more at every
// start than the few functions the tool uses from it. Compiled only into the
// executable, whose link drops libfmt.so as unneeded.
#include <fmt/format-inl.h>

FMT_BEGIN_NAMESPACE
namespace detail {
// The locale-dependent helpers that the compiled functions use.
template auto thousands_sep_impl<char>(locale_ref) -> thousands_sep_result<char>;
template auto decimal_point_impl<char>(locale_ref) -> char;
template auto locale_ref::get<std::locale>() const -> std::locale;
template locale_ref::locale_ref(const std::locale&);
}  // namespace detail
FMT_END_NAMESPACE
