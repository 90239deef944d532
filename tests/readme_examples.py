#!/usr/bin/env python3
"""Runs the README's examples of commands and compares what they print with what it shows.

An example is a fenced block whose first line starts with "$ ". In it, a line that starts with
"$ " is a command (continued on the next line while it ends with a backslash); the lines up to
the next command are what it prints, standard output and standard error together, as a pipe
gets them. The commands of one block run one after another in a shell, in a fresh temporary
folder, with the folder of the build under test (--bin) first on PATH; "build/release/bin/" and
"$PWD/build/release/bin" in a command name that folder, "examples/" the project's examples and
"/tmp/" the temporary folder, and all are mapped back in what the commands print.

A line "..." alone in a shown output stands for any number of lines, so that the README can
show the start of a long report.

Figures that vary from run to run are masked in both the README and the actual output before
they are compared (see MASKS): in a progress line with a rate,
    crosscheck: seed 7, 1000 of 1000 runs, 1650 runs/s, 0 s left
the rate and the time left become "#", and a row of such lines counts as its last one, so the
README may keep the real figures of one run.

    readme_examples.py --bin build/release/bin            checks, prints a diff per drift
    readme_examples.py --bin build/release/bin --update   writes the actual outputs into the
                                                          README instead (review: git diff)
"""

import argparse
import difflib
import os
import re
import subprocess
import sys
import tempfile

PROGRESS = re.compile(r"^crosscheck: seed \d+, \d+ of \d+ runs?, ")
MASKS = [(re.compile(r"(runs?, )[0-9.]+( runs/s, )[0-9.]+( s left)"), r"\1#\2#\3"),
         # growth: a point's time and memory, the noise floor, exponents, the fit's estimates,
         # and the same figures in its JSON.
         (re.compile(r"^(  \S+ +\d+) +[0-9.]+ m?s +[0-9.]+ [KMG]iB  "), r"\1 # # "),
         (re.compile(r"(noise floor |floor |reads the input and exits: )[0-9.]+ m?s"), r"\1#"),
         (re.compile(r"n\^[0-9]+\.[0-9]+"), "n^#"),
         (re.compile(r"(: n = )\d+( measured, about )\d+"), r"\1#\2#"),
         (re.compile(r'("seconds": )[0-9.]+(, "peak_kib": )\d+'), r"\1#\2#"),
         (re.compile(r'("exponent": )[0-9.]+(, "points": )\d+'), r"\1#\2#")]


def matches(expected, actual):
    """True when the masked lines agree, a "..." line of `expected` taking any lines."""
    expected, actual = masked(expected), masked(actual)
    if "..." not in expected:
        return expected == actual
    parts = [[]]
    for line in expected:
        if line == "...":
            parts.append([])
        else:
            parts[-1].append(line)
    first, last = parts[0], parts[-1]
    if actual[:len(first)] != first or len(actual) < len(first) + len(last):
        return False
    if last and actual[len(actual) - len(last):] != last:
        return False
    at, end = len(first), len(actual) - len(last)
    for part in parts[1:-1]:
        while at + len(part) <= end and actual[at:at + len(part)] != part:
            at += 1
        if at + len(part) > end:
            return False
        at += len(part)
    return True


def masked(lines):
    out = []
    for line in lines:
        for pattern, replacement in MASKS:
            line = pattern.sub(replacement, line)
        if PROGRESS.match(line) and out and PROGRESS.match(out[-1]):
            out[-1] = line
        else:
            out.append(line)
    return out


class Example:
    def __init__(self, command_lines, first_output_line):
        self.command_lines = command_lines  # as in the README, with "$ " and backslashes
        self.output_start = first_output_line  # index into the README's lines
        self.output_end = first_output_line

    def command(self):
        text = "\n".join(self.command_lines)
        return text[2:]


def examples_in(lines):
    """The blocks of examples: lists of Example, with the README line range of each output."""
    blocks = []
    i = 0
    while i < len(lines):
        if not lines[i].startswith("```"):
            i += 1
            continue
        start = i + 1
        end = start
        while end < len(lines) and not lines[end].startswith("```"):
            end += 1
        if start < end and lines[start].startswith("$ "):
            block = []
            j = start
            while j < end:
                if lines[j].startswith("$ "):
                    command = [lines[j]]
                    while command[-1].endswith("\\") and j + 1 < end:
                        j += 1
                        command.append(lines[j])
                    example = Example(command, j + 1)
                    block.append(example)
                elif block:
                    block[-1].output_end = j + 1
                j += 1
            blocks.append(block)
        i = end + 1
    return blocks


def run_block(block, bin_dir, examples_dir, readme_lines):
    """Runs the commands of one block; a list of (example, expected lines, actual lines)."""
    results = []
    environment = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""))
    with tempfile.TemporaryDirectory(prefix="readme-examples-") as folder:
        for example in block:
            command = example.command()
            command = command.replace("$PWD/build/release/bin", bin_dir)
            command = command.replace("build/release/bin/", bin_dir + "/")
            command = command.replace("examples/", examples_dir + "/")
            command = command.replace("/tmp/", folder + "/")
            done = subprocess.run(["bash", "-c", command], cwd=folder, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120,
                                  env=environment)
            text = done.stdout.decode("utf-8", "backslashreplace")
            text = text.replace(bin_dir + "/", "build/release/bin/").replace(folder + "/", "/tmp/")
            text = text.replace(examples_dir + "/", "examples/")
            actual = text.splitlines()
            expected = readme_lines[example.output_start:example.output_end]
            results.append((example, expected, actual))
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", required=True, help="folder of the programs under test")
    parser.add_argument("--readme", default=os.path.join(os.path.dirname(__file__), "..",
                                                         "README.md"))
    parser.add_argument("--update", action="store_true",
                        help="write the actual outputs into the README")
    args = parser.parse_args()
    bin_dir = os.path.abspath(args.bin)
    with open(args.readme, encoding="utf-8") as f:
        lines = f.read().split("\n")
    blocks = examples_in(lines)
    examples_dir = os.path.join(os.path.dirname(os.path.abspath(args.readme)), "examples")
    drifted = 0
    replacements = []
    for block in blocks:
        for example, expected, actual in run_block(block, bin_dir, examples_dir, lines):
            if not matches(expected, actual):
                drifted += 1
                replacements.append((example.output_start, example.output_end, actual))
                if not args.update:
                    print("README line %d: %s" % (example.output_start, example.command_lines[0]))
                    sys.stdout.writelines(
                        line + "\n" for line in difflib.unified_diff(
                            masked(expected), masked(actual), "README", "actual", lineterm=""))
    count = sum(len(block) for block in blocks)
    if args.update:
        for start, end, actual in sorted(replacements, reverse=True):
            lines[start:end] = actual
        with open(args.readme, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))
        print("%d of %d examples updated in %s" % (drifted, count, args.readme))
        return 0
    print("%d of %d examples differ from the README" % (drifted, count))
    return 1 if drifted or count == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
