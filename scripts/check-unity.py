#!/usr/bin/env python3
"""Keeps apart, in the build's unity batches, source files that share a file-local name.

The build compiles each target's sources in batches (unity builds, cmake/Cantivo.cmake): a
name that a file keeps to itself (anonymous namespace, static, a namespace-scope constant,
a class, an unscoped enumeration's constants, a macro it leaves defined) is then seen by
the files after it in its batch, and so is a using-directive. Two such names alike make a
compile error at best; at worst a call or a lookup in one file silently takes the other
file's definition (an overload that fits better, a name in an inner namespace, a macro).
So no batch may hold two files that share a file-local name; a file that leaves macros
defined (its own, or the X window system's through its headers) goes last in its batch,
one such file a batch; and a file with using-directives (beyond the standard library's)
goes only with files that have the same ones.

Usage: check-unity.py --plan SIZE REQUEST OUTPUT   (the build's batches, at configure time)
       check-unity.py BUILD_DIR [--stamp FILE]   (checks the build's batches, BUILD_DIR/unity/,
                                                  touching FILE when they are fine)
The check exits 1 when a batch holds such a pair, listing them.
"""
import hashlib
import json
import re
import sys
from collections import defaultdict
from pathlib import Path

TOKEN = re.compile(r'[A-Za-z_]\w*|::|\d[\w.\']*|\S')
CLASS_KEYS = {'struct', 'class', 'union', 'enum'}
SKIP_HEADS = {'using', 'namespace', 'friend', 'static_assert', 'template', 'extern', 'typedef'}
CV_WORDS = {'const', 'constexpr', 'static', 'inline', 'volatile', 'thread_local', 'unsigned',
            'signed', 'long', 'short', 'int', 'char', 'bool', 'float', 'double', 'void', 'auto',
            'constinit', 'mutable'}


def strip_code(text):
    """The text without comments, string and character literals; the directives apart."""
    out = []
    directives = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start:
            j = i
            while j < n and text[j] in ' \t':
                j += 1
            if j < n and text[j] == '#':
                k = j
                directive = []
                while k < n:
                    if text[k] == '\\' and k + 1 < n and text[k + 1] == '\n':
                        k += 2
                        continue
                    if text[k] == '\n':
                        break
                    directive.append(text[k])
                    k += 1
                directives.append(''.join(directive))
                out.append('\n')
                i = k + 1
                continue
        line_start = False
        if c == '/' and text.startswith('//', i):
            k = text.find('\n', i)
            i = n if k < 0 else k
            continue
        if c == '/' and text.startswith('/*', i):
            k = text.find('*/', i + 2)
            out.append(' ')
            i = n if k < 0 else k + 2
            continue
        m = re.match(r'(?:u8|u|U|L)?R"([^(\s]*)\(', text[i:i + 24]) if c in 'uULR' else None
        if m and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            end = text.find(')' + m.group(1) + '"', i + m.end())
            out.append(' "" ')
            i = n if end < 0 else end + len(m.group(1)) + 2
            continue
        if c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            k = i + 1
            while k < n and text[k] != c and text[k] != '\n':
                k += 2 if text[k] == '\\' else 1
            out.append(' "" ' if c == '"' else ' 0 ')
            i = k + 1
            continue
        if c == '\n':
            line_start = True
        out.append(c)
        i += 1
    return ''.join(out), directives


