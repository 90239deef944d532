#!/usr/bin/env python3
"""Runs the examples of commands in the README and the manual (docs/*.md) and compares what they
print with what the text shows.

An example is a fenced block whose first line starts with "$ ". In it, a line that starts with
"$ " is a command (continued on the next line while it ends with a backslash); the lines up to
the next command are what it prints, standard output and standard error together, as a pipe
gets them. The commands of one block run one after another in a shell, in a fresh temporary
folder, with the folder of the build under test (--bin) first on PATH. In a command,
"$PWD/build/release/bin" and a word that starts with "build/release/bin/" name that folder, one
that starts with "examples/" the project's examples and one that starts with "/tmp/" the
temporary folder; what the commands print is mapped back the same way. Both mappings are made in
one pass, so that a build or a checkout that lives under /tmp (or under any other folder) is
never rewritten a second time.

A line "..." alone in a shown output stands for any number of lines, so that the text can show
the start of a long report.

Figures that vary from run to run are masked in both the text and the actual output before
they are compared (see MASKS): in a progress line with a rate,
    crosscheck: seed 7, 1000 of 1000 runs, 1650 runs/s, 0 s left
the rate and the time left become "#", and a row of such lines counts as its last one, so the
text may keep the real figures of one run.

    readme_examples.py --bin build/release/bin            checks README.md and docs/*.md, and
                                                          prints FILE:LINE and a diff per drift
    readme_examples.py --bin build/release/bin --update   writes the actual outputs into the
                                                          files instead (review: git diff)
    readme_examples.py --bin DIR FILE...                  the examples of FILE... only
"""

import argparse
import difflib
import glob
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
         (re.compile(r"n\^[0-9]+\.[0-9]+( ± [0-9.]+)?"), "n^#"),
         # how many of a shape's points a timing puts above the noise floor
         (re.compile(r"(points above the floor \()\d+( of \d+\))"), r"\1#\2"),
         (re.compile(r"×[0-9.]+( ± [0-9.]+)?( per)"), r"×#\2"),
         (re.compile(r"(: n = )\d+( measured, about )\d+"), r"\1#\2#"),
         (re.compile(r'("seconds": )[0-9.]+(, "peak_kib": )\d+'), r"\1#\2#"),
         (re.compile(r'("exponent": )[0-9.]+(, "low": )[0-9.-]+(, "high": )[0-9.-]+(, "points": )\d+'),
          r"\1#\2#\3#\4#"),
         (re.compile(r'("base": )[0-9.]+(, "low": )[0-9.]+(, "high": )[0-9.]+(, "points": )\d+'),
          r"\1#\2#\3#\4#"),
         (re.compile(r'("cost": )[0-9.e+-]+'), r"\1#"),
         # slowest: the costs of the table and of the instance found, its ratio to the slowest
         # shape and the start it descends from, and the counter.
         (re.compile(r"^(\S+ +)[0-9.]+(e\d+ instructions| m?s| KiB)$"), r"\1#"),
         (re.compile(r"^(found: )[0-9.]+(e\d+)? (instructions|m?s|KiB), [0-9.]+x the slowest "
                     r"shape \(\S+\)(, after \d+ evaluations?), from .*$"), r"\1# \3, #x\4, #"),
         (re.compile(r"(; the slowest is )\S+$"), r"\1#"),
         (re.compile(r"(, counted by )(the hardware counter|valgrind)$"), r"\1#"),
         # slowest over sizes: a row of the table, the costliest shape and the instance's start.
         (re.compile(r"^(\d+ +)([0-9.]+(e[+-]\d+)?( m?s| KiB)? +)+.*$"), r"\1#"),
         (re.compile(r"(\(the costliest, )\S+,"), r"\1#,"),
         (re.compile(r"^(instance found at n = \d+, .*, from ).*:$"), r"\1#:")]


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
    def __init__(self, command_lines, first_line, first_output_line):
        self.command_lines = command_lines  # as in the text, with "$ " and backslashes
        self.first_line = first_line  # index into the file's lines
        self.output_start = first_output_line
        self.output_end = first_output_line

    def command(self):
        text = "\n".join(self.command_lines)
        return text[2:]


