#!/usr/bin/env python3
"""Checks that sources compile on their own, outside the test build's batches.

The test build compiles each target's sources in batches (unity build) and
with precompiled headers, which hide a file that uses a header it does not
include. This check configures a plain build folder (no batches, no
precompiled headers, no sanitizers) and compiles each chosen source with
-fsyntax-only, and each chosen project header in a unit that includes only
that header, with the flags of its target.

Which files:
  --all              every source and header of the project
  --since REV        the files changed since REV
  FILE ...           these files
  (default)          the files changed since the commit named in
                     .ci/plain-build-base (the last commit whose every file
                     was checked), or the last 30 commits when that commit
                     is not an ancestor of HEAD

After a clean --all run, write the checked commit into .ci/plain-build-base
so later runs check only what changed since.
"""

import argparse
import functools
import json
import os
import re
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SOURCE_DIRS = ("Common", "CorvaneCommonLibrary", "RtspClient", "DeviceClient", "CoreService",
               "QCoreServiceManager", "CorvaneMediaFramework", "CorvaneViewer", "CorvanePlayer",
               "tests", "bench")
SKIP_PREFIXES = ("tests/data/", "tests/fuzz/", "tests/peers/", "tests/emulator/", "cmake/")


def git(*args):
    return subprocess.run(["git", "-C", str(ROOT), *args], check=True, capture_output=True,
                          text=True).stdout


def wanted(path):
    if not path.endswith((".cpp", ".h")):
        return False
    if path.startswith(SKIP_PREFIXES) or not path.startswith(SOURCE_DIRS):
        return False
    return (ROOT / path).is_file()


def changed_files(since):
    names = git("diff", "--name-only", "--diff-filter=d", since, "HEAD").split()
    return sorted(p for p in set(names) if wanted(p))


def default_base():
    base_file = ROOT / ".ci" / "plain-build-base"
    if base_file.is_file():
        base = base_file.read_text().strip()
        ok = subprocess.run(["git", "-C", str(ROOT), "merge-base", "--is-ancestor", base, "HEAD"],
                            capture_output=True).returncode == 0
        if ok:
            return base
    count = int(git("rev-list", "--count", "HEAD").strip())
    return "HEAD~%d" % min(30, count - 1)


def configure(build_dir):
    args = ["cmake", "-S", str(ROOT), "-B", str(build_dir), "-G", "Ninja",
            "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DCORVANE_SANITIZE=OFF", "-DCORVANE_BUILD_TESTS=ON",
            "-DCORVANE_BUILD_BENCH=ON", "-DCORVANE_UNITY_BUILD=OFF", "-DCORVANE_PRECOMPILED_HEADERS=OFF",
            "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"]
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)


def load_commands(build_dir):
    entries = json.loads((build_dir / "compile_commands.json").read_text())
    commands = {}
    for entry in entries:
        source = Path(entry["file"]).resolve()
        try:
            rel = source.relative_to(ROOT).as_posix()
        except ValueError:
            continue
        argv = entry.get("arguments") or shlex.split(entry["command"])
        commands.setdefault(rel, (argv, entry["directory"]))
    return commands


def target_of(argv):
    """The CMake target a compile command belongs to (from its object path)."""
    out = argv[argv.index("-o") + 1] if "-o" in argv else ""
    parts = Path(out).parts
    for i, part in enumerate(parts):
        if part == "CMakeFiles" and i + 1 < len(parts) and parts[i + 1].endswith(".dir"):
            return parts[i + 1][:-4]
    return None


def syntax_only(argv):
    """The compile command without its launcher and output, checking syntax only."""
    argv = list(argv)
    while argv and ("ccache" in os.path.basename(argv[0]) or argv[0].endswith("cmake") or argv[0] in ("-E", "env")
                    or "=" in argv[0] and not argv[0].startswith("-")):
        argv.pop(0)
    result = []
    skip = False
    for arg in argv:
        if skip:
            skip = False
            continue
        if arg in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if arg in ("-c", "-MD", "-MMD"):
            continue
        result.append(arg)
    return result + ["-fsyntax-only"]


