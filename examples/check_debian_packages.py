#!/usr/bin/env python3
"""Builds the Debian packages of a build folder with CPack and checks them:
their names, descriptions, dependencies and file lists (the libraries in the
multiarch folder), that the tool's manual page formats, and that the
examples build on the unpacked liborchard-dev through the CMake package and
through pkg-config.

usage: check_debian_packages.py SOURCE_DIR BUILD_DIR WORK_DIR
"""
import glob
import os
import shutil
import subprocess
import sys

import check_examples
from checking import run



# For each package: fields it must have, and files it must hold (paths as
# dpkg-deb lists them).
# LIB stands for the multiarch library folder, e.g. usr/lib/x86_64-linux-gnu.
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
                  "./LIB/liborchard_flag.a", "./LIB/liborchard_grove.a",
                  "./LIB/liborchard_toollog.a", "./LIB/liborchard_build.a",
                  "./LIB/cmake/orchard/orchardConfig.cmake",
                  "./LIB/cmake/orchard/orchardConfigVersion.cmake",
                  "./LIB/cmake/orchard/orchardTargets.cmake",
                  "./LIB/cmake/orchard/orchard_build_stamps.cmake",
                  "./LIB/cmake/orchard/orchard_package.cmake",
                  "./LIB/cmake/orchard/orchard_syslog_on_start_default.cmake",
                  "./usr/include/orchard/base/toollog/syslog_default.h",
                  "./LIB/pkgconfig/orchard-flag.pc", "./LIB/pkgconfig/orchard-grove.pc",
                  # The testing component for the tests of tool authors.
                  "./usr/include/orchard/base/flag_testing/flag_saver.h",
                  "./usr/include/orchard/base/flag_testing/catch_exit.h",
                  "./LIB/liborchard_flag_testing.a",
                  "./LIB/pkgconfig/orchard-flag-testing.pc"],
        # Machinery and the tree's own test support stay in the tree.
        "absent": ["/internal/state.h", "testing.h", "testkit", "testing_support", "/bin/varnlet"],
    },
}


def main():
    source, build, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    multiarch = run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"]).strip()
    libdir = check_examples.install_libdir(build)
    failures = 0
    if libdir != "lib/" + multiarch:
        print("FAIL: the libraries install into %s, not lib/%s" % (libdir, multiarch),
              file=sys.stderr)
        failures += 1
    run(["cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", work])
    for name, want in EXPECTED.items():
        debs = glob.glob(os.path.join(work, name + "_*.deb"))
        if len(debs) != 1:
            print("FAIL: want one package %s, found %s" % (name, debs), file=sys.stderr)
            failures += 1
            continue
        deb = debs[0]
        depends = run(["dpkg-deb", "-f", deb, "Depends"])
        # The description: a summary line, then lines of running text, each
        # after exactly one blank (two would mean text shown as it is), and
        # no list separators.
        description = run(["dpkg-deb", "-f", deb, "Description"]).rstrip("\n").split("\n")
        for line in description[1:]:
            if not line.startswith(" ") or line.startswith("  ") or line.lstrip().startswith(";") \
                    or line.strip() == "":
                print("FAIL: %s's description has the line %r" % (name, line), file=sys.stderr)
                failures += 1
        if len(description) < 2 or description[0].startswith(";"):
            print("FAIL: %s's description: %r" % (name, description), file=sys.stderr)
            failures += 1
        files = [line.split()[-1] for line in run(["dpkg-deb", "-c", deb]).splitlines()]
        for dep in want["depends"]:
            if dep not in depends:
                print("FAIL: %s does not depend on %s: %s" % (name, dep, depends), file=sys.stderr)
                failures += 1
        for path in want["files"]:
            path = path.replace("./LIB/", "./usr/" + libdir + "/")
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
        if name == "liborchard-dev":
            # Both routes find the unpacked package under its /usr.
            root = os.path.join(work, "dev-root")
            run(["dpkg-deb", "-x", deb, root])
            examples = os.path.join(work, "examples")
            os.makedirs(examples)
            bins = check_examples.build_examples(source, os.path.join(root, "usr"), libdir,
                                                 examples)
            check_examples.check_programs(bins, examples)
            failures += len(check_examples.failures)
    if failures:
        print("%d failure(s)" % failures, file=sys.stderr)
        return 1
    print("debian packages: varnlet and liborchard-dev hold what they should; "
          "the examples build on liborchard-dev")
    return 0


if __name__ == "__main__":
    sys.exit(main())
