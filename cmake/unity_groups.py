#!/usr/bin/env python3
"""Each program's source files in unity batches whose files do not clash.

In one unit, a function a file defines, or one its headers declare, is seen by the files after
it. Where another file of the same program calls a function of that name unqualified and would
not see that one alone, the call may go to it without a word (an overload that fits better), so
no two such files go in one batch. Types and variables of one name in two files would not
compile in one unit: they go apart too. What a file leaves behind for the files after it counts
the same way: a macro it (or a header of its own) defines goes apart from a file that names it,
its headers included (a guard's choice among them may change, not only a call); a using-directive
at namespace scope goes apart from a file that calls unqualified a function the namespace holds
anywhere in the program (a namespace outside the project, std's literals aside, holds any name);
a using-declaration counts as the function it names. A #pragma left in force (outside a push and
its pop) keeps its file alone.

  unity_groups.py SIZE LIST   LIST has "program|file" lines; prints "program|batch|file" lines,
                              and a file not printed compiles alone
"""
import os
import re
import sys

TOKEN = re.compile(r'[A-Za-z_]\w*|::|->|[{}()<>;=,:]|\S')
KEYWORDS = {"if", "for", "while", "switch", "return", "sizeof", "decltype", "alignof", "catch",
            "static_assert", "noexcept", "requires", "operator", "new", "delete", "throw",
            "co_await", "co_return", "alignas", "typeid", "defined",
            # no name either: what a parameter list or a default argument leaves to the parser
            "void", "bool", "char", "short", "int", "long", "unsigned", "signed", "float", "double",
            "auto", "const", "volatile", "default", "constexpr", "static", "inline", "this"}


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


def strip_comments(text):
    """Comments and literals blanked out."""
    text = re.sub(r'R"(\w*)\((?:.|\n)*?\)\1"', '""', text)
    return re.sub(r'//[^\n]*|/\*(?:.|\n)*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'',
                  lambda m: "" if m.group(0)[0] == "/" else '""', text)


def directives(text):
    """(the macros the text defines and leaves defined, whether a #pragma outlives it, every name
    in it, its preprocessor lines' included)."""
    text = strip_comments(text)
    macros, depth, leaks = [], 0, False
    for m in re.finditer(r'^[ \t]*#[ \t]*(define|undef|pragma)\b((?:[^\n]*\\\n)*[^\n]*)', text, re.M):
        what, rest = m.group(1), m.group(2)
        if what == "pragma":
            words = re.findall(r'\w+', rest)
            if "push" in words:
                depth += 1
            elif "pop" in words:
                depth -= 1
            elif words[:1] != ["once"] and depth <= 0:
                leaks = True
            continue
        name = re.match(r'\s*(\w*)', rest).group(1)
        if what == "define":
            macros.append(name)
        elif name in macros:
            macros = [x for x in macros if x != name]
    return set(macros), leaks or depth > 0, set(re.findall(r'[A-Za-z_]\w*', text))


def strip(text):
    """Comments, literals and preprocessor lines blanked out."""
    text = strip_comments(text)
    lines, cont = [], False
    for line in text.split("\n"):
        if cont or line.lstrip().startswith("#"):
            cont = line.rstrip().endswith("\\")
            lines.append("")
        else:
            lines.append(line)
    return "\n".join(lines)


def analyse(text):
    """(types and variables the text declares at namespace scope, functions it declares or
    defines there, names it calls unqualified, every name in it, the functions as (namespace,
    name), the namespaces its using-directives name, its using-declarations as (name, what))."""
    toks = TOKEN.findall(strip(text))
    defined, funcs, called = set(), set(), set()
    in_ns, used_ns, using = set(), set(), set()
    scopes = []   # a namespace's name ("" unnamed or extern "C"), None for any other scope
    stmt = []     # the tokens of the statement under way at namespace scope
    i, n = 0, len(toks)

    INIT = object()

    def at_ns():
        return all(isinstance(x, str) for x in scopes)

    def statement_names(st):
        """A type, alias or variable a namespace-scope statement declares."""
        words = [t for t in st if re.match(r'[A-Za-z_]\w*$', t)]
        if not words:
            return
        if words[0] in ("struct", "class", "union", "enum") and len(st) > 1:
            k = 1
            while k < len(st) and st[k] in ("class", "struct", "alignas"):
                k += 1
            # a declaration alone ("class Wnd;") names what a definition somewhere else defines
            if k < len(st) and re.match(r'[A-Za-z_]\w*$', st[k]) and st[k + 1:k + 2] != [";"]:
                defined.add(st[k])
            return
        if words[0] == "template":
            return
        if words[0] == "using" and len(st) > 2 and st[2] == "=":
            defined.add(st[1])
            return
        if words[0] == "using" and len(st) > 2 and st[1] == "namespace":
            used_ns.add("".join(st[2:-1]).lstrip(":"))
            return
        if words[0] == "using" and "::" in st and re.match(r'[A-Za-z_]\w*$', st[-2]):
            using.add((st[-2], "".join(st[1:-1]).lstrip(":")))
            return
        if words[0] == "namespace" and len(st) > 2 and st[2] == "=":
            defined.add(st[1])
            return
        if words[0] in ("using", "namespace", "extern", "friend"):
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
            ns = j >= 0 and toks[j] == "namespace" or (i >= 3 and "extern" in toks[i - 3:i - 1])
            if at_ns() and not ns and stmt.count("(") > stmt.count(")"):
                scopes.append(INIT)   # a default argument's braces: the statement goes on
                i += 1
                continue
            if at_ns() and not ns:
                statement_names(stmt + ["{"])
            scopes.append("".join(toks[j + 1:i]) if ns and toks[j] == "namespace" else "" if ns else None)
            if ns:
                in_ns.add(("::".join(x for x in scopes if x), ""))
            stmt = []
        elif t == "}":
            if scopes and scopes.pop() is INIT:
                i += 1
                continue
            stmt = []
        elif t == ";":
            if at_ns():
                statement_names(stmt + [";"])
            stmt = []
        else:
            if at_ns():
                stmt.append(t)
        if t == "(" and i > 0 and re.match(r'[A-Za-z_]\w*$', toks[i - 1]) and toks[i - 1] not in KEYWORDS:
            name = toks[i - 1]
            before = toks[i - 2] if i >= 2 else ""
            if before not in (".", "->", "::"):
                called.add(name)
            if at_ns() and re.match(r'(MATCHER|ACTION)\w*$', name) and i + 1 < n:
                funcs.add(toks[i + 1])
            elif at_ns() and before not in ("::", ".", "->", "=", ",", "(", "return") \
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
                    in_ns.add(("::".join(x for x in scopes if x), name))
        i += 1
    return (defined, funcs, called, {t for t in toks if t[:1].isalpha() or t[:1] == "_"},
            in_ns, used_ns, using)


ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
_headers = {}


