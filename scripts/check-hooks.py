#!/usr/bin/env python3
"""Fails when the program calls a hook that nothing of the program installs.

A hook is a std::function member of one of the program's hook tables: the structures
whose name ends in Hooks, Services or Parts (with the tables nested in them, such as the
deck files' `checks`). Each member the program calls (outside tests) must be one of:
  - installed by the program: assigned outside tests (`x.member = ...`), in app/ and its
    Wiring files or by a lower folder that hands its own hooks on;
  - given a default where it is called: `h.m ? h.m(...) : fallback`, an `else` after
    `if (h.m) h.m(...)`, or a comment `// Unset: <what happens>` on the call's line or
    the two lines above it;
  - listed in scripts/hook-seams.txt with the reason (a seam only tests fill, a default
    the call's place cannot show, or an install another route makes).
A member called with none of these is reported with the file and line of each call.

Usage: check-hooks.py [top] [--list]   (--list prints every table and member's state)
"""
import re
import sys
from pathlib import Path

# Folders of the program's own code; tests, benches, fuzz targets and tools are not it.
PROGRAM = {
    "resources", "platform", "modules", "base", "media", "editor", "model", "output",
    "firing", "library", "controls", "frame", "dialogs", "decks", "impex", "setup",
    "online", "cueeditor", "app",
}
TABLE_NAME = re.compile(r"(Hooks|Services|Parts)$")
STRUCT = re.compile(r"^[ \t]*struct\s+(\w+)\s*(?::[^{;]*)?\{", re.M)
FUNCTION_MEMBER = re.compile(r"std::function<.*?>\s*(\w+)\s*(?:=[^;]*|\{[^;]*\})?;", re.S)
NESTED_MEMBER = re.compile(r"^\s*(\w+)\s+(\w+)\s*(?:\{\s*\})?;", re.M)
SEAMS_FILE = "scripts/hook-seams.txt"
SEAM_KINDS = {"test-only", "default", "installed"}


def program_files(top: Path, suffixes):
    for path in sorted(top.rglob("*")):
        if path.suffix not in suffixes or not path.is_file():
            continue
        relative = path.relative_to(top).as_posix()
        parts = relative.split("/")
        if parts[0] not in PROGRAM or "tests" in parts:
            continue
        yield relative, path


