#!/usr/bin/env python3
"""Builds the Debian packages of a build folder with CPack and checks them:
their names, dependencies and file lists, and that the tool's manual page
formats.

usage: check_debian_packages.py BUILD_DIR WORK_DIR
"""
import glob
import os
import shutil
import subprocess
import sys

from checking import run



# For each package: fields it must have, and files it must hold (paths as
# dpkg-deb lists them).
EXPECTED = {
    "varnlet": {
        "depends": ["libc6"],
        "files": ["./usr/bin/varnlet", "./usr/share/man/man1/varnlet.1",
                  "./usr/share/varnlet/output-message.schema.json"],
    },
    "liborchard-dev": {
        "depends": ["libre2-dev", "libutf8proc-dev", "libfmt-dev"],
        "files": ["./usr/include/orchard/base/flag/flag.h",
                  "./usr/include/orchard/base/flag/value.h",
                  "./usr/include/orchard/base/grove/grove.h",
                  "./usr/include/orchard/base/build/link_stamp.h",
                  "./usr/include/orchard/platform/io/io.h",
                  "./usr/lib/liborchard_flag.a", "./usr/lib/liborchard_grove.a",
                  "./usr/lib/liborchard_toollog.a", "./usr/lib/liborchard_build.a",
                  "./usr/lib/cmake/orchard/orchardConfig.cmake",
                  "./usr/lib/cmake/orchard/orchardConfigVersion.cmake",
                  "./usr/lib/cmake/orchard/orchardTargets.cmake",
                  "./usr/lib/cmake/orchard/orchard_build_stamps.cmake",
                  "./usr/lib/cmake/orchard/orchard_package.cmake",
                  "./usr/lib/pkgconfig/orchard-flag.pc", "./usr/lib/pkgconfig/orchard-grove.pc",
                  # The testing component for the tests of tool authors.
                  "./usr/include/orchard/base/flag_testing/flag_saver.h",
                  "./usr/include/orchard/base/flag_testing/catch_exit.h",
                  "./usr/lib/liborchard_flag_testing.a",
                  "./usr/lib/pkgconfig/orchard-flag-testing.pc"],
        # Machinery and the tree's own test support stay in the tree.
        "absent": ["/internal/state.h", "testing.h", "testkit", "testing_support", "/bin/varnlet"],
    },
}


def main():
    build, work = sys.argv[1:3]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    run(["cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", work])
    failures = 0
    for name, want in EXPECTED.items():
        debs = glob.glob(os.path.join(work, name + "_*.deb"))
        if len(debs) != 1:
            print("FAIL: want one package %s, found %s" % (name, debs), file=sys.stderr)
            failures += 1
            continue
        deb = debs[0]
        depends = run(["dpkg-deb", "-f", deb, "Depends"])
        files = [line.split()[-1] for line in run(["dpkg-deb", "-c", deb]).splitlines()]
        for dep in want["depends"]:
            if dep not in depends:
                print("FAIL: %s does not depend on %s: %s" % (name, dep, depends), file=sys.stderr)
                failures += 1
        for path in want["files"]:
            if path not in files:
                print("FAIL: %s lacks %s" % (name, path), file=sys.stderr)
                failures += 1
        for part in want.get("absent", []):
            for path in files:
                if part in path:
                    print("FAIL: %s holds %s" % (name, path), file=sys.stderr)
                    failures += 1
        if name == "varnlet":
            root = os.path.join(work, "root")
            run(["dpkg-deb", "-x", deb, root])
            page = run(["man", "-l", os.path.join(root, "usr/share/man/man1/varnlet.1")],
                       env=dict(os.environ, MANPAGER="cat", MANWIDTH="80"))
            if "varnlet" not in page or "SYNOPSIS" not in page:
                print("FAIL: the manual page does not format:\n" + page, file=sys.stderr)
                failures += 1
            version = run([os.path.join(root, "usr/bin/varnlet"), "-nosyslog_on_start",
                           "-a", "SIMPLE_OUTPUT", "-b", "7"])
            if '"body":"An output message: 7."' not in version:
                print("FAIL: the packaged tool wrote " + version, file=sys.stderr)
                failures += 1
    if failures:
        print("%d failure(s)" % failures, file=sys.stderr)
        return 1
    print("debian packages: varnlet and liborchard-dev hold what they should")
    return 0


if __name__ == "__main__":
    sys.exit(main())
