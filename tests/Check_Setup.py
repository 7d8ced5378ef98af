#!/usr/bin/env python3
"""Does scripts/setup.sh install every Debian package the build uses?

A fresh Debian machine has only what setup.sh installs (without Recommends) and what those
packages depend on, while a developer's machine usually has more; this check makes the difference
visible. It maps to their packages (dpkg -S) the system headers the objects were compiled with
(ninja's dependency log), the system libraries the link lines name, the shared libraries the built
programs load (ldd) and those the code opens by name at run time (OpenSharedLibrary). Each file's
package must be named by setup.sh or reached from a named one through Depends and Pre-Depends.

What the play build uses (everything outside tests/, bench/ and the fuzz targets) must be covered
by the arrays of setup.sh whose names start with "play"; everything by all arrays whose names
contain "packages". Exit status 1 names the missing packages.

Usage: Check_Setup.py BUILD_DIR [--setup FILE] [--without PACKAGE]...
"""
import argparse, glob, os, re, subprocess, sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw).stdout


def package_lists(setup_text):
    """The bash arrays of setup.sh whose names contain "packages", by name."""
    lists = {}
    pattern = r'^\s*([A-Za-z_]*packages[A-Za-z_]*)\+?=\(([^)]*)\)'
    for m in re.finditer(pattern, setup_text, re.M | re.S):
        words = re.sub(r'#[^\n]*', '', m.group(2)).split()
        lists.setdefault(m.group(1), []).extend(w for w in words if re.match(r'^[a-z0-9][a-z0-9+.-]+$', w))
    return lists


def dependency_graph():
    """Installed packages' Depends and Pre-Depends (the first alternative of each, as apt picks on a
    machine that has none of them) and which installed packages provide each virtual name."""
    deps, providers = {}, {}
    fmt = '${Package}\t${Depends}, ${Pre-Depends}\t${Provides}\n'
    for line in run(['dpkg-query', '-W', '-f=' + fmt]).splitlines():
        pkg, depends, provides = (line.split('\t') + ['', ''])[:3]
        firsts = (alt.split('|')[0] for alt in depends.split(','))
        clean = (re.sub(r'\(.*?\)|:\S+', '', d).strip() for d in firsts)
        deps.setdefault(pkg, set()).update(d for d in clean if d)
        for p in provides.split(','):
            name = re.sub(r'\(.*?\)', '', p).strip()
            if name:
                providers.setdefault(name, set()).add(pkg)
    return deps, providers


def closure(named, deps, providers):
    seen, todo = set(), list(named)
    while todo:
        p = todo.pop()
        if p in seen:
            continue
        seen.add(p)
        todo.extend(deps.get(p, ()))
        if p not in deps:  # a virtual name: whichever installed package provides it
            todo.extend(providers.get(p, ()))
    return seen


def in_scope_of_play(path):
    rel = os.path.relpath(path, BUILD)
    return not re.match(r'(tests|bench)(/|$)', rel) and '/fuzz/' not in rel


