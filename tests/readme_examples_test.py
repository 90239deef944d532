#!/usr/bin/env python3
"""Tests of readme_examples.py on a small project of its own: a README.md and a docs/ page with
examples, and a folder of fake programs. Everything lives in a fresh folder under /tmp, so the
build, the checkout and the examples' own /tmp/ all share that prefix."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import readme_examples  # noqa: E402

RUNNER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "readme_examples.py")

README = """\
# A project

```
$ mkdir /tmp/kept && build/release/bin/where /tmp/kept
build/release/bin/where /tmp/kept
$ ls /tmp/ && cat examples/one.txt
kept
one
```
"""

PAGE = """\
# A page

Text before.

```
$ export PATH=$PWD/build/release/bin:$PATH
$ where examples/one.txt \\
    build/release/bin/x
build/release/bin/where examples/one.txt build/release/bin/x
$ echo {last}
{last}
```
"""


class Substitutions(unittest.TestCase):
    BIN = "/tmp/co/build/release/bin"
    EXAMPLES = "/tmp/co/examples"
    FOLDER = "/tmp/readme-examples-x"

    def test_each_shown_word_is_mapped_once(self):
        to_command = readme_examples.command_substitution(self.BIN, self.EXAMPLES, self.FOLDER)
        cases = [
            ("build/release/bin/crosscheck --corpus /tmp/kept",
             self.BIN + "/crosscheck --corpus " + self.FOLDER + "/kept"),
            ("export PATH=$PWD/build/release/bin:$PATH", "export PATH=" + self.BIN + ":$PATH"),
            ("--generator 'examples/a.sh {seed}'", "--generator '" + self.EXAMPLES + "/a.sh {seed}'"),
            ("cat kept/examples/x /var/tmp/y", "cat kept/examples/x /var/tmp/y"),
        ]
        for shown, run in cases:
            self.assertEqual(to_command(shown), run)

    def test_actual_paths_are_mapped_back_once(self):
        to_shown = readme_examples.output_substitution(self.BIN, self.EXAMPLES, self.FOLDER)
        self.assertEqual(
            to_shown(self.BIN + "/crosscheck " + self.FOLDER + "/kept " + self.EXAMPLES + "/a"),
            "build/release/bin/crosscheck /tmp/kept examples/a")


class Runs(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="readme-examples-test-", dir="/tmp")
        self.addCleanup(subprocess.run, ["rm", "-rf", self.folder])
        self.root = os.path.join(self.folder, "checkout")
        bin_dir = os.path.join(self.root, "build", "release", "bin")
        os.makedirs(bin_dir)
        os.makedirs(os.path.join(self.root, "docs"))
        os.makedirs(os.path.join(self.root, "examples"))
        self.write("examples/one.txt", "one\n")
        self.write("build/release/bin/where", "#!/bin/sh\necho \"$0\" \"$@\"\n")
        os.chmod(os.path.join(bin_dir, "where"), 0o755)
        # The build reached through a link in another folder under /tmp.
        self.bin_link = os.path.join(self.folder, "bin-link")
        os.symlink(bin_dir, self.bin_link)
        self.write("README.md", README)

    def write(self, name, text):
        with open(os.path.join(self.root, name), "w", encoding="utf-8") as f:
            f.write(text)

    def run_examples(self, *options):
        return subprocess.run([sys.executable, RUNNER, "--bin", self.bin_link, "--root", self.root]
                              + list(options), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True, timeout=60)

    def test_examples_pass_when_everything_lives_under_tmp(self):
        self.write("docs/page.md", PAGE.format(last="last"))
        done = self.run_examples()
        self.assertEqual(done.stdout, "0 of 5 examples differ from the text\n")
        self.assertEqual(done.returncode, 0)

    def test_a_drift_in_a_page_names_its_file_and_line(self):
        self.write("docs/page.md", PAGE.format(last="last"))
        page = os.path.join(self.root, "docs", "page.md")
        with open(page, encoding="utf-8") as f:
            text = f.read()
        with open(page, "w", encoding="utf-8") as f:
            f.write(text.replace("$ echo last\nlast", "$ echo last\nfirst"))
        done = self.run_examples()
        self.assertEqual(done.returncode, 1)
        self.assertTrue(done.stdout.startswith("docs/page.md:10: $ echo last\n"), done.stdout)
        self.assertIn("-first\n+last\n", done.stdout)
        self.assertTrue(done.stdout.endswith("1 of 5 examples differ from the text\n"))

    def test_update_writes_the_actual_output_into_the_page(self):
        self.write("docs/page.md", PAGE.format(last="last").replace("\nlast\n", "\nfirst\n"))
        self.assertEqual(self.run_examples("--update").returncode, 0)
        with open(os.path.join(self.root, "docs", "page.md"), encoding="utf-8") as f:
            self.assertEqual(f.read(), PAGE.format(last="last"))
        self.assertEqual(self.run_examples().returncode, 0)

    def test_no_example_at_all_fails(self):
        self.write("README.md", "# Nothing to run\n")
        done = self.run_examples()
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stdout, "0 of 0 examples differ from the text\n")


if __name__ == "__main__":
    unittest.main()
