#!/usr/bin/env python3
"""Puts a target's sources into unity batches that compile as one unit.

Usage: unity_groups.py <batch-size> [-I <include-root>]... <source>...
Prints one "<group> <source>" line per source that may join a batch, in the
order the batch must list them.

       unity_groups.py --pch <regex> [--min <n>] [-I <include-root>]... <source>...
Prints the library headers (those matching <regex>) that <n> (2 unless
given) or more of the sources include, directly or through the project's headers: the candidates
for the target's precompiled header.

A unity batch is one translation unit, so two of its files clash when
 - both define the same internal name (an anonymous-namespace helper `Trim`,
   a constant `kTag`),
 - one defines an internal name that a project header the other includes
   declares,
 - they open namespaces with using-directives at file scope and neither
   file's set holds the other's (the directives reach the files after them:
   a batch lists its files from the fewest directives to the most, so each
   file sees only directives it opens itself), or
 - the project headers of one declare a namespace whose name the other uses
   for something else (a namespace Device next to a struct Device).
The scan is textual (comments, strings and preprocessor lines removed) and
errs on the side of a clash. A file that defines a macro is left on its own,
since the macro would reach the files after it.
"""
import os
import re
import sys


def strip(text):
    text = re.sub(r'/\*.*?\*/', ' ', text, flags=re.S)
    text = re.sub(r'//[^\n]*', '', text)
    text = re.sub(r'R"([^(\s]*)\((.*?)\)\1"', '""', text, flags=re.S)
    text = re.sub(r'"(\\.|[^"\\\n])*"', '""', text)
    text = re.sub(r"'(\\.|[^'\\\n])*'", "''", text)
    return re.sub(r'^[ \t]*#[^\n]*', '', text, flags=re.M)


def declared_name(stmt):
    s = ' '.join(stmt.split())
    s = re.sub(r'^template\s*<.*?>\s*', '', s)
    if not s or s.startswith(('using namespace', 'extern "', 'static_assert', 'friend ')):
        return None
    m = re.match(r'(?:\w+\s+)*?(?:struct|class|enum class|enum struct|enum|union)\s+(\w+)', s)
    if m:
        return m.group(1)
    m = re.match(r'using\s+(\w+)\s*=', s)
    if m:
        return m.group(1)
    m = re.match(r'namespace\s+(\w+)\s*=', s)
    if m:
        return m.group(1)
    # The declarator before the first "(", "=", "[" or "{" (or the end): a
    # qualified one defines a member declared elsewhere, not a new name.
    m = re.match(r'([^(=\[{]*)', s)
    head = m.group(1).rstrip()
    d = re.search(r'([\w:~]+)$', head)
    if not d or '::' in d.group(1):
        return None
    name = d.group(1)
    rest = s[len(head):].lstrip()
    if name in ('operator', 'return', 'const', 'constexpr', 'static', 'inline', 'default', 'delete'):
        return None
    if rest.startswith('(') and re.fullmatch(r'[A-Z][A-Z0-9_]*', name) and len(name) > 2:
        return None  # a macro invocation such as TEST(...)
    return name


def namespace_scope_names(text, internal_only=False):
    """Names declared at namespace scope; with internal_only, only those of
    anonymous namespaces and static ones (a .cpp file's own helpers)."""
    names = set()
    stack = []  # for each open brace: None (not a namespace), "anon" or "named"
    stmt = ''
    i = 0
    while i < len(text):
        c = text[i]
        at_ns_scope = all(stack)
        internal = 'anon' in stack
        if c == '{':
            m = re.search(r'(\bnamespace(\s+[\w:]+)?|extern\s*"")\s*$', stmt) if at_ns_scope else None
            if at_ns_scope and not m:
                name = declared_name(stmt)
                if name and (not internal_only or internal or re.match(r'\s*static\b', stmt)):
                    names.add(name)
            stack.append(None if not m else ('anon' if m.group(0).strip() == 'namespace' else 'named'))
            stmt = ''
        elif c == '}':
            if stack:
                stack.pop()
            stmt = ''
        elif c == ';':
            if at_ns_scope:
                name = declared_name(stmt)
                if name and (not internal_only or internal or re.match(r'\s*static\b', stmt)):
                    names.add(name)
            stmt = ''
        elif at_ns_scope:
            stmt += c
        i += 1
    return names


def file_scope_usings(text):
    """The project's namespaces a file opens with using-directives outside
    functions and classes: they reach every later file of a batch, where a
    name they bring may make another file's name ambiguous."""
    usings, stack = set(), []
    for token in re.finditer(r'\bnamespace(\s+[\w:]+)?\s*\{|[{}]|\busing\s+namespace\s+([\w:]+)\s*;', text):
        word = token.group(0)
        if word == '}':
            if stack:
                stack.pop()
        elif word.endswith('{'):
            stack.append(word.startswith('namespace'))
        elif all(stack) and not token.group(2).lstrip(':').startswith('std'):
            usings.add(token.group(2))
    return frozenset(usings)


INCLUDE_ROOTS = []
_header_cache = {}


def resolve(include, quoted, here):
    roots = ([here] if quoted else []) + INCLUDE_ROOTS
    for root in roots:
        path = os.path.normpath(os.path.join(root, include))
        if os.path.isfile(path):
            return path
    return None


