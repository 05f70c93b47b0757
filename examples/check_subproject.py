#!/usr/bin/env python3
"""Builds examples/consumer on this source tree as a subproject, one way:
`subdirectory` (add_subdirectory of the tree) or `fetch` (FetchContent of a
local git clone of the tree, with what the work tree holds now committed in
it). Checks that the program works as the guide says, that the build made
no varnlet, and that installing the consumer installs only its own program.

usage: check_subproject.py subdirectory|fetch SOURCE_DIR WORK_DIR
"""
import os
import shutil
import subprocess
import sys

from checking import check_quiet, run

GIT = ["git", "-c", "user.name=orchard", "-c", "user.email=orchard@orchard.example",
       "-c", "init.defaultBranch=main", "-c", "commit.gpgsign=false"]


def clone_of(source, work):
    """A git repository in WORK/origin with the tree's files as they are now
    (tracked and new, build output and ignored files left out)."""
    origin = os.path.join(work, "origin")
    listed = subprocess.run(["git", "-C", source, "ls-files", "-z", "--cached", "--others",
                             "--exclude-standard"], stdout=subprocess.PIPE)
    if listed.returncode == 0:
        for name in listed.stdout.decode().split("\0"):
            path = os.path.join(source, name)
            if name and os.path.isfile(path):
                os.makedirs(os.path.dirname(os.path.join(origin, name)), exist_ok=True)
                shutil.copy2(path, os.path.join(origin, name))
    else:
        shutil.copytree(source, origin, ignore=shutil.ignore_patterns("build", ".git"))
    run(GIT + ["-C", origin, "init", "-q"])
    run(GIT + ["-C", origin, "add", "-A"])
    run(GIT + ["-C", origin, "commit", "-q", "-m", "snapshot"])
    commit = run(GIT + ["-C", origin, "rev-parse", "HEAD"]).strip()
    return origin, commit


def main():
    route, source, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    if route == "subdirectory":
        how = ["-DORCHARD_SOURCE_DIR=" + source]
    elif route == "fetch":
        origin, commit = clone_of(source, work)
        how = ["-DORCHARD_GIT_REPOSITORY=" + origin, "-DORCHARD_GIT_TAG=" + commit]
    else:
        raise SystemExit("unknown route " + route)
    build = os.path.join(work, "build")
    # No build type, so no optimisation: what is checked is how the tree
    # builds as a subproject, and the libraries compile in about half the
    # time.
    run(["cmake", "-S", os.path.join(source, "examples", "consumer"), "-B", build, "-G", "Ninja",
         "-DCMAKE_BUILD_TYPE="] + how)
    run(["cmake", "--build", build])
    failures = check_quiet(os.path.join(build, "quiet"))

    # Neither the tool nor the tree's tests are built, nor installed.
    prefix = os.path.join(work, "prefix")
    run(["cmake", "--install", build, "--prefix", prefix])
    for top in (build, prefix):
        for folder, _, files in os.walk(top):
            for name in files:
                path = os.path.join(folder, name)
                if (name == "varnlet" or name.endswith("_test")) and os.access(path, os.X_OK):
                    failures.append("made or installed: " + path)
    installed = sorted(os.path.relpath(os.path.join(folder, name), prefix)
                       for folder, _, files in os.walk(prefix) for name in files)
    if installed != [os.path.join("bin", "quiet")]:
        failures.append("installing the consumer installs more than its program: %s" % installed)

    for failure in failures:
        print("FAIL: " + failure, file=sys.stderr)
    if failures:
        print("%d failure(s)" % len(failures), file=sys.stderr)
        return 1
    print("subproject (%s): quiet built on the tree, without varnlet" % route)
    return 0


if __name__ == "__main__":
    sys.exit(main())
