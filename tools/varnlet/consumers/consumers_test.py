#!/usr/bin/env python3
"""Runs the tool under real consumers, in Python, Node and bash, and shows
that each hazard scenario breaks the naive consumer it exists for in the
way it is known to, while the careful consumer gets every message.

  consumers_test.py --tool PATH [unittest arguments, e.g. a test class]

Each consumer is a small program beside this file, naive_<hazard>.py/.js
and careful_<hazard>.py/.js, run as `python3|node CONSUMER TOOL SCENARIO
N`, and for two of the hazards naive_<hazard>.sh and careful_<hazard>.sh,
run with bash. A Python or Node consumer that copes prints one JSON line,
{"status": <the tool's exit status>, "bodies": [<the body of each message
it parsed>]}; a bash one passes the tool's lines through and exits with its
status. A naive one fails with an uncaught error or a wrong status, or
hangs. Each consumer runs in a process group of its own under a time
limit; one that outlives it is killed with its group (the tool included),
which is how a deadlock shows. The consumers' output goes to files, which
have no end that a process the tool leaves behind could put off, so the
test waits for the consumer's exit only.

The Node consumers need `node` (Debian: nodejs) on PATH. Without it the
Node cases fail, saying so, unless VARNLET_SKIP_NODE_CONSUMERS=1 is set,
which skips them.
"""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SKIP_NODE_VARIABLE = "VARNLET_SKIP_NODE_CONSUMERS"
LANGUAGES = ("py", "js")
BASH = "sh"

# Set from the command line.
TOOL = ""

# A limit that a consumer which copes never comes near: it is never waited
# for, only the consumer's own end is.
COPES_LIMIT = 60.0


class Run:
    """How one consumer run went."""

    def __init__(self, language, status, out, err, timed_out):
        self.language = language
        self.status = status  # the consumer's exit status (None when killed)
        self.out = out  # its standard output, as text
        self.err = err  # its standard error, as text
        self.timed_out = timed_out  # whether it was killed at its limit

    def __str__(self):
        return "status %s%s\nstdout: %s\nstderr: %s" % (
            self.status, " (killed at its limit)" if self.timed_out else "",
            self.out[-2000:], self.err[-2000:])

    def result(self):
        """The consumer's report, {"status": ..., "bodies": [...]}; for bash,
        made of its status and the lines it passed through."""
        if self.language == BASH:
            return {"status": self.status,
                    "bodies": [json.loads(line)["body"] for line in self.out.splitlines()]}
        return json.loads(self.out)


def interpreter(language):
    """The program that runs a consumer in `language`, or fails the test
    (skips it, when the environment asks) when there is none."""
    if language == "py":
        return sys.executable
    if language == BASH:
        return shutil.which("bash") or "/bin/bash"
    node = shutil.which("node") or shutil.which("nodejs")
    if node:
        return node
    if os.environ.get(SKIP_NODE_VARIABLE) == "1":
        raise unittest.SkipTest("no node on PATH, and %s=1" % SKIP_NODE_VARIABLE)
    raise AssertionError(
        "no node on PATH: the Node consumers need it (Debian package nodejs, which "
        "./dev setup installs); set %s=1 to skip them" % SKIP_NODE_VARIABLE)


