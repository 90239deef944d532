#!/usr/bin/env python3
"""Tests of packaging/check-names with a fake apt-file: small .deb files made here, and file
lists the test writes. No network is needed."""

import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

CHECK_NAMES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "packaging",
                           "check-names")

# The fake: "search -x PATTERN" prints the lines of $FAKE_LISTS whose path matches, and ends with
# 1 when none does, 3 when there are no lists; "update" copies $FAKE_MIRROR to $FAKE_LISTS, or
# fails as without network when there is no mirror.
FAKE_APT_FILE = textwrap.dedent("""\
    #!/usr/bin/env python3
    import os, re, shutil, sys
    lists, mirror = os.environ["FAKE_LISTS"], os.environ.get("FAKE_MIRROR", "")
    if sys.argv[1] == "update":
        if not os.path.exists(mirror):
            print("E: Failed to fetch Contents-amd64  Could not resolve 'deb.debian.org'")
            sys.exit(100)
        shutil.copy(mirror, lists)
        sys.exit(0)
    assert sys.argv[1:3] == ["search", "-x"]
    if not os.path.exists(lists):
        print('E: The cache is empty. You need to run "apt-file update" first.', file=sys.stderr)
        sys.exit(3)
    hits = [line for line in open(lists).read().splitlines()
            if re.search(sys.argv[3], line.split(": ", 1)[1])]
    print("\\n".join(hits), end="\\n" if hits else "")
    sys.exit(0 if hits else 1)
    """)

DEBIAN = "dpkg: /usr/bin/dpkg\ncoreutils: /bin/ls\ncoreutils: /usr/share/man/man1/ls.1.gz\n"

OURS = ["usr/bin/count_a", "usr/bin/count_b", "usr/share/man/man1/count_a.1.gz",
        "usr/share/man/man1/count_b.1.gz", "usr/share/doc/ours/README.md"]


class CheckNames(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="check-names-test-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.fake = self.path("apt-file")
        with open(self.fake, "w") as f:
            f.write(FAKE_APT_FILE)
        os.chmod(self.fake, 0o755)
        self.deb = self.make_deb("ours", OURS)

    def path(self, name):
        return os.path.join(self.folder, name)

    def make_deb(self, package, files):
        root = self.path(package)
        os.makedirs(os.path.join(root, "DEBIAN"))
        with open(os.path.join(root, "DEBIAN", "control"), "w") as f:
            f.write("Package: %s\nVersion: 1.0\nArchitecture: all\nMaintainer: A <a@example.org>\n"
                    "Description: a test package\n" % package)
        for name in files:
            os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
            open(os.path.join(root, name), "w").close()
        deb = root + ".deb"
        subprocess.run(["dpkg-deb", "--build", "--root-owner-group", root, deb], check=True,
                       stdout=subprocess.DEVNULL)
        return deb

    def check(self, lists=None, mirror=None, options=(), apt_file=None, deb=None):
        environment = dict(os.environ, APT_FILE=apt_file or self.fake,
                           FAKE_LISTS=self.path("lists"), FAKE_MIRROR=self.path("mirror"))
        for name, text in (("lists", lists), ("mirror", mirror)):
            if text is not None:
                with open(self.path(name), "w") as f:
                    f.write(text)
        return subprocess.run([CHECK_NAMES] + list(options) + [deb or self.deb],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              env=environment, timeout=60)

    def test_clashes(self):
        cases = [
            ("", []),
            ("ours: /usr/bin/count_a\nours: /usr/share/man/man1/count_a.1.gz\n", []),
            ("other: /usr/bin/count_a\n", ["clash: package other ships /usr/bin/count_a"]),
            ("other: /bin/count_b\n", ["clash: package other ships /bin/count_b"]),
            ("other: /usr/share/man/man1/count_b.1.gz\nother: /usr/bin/count_a\n",
             ["clash: package other ships /usr/bin/count_a",
              "clash: package other ships /usr/share/man/man1/count_b.1.gz"]),
            ("other: /usr/bin/count_abc\nother: /usr/bin/xcount_a\nother: /usr/sbin/count_a\n"
             "other: /usr/share/man/man8/count_a.8.gz\nother: /usr/share/doc/ours/README.md\n",
             []),
        ]
        for lists, clashes in cases:
            with self.subTest(lists=lists):
                done = self.check(lists=DEBIAN + lists)
                if not clashes:
                    self.assertEqual(done.returncode, 0, done.stderr)
                    self.assertEqual(done.stdout, "check-names: none of the 4 files of ours.deb in"
                                     " /usr/bin and /usr/share/man is shipped by another Debian"
                                     " package\n")
                    continue
                self.assertEqual(done.returncode, 1, done.stderr)
                self.assertEqual(done.stderr.splitlines(),
                                 ["check-names: " + clash for clash in clashes] +
                                 ["check-names: %d of the 4 files of ours.deb in /usr/bin and"
                                  " /usr/share/man clash" % len(clashes)])

    def test_a_name_that_is_a_pattern_matches_only_itself(self):
        deb = self.make_deb("plus", ["usr/bin/g++x", "usr/share/man/man1/g++x.1.gz"])
        done = self.check(lists=DEBIAN + "other: /usr/bin/gggx\nother: /usr/share/man/man1/"
                          "g++x.1.gz\n", deb=deb)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr.splitlines()[0],
                         "check-names: clash: package other ships /usr/share/man/man1/g++x.1.gz")

    def test_no_check_possible_says_so_in_one_line(self):
        cases = [
            ("no apt-file", dict(apt_file=self.path("nonesuch")), "is not installed"),
            ("no lists", {}, "apt-file has no file lists"),
            ("lists without dpkg", dict(lists="other: /usr/bin/x\n"),
             "lists do not hold /usr/bin/dpkg"),
            ("no network", dict(options=["--update"]), "apt-file update failed"),
            ("not a package", dict(deb=CHECK_NAMES, lists=DEBIAN), "is not a Debian package"),
        ]
        for name, arguments, message in cases:
            with self.subTest(name):
                if os.path.exists(self.path("lists")):
                    os.remove(self.path("lists"))
                done = self.check(**arguments)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stdout, "")
                self.assertEqual(len(done.stderr.splitlines()), 1, done.stderr)
                self.assertTrue(done.stderr.startswith("check-names: "), done.stderr)
                self.assertIn(message, done.stderr)

    def test_update_fetches_the_lists_first(self):
        done = self.check(mirror=DEBIAN + "other: /usr/bin/count_b\n", options=["--update"])
        self.assertEqual(done.returncode, 1)
        self.assertIn("clash: package other ships /usr/bin/count_b", done.stderr)


if __name__ == "__main__":
    unittest.main()