def head_name(head):
    """The name a namespace-scope declaration's head declares, or None."""
    if len(head) > 2 and head[0] == 'using' and head[2] == '=':
        return head[1]
    if not head or head[0] in SKIP_HEADS or head[0] in ('public', 'private', 'protected'):
        return None
    if head[0] == 'static' and len(head) > 1 and head[1] == 'static_assert':
        return None
    depth = 0
    for k, tok in enumerate(head):
        if tok in ('(', '[', '<'):
            if tok == '(' and depth == 0:
                break
            depth += 1
        elif tok in (')', ']', '>'):
            depth = max(0, depth - 1)
        elif tok == '=' and depth == 0:
            break
        elif tok in CLASS_KEYS and depth == 0:
            rest = [t for t in head[k + 1:] if t not in ('class', 'struct')]
            while rest and rest[0] == '[':
                close = rest.index(']') if ']' in rest else len(rest)
                rest = rest[close + 2:] if close + 1 < len(rest) and rest[close + 1] == ']' else rest[close + 1:]
            if rest and re.match(r'[A-Za-z_]\w*$', rest[0]) and rest[0] not in ('final',):
                return rest[0]
            return None
    # The identifier before the first top-level '(' or '=' (or the last one): a function
    # or a variable.
    end = len(head)
    depth = 0
    for k, tok in enumerate(head):
        if tok in ('[', '<'):
            depth += 1
        elif tok in (']', '>'):
            depth = max(0, depth - 1)
        elif depth == 0 and tok in ('(', '=', ','):
            end = k
            break
    names = []
    depth = 0
    for k in range(end):
        if head[k] in ('[', '<'):
            depth += 1
        elif head[k] in (']', '>'):
            depth = max(0, depth - 1)
        elif depth == 0 and re.match(r'[A-Za-z_]\w*$', head[k]) and head[k] not in CV_WORDS:
            names.append(k)
    if not names:
        return None
    k = names[-1]
    if k == 0:
        return None  # no type before it: a macro's use, not a declaration
    if head[k - 1] == '::' or head[k] == 'operator' or (k > 0 and head[k - 1] == 'operator'):
        return None
    if head[k - 1] == '~':
        return None
    return head[k]


def scan(path):
    """A file's local names, the macros it leaves defined and every identifier it uses."""
    text = Path(path).read_text(errors='replace')
    code, directives = strip_code(text)
    tokens = TOKEN.findall(code)
    macros = {}
    for d in directives:
        m = re.match(r'#\s*(define|undef)\s+([A-Za-z_]\w*)', d)
        if m and m.group(1) == 'define':
            macros[m.group(2)] = True
        elif m:
            macros.pop(m.group(2), None)
    local = set()
    usings = set()       # using-directives of namespaces other than the standard ones
    stack = []           # 'ns', 'anon' or 'block' per open brace
    head = []
    block_depth = 0      # open braces inside the current namespace-scope declaration
    enumerators = None   # inside an unscoped enumeration's braces
    previous = None
    expect_name = True
    for tok in tokens:
        if block_depth:
            if enumerators is not None and block_depth == 1:
                if tok in (',', '=', '}') and previous and re.match(r'[A-Za-z_]\w*$', previous) \
                        and (tok != '=' or expect_name):
                    if expect_name:
                        local.add(previous)
                if tok == ',':
                    expect_name = True
                elif tok == '=':
                    expect_name = False
                previous = tok
            if tok == '{':
                block_depth += 1
            elif tok == '}':
                block_depth -= 1
                if not block_depth:
                    enumerators = None
                    head = []
            continue
        if tok == '{':
            if head and head[0] == 'namespace':
                stack.append('anon' if len(head) == 1 or head[1] == 'inline' and len(head) == 2 else 'ns')
                head = []
                continue
            if head[:1] == ['extern'] and head[1:2] == ['""'] and len(head) == 2:
                stack.append('ns')
                head = []
                continue
            name = local_name(head, stack)
            if name:
                local.add(name)
            elif head and not head_has_assignment(head):
                # A class defined in a source file is that file's own, whatever its linkage.
                cls = class_name(head)
                if cls:
                    local.add(cls)
            # An unscoped enumeration's constants are names of the enclosing scope.
            enum_head = 'enum' in head and not any(t in ('class', 'struct') for t in head[head.index('enum') + 1:][:1])
            enumerators = [] if enum_head and not head_has_assignment(head) else None
            previous = None
            expect_name = True
            head = []
            block_depth = 1
            continue
        if tok == '}':
            if stack:
                stack.pop()
            head = []
            continue
        if tok == ';':
            if head[:2] == ['using', 'namespace'] and 'std' not in head[2:3]:
                usings.add('using namespace ' + ''.join(head[2:]))
            if head:
                name = local_name(head, stack)
                if name:
                    local.add(name)
            head = []
            continue
        head.append(tok)
    idents = set(t for t in tokens if re.match(r'[A-Za-z_]\w*$', t))
    # A using-directive reaches the files after it in a batch; such a file only goes with
    # files that have the same directives.
    return local | usings, set(macros), idents


