#!/usr/bin/env python3
"""Builds the example programs against an installed copy of the libraries,
once through the CMake package and once through pkg-config, runs them,
checks what the pkg-config modules hand the compiler and that the installed
headers leave the name `fmt` to the program, and checks the guide
(doc/library.md) against them: every code block of the
guide is either a file of examples/ (shown whole, named on the line before
it) or a console transcript whose commands, run against the built examples,
print exactly what it shows.

usage: check_examples.py SOURCE_DIR BUILD_DIR WORK_DIR
"""
import os
import re
import subprocess
import sys

from checking import check_quiet, install_fresh, run

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "doc"))
import transcript  # noqa: E402  (the document checks' shared transcript reader)

failures = []


def fail(what):
    failures.append(what)
    print("FAIL: " + what, file=sys.stderr)



def install_libdir(build):
    """The build's CMAKE_INSTALL_LIBDIR, where its libraries install."""
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            if line.startswith("CMAKE_INSTALL_LIBDIR:"):
                return line.split("=", 1)[1].strip()
    raise SystemExit("no CMAKE_INSTALL_LIBDIR in " + build)


def build_examples(source, prefix, libdir, work):
    """Builds the examples in WORK on the libraries installed in PREFIX (with
    LIBDIR as their library folder): greet, notes, quiet, fetch, serve and report
    through the CMake package, greet through pkg-config. Returns the folders
    of the programs."""
    env = dict(os.environ)
    env["PKG_CONFIG_PATH"] = os.path.join(prefix, libdir, "pkgconfig")
    bins = {}
    for name in ("greet", "subcommands", "consumer", "fetch", "serve", "report"):
        out = os.path.join(work, name + "-cmake")
        run(["cmake", "-S", os.path.join(source, "examples", name), "-B", out, "-G", "Ninja",
             "-DCMAKE_BUILD_TYPE=Release", "-DCMAKE_PREFIX_PATH=" + prefix], env=env)
        run(["cmake", "--build", out], env=env)
        bins[name] = out
    run(["ctest", "--output-on-failure"], cwd=bins["greet"])
    pc = os.path.join(work, "greet-pkg-config")
    os.makedirs(pc)
    run(["bash", os.path.join(source, "examples", "greet", "build-with-pkg-config.sh"), pc], env=env)
    bins["greet-pkg-config"] = pc
    check_pkg_config(env)
    for failure in check_quiet(os.path.join(bins["consumer"], "quiet")):
        fail(failure)
    return bins


def check_pkg_config(env):
    """The modules leave the language standard to the user and hand the
    compiler nothing of a dependency's own build, while --libs links."""
    for module in ("orchard-flag", "orchard-grove", "orchard-platform-strconv"):
        cflags = run(["pkg-config", "--cflags", module], env=env).split()
        for flag in cflags:
            if flag.startswith("-std=") or flag.startswith("-D"):
                fail("pkg-config --cflags %s hands the compiler %s" % (module, flag))
    libs = run(["pkg-config", "--libs", "orchard-flag"], env=env).split()
    for want in ("-lorchard_flag", "-lre2", "-lutf8proc", "-lfmt"):
        if want not in libs:
            fail("pkg-config --libs orchard-flag lacks %s: %s" % (want, " ".join(libs)))


def shell(command, path_dirs, cwd):
    env = dict(os.environ)
    env["PATH"] = os.pathsep.join(path_dirs + [env.get("PATH", "")])
    result = subprocess.run(["sh", "-c", command + " 2>&1"], stdout=subprocess.PIPE, env=env,
                            cwd=cwd, text=True)
    return result.returncode, result.stdout


