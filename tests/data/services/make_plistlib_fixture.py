#!/usr/bin/env python3
# Writes plistlib_fixture.plist with Python's own property-list writer, an implementation that shares
# nothing with ours. The reader test expects exactly these values; keep both in step.
import os
import plistlib

value = {
    "name": "Kelvane",
    "empty": "",
    "spaces": "   ",
    "markup": "<a href=\"x\">&amp;</a> 'quoted'",
    "unicode": "\u4e2d\u6587 \u65e5\u672c\u8a9e caf\u00e9",
    "multiline": "first line\nsecond line\n",
    "zero": 0,
    "negative": -42,
    "big": 2 ** 40,
    "half": 0.5,
    "tiny": -1.25e-10,
    "whole real": 3.0,
    "yes": True,
    "no": False,
    "frames": [
        {"frame": "{{0,0},{32,32}}", "rotated": False},
        {"frame": "{{32,0},{16,48}}", "rotated": True},
    ],
    "nested": {"levels": [1, 2, [3, [4]]], "inner": {"deep": "bottom"}},
    "empty array": [],
    "empty dict": {},
}

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "plistlib_fixture.plist"), "wb") as f:
    plistlib.dump(value, f, fmt=plistlib.FMT_XML, sort_keys=True)