def without_template(head):
    """The head without its template parameter lists; empty when they do not close."""
    while head and head[0] == 'template':
        depth = 0
        for k, tok in enumerate(head[1:], 1):
            if tok == '<':
                depth += 1
            elif tok == '>':
                depth -= 1
                if depth == 0:
                    head = head[k + 1:]
                    break
        else:
            return []
    return head


def head_has_assignment(head):
    return '=' in head


def class_name(head):
    """The name of the class a head (before its body) defines, or None."""
    head = without_template(head)
    if not head or head[0] not in ('struct', 'class', 'union', 'enum'):
        return None
    if '(' in head:
        return None
    return head_name(head)


def local_name(head, stack):
    if not head:
        return None
    head = without_template(head)
    if not head:
        return None
    anon = 'anon' in stack
    if head[0] == 'typedef':
        if not anon:
            return None
        if '(' in head and '*' in head:
            star = head.index('*')
            return head[star + 1] if star + 1 < len(head) and re.match(r'[A-Za-z_]\w*$', head[star + 1]) else None
        names = [t for t in head if re.match(r'[A-Za-z_]\w*$', t)]
        return names[-1] if names else None
    static = head[0] == 'static' or (head[0] in ('inline', 'constexpr', '[') and 'static' in head[:4])
    name = head_name(head)
    if not name:
        return None
    if anon or static:
        return name
    # A namespace-scope constant has internal linkage too.
    before = head[:head.index(name)] if name in head else head
    is_class = any(t in CLASS_KEYS for t in before)
    is_function = '(' in head and '=' not in head[:head.index('(')] if '(' in head else False
    if ('const' in before or 'constexpr' in before) and 'extern' not in before \
            and 'inline' not in before and not is_class and not is_function:
        return name
    return None


def conflicts(a, b):
    """The names that make two scanned files unfit for one batch."""
    local_a, macros_a, idents_a = a
    local_b, macros_b, idents_b = b
    usings_a = {n for n in local_a if n.startswith('using namespace ')}
    usings_b = {n for n in local_b if n.startswith('using namespace ')}
    # A file that leaves macros defined goes last in its batch, so only one such a batch.
    both_leak = {'macros of two files'} if macros_a and macros_b else set()
    return ((local_a & local_b) - usings_a) | (usings_a ^ usings_b) \
        | (macros_a & idents_b) | (macros_b & idents_a) | both_leak


class Scanner:
    """Scans files once, kept in a cache file by modification time when one is given."""

    def __init__(self, cache=None):
        self.cache_path = cache
        self.cache = {}
        self.changed = False
        # Scans of an earlier version of this script are of no use.
        self.version = hashlib.sha256(Path(__file__).read_bytes()).hexdigest()
        if cache and Path(cache).exists():
            try:
                self.cache = json.loads(Path(cache).read_text())
            except ValueError:
                self.cache = {}
            if self.cache.get('version') != self.version:
                self.cache = {}
        self.cache['version'] = self.version

    def __call__(self, path):
        stamp = Path(path).stat().st_mtime_ns
        entry = self.cache.get(path)
        if not entry or entry[0] != stamp:
            local, macros, idents = scan(path)
            entry = [stamp, sorted(local), sorted(macros), sorted(idents)]
            self.cache[path] = entry
            self.changed = True
        local, macros = set(entry[1]), set(entry[2])
        if self.includes_x11(path):
            macros.add('<the X window system\'s headers>')
            # Its headers' global names meet the local names of the files before it.
            local |= self.X11_NAMES
        return local, macros, set(entry[3])

    # The X window system's headers define plain words (None, Status, Bool, True...) as
    # macros, which break any later file that uses them. Whether a file reaches them
    # through the program's own headers is looked at anew each run.
    X11_NAMES = {'Display', 'Window', 'Atom', 'Time', 'Status', 'Bool', 'Font', 'Cursor',
                 'Colormap', 'Pixmap', 'Drawable', 'GC', 'Visual', 'Screen', 'XID', 'KeySym',
                 'KeyCode', 'Region', 'Mask', 'VisualID', 'GContext', 'Depth', 'None', 'True',
                 'False', 'Success', 'Always', 'Above', 'Below'}
    X11 = re.compile(r'\s*#\s*include\s*<(X11/|gdk/gdkx\.h|gtk/gtkx\.h)')
    QUOTED = re.compile(r'\s*#\s*include\s*"([^"]+)"')

    def includes_x11(self, path, seen=None):
        memo = self.__dict__.setdefault('x11_memo', {})
        if path in memo:
            return memo[path]
        seen = seen if seen is not None else set()
        seen.add(path)
        found = False
        try:
            lines = Path(path).read_text(errors='replace').splitlines()
        except OSError:
            lines = []
        top = Path(__file__).resolve().parent.parent
        for line in lines:
            if self.X11.match(line):
                found = True
                break
            m = self.QUOTED.match(line)
            if m:
                for base in (Path(path).parent, top):
                    header = base / m.group(1)
                    if header.is_file():
                        header = str(header.resolve())
                        if header not in seen and self.includes_x11(header, seen):
                            found = True
                        break
                if found:
                    break
        memo[path] = found
        return found

    def save(self):
        if self.cache_path and self.changed:
            Path(self.cache_path).write_text(json.dumps(self.cache))


