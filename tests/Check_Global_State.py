#!/usr/bin/env python3
"""Does any source hold mutable state outside the allowed list?

A game's state belongs to the game, so that resetting between games and keeping tests apart never
depends on a reset being complete. This check finds the places where code keeps mutable state of
its own: variables at namespace scope that are not const (pointers to const included), static data
members, and static variables inside functions (the accessors' singletons among them). Each one
must be named in tests/Global_State_Allowed.txt, as truly process-wide or as still waiting to move
into the game's state; an entry that no longer matches anything must go, so that the list stays
true as the state moves.

The sources are formatted by clang-format, so that declarations at namespace scope start at
column 0 and statics are indented.

Usage: Check_Global_State.py SOURCE_DIR [--with-new-global]
  --with-new-global  adds a mutable global and a static to a source as it is read, to show the check
                     failing.
"""
import argparse, os, re, sys

FOLDERS = ['data', 'datastructures', 'graphics', 'image', 'library', 'multiplayer', 'particles', 'platform',
           'runner', 'script', 'sound', 'tools', 'world']
NOT_STATE = re.compile(r'^((extern|using|typedef|namespace|template|class|struct|enum|union|friend|return|'
                       r'static_assert|case|default|public|private|protected)\b|#|//|/\*|\*|}|\))')
CONST = re.compile(r'^(static\s+|inline\s+|thread_local\s+)*(constexpr|const)\b')


def declared_name(text):
    """The variable a declaration names, or None when it declares a function or no variable."""
    text = text.rstrip(';').strip()
    head = re.split(r'\s=\s|\{', text, maxsplit=1)[0].strip()
    pointer = re.match(r'^[^()]*\(\s*\*\s*([A-Za-z_]\w*)\s*\)\s*\(', head)  # "void (*Hook)(int)"
    if pointer:
        return pointer.group(1)
    # Parentheses opening on a literal construct a variable ("v(10000, 0)"); others declare a function.
    construct = re.match(r'^([^()]*[A-Za-z_]\w*)\s*\(\s*[-+\d"\'{]', head)
    if construct:
        head = construct.group(1)
    if '(' in head or not head:
        return None
    head = re.sub(r'\[[^\]]*\]$', '', head).strip()
    m = re.search(r'([A-Za-z_]\w*)$', head)
    if not m or m.start() == 0:
        return None  # a lone word is no declaration
    return m.group(1)


def mutable(text):
    """Whether a declaration's variable can change: not const, or a pointer to const itself not const."""
    if not CONST.match(text):
        return True
    head = re.split(r'\s=\s|\{', text, maxsplit=1)[0]
    if 'constexpr' in head.split():
        return False
    while re.search(r'<[^<>]*>', head):
        head = re.sub(r'<[^<>]*>', '', head)  # what templates hold is not the variable's own type
    stars = head.split('*')
    return len(stars) > 1 and not re.match(r'\s*const\b', stars[-1])


def findings(path, lines):
    found = []
    raw = False  # inside a raw string, such as a shader's source
    for number, line in enumerate(lines, 1):
        if raw:
            raw = ')"' not in line
            continue
        if 'R"(' in line and ')"' not in line.split('R"(', 1)[1]:
            raw = True
            continue
        stripped = re.sub(r'\s*//.*$', '', line).strip()  # a comment after the declaration
        if not stripped.endswith(';') or NOT_STATE.match(stripped):
            continue
        if line[0] not in ' \t':
            text = stripped  # namespace scope
        elif re.match(r'static\s', stripped) or re.match(r'thread_local\s', stripped):
            text = re.sub(r'^static\s+', '', stripped)
        else:
            continue
        name = declared_name(text)
        if name and mutable(text):
            found.append((path, name, number))
    return found


def read_allowed(path):
    allowed = {}
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.split('#', 1)[0].strip()
            if line:
                source, name = line.split()
                allowed[(source, name)] = number
    return allowed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('source')
    parser.add_argument('--with-new-global', action='store_true')
    args = parser.parse_args()
    found = []
    for folder in FOLDERS:
        for root, _, files in os.walk(os.path.join(args.source, folder)):
            for name in sorted(files):
                if not name.endswith(('.cpp', '.h')):
                    continue
                full = os.path.join(root, name)
                rel = os.path.relpath(full, args.source)
                with open(full, encoding='utf-8') as f:
                    lines = f.read().split('\n')
                if args.with_new_global and rel == 'runner/Run_Main.cpp':
                    lines += ['int32_t NewStepCounter = 0;', 'std::vector<int32_t> NewSlots(16, 0);', 'void CountStep() {',
                              '  static int32_t calls = 0; // a count', '}', 'void (*NewHook)(int32_t) = nullptr;']
                found += findings(rel, lines)
    allowed = read_allowed(os.path.join(args.source, 'tests', 'Global_State_Allowed.txt'))
    seen = {(path, name) for path, name, _ in found}
    failed = False
    for path, name, number in found:
        if (path, name) not in allowed:
            print(f'{path}:{number}: mutable state "{name}" outside the game context; move it into the '
                  'game\'s state or, if it is truly process-wide, name it in tests/Global_State_Allowed.txt')
            failed = True
    for (path, name), number in sorted(allowed.items(), key=lambda item: item[1]):
        if (path, name) not in seen:
            print(f'tests/Global_State_Allowed.txt:{number}: "{path} {name}" matches nothing; remove it')
            failed = True
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
