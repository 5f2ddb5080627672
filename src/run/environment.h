// What a run asks of the system it runs on, once, before it starts: the
// character set of the terminal's locale, for the excerpts of messages,
// and the cores it may use, for --jobs's default.
#ifndef TARVOK_RUN_ENVIRONMENT_H_
#define TARVOK_RUN_ENVIRONMENT_H_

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

#endif  // TARVOK_RUN_ENVIRONMENT_H_