def plan(files, size, scanner):
    """Batches of at most about `size` files, in the given order as far as the files allow,
    no two files of a batch sharing a local name."""
    count = len(files)
    wanted = max(1, -(-count // size))
    capacity = -(-count // wanted)
    batches = []
    for f in files:
        seen = scanner(f)
        for batch in batches:
            if len(batch) < capacity and not any(conflicts(seen, scanner(g)) for g in batch):
                batch.append(f)
                break
        else:
            batches.append([f])
    # The file that leaves macros defined goes last, where no file after it sees them.
    for batch in batches:
        batch.sort(key=lambda f: bool(scanner(f)[1]))
    return batches


def check(groups, scanner):
    found = []
    for group, files in sorted(groups.items()):
        for i, f in enumerate(files):
            for g in files[i + 1:]:
                names = conflicts(scanner(f), scanner(g))
                if scanner(f)[1]:
                    names = names | {'macros left defined before ' + g}
                if names:
                    found.append(f'{group}: {f} and {g} share ' + ', '.join(sorted(names)))
    return found


def batches(build):
    """The batches of the build's plan (BUILD_DIR/unity/batches.txt), by target and number."""
    groups = {}
    plan = Path(build) / 'unity' / 'batches.txt'
    if not plan.exists():
        return groups
    counts = defaultdict(int)
    for line in plan.read_text().splitlines():
        target, _, files = line.partition('\t')
        groups[f'{target}/batch{counts[target]}.cpp'] = [f for f in files.split('|') if f]
        counts[target] += 1
    return groups


def main():
    top = Path(__file__).resolve().parent.parent
    args = sys.argv[1:]
    if len(args) == 4 and args[0] == '--plan':
        # --plan SIZE REQUEST OUTPUT: REQUEST holds a line a target, "target<TAB>a.cpp;b.cpp"
        # (paths relative to the source root); OUTPUT gets "target<TAB>a.cpp|b.cpp" a batch.
        size, request, output = int(args[1]), Path(args[2]), Path(args[3])
        scanner = Scanner(str(request.parent / 'scan-cache.json'))
        lines = []
        for line in request.read_text().splitlines():
            target, _, files = line.partition('\t')
            paths = {str(top / f): f for f in files.split(';') if f}
            for batch in plan(list(paths), size, scanner):
                lines.append(target + '\t' + '|'.join(paths[f] for f in batch))
        scanner.save()
        output.write_text('\n'.join(lines) + '\n')
        return 0
    if len(args) in (1, 3) and (len(args) == 1 or args[1] == '--stamp'):
        # BUILD_DIR [--stamp FILE]: checks the batches the build wrote; the build runs it
        # before compiling, so that a file edited since the batches were made cannot bring
        # a shared name into its batch unseen.
        build = Path(args[0])
        groups = {t: [str(top / f) for f in fs] for t, fs in batches(build).items()}
        scanner = Scanner(str(build / 'unity' / 'scan-cache.json'))
        found = check(groups, scanner)
        scanner.save()
        for line in found:
            print(line.replace(str(top) + '/', ''), file=sys.stderr)
        if found:
            print('Files of one unity batch share a file-local name: run cmake again to share out '
                  'the batches anew, or give the names distinct names.', file=sys.stderr)
            return 1
        if len(args) == 3:
            Path(args[2]).touch()
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == '__main__':
    sys.exit(main())