def system_files():
    """(file, needed by the play build) for every system file the build uses."""
    found = {}

    def add(f, play):
        if f.startswith('/') and os.path.exists(f):
            found[f] = found.get(f, False) or play

    # link lines: LINK_LIBRARIES of each edge of build.ninja, or the Makefiles' link.txt
    links = [(lt, open(lt).read()) for lt in glob.glob(os.path.join(BUILD, '**', 'link.txt'), recursive=True)]
    if os.path.exists(os.path.join(BUILD, 'build.ninja')):
        output = BUILD
        for line in open(os.path.join(BUILD, 'build.ninja')):
            if line.startswith('build '):
                output = os.path.join(BUILD, line[6:].split(':')[0].split()[0])
            elif line.startswith('  LINK_LIBRARIES = '):
                links.append((output, line))
    for where, text in links:
        play = in_scope_of_play(where)
        for f in re.findall(r'(/(?:usr/)?lib[^\s;]*\.(?:so|a)(?:\.[0-9.]+)?)', text):
            add(f, play)
        for lib in re.findall(r'(?:^|\s)-l([A-Za-z0-9_+.-]+)', text):
            add(run(['gcc', '-print-file-name=lib%s.so' % lib]).strip(), play)
    if os.path.exists(os.path.join(BUILD, 'build.ninja')):
        target = None
        for line in run(['ninja', '-C', BUILD, '-t', 'deps']).splitlines():
            if line and not line[0].isspace():
                target = os.path.join(BUILD, line.split(':')[0])
            elif line.strip().startswith('/usr/'):
                add(line.strip(), in_scope_of_play(target))
    programs = [p for p in glob.glob(os.path.join(BUILD, '**', '*'), recursive=True)
                if os.path.isfile(p) and os.access(p, os.X_OK) and open(p, 'rb').read(4) == b'\x7fELF']
    for prog in programs:
        play = os.path.basename(prog) in ('vlrun', 'vlpack')
        for f in re.findall(r'=> (/\S+)', run(['ldd', prog])):
            add(f, play)
    # libraries opened by name and major version: OpenSharedLibrary("SDL2-2.0", 0, ...)
    sources = run(['git', '-C', SOURCE, 'grep', '-h', 'OpenSharedLibrary("', '--', '*.cpp', ':!tests', ':!bench'])
    cache = run(['/sbin/ldconfig', '-p'])
    for name, version in re.findall(r'OpenSharedLibrary\("([^"]+)",\s*(\d+)', sources):
        m = re.search(r'lib%s\.so\.%s\b.*=> (\S+)' % (re.escape(name), version), cache)
        if m:
            add(m.group(1), True)
        else:
            print('the library lib%s.so.%s that the code opens is not installed' % (name, version))
            found['(lib%s.so.%s)' % (name, version)] = True
    return found


def owners(files):
    """The package owning each file, trying the merged-/usr aliases and the symlink's target."""
    def candidates(f):
        real = os.path.realpath(f)
        for c in (f, real):
            yield c
            if c.startswith('/usr/'):
                yield c[4:]
            elif c.startswith('/lib') or c.startswith('/bin') or c.startswith('/sbin'):
                yield '/usr' + c
    table = {}
    all_paths = sorted({c for f in files for c in candidates(f)})
    for i in range(0, len(all_paths), 500):
        for line in run(['dpkg', '-S'] + all_paths[i:i + 500]).splitlines():
            pkgs, _, path = line.partition(': ')
            if 'diversion' not in pkgs:
                table.setdefault(path.strip(), pkgs.split(',')[0].split(':')[0].strip())
    return {f: next((table[c] for c in candidates(f) if c in table), None) for f in files}


def main():
    global BUILD
    ap = argparse.ArgumentParser()
    ap.add_argument('build')
    ap.add_argument('--setup', default=os.path.join(SOURCE, 'scripts', 'setup.sh'))
    ap.add_argument('--without', action='append', default=[], help='check as if the list lacked this package')
    args = ap.parse_args()
    BUILD = os.path.abspath(args.build)
    lists = package_lists(open(args.setup).read())
    if not lists:
        sys.exit('cannot read the package arrays of %s' % args.setup)
    play_named = {p for n, ps in lists.items() if n.startswith('play') for p in ps} - set(args.without)
    all_named = {p for ps in lists.values() for p in ps} - set(args.without)
    deps, providers = dependency_graph()
    play_cover, all_cover = closure(play_named, deps, providers), closure(all_named, deps, providers)

    found = system_files()
    owner = owners([f for f in found if f.startswith('/')])
    missing = {}
    for f, play in sorted(found.items()):
        pkg = owner.get(f, f)
        if pkg is None:
            continue  # made by no package (a file of the build's own, or the user's)
        cover = play_cover if play else all_cover
        if pkg in cover:
            continue
        # a runtime library (x.so.N) comes with the development package of its link name (x.so)
        dev = re.sub(r'\.so\.[0-9.]+$', '.so', f)
        if dev != f and os.path.exists(dev):
            pkg = owners([dev]).get(dev) or pkg
        missing.setdefault((pkg, 'play' if play else 'test'), f)
    if missing:
        print('scripts/setup.sh does not install what the build uses; a fresh Debian 12 machine fails there:')
        for (pkg, scope), f in sorted(missing.items()):
            which = 'the play list' if scope == 'play' else 'a list'
            print('  add %s to %s (for %s)' % (pkg, which, f))
        sys.exit(1)
    print('every package the build uses comes from scripts/setup.sh (%d system files)' % len(found))


if __name__ == '__main__':
    main()
