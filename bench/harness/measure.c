/* Runs several commands in alternation, round after round, and reports for
 * each its median and fastest wall-clock time and its largest peak resident
 * memory. Alternating spreads the machine's changing load evenly over the
 * commands, so their ratios stay fair on a busy machine.
 *
 * usage: measure ROUNDS WARMUP NAME=COMMAND... 
 * COMMAND is split at blanks (no shell, so no shell start-up is measured);
 * standard output and standard error go to /dev/null, standard input comes
 * from /dev/null. Output, one line per command:
 *   NAME median_us=N min_us=N maxrss_kib=N
 * Exits with status 1 when a command fails. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { kMaxCommands = 16, kMaxArgs = 32 };

struct command {
  char* name;
  char* argv[kMaxArgs + 1];
  double* samples; /* microseconds, one per round */
  long maxrss_kib;
};

static double now_us(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

static int compare(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return x < y ? -1 : x > y;
}

static void split(struct command* c, char* spec) {
  char* eq = strchr(spec, '=');
  if (eq == NULL) {
    fprintf(stderr, "measure: %s: want NAME=COMMAND\n", spec);
    exit(2);
  }
  *eq = '\0';
  c->name = spec;
  int n = 0;
  for (char* tok = strtok(eq + 1, " "); tok != NULL; tok = strtok(NULL, " ")) {
    if (n == kMaxArgs) {
      fprintf(stderr, "measure: %s: too many arguments\n", c->name);
      exit(2);
    }
    c->argv[n++] = tok;
  }
  c->argv[n] = NULL;
}

/* Runs one command to its end; returns its wall time in microseconds. */
static double run(struct command* c, int devnull) {
  double start = now_us();
  pid_t pid = fork();
  if (pid < 0) {
    perror("measure: fork");
    exit(1);
  }
  if (pid == 0) {
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    execv(c->argv[0], c->argv);
    _exit(127);
  }
  int status;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) < 0) {
    perror("measure: wait4");
    exit(1);
  }
  double elapsed = now_us() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "measure: %s: failed (status %d)\n", c->name, status);
    exit(1);
  }
  if (usage.ru_maxrss > c->maxrss_kib) c->maxrss_kib = usage.ru_maxrss;
  return elapsed;
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: measure ROUNDS WARMUP NAME=COMMAND...\n");
    return 2;
  }
  int rounds = atoi(argv[1]), warmup = atoi(argv[2]);
  int count = argc - 3;
  if (rounds < 1 || warmup < 0 || count > kMaxCommands) {
    fprintf(stderr, "measure: bad rounds, warm-up or command count\n");
    return 2;
  }
  struct command commands[kMaxCommands] = {0};
  for (int i = 0; i < count; ++i) {
    split(&commands[i], argv[i + 3]);
    commands[i].samples = calloc((size_t)rounds, sizeof(double));
  }
  int devnull = open("/dev/null", O_RDWR);
  if (devnull < 0) {
    perror("measure: /dev/null");
    return 1;
  }
  for (int r = 0; r < warmup; ++r)
    for (int i = 0; i < count; ++i) run(&commands[i], devnull);
  for (int r = 0; r < rounds; ++r)
    for (int i = 0; i < count; ++i) commands[i].samples[r] = run(&commands[i], devnull);
  for (int i = 0; i < count; ++i) {
    struct command* c = &commands[i];
    qsort(c->samples, (size_t)rounds, sizeof(double), compare);
    double median = rounds % 2 ? c->samples[rounds / 2]
                               : (c->samples[rounds / 2 - 1] + c->samples[rounds / 2]) / 2;
    printf("%s median_us=%.0f min_us=%.0f maxrss_kib=%ld\n", c->name, median, c->samples[0],
           c->maxrss_kib);
  }
  return 0;
}