def run_consumer(consumer, language, scenario, n, limit):
    """Runs CONSUMER.LANGUAGE on the tool's `scenario` with `-b n`, killing
    it and its process group after `limit` seconds."""
    command = [interpreter(language), os.path.join(HERE, "%s.%s" % (consumer, language)),
               TOOL, scenario, str(n)]
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                 start_new_session=True)
        try:
            child.wait(timeout=limit)
            timed_out = False
        except subprocess.TimeoutExpired:
            try:
                os.killpg(child.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass  # it ended just now
            child.wait()
            timed_out = True
        texts = []
        for f in (out, err):
            f.seek(0)
            texts.append(f.read().decode(errors="replace"))
    return Run(language, None if timed_out else child.returncode, texts[0], texts[1], timed_out)


def output_bodies(n):
    """The bodies of the count scenarios' n output messages."""
    return ["An output message: %d." % i for i in range(n)]


class ConsumerTestCase(unittest.TestCase):
    """Checks shared by the scenarios' tests."""

    def assert_copes(self, run, bodies):
        """The consumer ended by itself, reporting exit status 0 and exactly
        `bodies`."""
        self.assertFalse(run.timed_out, run)
        self.assertEqual(run.status, 0, run)
        result = run.result()
        self.assertEqual(result["status"], 0, run)
        self.assertEqual(result["bodies"], bodies)

    def assert_dies_of(self, run, errors):
        """The consumer ended by itself, with an error: a non-zero status and
        one of `errors` on its standard error."""
        self.assertFalse(run.timed_out, run)
        self.assertNotEqual(run.status, 0, run)
        self.assertTrue(any(error in run.err for error in errors), run)


class StdinClosedTest(ConsumerTestCase):
    """STDIN_CLOSED: the tool closes its standard input at once; a consumer
    that then writes its input meets EPIPE."""

    N = 5

    def test_naive_consumer_dies_of_epipe(self):
        errors = {"py": ["BrokenPipeError"], "js": ["EPIPE"]}
        for language in LANGUAGES:
            with self.subTest(language):
                run = run_consumer("naive_stdin_closed", language, "STDIN_CLOSED", self.N,
                                   COPES_LIMIT)
                self.assert_dies_of(run, errors[language])

    def test_naive_bash_pipeline_fails_of_sigpipe(self):
        # The tool did its work; the pipeline's status is the writer's death.
        run = run_consumer("naive_stdin_closed", BASH, "STDIN_CLOSED", self.N, COPES_LIMIT)
        self.assertFalse(run.timed_out, run)
        self.assertEqual(run.status, 128 + signal.SIGPIPE, run)
        self.assertEqual(run.result()["bodies"], output_bodies(self.N))

    def test_careful_consumer_reads_every_message(self):
        for language in LANGUAGES + (BASH,):
            with self.subTest(language):
                run = run_consumer("careful_stdin_closed", language, "STDIN_CLOSED", self.N,
                                   COPES_LIMIT)
                self.assert_copes(run, output_bodies(self.N))


class StdinEchoTest(ConsumerTestCase):
    """STDIN_ECHO: the tool writes each input line back as it reads it. N
    lines of input ("input line <i>") are more than 1 MiB, far more than the
    two pipes between consumer and tool hold."""

    N = 65536
    # Long past the time the careful consumers take for the same N, so a
    # naive consumer still writing then is stuck, not slow.
    DEADLOCK_LIMIT = 3.0

    def test_input_is_more_than_the_pipes_hold(self):
        size = sum(len("input line %d\n" % i) for i in range(self.N))
        self.assertGreater(size, 1 << 20)

    def test_naive_consumer_deadlocks(self):
        for language in LANGUAGES:
            with self.subTest(language):
                run = run_consumer("naive_stdin_echo", language, "STDIN_ECHO", self.N,
                                   self.DEADLOCK_LIMIT)
                self.assertTrue(run.timed_out, run)
                # Stuck in the writing of its input, not anywhere else.
                self.assertIn("writing the input", run.err, run)
                self.assertNotIn("input written", run.err, run)

    def test_careful_consumer_gets_every_line_back(self):
        for language in LANGUAGES:
            with self.subTest(language):
                run = run_consumer("careful_stdin_echo", language, "STDIN_ECHO", self.N,
                                   COPES_LIMIT)
                self.assert_copes(run, ["input line %d" % i for i in range(self.N)])


class BufferedOutputTest(ConsumerTestCase):
    """BUFFERED_OUTPUT: the tool writes its output in blocks of 4096 bytes,
    cutting lines where the blocks end."""

    BLOCK = 4096
    # Both naive consumers read at most 64 KiB at once (os.read's size here,
    # and Node's read buffer), a whole number of blocks, and a pipe holds
    # whole blocks, as a write of a block goes in whole. With more than
    # 64 KiB of output, the first read cannot take it all and so ends where
    # a block ends: inside a line, whenever the reader is scheduled.
    READ_SIZE = 65536
    N = 1000

    def long_output(self, n):
        return subprocess.run([TOOL, "-nosyslog_on_start", "-a", "LONG_OUTPUT", "-b", str(n)],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              check=True).stdout

    def test_every_read_boundary_cuts_a_line(self):
        # The bytes are LONG_OUTPUT's; the blocks end inside lines.
        output = self.long_output(self.N)
        self.assertGreater(len(output), self.READ_SIZE)
        ends = set()
        position = 0
        for line in output.splitlines(keepends=True):
            position += len(line)
            ends.add(position)
        for boundary in range(self.BLOCK, self.READ_SIZE + 1, self.BLOCK):
            self.assertNotIn(boundary, ends)

    def test_naive_consumer_meets_a_cut_line(self):
        errors = {"py": ["JSONDecodeError"], "js": ["SyntaxError"]}
        for language in LANGUAGES:
            with self.subTest(language):
                run = run_consumer("naive_buffered_output", language, "BUFFERED_OUTPUT", self.N,
                                   COPES_LIMIT)
                self.assert_dies_of(run, errors[language])

    def test_careful_consumer_parses_every_message(self):
        for language in LANGUAGES:
            with self.subTest(language):
                run = run_consumer("careful_buffered_output", language, "BUFFERED_OUTPUT",
                                   self.N, COPES_LIMIT)
                self.assert_copes(run, output_bodies(self.N))


class HeldOutputTest(ConsumerTestCase):
    """DETACHED_HOLDS_OUTPUT and, for contrast, ORPHAN_HOLDS_OUTPUT: the tool
    writes "An output message: <n>." and exits at once, leaving a process
    that holds its output for n seconds; the consumers start it in a process
    group of their own and kill the group once it has exited."""

    # The naive consumer is given up on after GIVE_UP seconds, well before
    # the detached holder lets go N_NAIVE seconds after the start.
    N_NAIVE = 3
    GIVE_UP = 1.0
    # The consumers that end at once are run with a hold they must not wait
    # for: they end long before it is over, or they are killed at its end.
    N_LONG = 10

    def test_naive_consumer_waits_for_a_detached_holder(self):
        for language in LANGUAGES:
            with self.subTest(language):
                run = run_consumer("naive_detached_holds_output", language,
                                   "DETACHED_HOLDS_OUTPUT", self.N_NAIVE, self.GIVE_UP)
                self.assertTrue(run.timed_out, run)
                # The tool has exited and its group is killed; the end of
                # its output has not come.
                self.assertIn("group killed", run.err, run)
                self.assertEqual(run.out, "", run)

    def test_naive_bash_substitution_waits_for_the_holder(self):
        run = run_consumer("naive_detached_holds_output", BASH, "DETACHED_HOLDS_OUTPUT",
                           self.N_NAIVE, self.GIVE_UP)
        self.assertTrue(run.timed_out, run)
        self.assertEqual(run.out, "", run)

    def test_killing_the_group_ends_an_orphan_holder(self):
        for language in LANGUAGES:
            with self.subTest(language):
                run = run_consumer("naive_detached_holds_output", language,
                                   "ORPHAN_HOLDS_OUTPUT", self.N_LONG, self.N_LONG - 1)
                self.assert_copes(run, ["An output message: %d." % self.N_LONG])

    def test_careful_consumer_does_not_wait_for_the_end(self):
        for language in LANGUAGES + (BASH,):
            with self.subTest(language):
                run = run_consumer("careful_detached_holds_output", language,
                                   "DETACHED_HOLDS_OUTPUT", self.N_LONG, self.N_LONG - 1)
                self.assert_copes(run, ["An output message: %d." % self.N_LONG])


def main():
    global TOOL
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", required=True, help="the varnlet binary")
    args, rest = parser.parse_known_args()
    TOOL = os.path.abspath(args.tool)
    unittest.main(argv=[sys.argv[0]] + rest)


if __name__ == "__main__":
    main()
