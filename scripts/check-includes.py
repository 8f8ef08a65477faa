#!/usr/bin/env python3
"""Fails on a quoted include that does not name its file from the repository root.

Every library's include directory is the repository root, so "serial/link/LinkSession.h" says
which library an include reaches. An include that only resolves from the including file's own
folder (or from a library's folder) hides that, and one that resolves both ways is ambiguous.
Generated headers are included as "generated/NAME.h" from the build folder.
"""
import os
import re
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def tracked_sources():
    listed = subprocess.check_output(["git", "ls-files", "*.h", "*.cpp", "*.hpp"], text=True)
    return listed.split()


def problem(source, header):
    if header.startswith("generated/"):
        return None
    if ".." in header.split("/"):
        return "climbs out of its folder"
    if not os.path.isfile(header):
        return "does not name a file from the repository root"
    beside = os.path.normpath(os.path.join(os.path.dirname(source), header))
    if os.path.dirname(source) and os.path.isfile(beside) and beside != header:
        return f"also resolves beside the including file, to {beside}"
    return None


def main():
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    findings = []
    for source in tracked_sources():
        with open(source, encoding="utf-8") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if match:
                    reason = problem(source, match.group(1))
                    if reason:
                        findings.append(f'{source}:{number}: "{match.group(1)}" {reason}')
    for finding in findings:
        print(finding, file=sys.stderr)
    if findings:
        print("includes must name their library from the repository root", file=sys.stderr)
        return 1
    print("clean")
    return 0


if __name__ == "__main__":
    sys.exit(main())
