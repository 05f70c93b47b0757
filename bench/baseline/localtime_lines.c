/* Baseline for the tool's long scenarios: per line, reads the clock, asks the
 * C library for the local time, formats the whole JSON line with snprintf
 * and writes it with one write(2). The lines match the tool's byte for byte
 * (timestamp in RFC 3339 with the local offset, Z for UTC). */
#include <stdio.h>
#include <time.h>

#include "lines.h"

/* Formats the timestamp of now into buf (at least 32 bytes). */
static void timestamp(char* buf, size_t size) {
  struct timespec now;
  struct tm tm;
  clock_gettime(CLOCK_REALTIME, &now);
  localtime_r(&now.tv_sec, &tm);
  long off = tm.tm_gmtoff;
  int n = snprintf(buf, size, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                   tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  if (off == 0) {
    snprintf(buf + n, size - (size_t)n, "Z");
  } else {
    char sign = off < 0 ? '-' : '+';
    if (off < 0) off = -off;
    snprintf(buf + n, size - (size_t)n, "%c%02ld:%02ld", sign, off / 3600, off / 60 % 60);
  }
}

static void output_line(int fd, const char* format, long long i) {
  char ts[64], line[256];
  timestamp(ts, sizeof ts);
  int n = snprintf(line, sizeof line, format, i, ts);
  write_all(fd, line, (size_t)n);
}

/* The resource line names Resource{i} to Resource{i+2}; int_data 0 is left
 * out, as the tool leaves it out. */
static void resource_line(long long i) {
  char ts[64], line[512], res[3][96];
  for (int k = 0; k < 3; ++k) {
    long long v = i + k;
    if (v == 0) {
      snprintf(res[k], sizeof res[k], "{\"name\":\"Resource%lld\",\"description\":\"New Resource\"}",
               v);
    } else {
      snprintf(res[k], sizeof res[k],
               "{\"name\":\"Resource%lld\",\"description\":\"New Resource\",\"int_data\":%lld}", v, v);
    }
  }
  timestamp(ts, sizeof ts);
  int n = snprintf(line, sizeof line,
                   "{\"version\":\"0.0.1\",\"body\":\"A resource message: %lld.\","
                   "\"resource_body\":[%s,%s,%s],\"timestamp\":\"%s\"}\n",
                   i, res[0], res[1], res[2], ts);
  write_all(1, line, (size_t)n);
}

int main(int argc, char** argv) {
  enum pattern p;
  long long first, count;
  parse_args(argc, argv, &p, &first, &count);
  static const char output[] =
      "{\"version\":\"0.0.1\",\"body\":\"An output message: %lld.\",\"timestamp\":\"%s\"}\n";
  static const char status[] =
      "{\"version\":\"0.0.1\",\"body\":\"A status message: %lld.\",\"timestamp\":\"%s\"}\n";
  for (long long i = first; i < first + count; ++i) {
    output_line(1, output, i);
    if (p != PATTERN_RESOURCES) continue;
    if (i % 3 == 0) resource_line(i);
    if (i % 2 == 0) output_line(2, status, i);
  }
  return 0;
}
