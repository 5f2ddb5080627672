// The probes of the environment: utf8Locale, availableCores and
// addressSpaceLimit, declared in environment.h.
#include "run/environment.h"

#include <langinfo.h>
#include <locale.h>
#include <sched.h>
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

unsigned availableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
  const int count = CPU_COUNT(&cores);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

std::optional<std::uint64_t> addressSpaceLimit() {
  rlimit space{};
  if (getrlimit(RLIMIT_AS, &space) != 0 || space.rlim_cur == RLIM_INFINITY) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(space.rlim_cur);
}
