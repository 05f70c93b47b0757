#!/usr/bin/env python3
"""A careful harness for a tool that leaves a process holding its output:
as the naive one, but once it has the exit status it reads what is left
with a deadline and then closes its end, instead of waiting for the end of
the output, which a process the harness cannot kill may put off.

usage: careful_detached_holds_output.py TOOL SCENARIO N
"""
import json
import os
import select
import signal
import subprocess
import sys
import time

DEADLINE_SECONDS = 0.5

tool, scenario, n = sys.argv[1:]
child = subprocess.Popen([tool, "-nosyslog_on_start", "-a", scenario, "-b", n],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         start_new_session=True)
status = child.wait()
try:
    os.killpg(child.pid, signal.SIGKILL)
except ProcessLookupError:
    pass  # nobody left in the group
out = b""
fd = child.stdout.fileno()
deadline = time.monotonic() + DEADLINE_SECONDS
while (left := deadline - time.monotonic()) > 0:
    if not select.select([fd], [], [], left)[0]:
        break
    chunk = os.read(fd, 65536)
    if not chunk:
        break
    out += chunk
child.stdout.close()
bodies = [json.loads(line)["body"] for line in out.splitlines()]
print(json.dumps({"status": status, "bodies": bodies}))
