/* The floor for the tool's long scenarios: writes ready-made lines, one
 * write(2) each, in the pattern and to the streams the tool writes them; no
 * clock, no formatting. The lines have the length of a line from the middle
 * of a million-line run. */
#include "lines.h"

static const char output[] =
    "{\"version\":\"0.0.1\",\"body\":\"An output message: 500000.\","
    "\"timestamp\":\"2021-06-01T12:00:00Z\"}\n";
static const char status[] =
    "{\"version\":\"0.0.1\",\"body\":\"A status message: 500000.\","
    "\"timestamp\":\"2021-06-01T12:00:00Z\"}\n";
static const char resource[] =
    "{\"version\":\"0.0.1\",\"body\":\"A resource message: 500000.\",\"resource_body\":["
    "{\"name\":\"Resource500000\",\"description\":\"New Resource\",\"int_data\":500000},"
    "{\"name\":\"Resource500001\",\"description\":\"New Resource\",\"int_data\":500001},"
    "{\"name\":\"Resource500002\",\"description\":\"New Resource\",\"int_data\":500002}],"
    "\"timestamp\":\"2021-06-01T12:00:00Z\"}\n";

int main(int argc, char** argv) {
  enum pattern p;
  long long first, count;
  parse_args(argc, argv, &p, &first, &count);
  for (long long i = first; i < first + count; ++i) {
    write_all(1, output, sizeof output - 1);
    if (p != PATTERN_RESOURCES) continue;
    if (i % 3 == 0) write_all(1, resource, sizeof resource - 1);
    if (i % 2 == 0) write_all(2, status, sizeof status - 1);
  }
  return 0;
}
