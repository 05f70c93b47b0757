/* Baseline for the tool's start-up with the launch logger on: the work any
 * program must do to start as the tool does, and no more. It makes sure the
 * standard descriptors 0 to 2 are open (one poll(2), opening /dev/null on any
 * that is closed), reads the host name and the user that the launch record
 * carries, starts the logger's thread, which looks for the day's marker as
 * the logger does (makes the marker folder in /tmp if it is missing, checks
 * the folder and the marker file), and writes the same line as
 * `localtime_lines plain 1 N`: the one line of SIMPLE_OUTPUT. Like the tool,
 * it exits when the line is written, without waiting for the thread.
 *
 * usage: logger_start N */
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include "lines.h"

static struct utsname host;
static uid_t user;

/* The logger's first steps: the marker folder and the marker file. */
static void* logger(void* unused) {
  (void)unused;
  char folder[64], marker[128];
  /* The marker file is named after the program's build label. */
  snprintf(folder, sizeof folder, "/tmp/initgrove_syslog_dir.%u", (unsigned)user);
  struct stat info;
  if (mkdir(folder, 0700) != 0 && lstat(folder, &info) != 0) return NULL;
  snprintf(marker, sizeof marker, "%s/__bench_logger_start:logger_start", folder);
  (void)lstat(marker, &info);
  return NULL;
}

/* Opens /dev/null on each of descriptors 0 to 2 that is closed. */
static void open_standard_descriptors(void) {
  struct pollfd fds[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  if (poll(fds, 3, 0) < 0) return;
  for (int i = 0; i < 3; ++i) {
    if (fds[i].revents & POLLNVAL) (void)open("/dev/null", i == 0 ? O_RDONLY : O_WRONLY);
  }
}

int main(int argc, char** argv) {
  if (argc != 2) {
    static const char usage[] = "usage: logger_start N\n";
    (void)!write(2, usage, sizeof usage - 1);
    return 2;
  }
  long long n = strtoll(argv[1], NULL, 10);
  open_standard_descriptors();
  uname(&host);
  user = getuid();
  pthread_t thread;
  if (pthread_create(&thread, NULL, logger, NULL) != 0) return 1;

  struct timespec now;
  struct tm tm;
  clock_gettime(CLOCK_REALTIME, &now);
  localtime_r(&now.tv_sec, &tm);
  char ts[64], line[256];
  int k = snprintf(ts, sizeof ts, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900,
                   tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  long off = tm.tm_gmtoff;
  if (off == 0) {
    snprintf(ts + k, sizeof ts - (size_t)k, "Z");
  } else {
    char sign = off < 0 ? '-' : '+';
    if (off < 0) off = -off;
    snprintf(ts + k, sizeof ts - (size_t)k, "%c%02ld:%02ld", sign, off / 3600, off / 60 % 60);
  }
  k = snprintf(line, sizeof line,
               "{\"version\":\"0.0.1\",\"body\":\"An output message: %lld.\",\"timestamp\":\"%s\"}\n",
               n, ts);
  write_all(1, line, (size_t)k);
  return 0;
}
