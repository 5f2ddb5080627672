// The probes of the environment: utf8Locale and addressSpaceLimit,
// declared in environment.h (availableCores is in cores.cpp).
#include "run/environment.h"

#include <langinfo.h>
#include <locale.h>
#include <sys/resource.h>

#include <string_view>

bool utf8Locale() {
  const locale_t environment = ::newlocale(LC_CTYPE_MASK, "", locale_t{});
  if (environment == locale_t{}) return false;
  const std::string_view codeset = ::nl_langinfo_l(CODESET, environment);
  const bool utf8 = codeset == "UTF-8" || codeset == "utf8";
  ::freelocale(environment);
  return utf8;
}

std::optional<std::uint64_t> addressSpaceLimit() {
  rlimit space{};
  if (getrlimit(RLIMIT_AS, &space) != 0 || space.rlim_cur == RLIM_INFINITY) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(space.rlim_cur);
}
