"""What the example and package checks share."""
import os
import shutil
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


def install_fresh(build, work, name="prefix"):
    """Empties WORK and installs the build BUILD into WORK/NAME, which it
    returns."""
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    prefix = os.path.join(work, name)
    run(["cmake", "--install", build, "--prefix", prefix])
    return prefix


def check_quiet(quiet):
    """Checks the program of examples/consumer at path `quiet`, however it was
    built: its library's flag, declared in a file that nothing calls, is
    there; its launch logger is off by default, shown so and honoured, and
    the command line can still turn it on. Returns the failures."""
    failures = []

    def result(args):
        r = subprocess.run([quiet] + args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           text=True)
        return r.returncode, r.stdout

    for args, want_status, wants in (
            (["-helpfull"], 2, ['  -extra_mode="off": how the extra plugin runs\n',
                                "  -syslog_on_start=false: syslog() on program start-up.  "]),
            (["-helpxml"], 2, ["<file>acme/plugins</file><name>extra_mode</name>",
                               "<name>syslog_on_start</name><meaning>syslog() on program "
                               "start-up.  We collect these logs to identify used (vs obsolete) "
                               "binaries</meaning><default>false</default>"
                               "<current>false</current><type>bool</type>"]),
            (["-syslog_on_start=true", "-helpxml"], 2,
             ["<default>false</default><current>true</current><type>bool</type>"]),
            (["-extra_mode=x", "-name=q"], 0, ["q: 1 plugin(s), syslog_on_start=false\n"])):
        status, out = result(args)
        if status != want_status:
            failures.append("quiet %s: exit status %d, not %d:\n%s"
                            % (" ".join(args), status, want_status, out))
        for want in wants:
            if want not in out:
                failures.append("quiet %s does not print %r:\n%s" % (" ".join(args), want, out))
    return failures
