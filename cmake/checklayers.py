#!/usr/bin/env python3
"""Checks every #include of src/ against the layer table (cmake/layers.txt).

usage: checklayers.py LAYERS SRC_DIR [QT_INCLUDE_DIR...]

A quoted include "folder/name.h" must name the file's own folder or one the
table allows; an angle include of a Qt Widgets header is refused in a core
folder. The Qt include folders are where the widget modules are looked up.
Exits 1 with one line per violation.
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc')
# Modules whose classes are widgets (or need them) beside the Qt*Widgets ones.
WIDGET_MODULES = {'QtWidgets', 'QtPrintSupport', 'QtCharts'}


def read_table(path):
    rows = {}
    order = []
    errors = []
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            if ':' not in line:
                errors.append(f'{path}:{number}: expected "folder [widgets] : folders"')
                continue
            head, allowed = line.split(':', 1)
            head = head.split()
            folder, flags = head[0], set(head[1:])
            unknown = flags - {'widgets'}
            if unknown:
                errors.append(f'{path}:{number}: unknown flag {" ".join(sorted(unknown))}')
            if folder in rows:
                errors.append(f'{path}:{number}: {folder} listed twice')
            deps = set(allowed.split())
            for dep in sorted(deps):
                if dep not in rows:
                    errors.append(f'{path}:{number}: {folder} names {dep}, which is not listed above it')
            rows[folder] = {'deps': deps, 'flags': flags}
            order.append(folder)
    return rows, order, errors


def widget_headers(qt_dirs):
    """Names of the headers of the widget modules, found below the Qt include root."""
    roots = set()
    for d in qt_dirs:
        for candidate in (d, os.path.dirname(d.rstrip('/'))):
            if os.path.isdir(os.path.join(candidate, 'QtWidgets')):
                roots.add(candidate)
    modules = set(WIDGET_MODULES)
    headers = set()
    for root in roots:
        for entry in os.listdir(root):
            if entry.startswith('Qt') and entry.endswith('Widgets'):
                modules.add(entry)
        for module in modules:
            path = os.path.join(root, module)
            if os.path.isdir(path):
                headers.update(os.listdir(path))
    return modules, headers, bool(roots)


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    layers, src = argv[1], argv[2]
    rows, _, errors = read_table(layers)
    modules, headers, found_qt = widget_headers(argv[3:])
    if not found_qt:
        errors.append('no QtWidgets folder among the Qt include folders given: cannot check widget headers')

    for dirpath, dirnames, filenames in os.walk(src):
        dirnames.sort()
        folder = os.path.relpath(dirpath, src).replace(os.sep, '/')
        sources = sorted(n for n in filenames if n.endswith(SOURCE_SUFFIXES))
        if not sources:
            continue
        row = rows.get(folder)
        if row is None:
            errors.append(f'src/{folder}: folder not in the layer table {layers}')
            continue
        for name in sources:
            path = os.path.join(dirpath, name)
            shown = f'src/{folder}/{name}'
            with open(path, encoding='utf-8', errors='replace') as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    kind, target = m.groups()
                    if kind == '"':
                        if '/' not in target:
                            continue  # beside the including file
                        to = target.rsplit('/', 1)[0]
                        if to != folder and to not in row['deps']:
                            errors.append(f'{shown}:{number}: {folder} may not include {target}')
                    else:
                        first = target.split('/', 1)[0]
                        is_widget = first in modules or ('/' not in target and target in headers)
                        if not is_widget or 'widgets' in row['flags']:
                            continue
                        errors.append(f'{shown}:{number}: core folder {folder} may not include the widget header <{target}>')

    for e in errors:
        print(e)
    if errors:
        print(f'{len(errors)} include(s) against the layer table')
        return 1
    print('every include follows the layer table')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