def includes_of(path, raw):
    found = []
    for quote, include in re.findall(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^">]+)[">]', raw, flags=re.M):
        header = resolve(include, quote == '"', os.path.dirname(path))
        if header:
            found.append(header)
    return found


def header_scan(path):
    """Names and namespace names a project header declares, and the project
    headers it includes."""
    if path not in _header_cache:
        raw = open(path, encoding='utf-8', errors='replace').read()
        text = strip(raw)
        spaces = set()
        for m in re.finditer(r'\bnamespace\s+([\w:]+)\s*\{', text):
            spaces.update(n for n in m.group(1).split('::') if n)
        _header_cache[path] = (namespace_scope_names(text) - spaces, spaces, includes_of(path, raw))
    return _header_cache[path]


def header_names(path, raw):
    """Names and namespace names the project headers of a source declare,
    directly or through other project headers, and those headers."""
    names, spaces = set(), set()
    todo = includes_of(path, raw)
    seen = set(todo)
    while todo:
        header_names_, header_spaces, includes = header_scan(todo.pop())
        names |= header_names_
        spaces |= header_spaces
        for header in includes:
            if header not in seen:
                seen.add(header)
                todo.append(header)
    return names, spaces, frozenset(seen)


def library_includes(path, raw):
    """Library headers a source includes, directly or through project headers."""
    found = set()
    todo, seen = [(path, raw)], {path}
    while todo:
        here, text = todo.pop()
        for quote, include in re.findall(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^">]+)[">]', text, flags=re.M):
            header = resolve(include, quote == '"', os.path.dirname(here))
            if header is None:
                if quote == '<':
                    found.add(include)
            elif header not in seen:
                seen.add(header)
                todo.append((header, open(header, encoding='utf-8', errors='replace').read()))
    return found


def pch_main(args):
    wanted = re.compile(args[0])
    args = args[1:]
    least = 2
    if args and args[0] == '--min':
        least = int(args[1])
        args = args[2:]
    while args and args[0] == '-I':
        INCLUDE_ROOTS.append(args[1])
        args = args[2:]
    count = {}
    for path in args:
        try:
            raw = open(path, encoding='utf-8', errors='replace').read()
        except OSError:
            continue
        for header in library_includes(path, raw):
            if wanted.search(header):
                count[header] = count.get(header, 0) + 1
    for header in sorted(h for h, n in count.items() if n >= least):
        print(header)


def main():
    if sys.argv[1] == '--pch':
        pch_main(sys.argv[2:])
        return
    batch = max(1, int(sys.argv[1]))
    args = sys.argv[2:]
    while args and args[0] == '-I':
        INCLUDE_ROOTS.append(args[1])
        args = args[2:]
    files = []  # (path, own names, names of its headers, using-directives, namespaces of its headers, headers)
    for path in args:
        try:
            raw = open(path, encoding='utf-8', errors='replace').read()
        except OSError:
            continue
        if re.search(r'^[ \t]*#[ \t]*define\b', raw, flags=re.M):
            continue
        text = strip(raw)
        seen, spaces, headers = header_names(path, raw)
        files.append((path, namespace_scope_names(text, True), seen, file_scope_usings(text), spaces, headers))

    def hidden_overloads(a, b):
        # With other directives, the file with more of them (later in the
        # batch) may meet a name its directives bring twice over: once from
        # its own headers and once from a header only the earlier file
        # includes (two CreateTableIfMissing, of a namespace and of the
        # namespace it opens).
        if a[3] == b[3]:
            return False
        first, later = (a, b) if len(a[3]) <= len(b[3]) else (b, a)
        extra = set()
        for header in first[5] - later[5]:
            extra |= header_scan(header)[0]
        return bool(extra & (later[1] | later[2]))

    def clash(a, b):
        # Same names, a helper hiding a declared name, directive sets that do
        # not nest (or nest but bring a name twice over),
        # or a namespace one file's headers bring that names something else
        # in the other (a namespace Device next to a struct Device).
        return (not (a[3] <= b[3] or b[3] <= a[3]) or hidden_overloads(a, b)
                or bool(a[1] & b[1] or a[1] & b[2] or a[2] & b[1])
                or bool((a[4] - b[4]) & (b[1] | b[2])) or bool((b[4] - a[4]) & (a[1] | a[2])))

    # The files that clash with the most others are placed first, each into
    # the smallest batch it may join: batches end up even and few.
    degree = {f[0]: sum(1 for g in files if g is not f and clash(f, g)) for f in files}
    groups = []  # lists of files
    placed = {}
    for f in sorted(files, key=lambda f: -degree[f[0]]):
        fits = [g for g in groups if len(g) < batch and not any(clash(f, m) for m in g)]
        group = min(fits, key=len) if fits else None
        if group is None:
            group = []
            groups.append(group)
        group.append(f)
        placed[f[0]] = groups.index(group)
    # Within a batch the directive sets form a chain: the smaller first.
    for f in sorted(files, key=lambda f: (placed[f[0]], len(f[3]))):
        print(placed[f[0]], f[0])


if __name__ == '__main__':
    main()