def header(path):
    """What a project header brings: analyse()'s findings and directives()', and the project
    headers it includes."""
    if path not in _headers:
        _headers[path] = (analyse(""), directives(""), [])
        try:
            with open(path, errors="replace") as f:
                text = f.read()
        except OSError:
            return _headers[path]
        _headers[path] = (analyse(text), directives(text), includes(text, os.path.dirname(path)))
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


class Names:
    """What a file, with its headers, brings into a unit and what it uses. Each thing brought is
    a (name, where) pair, so that what two files see from one header is no clash."""

    def __init__(self, path):
        text = text_of(path)
        defined, funcs, self.called, self.ids, in_ns, used_ns, using = analyse(text)
        self.macros, self.alone, self.all_ids = directives(text)
        self.macros = {(m, path) for m in self.macros}
        self.types = {(t, path) for t in defined}
        self.funcs = {(f, path) for f in funcs} | {(f, "using " + q) for f, q in using}
        self.in_ns, self.used_ns = set(in_ns), set(used_ns)
        todo, visited = includes(text, os.path.dirname(path)), set()
        while todo:
            h = todo.pop()
            if h in visited:
                continue
            visited.add(h)
            (types, decl, _, _, h_ns, h_used, h_using), (macros, alone, ids), more = header(h)
            self.types |= {(t, h) for t in types}
            self.funcs |= {(f, h) for f in decl} | {(f, "using " + q) for f, q in h_using}
            self.macros |= {(m, h) for m in macros}
            self.in_ns |= h_ns
            self.used_ns |= h_used
            self.alone |= alone
            self.all_ids |= ids
            todo.extend(more)


# A namespace of the standard library that holds only literal operators, which no call names.
LITERALS = re.compile(r'(std::)?(literals::)?(chrono_|string_|string_view_|complex_)?literals$')


def provides(namespace, in_ns):
    """The functions a namespace holds among (namespace, name) pairs (name "" for the namespace
    itself); None when the program never opens it (the standard library's, a test framework's): it may hold any name."""
    if LITERALS.match(namespace):
        return set()
    found = {f for ns, f in in_ns if ns == namespace or ns.endswith("::" + namespace)}
    return found - {""} if found else None


def clash(a, b, in_ns):
    """Files where one names a type, variable or macro the other declares, or calls a name that
    the other brings a function of (or a namespace with one) from somewhere the first does not
    see."""
    if {t for t, _ in a.types - b.types} & b.ids or {t for t, _ in b.types - a.types} & a.ids:
        return True
    if {m for m, _ in a.macros - b.macros} & b.all_ids or {m for m, _ in b.macros - a.macros} & a.all_ids:
        return True
    for x, y in ((a, b), (b, a)):
        if {f for f, _ in x.funcs - y.funcs} & y.called:
            return True
        for ns in x.used_ns - y.used_ns:
            held = provides(ns, in_ns)
            if held is None and y.called or held and held & y.called:
                return True
    return False


def groups(files, size):
    """Batches of at most `size` files, no two of which clash; a file that fits none is alone."""
    info = {f: Names(f) for f in files}
    in_ns = set().union(*(i.in_ns for i in info.values())) if info else set()
    batches = []
    for f in files:
        for b in batches:
            if info[f].alone or info[b[0]].alone:
                continue
            if len(b) < size and not any(clash(info[f], info[g], in_ns) for g in b):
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
