#!/usr/bin/env python3
"""A careful harness for STDIN_ECHO: communicate() writes the input while
it reads the output, so neither pipe stays full.

usage: careful_stdin_echo.py TOOL SCENARIO N
"""
import json
import subprocess
import sys

tool, scenario, n = sys.argv[1:]
child = subprocess.Popen([tool, "-nosyslog_on_start", "-a", scenario, "-b", n],
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL)
out, _ = child.communicate("".join("input line %d\n" % i for i in range(int(n))).encode())
bodies = [json.loads(line)["body"] for line in out.splitlines()]
print(json.dumps({"status": child.returncode, "bodies": bodies}))
