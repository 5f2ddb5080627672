// What a run asks of the system it runs on, once, before it starts: the
// character set of the terminal's locale, for the excerpts of messages,
// the cores it may use, for --jobs's default, and the address space it may
// take, for whether one tree is read on threads.
#ifndef TARVOK_RUN_ENVIRONMENT_H_
#define TARVOK_RUN_ENVIRONMENT_H_

#include <cstdint>
#include <optional>

// utf8Locale()
//
// Whether the character set of the locale that the environment names for
// LC_CTYPE (LC_ALL, LC_CTYPE, LANG) is UTF-8. Changes no locale of the
// process; false when the environment names a locale the system lacks.
bool utf8Locale();

// availableCores()
//
// The cores this process may run on (sched_getaffinity), at least 1.
unsigned availableCores();

// addressSpaceLimit()
//
// The bytes of address space this process may take (the soft RLIMIT_AS),
// or nothing when it is unlimited.
std::optional<std::uint64_t> addressSpaceLimit();

#endif  // TARVOK_RUN_ENVIRONMENT_H_