_include_cache = {}
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*["<]([^">]+)[">]', re.M)


def includes(source, name):
    if source not in _include_cache:
        try:
            text = (ROOT / source).read_text(errors="replace")
        except OSError:
            text = ""
        _include_cache[source] = {m.group(1).split("/")[-1] for m in INCLUDE_RE.finditer(text)}
    return name in _include_cache[source]


@functools.lru_cache(maxsize=None)
def project_headers():
    return tuple(p for p in git("ls-files", "*.h").split() if wanted(p))


def header_host(header, commands):
    """A source whose flags a header is checked with: its own .cpp, else the
    nearest source that includes it (its target has the header's include
    folders), else one beside it."""
    stem = header[:-2]
    if stem + ".cpp" in commands:
        return stem + ".cpp"
    # Sources that include it, or include a header that includes it.
    names = {os.path.basename(header)}
    users = []
    headers = project_headers()
    for _ in range(3):
        users = [p for p in commands if any(includes(p, n) for n in names)]
        if users:
            break
        names |= {os.path.basename(h) for h in headers if any(includes(h, n) for n in names)}
    if users:
        folder = os.path.dirname(header)
        users.sort(key=lambda p: (os.path.commonpath([folder, os.path.dirname(p)]) != folder, p))
        return users[0]
    folder = os.path.dirname(header)
    while folder:
        beside = sorted(p for p in commands if os.path.dirname(p) == folder)
        if beside:
            return beside[0]
        folder = os.path.dirname(folder)
    return None


def check(job):
    path, argv, directory, header = job
    if header:
        # A unit that includes only the header: the header must bring what it uses.
        argv = [a for a in argv if not a.endswith(".cpp")] + ["-x", "c++", "-"]
        text = '#include "%s"\n' % (ROOT / path)
        proc = subprocess.run(argv, cwd=directory, input=text, capture_output=True, text=True)
    else:
        proc = subprocess.run(argv, cwd=directory, capture_output=True, text=True)
    return path, proc.returncode, proc.stderr


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("files", nargs="*", help="check these files only")
    parser.add_argument("--all", action="store_true")
    parser.add_argument("--since")
    parser.add_argument("--build-dir", default=str(ROOT / "build" / "plain"))
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    args = parser.parse_args()

    if args.files:
        files = sorted(p for p in args.files if wanted(p))
        what = "as named"
    elif args.all:
        files = sorted(p for p in git("ls-files").split() if wanted(p))
        what = "every file"
    else:
        since = args.since or default_base()
        files = changed_files(since)
        what = "the files changed since %s" % since
    if not files:
        print("plain build check: no source or header changed since the last checked commit")
        return 0

    build_dir = Path(args.build_dir)
    configure(build_dir)
    commands = load_commands(build_dir)

    jobs = []
    skipped = []
    targets = set()
    for path in files:
        if path.endswith(".cpp"):
            if path not in commands:
                skipped.append(path)
                continue
            argv, directory = commands[path]
            targets.add(target_of(argv))
            jobs.append((path, syntax_only(argv), directory, False))
        else:
            host = header_host(path, commands)
            if host is None:
                skipped.append(path)
                continue
            argv, directory = commands[host]
            targets.add(target_of(argv))
            jobs.append((path, syntax_only(argv), directory, True))

    # Sources that include moc output need their target's generated files.
    # The generator runs directly: its build target would first build every
    # library the target links, i.e. a whole plain build.
    infos = {p.parent.name[:-len("_autogen.dir")]: p for p in build_dir.glob("**/CMakeFiles/*_autogen.dir/AutogenInfo.json")}
    for target in sorted(t for t in targets if t in infos):
        info = infos[target]
        # Sources the build generates (the compiled QML) are listed for moc
        # too but are made only by the build: stand-ins for the time moc
        # runs, removed after it (a later build then makes them).
        stand_ins = []
        for source in json.loads(info.read_text()).get("SOURCES", []):
            path = Path(source[0] if isinstance(source, list) else source)
            if build_dir.resolve() in path.resolve().parents and not path.exists():
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_text("")
                stand_ins.append(path)
        proc = subprocess.run(["cmake", "-E", "cmake_autogen", str(info), "RelWithDebInfo"],
                              cwd=str(info.parent.parent.parent), capture_output=True, text=True)
        for path in stand_ins:
            path.unlink()
        if proc.returncode != 0:
            print("plain build check: moc of %s failed:\n%s%s" % (target, proc.stdout[-4000:], proc.stderr[-4000:]))
            return 1

    print("plain build check: %d files (%s), %d jobs" % (len(jobs), what, args.jobs), flush=True)
    failed = []
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for path, code, err in pool.map(check, jobs):
            if code != 0:
                failed.append(path)
                print("---- %s does not compile on its own:\n%s" % (path, err), flush=True)
    for path in skipped:
        print("plain build check: no compile command for %s (not part of a target)" % path)
    if failed:
        print("plain build check: %d of %d files failed: %s" % (len(failed), len(jobs), " ".join(failed)))
        return 1
    print("plain build check: all %d files compile on their own" % len(jobs))
    return 0


if __name__ == "__main__":
    sys.exit(main())
