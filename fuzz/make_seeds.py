#!/usr/bin/env python3
"""Writes the app fuzzer's seed corpus from the key scripts of the screen tests.

Every string literal in tests/ that reads as a key script (a menu letter
first, or a named key such as {ENTER}) becomes seeds: the script behind the
three option bytes of fuzz/app_harness.h, once on a plain colour machine
without ports, once with LPT1 present, and once on a monochrome adapter with
a port that fails midway. Run from the top of the tree: fuzz/make_seeds.py
"""
import hashlib
import pathlib
import re

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
NAMED = re.compile(r'\{(ESC|ENTER|BS|TAB|DEL|UP|DOWN|LEFT|RIGHT|HOME|END|PGUP|PGDN|S?-?F\d+|C-[A-Z])\}', re.I)
# The names the key script reader knows (src/host/key_script.cpp, src/host/keys.cpp).
KEY_NAME = re.compile(r'ESC|ENTER|BS|DELCHAR|TAB|DEL|UP|DOWN|LEFT|RIGHT|HOME|END|PGUP|PGDN|DUMP|WAIT|LBRACE'
                      r'|S-F(?:[1-9]|10|0[1-9])|F(?:[1-9]|10|0[1-9])|C-[A-Z]|KEY:[0-9A-F]{4}', re.I)
OPTIONS = [bytes([3, 0, 0]), bytes([3, 1, 0]), bytes([0x08, 0x05, 4]), bytes([0x23, 0x01, 0])]  # the last: --precise


def scripts(text):
    # Adjacent literals ("J..." "...") are one script.
    joined = re.sub(r'"\s*\n\s*"', '', text)
    for m in LITERAL.finditer(joined):
        s = bytes(m.group(1), 'utf-8').decode('unicode_escape')
        if s.startswith('--') or '/' in s[:1]:
            continue
        if NAMED.search(s) or re.match(r'^[A-Sa-s][0-9.{]', s):
            yield s.replace('{DUMP}', '')


def parses(s):
    """Whether the key script reader takes s: every character a key, every
    '{' closed by '}' around a name it knows. A literal that does not parse
    (a test of the reader's errors, a script built in pieces) plays nothing."""
    i = 0
    while i < len(s):
        c = ord(s[i])
        if s[i] == '{':
            close = s.find('}', i + 1)
            if close < 0 or not KEY_NAME.fullmatch(s[i + 1:close]):
                return False
            i = close + 1
            continue
        if not (0x20 <= c <= 0x7E or 1 <= c <= 0x1B or c == 0x7F):
            return False
        i += 1
    return True


def main():
    out = pathlib.Path('fuzz/seeds')
    out.mkdir(exist_ok=True)
    for old in out.iterdir():
        old.unlink()
    seen = set()
    for path in sorted(pathlib.Path('tests').rglob('*.cpp')):
        for s in scripts(path.read_text(encoding='utf-8')):
            if s in seen or not parses(s):
                continue
            seen.add(s)
            for options in OPTIONS:
                data = options + s.encode('latin-1', 'ignore')
                (out / hashlib.sha1(data).hexdigest()[:16]).write_bytes(data)
    print(f'{len(seen)} scripts, {len(seen) * len(OPTIONS)} seeds in {out}')


if __name__ == '__main__':
    main()
