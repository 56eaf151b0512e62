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
OPTIONS = [bytes([3, 0, 0]), bytes([3, 1, 0]), bytes([0x08, 0x05, 4])]


def scripts(text):
    # Adjacent literals ("J..." "...") are one script.
    joined = re.sub(r'"\s*\n\s*"', '', text)
    for m in LITERAL.finditer(joined):
        s = bytes(m.group(1), 'utf-8').decode('unicode_escape')
        if s.startswith('--') or '/' in s[:1]:
            continue
        if NAMED.search(s) or re.match(r'^[A-Sa-s][0-9.{]', s):
            yield s.replace('{DUMP}', '')


def main():
    out = pathlib.Path('fuzz/seeds')
    out.mkdir(exist_ok=True)
    for old in out.iterdir():
        old.unlink()
    seen = set()
    for path in sorted(pathlib.Path('tests').rglob('*.cpp')):
        for s in scripts(path.read_text(encoding='utf-8')):
            if s in seen:
                continue
            seen.add(s)
            for options in OPTIONS:
                data = options + s.encode('latin-1', 'ignore')
                (out / hashlib.sha1(data).hexdigest()[:16]).write_bytes(data)
    print(f'{len(seen)} scripts, {len(seen) * len(OPTIONS)} seeds in {out}')


if __name__ == '__main__':
    main()
