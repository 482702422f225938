#!/usr/bin/env python3
"""Each program's source files in unity batches whose files do not clash.

In one unit, a function a file defines, or one its headers declare, is seen by the files after
it. Where another file of the same program calls a function of that name unqualified and would
not see that one alone, the call may go to it without a word (an overload that fits better), so
no two such files go in one batch. Types and variables of one name in two files would not
compile in one unit: they go apart too.

  unity_groups.py SIZE LIST   LIST has "program|file" lines; prints "program|batch|file" lines,
                              and a file not printed compiles alone
"""
import os
import re
import sys

TOKEN = re.compile(r'[A-Za-z_]\w*|::|->|[{}()<>;=,:]|\S')
KEYWORDS = {"if", "for", "while", "switch", "return", "sizeof", "decltype", "alignof", "catch",
            "static_assert", "noexcept", "requires", "operator", "new", "delete", "throw",
            "co_await", "co_return", "alignas", "typeid", "defined"}


def text_of(path, seen=None):
    """The file's text with the .inc files it includes from its own folder."""
    seen = seen or set()
    seen.add(os.path.abspath(path))
    try:
        with open(path, errors="replace") as f:
            text = f.read()
    except OSError:
        return ""
    out = [text]
    for inc in re.findall(r'^\s*#\s*include\s+"([^"]+\.inc)"', text, re.M):
        p = os.path.join(os.path.dirname(path), inc)
        if os.path.exists(p) and os.path.abspath(p) not in seen:
            out.append(text_of(p, seen))
    return "\n".join(out)


def strip(text):
    """Comments, literals and preprocessor lines blanked out."""
    text = re.sub(r'R"(\w*)\((?:.|\n)*?\)\1"', '""', text)
    text = re.sub(r'//[^\n]*|/\*(?:.|\n)*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'',
                  lambda m: "" if m.group(0)[0] == "/" else '""', text)
    lines, cont = [], False
    for line in text.split("\n"):
        if cont or line.lstrip().startswith("#"):
            cont = line.rstrip().endswith("\\")
            lines.append("")
        else:
            lines.append(line)
    return "\n".join(lines)


# Namespaces of literal suffixes only: opening one makes no call take another function.
LITERALS = re.compile(r'std::(?:\w+_)?literals(?:::\w+_literals)?$')


def analyse(text):
    """(types and variables the text declares at namespace scope, functions it declares or
    defines there, names it calls unqualified, every name in it, the names it opens at
    namespace scope to the text after it ("*" for a whole namespace))."""
    toks = TOKEN.findall(strip(text))
    defined, funcs, called = set(), set(), set()
    opens = set()
    scopes = []   # True for a namespace (or extern "C") scope
    stmt = []     # the tokens of the statement under way at namespace scope
    i, n = 0, len(toks)

    def statement_names(st):
        """A type, alias or variable a namespace-scope statement declares."""
        words = [t for t in st if re.match(r'[A-Za-z_]\w*$', t)]
        if not words:
            return
        if words[0] in ("struct", "class", "union", "enum") and len(st) > 1:
            k = 1
            while k < len(st) and st[k] in ("class", "struct", "alignas"):
                k += 1
            if k < len(st) and re.match(r'[A-Za-z_]\w*$', st[k]):
                defined.add(st[k])
            return
        if words[0] == "template":
            return
        if words[0] == "using" and len(st) > 2 and st[2] == "=":
            defined.add(st[1])
            return
        if words[0] == "using":
            # A using-directive or -declaration outside a function reaches the files after it
            # in the unit: their calls see the functions it brings.
            directive = len(st) > 2 and st[1] == "namespace"
            name = "".join(st[2 if directive else 1:-1])
            if not LITERALS.match(name):
                opens.add("*" if directive else name.split("::")[-1])
            return
        if words[0] in ("namespace", "extern", "friend"):
            return
        depth = 0
        for k, t in enumerate(st):
            depth += t in ("(", "<")
            depth -= t in (")", ">")
            if depth == 0 and t in ("=", "{", "[", ";") and k > 0 and re.match(r'[A-Za-z_]\w*$', st[k - 1]) \
                    and st[k - 1] not in KEYWORDS and (k < 2 or st[k - 2] != "::"):
                if k >= 2:   # a type then the name
                    defined.add(st[k - 1])
                return
            if depth == 0 and t == "(":
                return

    while i < n:
        t = toks[i]
        if t == "{":
            j = i - 1
            while j >= 0 and (re.match(r'\w', toks[j]) or toks[j] == "::") and toks[j] != "namespace":
                j -= 1
            ns = j >= 0 and toks[j] == "namespace" or (i >= 2 and toks[i - 2] == "extern")
            if all(scopes) and not ns:
                statement_names(stmt + ["{"])
            scopes.append(ns)
            stmt = []
        elif t == "}":
            if scopes:
                scopes.pop()
            stmt = []
        elif t == ";":
            if all(scopes):
                statement_names(stmt + [";"])
            stmt = []
        else:
            if all(scopes):
                stmt.append(t)
        if t == "(" and i > 0 and re.match(r'[A-Za-z_]\w*$', toks[i - 1]) and toks[i - 1] not in KEYWORDS:
            name = toks[i - 1]
            before = toks[i - 2] if i >= 2 else ""
            if before not in (".", "->", "::"):
                called.add(name)
            if all(scopes) and re.match(r'(MATCHER|ACTION)\w*$', name) and i + 1 < n:
                funcs.add(toks[i + 1])
            elif all(scopes) and before not in ("::", ".", "->", "=", ",", "(", "return") \
                    and not re.match(r'[A-Z][A-Z0-9_]+$', name):
                # a definition: the parameters' closing parenthesis, then (qualifiers) a body
                depth, j = 0, i
                while j < n:
                    if toks[j] == "(":
                        depth += 1
                    elif toks[j] == ")":
                        depth -= 1
                        if depth == 0:
                            break
                    j += 1
                k = j + 1
                while k < n and toks[k] not in ("{", ";", "=", "}"):
                    if toks[k] == "(":   # noexcept(...), a trailing type's call
                        depth = 0
                        while k < n:
                            depth += toks[k] == "("
                            depth -= toks[k] == ")"
                            if depth == 0:
                                break
                            k += 1
                    k += 1
                # no type before the name: a macro's use at file scope, not a function
                if k < n and toks[k] in ("{", ";") and before not in ("", ";", "}", "{"):
                    funcs.add(name)
        i += 1
    return defined, funcs, called, {t for t in toks if t[:1].isalpha() or t[:1] == "_"}, opens


ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
_headers = {}


