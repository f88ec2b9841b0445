#!/usr/bin/env python3
"""Start-up of kvomvwin beside a bare Qt window of the same shape.

usage: compare.py BUILD_DIR [RUNS]   (under an X server: xvfb-run -a ...)

Starts the two programs alternately RUNS times (9 by default; one unmeasured
start of each first), each with MOVARA_STARTUP_PROBE=1, which makes it print
the moment its main window was first exposed and painted, its CPU time and
its resident memory then, and end. Wall time counts from just before the
process is started. Prints the medians, the ratios and the goals beside them.
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

GOALS = {'wall': 1.25, 'cpu': 1.25, 'rss': 1.5}


def start(program, env, work):
    # A fresh runtime folder each start: the probe ends the process without
    # the usual clean-up, and a stale single-instance lock is not start-up.
    env = dict(env, XDG_RUNTIME_DIR=tempfile.mkdtemp(dir=work))
    os.chmod(env['XDG_RUNTIME_DIR'], 0o700)
    t0 = time.time_ns()
    out = subprocess.run([program], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         timeout=120, check=False).stdout.decode(errors='replace')
    for line in out.splitlines():
        if line.startswith('startup-probe '):
            fields = dict(f.split('=', 1) for f in line.split()[1:])
            return {'wall': (int(fields['exposed_ns']) - t0) / 1e9,
                    'cpu': int(fields['cpu_ns']) / 1e9,
                    'rss': int(fields['rss_kib']) / 1024.0}
    raise SystemExit(f'{program}: no probe line (output: {out[-400:]!r})')


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    build = os.path.abspath(argv[1])
    runs = int(argv[2]) if len(argv) > 2 else 9
    program = os.path.join(build, 'bin', 'kvomvwin')
    bare = os.path.join(build, 'bench', 'startup_bare')
    data = os.path.join(build, 'data')
    if not os.environ.get('DISPLAY'):
        print('compare.py needs an X server: run it under xvfb-run -a', file=sys.stderr)
        return 2

    work = tempfile.mkdtemp(prefix='movara-startup-')
    try:
        home = os.path.join(work, 'home')
        movara_home = os.path.join(work, 'data')
        os.makedirs(home)
        shutil.copytree(data, movara_home)
        env = {k: v for k, v in os.environ.items() if not k.startswith(('QT_', 'MOVARA_'))}
        env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, '.config'),
                   XDG_DATA_HOME=os.path.join(home, '.local/share'), XDG_CACHE_HOME=os.path.join(home, '.cache'),
                   MOVARA_HOME=movara_home, MOVARA_STARTUP_PROBE='1', QT_QPA_PLATFORM='xcb',
                   QTWEBENGINE_DISABLE_SANDBOX='1')
        samples = {'program': [], 'bare': []}
        paths = {'program': program, 'bare': bare}
        for name in ('program', 'bare'):
            start(paths[name], env, work)  # unmeasured: the file cache and the settings
        for i in range(runs):
            order = ('program', 'bare') if i % 2 == 0 else ('bare', 'program')
            for name in order:
                samples[name].append(start(paths[name], env, work))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    med = {name: {k: statistics.median(s[k] for s in samples[name]) for k in GOALS} for name in samples}
    units = {'wall': ('wall time to the first window', 's', 3), 'cpu': ('CPU time by then', 's', 3),
             'rss': ('resident memory', 'MiB', 1)}
    print(f'Start-up, median of {runs} alternate starts: kvomvwin beside a bare Qt window')
    print(f'{"":32} {"kvomvwin":>12} {"bare Qt":>12} {"ratio":>7} {"goal":>7}')
    missed = 0
    for key, (label, unit, digits) in units.items():
        a, b = med['program'][key], med['bare'][key]
        ratio = a / b if b else float('inf')
        ok = ratio <= GOALS[key]
        missed += not ok
        print(f'{label:32} {a:>8.{digits}f} {unit:<3} {b:>8.{digits}f} {unit:<3} {ratio:>7.2f} '
              f'{"<= " + format(GOALS[key], ".2f"):>7} {"met" if ok else "MISSED"}')
    print('all start-up goals met' if not missed else f'{missed} start-up goal(s) missed')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
