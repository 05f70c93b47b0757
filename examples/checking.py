"""What the example and package checks share."""
import subprocess
import sys


def run(cmd, **kw):
    """Runs `cmd` and returns what it printed (both streams); ends the check
    with the output and the command when it fails."""
    result = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kw)
    if result.returncode != 0:
        print(result.stdout, file=sys.stderr)
        raise SystemExit("command failed (%d): %s" % (result.returncode, " ".join(cmd)))
    return result.stdout
