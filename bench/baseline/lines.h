/* The lines the long scenarios write, shared by the C baselines: which
 * stream each goes to and the text of each kind. */
#ifndef BENCH_BASELINE_LINES_H
#define BENCH_BASELINE_LINES_H

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* What a baseline writes: one plain output line per number, or the pattern
 * of the resources scenario (an output line per number, a resource line on
 * every third, a status line on standard error on every second). */
enum pattern { PATTERN_PLAIN, PATTERN_RESOURCES };

/* Reads "plain" or "resources" and the count (and an optional first number)
 * from the command line; exits with status 2 on anything else. */
static inline void parse_args(int argc, char** argv, enum pattern* p, long long* first,
                              long long* count) {
  if (argc < 3 || argc > 4) {
    static const char usage[] = "usage: BASELINE plain|resources COUNT [FIRST]\n";
    (void)!write(2, usage, sizeof usage - 1);
    exit(2);
  }
  *p = strcmp(argv[1], "resources") == 0 ? PATTERN_RESOURCES : PATTERN_PLAIN;
  *count = strtoll(argv[2], NULL, 10);
  *first = argc == 4 ? strtoll(argv[3], NULL, 10) : 0;
}

/* Writes all of buf[0, n) to fd, the way the tool does: one write(2) unless
 * the kernel takes less. */
static inline void write_all(int fd, const char* buf, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, buf, n);
    if (w <= 0) return;
    buf += w;
    n -= (size_t)w;
  }
}

#endif
