#!/usr/bin/env python3
"""The manual pages and docs/programs.md state the same rules in the same words: every sentence of
the shared parts of the solvers' pages (man/*.part) stands in the doc as it stands in the page,
the example messages of a page are those of the doc, and every exit status that the pages of
crosscheck and instance_gen give (man/*.h2m) is in the doc's table. A sentence that holds a part filled in
per program (@PROGRAM@, @RECURSION@) is left to the message lists and to the doc's own text."""

import os
import re
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
DOC = os.path.join(ROOT, "docs", "programs.md")

# Each shared part, and the program whose messages the doc shows for it.
PARTS = {"tree-instance.part": "tree_count_pairs", "word.part": "preorder_greedy",
         "solver-limits.part": None}

ESCAPES = [(r"\(lq", '"'), (r"\(rq", '"'), (r"\-", "-"), (r"\e", "\\"), (r"\fB", ""),
           (r"\fI", ""), (r"\fR", "")]

# The pages that help2man makes, whose exit statuses the doc's table gives.
H2M_PAGES = ["crosscheck.h2m", "instance_gen.h2m"]


def roff_text(line):
    """A roff line as the reader sees it: font requests joined, escapes written out."""
    request = re.match(r"^\.(B|I|BR|IR|RB|BI|IB|RI)\s+(.*)$", line)
    if request:
        words = re.findall(r'"[^"]*"|\S+', request.group(2))
        words = [word.strip('"') for word in words]
        line = " ".join(words) if len(request.group(1)) == 1 else "".join(words)
    for escape, text in ESCAPES:
        line = line.replace(escape, text)
    return line


def page_rules(path):
    """(sentences, example messages) of a part: the sentences of its paragraphs, and the lines
    of its no-fill blocks."""
    paragraphs, messages = [[]], []
    lines = open(path, encoding="utf-8").read().splitlines()
    i = 0
    while i < len(lines):
        line = lines[i]
        if line == ".nf":
            i += 1
            while lines[i] != ".fi":
                if not lines[i].startswith("."):
                    messages.append(roff_text(lines[i]))
                i += 1
        elif re.match(r"^\.(SH|PP|TP|RS|RE)\b", line):
            paragraphs.append([])
            if line == ".TP":
                i += 1  # the tag of the item
        else:
            paragraphs[-1].append(roff_text(line))
        i += 1
    sentences = []
    for paragraph in paragraphs:
        text = " ".join(" ".join(paragraph).split())
        sentences += [s for s in re.split(r"(?<=\.)\s+(?=[A-Z+])", text) if s]
    return sentences, messages


def exit_statuses(path):
    """The (status, meaning) items of the [EXIT STATUS] section of a help2man include file."""
    lines = open(path, encoding="utf-8").read().split("[EXIT STATUS]\n", 1)[1]
    lines = lines.split("\n[", 1)[0].splitlines()
    items = []
    for i, line in enumerate(lines):
        if line == ".TP":
            text = []
            for following in lines[i + 2:]:
                if following.startswith(".") or not following:
                    break
                text.append(roff_text(following))
            items.append((roff_text(lines[i + 1]), " ".join(text).rstrip(";.")))
    return items


def normalized(text):
    """Text without markup, its blanks one space, in lower case."""
    text = text.replace("`", "").replace("**", "").replace("“", '"').replace("”", '"')
    text = re.sub(r"(?<!\w)\*([^*\s][^*]*)\*(?!\w)", r"\1", text)
    return " ".join(text.split()).lower()


def doc_messages(program):
    """The lines of the doc's fenced blocks that are messages of `program`."""
    text = open(DOC, encoding="utf-8").read()
    blocks = [block for block in re.findall(r"^```\n(.*?)^```$", text, re.S | re.M)
              if not block.startswith("$ ")]
    return [line for block in blocks for line in block.splitlines()
            if line.startswith(program + ": ")]


class PagesAndDocs(unittest.TestCase):
    def test_every_sentence_of_a_page_stands_in_the_doc(self):
        doc = normalized(open(DOC, encoding="utf-8").read())
        for part in PARTS:
            sentences, _ = page_rules(os.path.join(ROOT, "man", part))
            self.assertGreater(len(sentences), 2, part)
            for sentence in sentences:
                if "@" in sentence:
                    continue
                with self.subTest(part=part, sentence=sentence):
                    self.assertIn(normalized(sentence).rstrip("."), doc)

    def test_the_example_messages_are_the_same(self):
        for part, program in PARTS.items():
            if program is None:
                continue
            _, messages = page_rules(os.path.join(ROOT, "man", part))
            with self.subTest(part=part):
                self.assertEqual(sorted(m.replace("@PROGRAM@", program) for m in messages),
                                 sorted(doc_messages(program)))

    def test_every_exit_status_of_a_tool_stands_in_the_doc(self):
        doc = normalized(open(DOC, encoding="utf-8").read())
        for page in H2M_PAGES:
            statuses = exit_statuses(os.path.join(ROOT, "man", page))
            self.assertGreaterEqual(len(statuses), 3, page)
            for status, meaning in statuses:
                with self.subTest(page=page, status=status):
                    self.assertIn(normalized(meaning), doc)
                    self.assertIn(normalized(status), doc)

    def test_the_rules_are_read_as_a_reader_sees_them(self):
        cases = [
            (".BI \\ex HH", "\\xHH"),
            (".RB ( \"ulimit \\-v\" )", "(ulimit -v)"),
            (".IR n ,", "n,"),
            (".B +5", "+5"),
            ("cut short with \\(lq...\\(rq.", 'cut short with "...".'),
            ("a generator (\\fB\\-\\-generator\\fR) that fails", "a generator (--generator) that fails"),
        ]
        for line, text in cases:
            self.assertEqual(roff_text(line), text)


if __name__ == "__main__":
    unittest.main()
