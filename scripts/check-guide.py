#!/usr/bin/env python3
"""Checks that every code block of docs/guide.md is what the examples build
and run, so that the guide cannot drift from the code.

Each fenced block of the guide is one of these:

* preceded by ``<!-- file: PATH -->``: a part of the file PATH (relative to
  the source tree); all such blocks of one file, in the order of the guide,
  are the whole file;
* preceded by ``<!-- from: PATH -->``: consecutive whole lines of PATH;
* preceded by ``<!-- build -->``: an ``sh`` or ``console`` block as below
  that needs the tool built here on the installed framework, run with
  ``--build`` only;
* ``sh``: commands run before the transcripts that follow them; they must
  succeed;
* ``console``: a transcript. Each line that begins with "$ " is a command
  (a line ending in "<<'EOF'" takes the lines up to "EOF" with it); the
  lines after it, up to the next command, are its output, standard output
  and standard error together, compared line by line without trailing
  blanks. A command must succeed unless it shows its exit status with "$?".

Commands run one after the other with ``sh`` in the home directory of a
fresh user (HOME is a new directory; the path of the scratch directory
above it is removed from outputs, so that HOME reads /home/me), with
``~/.local/bin`` first on PATH, a fixed terminal width and no colour
settings. The home directory holds ``build`` (the framework's build
directory), ``examples`` (this tree's examples) and, without ``--build``,
``build-notes`` (the directory of the tool given with ``--tool``).

  check-guide.py --files                  compare the file blocks only
  check-guide.py --build BUILD_DIR        build the tool on the framework
                                          installed from BUILD_DIR, then run
  check-guide.py --tool NOTES_PROGRAM     run with a tool built elsewhere

With --verbose every command is printed with its output as it runs.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GUIDE = os.path.join(ROOT, "docs", "guide.md")
MARKER = re.compile(r"^<!-- (file|from): (\S+) -->$")
FENCE = re.compile(r"^```(\S*)$")


class Block:
    def __init__(self, line, lang, marker, text):
        self.line = line  # of the opening fence, counted from 1
        self.lang = lang
        self.marker = marker  # (kind, path), "build" or None
        self.text = text


def read_blocks(path):
    blocks = []
    lines = open(path, encoding="utf-8").read().split("\n")
    i = 0
    marker = None
    while i < len(lines):
        line = lines[i]
        m = MARKER.match(line)
        if m:
            marker = (m.group(1), m.group(2))
        elif line == "<!-- build -->":
            marker = "build"
        fence = FENCE.match(line)
        if fence:
            start = i
            i += 1
            body = []
            while i < len(lines) and lines[i] != "```":
                body.append(lines[i])
                i += 1
            if i == len(lines):
                sys.exit(f"{path}:{start + 1}: code block without end")
            blocks.append(Block(start + 1, fence.group(1), marker, "\n".join(body) + "\n"))
            marker = None
        elif line.strip() and not m and line != "<!-- build -->":
            marker = None
        i += 1
    return blocks


def check_files(blocks):
    failures = []
    whole = {}
    for b in blocks:
        if not isinstance(b.marker, tuple):
            continue
        kind, rel = b.marker
        text = open(os.path.join(ROOT, rel), encoding="utf-8").read()
        if kind == "file":
            whole.setdefault(rel, []).append(b)
        elif ("\n" + b.text) not in ("\n" + text):
            failures.append(f"guide.md:{b.line}: not consecutive whole lines of {rel}")
    for rel, parts in whole.items():
        text = open(os.path.join(ROOT, rel), encoding="utf-8").read()
        if "".join(p.text for p in parts) != text:
            failures.append(f"guide.md:{parts[0].line}: the blocks of {rel} are not the whole file")
    for b in blocks:
        if not isinstance(b.marker, tuple) and b.lang not in ("sh", "console"):
            failures.append(f"guide.md:{b.line}: a {b.lang or 'plain'} block that nothing checks")
    return failures


def commands_of(transcript):
    """(command, expected output) pairs of a console block."""
    pairs = []
    lines = transcript.rstrip("\n").split("\n")
    i = 0
    while i < len(lines):
        if not lines[i].startswith("$ "):
            raise ValueError(f"output before the first command: {lines[i]!r}")
        command = lines[i][2:]
        i += 1
        if command.endswith("<<'EOF'"):
            while i < len(lines) and lines[i] != "EOF":
                command += "\n" + lines[i]
                i += 1
            command += "\nEOF"
            i += 1
        output = []
        while i < len(lines) and not lines[i].startswith("$ "):
            output.append(lines[i])
            i += 1
        pairs.append((command, "".join(line + "\n" for line in output)))
    return pairs


def plain_lines(text):
    """The lines of a text without trailing blanks, which a transcript
    cannot show (a prompt ends in one), and with an end on the last line."""
    return [line.rstrip() for line in text.splitlines()]


class Sandbox:
    def __init__(self, work, build_dir, tool):
        self.work = work
        self.home = os.path.join(work, "home", "me")
        os.makedirs(os.path.join(self.home, ".local", "bin"))
        os.symlink(os.path.join(ROOT, "examples"), os.path.join(self.home, "examples"))
        if build_dir:
            os.symlink(os.path.abspath(build_dir), os.path.join(self.home, "build"))
        if tool:
            os.symlink(os.path.dirname(os.path.abspath(tool)), os.path.join(self.home, "build-notes"))
        self.env = {
            "HOME": self.home,
            "USER": "me",
            "LOGNAME": "me",
            "PATH": os.path.join(self.home, ".local", "bin") + ":/usr/local/bin:/usr/bin:/bin",
            "LANG": "C.UTF-8",
            "TZ": "UTC",
            "COLUMNS": "80",
        }

    def run(self, command):
        result = subprocess.run(["sh", "-c", command], cwd=self.home, env=self.env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT)
        return result.returncode, result.stdout.decode("utf-8", "replace").replace(self.work, "")


def run_blocks(blocks, sandbox, with_build, verbose):
    failures = []
    for b in blocks:
        if isinstance(b.marker, tuple) or (b.marker == "build" and not with_build):
            continue
        if b.lang == "sh":
            code, out = sandbox.run(b.text)
            if verbose:
                print(f"guide.md:{b.line}:\n{b.text}{out}", end="", flush=True)
            if code != 0:
                failures.append(f"guide.md:{b.line}: the commands failed ({code}):\n{out}")
                break
        elif b.lang == "console":
            for command, expected in commands_of(b.text):
                code, out = sandbox.run(command)
                if verbose:
                    print(f"guide.md:{b.line}: $ {command}\n{out}", end="", flush=True)
                if code != 0 and "$?" not in command:
                    failures.append(f"guide.md:{b.line}: $ {command}\nexit status {code}:\n{out}")
                elif plain_lines(out) != plain_lines(expected):
                    failures.append(f"guide.md:{b.line}: $ {command}\nexpected:\n{expected}"
                                    f"got:\n{out}")
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    mode = parser.add_mutually_exclusive_group(required=True)
    mode.add_argument("--files", action="store_true")
    mode.add_argument("--build", metavar="BUILD_DIR")
    mode.add_argument("--tool", metavar="NOTES_PROGRAM")
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()

    blocks = read_blocks(GUIDE)
    failures = check_files(blocks)
    if not failures and not args.files:
        work = tempfile.mkdtemp(prefix="guide-")
        try:
            sandbox = Sandbox(work, args.build, args.tool)
            failures = run_blocks(blocks, sandbox, args.build is not None, args.verbose)
        finally:
            shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print(f, file=sys.stderr)
    if failures:
        sys.exit(1)
    print(f"The guide's {len(blocks)} code blocks are as the examples build and run.")


if __name__ == "__main__":
    main()
