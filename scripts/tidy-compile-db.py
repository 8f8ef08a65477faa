#!/usr/bin/env python3
"""Writes a copy of a build's compile_commands.json that clang-tidy can use.

The window's library is compiled with GCC's precompiled header; clang cannot read GCC's
precompiled file and fails on the forced include, so the copy drops it (every source includes
what it uses). Targets are compiled in batches (unity builds), whose generated files include
the sources: the copy has an entry for each source of a batch instead, with the batch's
command. Usage: tidy-compile-db.py BUILD_DIR OUT_DIR
"""
import json
import re
import shlex
import sys
from pathlib import Path

UNITY_INCLUDE = re.compile(r'^#include "([^"]+)"$', re.MULTILINE)


def without_precompiled_header(arguments):
    kept = [argument for argument in arguments if argument != "-Winvalid-pch"]
    # Drop the "-include <...>/cmake_pch.hxx" pair.
    result = []
    i = 0
    while i < len(kept):
        if kept[i] == "-include" and i + 1 < len(kept) and kept[i + 1].endswith("cmake_pch.hxx"):
            i += 2
            continue
        result.append(kept[i])
        i += 1
    return result


def sources_of_batches(entries):
    """Each batch's entry replaced by one for each source it includes."""
    result = []
    for entry in entries:
        batch = Path(entry["directory"], entry["file"])
        if batch.parent.name != "Unity":
            result.append(entry)
            continue
        for source in UNITY_INCLUDE.findall(batch.read_text()):
            copy = dict(entry, file=source)
            if "command" in copy:
                copy["command"] = copy["command"].replace(entry["file"], source)
            else:
                copy["arguments"] = [source if a == entry["file"] else a for a in copy["arguments"]]
            result.append(copy)
    return result


def main():
    build_dir, out_dir = Path(sys.argv[1]), Path(sys.argv[2])
    entries = sources_of_batches(json.loads((build_dir / "compile_commands.json").read_text()))
    for entry in entries:
        if "command" in entry:
            entry["command"] = shlex.join(without_precompiled_header(shlex.split(entry["command"])))
        else:
            entry["arguments"] = without_precompiled_header(entry["arguments"])
    out_dir.mkdir(parents=True, exist_ok=True)
    (out_dir / "compile_commands.json").write_text(json.dumps(entries, indent=1))


if __name__ == "__main__":
    main()
