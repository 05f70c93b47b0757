#!/usr/bin/env python3
"""A naive harness for a tool that leaves a process holding its output
(DETACHED_HOLDS_OUTPUT, ORPHAN_HOLDS_OUTPUT): starts the tool in a process
group of its own, waits for its exit status, kills the group to clean up,
and then reads the output to its end. A holder in the group dies with it
and the end comes at once; one in a session of its own outlives the kill,
and the end comes only when it lets go. Says on standard error when the
group is killed.

usage: naive_detached_holds_output.py TOOL SCENARIO N
"""
import json
import os
import signal
import subprocess
import sys

tool, scenario, n = sys.argv[1:]
child = subprocess.Popen([tool, "-nosyslog_on_start", "-a", scenario, "-b", n],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         start_new_session=True)
status = child.wait()
try:
    os.killpg(child.pid, signal.SIGKILL)
except ProcessLookupError:
    pass  # nobody left in the group
print("group killed", file=sys.stderr, flush=True)
bodies = [json.loads(line)["body"] for line in child.stdout]  # waits for the end
print(json.dumps({"status": status, "bodies": bodies}))