def examples_in(lines):
    """The blocks of examples: lists of Example, with the line range of each output."""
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
                    command, first = [lines[j]], j
                    while command[-1].endswith("\\") and j + 1 < end:
                        j += 1
                        command.append(lines[j])
                    example = Example(command, first, j + 1)
                    block.append(example)
                elif block:
                    block[-1].output_end = j + 1
                j += 1
            blocks.append(block)
        i = end + 1
    return blocks


# A word that names a shown path starts at the start of the command or after one of these.
WORD_START = r"(?<![^\s'\"=:,(<>|;&])"


def substitution(pairs, word_start):
    """A function that replaces, in one pass, every `old` of the (old, new) pairs by its `new`,
    the longest first; with `word_start`, an `old` that starts with a path character counts only
    at the start of a word."""
    table = dict(pairs)
    olds = sorted(table, key=len, reverse=True)
    pattern = re.compile("|".join(
        (WORD_START if word_start and old[0] != "$" else "") + re.escape(old) for old in olds))
    return lambda text: pattern.sub(lambda match: table[match.group(0)], text)


def command_substitution(bin_dir, examples_dir, folder):
    """What a shown command becomes when it runs."""
    return substitution([("$PWD/build/release/bin", bin_dir),
                         ("build/release/bin/", bin_dir + "/"),
                         ("examples/", examples_dir + "/"), ("/tmp/", folder + "/")], True)


def output_substitution(bin_dir, examples_dir, folder):
    """What an actual output becomes when it is compared with the shown one."""
    return substitution([(bin_dir + "/", "build/release/bin/"),
                         (examples_dir + "/", "examples/"), (folder + "/", "/tmp/")], False)


def run_block(block, bin_dir, examples_dir, lines):
    """Runs the commands of one block; a list of (example, expected lines, actual lines)."""
    results = []
    environment = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""))
    with tempfile.TemporaryDirectory(prefix="readme-examples-") as folder:
        to_command = command_substitution(bin_dir, examples_dir, folder)
        to_shown = output_substitution(bin_dir, examples_dir, folder)
        for example in block:
            done = subprocess.run(["bash", "-c", to_command(example.command())], cwd=folder,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, timeout=120, env=environment)
            actual = to_shown(done.stdout.decode("utf-8", "backslashreplace")).splitlines()
            expected = lines[example.output_start:example.output_end]
            results.append((example, expected, actual))
    return results


def check_file(path, shown_name, bin_dir, examples_dir, update):
    """Runs the examples of one file: (examples, drifted), the drifts printed as FILE:LINE and a
    diff, or written into the file with `update`."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    blocks = examples_in(lines)
    drifted = []
    for block in blocks:
        for example, expected, actual in run_block(block, bin_dir, examples_dir, lines):
            if matches(expected, actual):
                continue
            drifted.append((example.output_start, example.output_end, actual))
            if not update:
                print("%s:%d: %s" % (shown_name, example.first_line + 1, example.command_lines[0]))
                sys.stdout.writelines(
                    line + "\n" for line in difflib.unified_diff(
                        masked(expected), masked(actual), shown_name, "actual", lineterm=""))
    if update and drifted:
        for start, end, actual in sorted(drifted, reverse=True):
            lines[start:end] = actual
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))
    return sum(len(block) for block in blocks), len(drifted)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", required=True, help="folder of the programs under test")
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."),
                        help="the project's folder (README.md, docs/, examples/)")
    parser.add_argument("--update", action="store_true",
                        help="write the actual outputs into the files")
    parser.add_argument("files", nargs="*", help="default: README.md and docs/*.md of --root")
    args = parser.parse_args()
    bin_dir = os.path.abspath(args.bin)
    root = os.path.abspath(args.root)
    files = args.files or [os.path.join(root, "README.md")] + sorted(
        glob.glob(os.path.join(root, "docs", "*.md")))
    examples_dir = os.path.join(root, "examples")
    count = drifted = 0
    for path in files:
        shown_name = os.path.relpath(os.path.abspath(path), root)
        if shown_name.startswith(".."):
            shown_name = path
        in_file, drifted_in_file = check_file(path, shown_name, bin_dir, examples_dir,
                                              args.update)
        count += in_file
        drifted += drifted_in_file
    if args.update:
        print("%d of %d examples updated in %s" % (drifted, count, ", ".join(files)))
        return 0
    print("%d of %d examples differ from the text" % (drifted, count))
    return 1 if drifted or count == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