def strip_comments(text: str) -> str:
    """Blanks // and /* */ comments and string literals, keeping every line's place."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:j]))
            i = j
        elif c == '"' or c == "'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (min(j, n) - i - 1) + (c if j < n else ""))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def struct_body(text: str, start: int) -> str:
    depth, i = 1, start
    while depth and i < len(text):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
        i += 1
    return text[start:i - 1]


def read_tables(top: Path):
    """{table: {"members": set, "nested": {field: table}, "file": path}}"""
    tables = {}
    for relative, path in program_files(top, {".h"}):
        text = strip_comments(path.read_text(errors="replace"))
        for match in STRUCT.finditer(text):
            name = match.group(1)
            if not TABLE_NAME.search(name):
                continue
            body = struct_body(text, match.end())
            # Members of structures nested in the body belong to those.
            flat = re.sub(r"struct\s+\w+\s*\{", "{", body)
            members = set(FUNCTION_MEMBER.findall(flat))
            nested = {field: kind for kind, field in NESTED_MEMBER.findall(flat)}
            tables[name] = {"members": members, "nested": nested, "file": relative}
    for table in tables.values():
        table["nested"] = {f: k for f, k in table["nested"].items() if k in tables}
    return tables


def read_seams(top: Path):
    seams, faults = {}, []
    path = top / SEAMS_FILE
    if not path.exists():
        return seams, faults
    for number, line in enumerate(path.read_text().splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        fields = line.split(None, 2)
        if len(fields) < 3 or fields[1] not in SEAM_KINDS:
            faults.append(f"{SEAMS_FILE}:{number}: expected '<Table.member> <{'|'.join(sorted(SEAM_KINDS))}> <reason>'")
            continue
        if fields[0] in seams:
            faults.append(f"{SEAMS_FILE}:{number}: {fields[0]} is listed twice")
        seams[fields[0]] = (fields[1], fields[2], number)
    return seams, faults


def main() -> int:
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    show = "--list" in sys.argv
    top = Path(args[0] if args else Path(__file__).resolve().parent.parent)
    tables = read_tables(top)
    # Every member name to the tables declaring it; a nested field names its table.
    owners = {}
    for name, table in tables.items():
        for member in table["members"]:
            owners.setdefault(member, set()).add(name)
    # A nested table is a table of its own for each holder: the deck files' `checks` are
    # installed apart from the script's checks, so their members are keyed by the field.
    fields = {}
    for name, table in tables.items():
        for field, kind in table["nested"].items():
            fields.setdefault(field, set()).add((name, kind))

    def keys_for(member: str, qualifier: str):
        """The table.member keys a use of `qualifier.member` may mean."""
        if qualifier in fields:
            return {f"{name}.{qualifier}.{member}" for name, kind in fields[qualifier]
                    if member in tables[kind]["members"]}
        return {f"{name}.{member}" for name in owners.get(member, ())}

    use = re.compile(r"(?:(\w+)(?:\(\))?\s*(?:\.|->))?\s*\b([A-Za-z_]\w*)\s*(\(|=(?!=)|\?|&&|\)|\|\||;|,)")
    alias = re.compile(r"(\w+)\s*&\s*(\w+)\s*=\s*[^;]*?\.(\w+)\s*;")
    calls = {}      # key -> [(file, line, defaulted)]
    installed = {}  # key -> [(file, line)]
    for relative, path in program_files(top, {".cpp", ".h"}):
        raw = path.read_text(errors="replace")
        raw_lines = raw.splitlines()
        lines = strip_comments(raw).splitlines()
        aliases = []  # (name, field, depth)
        depth = 0
        for index, line in enumerate(lines):
            for match in alias.finditer(line):
                if match.group(3) in fields and match.group(1) in tables:
                    aliases.append((match.group(2), match.group(3), depth))
            for match in use.finditer(line):
                qualifier, member, after = match.group(1) or "", match.group(2), match.group(3)
                if member not in owners:
                    continue
                if match.start(2) > 0 and line[:match.start(2)].rstrip()[-1:] not in (".", ">"):
                    # A bare name: a designated initialiser `.m =` is caught above; a
                    # local of the same name is no hook.
                    continue
                for name, field, _ in reversed(aliases):
                    if name == qualifier:
                        qualifier = field
                        break
                keys = keys_for(member, qualifier)
                if not keys:
                    continue
                if after == "(":
                    window = " ".join(raw_lines[max(0, index - 2):index + 1])
                    rest = " ".join(lines[index:index + 3])
                    before = " ".join(lines[max(0, index - 3):index + 1])
                    # `if (h.m) { h.m(...); return; }` with the default after the block.
                    opened = index > 0 and re.search(r"\bif\s*\(.*\b" + member + r"\b.*\)\s*\{\s*$",
                                                     lines[index - 1]) is not None
                    defaulted = ("Unset:" in window or
                                 re.search(r"\b" + member + r"\s*\?", before) is not None or
                                 re.search(r"\)\s*;\s*(?:return\s*;\s*)?\}?\s*else\b", rest) is not None or
                                 (opened and re.search(r"\)\s*;\s*return\s*;\s*\}", rest) is not None))
                    for key in keys:
                        calls.setdefault(key, []).append((relative, index + 1, defaulted))
                elif after == "=":
                    # Emptying a hook installs nothing.
                    if re.match(r"\s*(nullptr|\{\s*\}|NULL)\s*[;,]", line[match.end():]):
                        continue
                    for key in keys:
                        installed.setdefault(key, []).append((relative, index + 1))
            depth += line.count("{") - line.count("}")
            aliases = [a for a in aliases if a[2] <= depth]

    seams, faults = read_seams(top)
    unknown = [k for k in seams if k not in calls and k not in installed and
               k.split(".")[-1] not in owners]
    for key in unknown:
        faults.append(f"{SEAMS_FILE}:{seams[key][2]}: {key} is no hook of the program")
    missing = 0
    for key in sorted(calls):
        sites = calls[key]
        if key in installed or key in seams:
            if show:
                how = "installed" if key in installed else seams[key][0]
                print(f"{key}: {how}")
            continue
        open_sites = [s for s in sites if not s[2]]
        if not open_sites:
            if show:
                print(f"{key}: default at the call")
            continue
        missing += 1
        for relative, number, _ in open_sites:
            faults.append(f"{relative}:{number}: {key} is called but never installed by the program "
                          f"(install it in app/, state a default, or list it in {SEAMS_FILE})")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{missing} hook(s) called but never installed; see docs/architecture.md")
        return 1
    print(f"Hook check: every one of the {len(calls)} hooks the program calls is installed, "
          f"has a default, or is a listed seam")
    return 0


if __name__ == "__main__":
    sys.exit(main())
