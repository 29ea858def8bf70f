#!/usr/bin/env python3
"""The link check of the README and docs/ against a small tree of its own:
what resolves passes, a missing file, a missing anchor, a missing set-up
command and a page's link to a guide that is not there each fail, and links
in code or to the web are not followed.

Usage: links_pruefen_test.py path/to/links-pruefen.py"""
import pathlib
import subprocess
import sys
import tempfile
import unittest

PRUEFER = sys.argv.pop(1) if len(sys.argv) > 1 else "scripts/links-pruefen.py"

README = """# Omsi

![picture](docs/bild.png) <img src="docs/bild.png" alt="">
[guide](docs/guide.md), [its part](docs/guide.md#the-web-api-get-apistate),
[the second](docs/guide.md#twice-1), [here](#omsi), [web](https://example.org/x.md)

    ./run
    ./test

Code is not followed: `[no](nowhere.md)`

```
[no](nowhere-either.md)
```
"""

GUIDE = """# Guide
## The web API: `GET /api/state`
## Twice
## Twice
[back](../README.md#omsi), [gone](gone.md), [no part](#nothing), [ok](#twice)
"""


class LinkCheck(unittest.TestCase):
    def pruefen(self, readme, guide, seite='<a href="/docs/guide.md">g</a> <a href="/api/x">'):
        with tempfile.TemporaryDirectory() as wurzel:
            w = pathlib.Path(wurzel)
            (w / "docs").mkdir()
            (w / "docs" / "bild.png").write_bytes(b"\x89PNG")
            (w / "README.md").write_text(readme, encoding="utf-8")
            (w / "docs" / "guide.md").write_text(guide, encoding="utf-8")
            (w / "web" / "seiten").mkdir(parents=True)
            (w / "web" / "seiten" / "index.html").write_text(seite, encoding="utf-8")
            r = subprocess.run([sys.executable, PRUEFER, wurzel], capture_output=True, text=True)
            return r.returncode, r.stdout.splitlines()

    def test_what_resolves_passes_and_each_fault_is_named(self):
        status, zeilen = self.pruefen(README.replace("./test\n", "./testen\n"), GUIDE)
        self.assertEqual(status, 1)
        self.assertEqual(zeilen[-1], "10 passed, 3 failed")
        fehler = sorted(zeilen[:-1])
        self.assertEqual(len(fehler), 3, zeilen)
        self.assertTrue(fehler[0].startswith("README.md: the set-up command ./test"), fehler)
        self.assertTrue(fehler[2].startswith("docs/guide.md:5: broken link gone.md: no such file"))
        self.assertTrue(fehler[1].startswith("docs/guide.md:5: broken link #nothing: no heading"))

    def test_a_clean_tree_passes(self):
        status, zeilen = self.pruefen(README, GUIDE.replace("[gone](gone.md), [no part](#nothing), ", ""))
        self.assertEqual((status, zeilen), (0, ["11 passed, 0 failed"]))

    def test_a_page_linking_a_guide_that_is_not_there_fails(self):
        status, zeilen = self.pruefen(README, GUIDE.replace("[gone](gone.md), [no part](#nothing), ", ""),
                                      '<p>\n<a href="/docs/weg.md">gone</a></p>')
        self.assertEqual(status, 1)
        self.assertTrue(zeilen[0].startswith("web/seiten/index.html:2: broken link /docs/weg.md: no such file"), zeilen)


if __name__ == "__main__":
    unittest.main()