def header(path):
    """(types and variables a project header declares, the functions it declares, the
    project headers it includes, the names it opens)."""
    if path not in _headers:
        _headers[path] = (set(), set(), [], set())
        try:
            with open(path, errors="replace") as f:
                text = f.read()
        except OSError:
            return _headers[path]
        tv, funcs, _, _, opened = analyse(text)
        _headers[path] = (tv, funcs, includes(text, os.path.dirname(path)), opened)
    return _headers[path]


def includes(text, folder):
    out = []
    for inc in INCLUDE.findall(text):
        if inc.endswith(".inc"):
            continue
        for base in (folder, ROOT):
            p = os.path.normpath(os.path.join(base, inc))
            if os.path.isfile(p):
                out.append(p)
                break
    return out


def names(path):
    """What a file brings into a unit and what it uses: (the types and variables it and its
    headers declare as (name, where declared), the
    functions it can see as (name, where declared), the names it calls unqualified, every
    name it uses, the names it opens to the files after it)."""
    text = text_of(path)
    defined, funcs, called, ids, opens = analyse(text)
    seen = {(f, path) for f in funcs}
    tv = {(t, path) for t in defined}
    todo, visited = includes(text, os.path.dirname(path)), set()
    while todo:
        h = todo.pop()
        if h in visited:
            continue
        visited.add(h)
        types, decl, more, opened = header(h)
        opens |= opened
        tv |= {(t, h) for t in types}
        seen |= {(f, h) for f in decl}
        todo.extend(more)
    return tv, seen, called, ids, opens


def clash(a, b):
    """Files where one names a type or variable the other declares, or calls a name that the
    other brings a function of from somewhere the first does not see. A file that opens a
    namespace (or names one of its functions with `using`) brings what it opens even from a
    header both include: the other file's own call of that name may take it."""
    if {t for t, _ in a[0] - b[0]} & b[3] or {t for t, _ in b[0] - a[0]} & a[3]:
        return True
    a_new = {f for f, _ in a[1] - b[1]} | {f for f, _ in a[1] if "*" in a[4] or f in a[4]}
    b_new = {f for f, _ in b[1] - a[1]} | {f for f, _ in b[1] if "*" in b[4] or f in b[4]}
    return bool(a_new & b[2] or b_new & a[2])


def groups(files, size):
    """Batches of at most `size` files, no two of which clash; a file that fits none is alone."""
    info = {f: names(f) for f in files}
    batches = []
    for f in files:
        for b in batches:
            if len(b) < size and not any(clash(info[f], info[g]) for g in b):
                b.append(f)
                break
        else:
            batches.append([f])
    return batches


if __name__ == "__main__":
    size = int(sys.argv[1])
    programs = {}
    with open(sys.argv[2]) as f:
        for line in f:
            target, _, path = line.strip().partition("|")
            if path:
                programs.setdefault(target, set()).add(path)
    for target, files in sorted(programs.items()):
        for k, b in enumerate(groups(sorted(files), size)):
            if len(b) > 1:
                for f in b:
                    print("%s|%d|%s" % (target, k, f))