def check_programs(bins, work):
    """What the guide promises of every build, whatever the route."""
    for route in ("greet", "greet-pkg-config"):
        path = [bins[route]]
        status, xml = shell("greet -nosyslog_on_start -helpxml", path, work)
        for want in ("<file>main</file><name>name</name>", "<file>main</file><name>color</name>",
                     "<file>acme/words</file><name>greeting</name>",
                     "<type>color</type>", "<file>orchard/base/toollog</file>"):
            if want not in xml:
                fail("%s -helpxml lacks %s:\n%s" % (route, want, xml))
        for args, want_status in (("-help", 2), ("-nosyslog_on_start -times=x", 2),
                                  ("-nosyslog_on_start -color=blue", 2),
                                  ("-nosyslog_on_start -color=red", 0)):
            status, _ = shell("greet " + args, path, work)
            if status != want_status:
                fail("%s %s: exit status %d, not %d" % (route, args, status, want_status))
    same = [shell("greet -nosyslog_on_start " + a, [bins[r]], work)
            for a in ("-help", "-helpfull", "-greeting=Hi -times=2 -color=green")
            for r in ("greet", "greet-pkg-config")]
    for i in range(0, len(same), 2):
        if same[i] != same[i + 1]:
            fail("the two routes differ:\n%r\n%r" % (same[i], same[i + 1]))


def check_guide(source, bins, work):
    guide_path = os.path.join(source, "doc", "library.md")
    guide_lines = transcript.read_lines(guide_path)
    path = [bins["greet"], bins["subcommands"], bins["fetch"], bins["serve"], bins["report"]]
    count = 0
    for opening, language, first, block in transcript.markdown_blocks(guide_path):
        count += 1
        body = "".join(line + "\n" for line in block)
        # A block that shows a file names it in backquotes, alone on the line
        # two above the fence.
        named = None
        if opening >= 3 and guide_lines[opening - 2] == "":
            named = re.fullmatch(r"`([^`\n]+)`:", guide_lines[opening - 3])
        if named:
            name = named.group(1)
            try:
                text = open(os.path.join(source, name), encoding="utf-8").read()
            except OSError as e:
                fail("guide shows %s, which cannot be read: %s" % (name, e))
                continue
            if text != body:
                fail("guide's copy of %s differs from the file" % name)
            continue
        if language != "console":
            fail("guide code block %d is neither a named file nor a console transcript" % count)
            continue
        session = transcript.parse_session(guide_path, block, first)
        for failure in transcript.check_session(
                session, lambda command: shell(command, path, work)[1]):
            fail("guide: " + failure)
    if count == 0:
        fail("no code blocks found in the guide")


def check_headers_keep_names(prefix, work):
    """Every installed header but errorf.h (the one made to bring {fmt})
    compiles in one file with a global `fmt` of the program's own: no header
    drags {fmt}'s namespace into the program."""
    include = os.path.join(prefix, "include")
    headers = []
    for folder, _, names in os.walk(os.path.join(include, "orchard")):
        for name in names:
            if name.endswith(".h") and name != "errorf.h":
                headers.append(os.path.relpath(os.path.join(folder, name), include))
    if not headers:
        fail("no installed headers found in " + include)
        return
    program = os.path.join(work, "own_fmt.cc")
    with open(program, "w", encoding="utf-8") as out:
        for header in sorted(headers):
            out.write('#include "%s"\n' % header)
        out.write("\n// A name of the program's own, which no header may take.\n"
                  "int fmt = 0;\n\nint main() { return fmt; }\n")
    compiled = subprocess.run(["c++", "-std=c++20", "-fsyntax-only", "-I", include, program],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if compiled.returncode != 0:
        fail("the installed headers take the name fmt from the program:\n" + compiled.stdout)


def main():
    source, build, work = sys.argv[1:4]
    # A blank in the prefix, which the CMake package and the pkg-config
    # script must both take.
    prefix = install_fresh(build, work, "install prefix")
    check_headers_keep_names(prefix, work)
    bins = build_examples(source, prefix, install_libdir(build), work)
    check_programs(bins, work)
    check_guide(source, bins, work)
    if failures:
        print("%d failure(s)" % len(failures), file=sys.stderr)
        return 1
    print("examples: built both routes, programs and guide agree")
    return 0


if __name__ == "__main__":
    sys.exit(main())
