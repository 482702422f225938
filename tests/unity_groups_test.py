#!/usr/bin/env python3
"""The unity batches of cmake/unity_groups.py: files go in one batch only when no call, type,
variable or macro of one, nor what it leaves in force (a using-directive, a pragma), could
silently change, or fail to compile, beside the other."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cmake"))
import unity_groups  # noqa: E402


class Batches(unittest.TestCase):
    def batches(self, files):
        with tempfile.TemporaryDirectory() as d:
            paths = []
            for name, text in files.items():
                p = os.path.join(d, name)
                with open(p, "w") as f:
                    f.write(text)
                if name.endswith(".cpp"):
                    paths.append(p)
            unity_groups._headers.clear()
            return [sorted(os.path.basename(p) for p in b) for b in unity_groups.groups(sorted(paths), 8)]

    def test_cases(self):
        cases = [
            ("unrelated helpers share a batch",
             {"a.cpp": "namespace { int Twice(int x) { return 2 * x; } }\nint A() { return Twice(1); }\n",
              "b.cpp": "namespace { int Half(int x) { return x / 2; } }\nint B() { return Half(4); }\n"},
             [["a.cpp", "b.cpp"]]),
            ("overloads of one name in two files go apart",
             {"a.cpp": "namespace { int Frame(int x) { return x; } }\nint A() { return Frame(1); }\n",
              "b.cpp": "namespace { long Frame(long x) { return x; } }\nlong B() { return Frame(2L); }\n"},
             [["a.cpp"], ["b.cpp"]]),
            ("a call the other file's helper would take goes apart",
             {"a.cpp": "static int Make(int x) { return x; }\nint A() { return Make(1); }\n",
              "b.cpp": "#include \"b.h\"\nint B() { return Make(1.5); }\n",
              "b.h": "int Make(double);\n"},
             [["a.cpp"], ["b.cpp"]]),
            ("two headers' functions of one name go apart",
             {"a.cpp": "#include \"one.h\"\nint A() { return Font(\"x\"); }\n",
              "b.cpp": "#include \"two.h\"\nint B() { return Font(\"y\"); }\n",
              "one.h": "int Font(const char*);\n", "two.h": "int Font(const std::string&);\n"},
             [["a.cpp"], ["b.cpp"]]),
            ("one header shared by both is no clash",
             {"a.cpp": "#include \"one.h\"\nint A() { return Font(\"x\"); }\n",
              "b.cpp": "#include \"one.h\"\nint B() { return Font(\"y\"); }\n",
              "one.h": "int Font(const char*);\n"},
             [["a.cpp", "b.cpp"]]),
            ("a type and a function of one name go apart",
             {"a.cpp": "#include <vector>\nusing Bars = std::vector<int>;\nint A() { Bars b; return 0; }\n",
              "b.cpp": "std::vector<int> Bars() { return {}; }\nint B() { return Bars().size(); }\n"},
             [["a.cpp"], ["b.cpp"]]),
            ("two headers' variables of one name go apart",
             {"a.cpp": "#include \"fa.h\"\nint A() { return kSym.size(); }\n",
              "b.cpp": "#include \"fb.h\"\nint B() { return kSym.size(); }\n",
              "fa.h": "inline const std::string kSym = \"A\";\n", "fb.h": "inline const std::string kSym = \"B\";\n"},
             [["a.cpp"], ["b.cpp"]]),
            ("a namespace opened in one file goes apart from a file whose own helper its header's function outbids",
             {"a.cpp": "#include \"n.h\"\nusing namespace n;\nint A() { return 0; }\n",
              "b.cpp": "#include \"n.h\"\nnamespace { int Pick(long x) { return 2; } }\nint B() { return Pick(1); }\n",
              "n.h": "namespace n { inline int Pick(int x) { return 1; } }\n"},
             [["a.cpp"], ["b.cpp"]]),
            ("a namespace opened in a header only one file includes goes apart the same",
             {"a.cpp": "#include \"n.h\"\n#include \"open.h\"\nint A() { return 0; }\n",
              "b.cpp": "#include \"n.h\"\nnamespace { int Pick(long x) { return 2; } }\nint B() { return Pick(1); }\n",
              "n.h": "namespace n { inline int Pick(int x) { return 1; } }\n",
              "open.h": "#include \"n.h\"\nusing namespace n;\n"},
             [["a.cpp"], ["b.cpp"]]),
            ("a using-declaration brings only the name it gives",
             {"a.cpp": "#include \"n.h\"\nusing n::Other;\nint A() { return Other(); }\n",
              "b.cpp": "#include \"n.h\"\nnamespace { int Pick(long x) { return 2; } }\nint B() { return Pick(1); }\n",
              "n.h": "namespace n { inline int Pick(int x) { return 1; } inline int Other() { return 3; } }\n"},
             [["a.cpp", "b.cpp"]]),
            ("literal suffixes open no call",
             {"a.cpp": "#include \"n.h\"\nusing namespace std::chrono_literals;\nint A() { return 0; }\n",
              "b.cpp": "#include \"n.h\"\nint B() { return Pick(1); }\n",
              "n.h": "inline int Pick(int x) { return 1; }\n"},
             [["a.cpp", "b.cpp"]]),
            ("a test macro is no function",
             {"a.cpp": "TEST(Suite, One) { EXPECT_EQ(1, 1); }\n",
              "b.cpp": "TEST(Suite, Two) { EXPECT_EQ(2, 2); }\n"},
             [["a.cpp", "b.cpp"]]),
            ("an included scenario file's helpers count as the file's",
             {"a.cpp": "#include \"s.inc\"\nint A() { return Step(1); }\n",
              "s.inc": "namespace { int Step(int x) { return x; } }\n",
              "b.cpp": "namespace { int Step(long x) { return 0; } }\nint B() { return Step(2L); }\n"},
             [["a.cpp"], ["b.cpp"]]),
            ("a macro the other file tests goes apart",
             {"a.cpp": "#define KV_WITH_BOX 1\nint A() { return KV_WITH_BOX; }\n",
              "b.cpp": "#ifdef KV_WITH_BOX\nint B() { return 1; }\n#else\nint B() { return 0; }\n#endif\n"},
             [["a.cpp"], ["b.cpp"]]),
            ("a macro that a header of the other file reads goes apart",
             {"a.cpp": "#define KV_WITH_BOX 1\n#include \"feed.h\"\nint A() { return Rows(); }\n",
              "b.cpp": "#include \"feed.h\"\nint B() { return Rows(); }\n",
              "feed.h": "#pragma once\n#ifdef KV_WITH_BOX\ninline int Rows() { return 2; }\n#else\ninline int Rows() { return 1; }\n#endif\n"},
             [["a.cpp"], ["b.cpp"]]),
            ("a header's macro the other file names goes apart",
             {"a.cpp": "#include \"limits.h\"\nint A() { return kv_max(1, 2); }\n",
              "limits.h": "#define kv_max(a, b) ((a) > (b) ? (a) : (b))\n",
              "b.cpp": "static int Max(int a, int kv_max) { return a + kv_max; }\nint B() { return Max(1, 2); }\n"},
             [["a.cpp"], ["b.cpp"]]),
            ("a macro undefined where it was used, or seen by both, stays",
             {"a.cpp": "#include \"limits.h\"\n#define ROW(x) x\nint A() { return ROW(1) + KV_LIMIT; }\n#undef ROW\n",
              "b.cpp": "#include \"limits.h\"\nint B(int ROW) { return ROW + KV_LIMIT; }\n",
              "limits.h": "#define KV_LIMIT 4\n"},
             [["a.cpp", "b.cpp"]]),
            ("a using-directive that would give the other file's call a better overload goes apart",
             {"a.cpp": "#include \"labels.h\"\nusing namespace tpl;\nint A() { return Label(1); }\n",
              "b.cpp": "#include \"labels.h\"\nint B() { return Label(1); }\n",
              "labels.h": "int Label(double);\nnamespace tpl { int Label(int); }\n"},
             [["a.cpp"], ["b.cpp"]]),
            ("a using-directive with nothing the other file calls stays",
             {"a.cpp": "#include \"labels.h\"\nusing namespace tpl;\nint A() { return Label(1); }\n",
              "b.cpp": "int B() { return Width(1); }\n",
              "labels.h": "namespace tpl { int Label(int); }\n"},
             [["a.cpp", "b.cpp"]]),
            ("a namespace from outside the program may hold any name; std's literals none",
             {"a.cpp": "using namespace testing;\nint A() { return 1; }\n",
              "b.cpp": "int B() { return Width(1); }\n",
              "c.cpp": "using namespace std::chrono_literals;\nint C() { return Width(2); }\n"},
             [["a.cpp"], ["b.cpp", "c.cpp"]]),
            ("a using-declaration counts as the function it names",
             {"a.cpp": "#include \"labels.h\"\nusing tpl::Label;\nint A() { return Label(1); }\n",
              "b.cpp": "#include \"labels.h\"\nint B() { return Label(1); }\n",
              "labels.h": "int Label(double);\nnamespace tpl { int Label(int); }\n"},
             [["a.cpp"], ["b.cpp"]]),
            ("a pragma left in force keeps its file alone; one pushed and popped does not",
             {"a.cpp": "#pragma pack(1)\nstruct Row { char c; int v; };\nint A() { return sizeof(Row); }\n",
              "b.cpp": "int B() { return 2; }\n",
              "c.cpp": "#pragma GCC diagnostic push\n#pragma GCC diagnostic ignored \"-Wformat-nonliteral\"\n"
                       "int C() { return 3; }\n#pragma GCC diagnostic pop\n"},
             [["a.cpp"], ["b.cpp", "c.cpp"]]),
            ("a type declared elsewhere, a default argument and a parameter's type are no names",
             {"a.cpp": "#include \"wnd.h\"\n#include \"show.h\"\nint A(Wnd* w) { return Show(w, {}, 0, nullptr); }\n",
              "wnd.h": "#pragma once\nclass Wnd { public: int id; };\n",
              "show.h": "#pragma once\nclass Wnd;\n"
                        "int Show(Wnd* w, std::string_view text = {}, unsigned flags = 0, std::function<void(int)> done);\n",
              "b.cpp": "#include \"wnd.h\"\nint B(Wnd* w, unsigned flags) { std::function<void()> f; return w->id + flags; }\n"},
             [["a.cpp", "b.cpp"]]),
        ]
        for name, files, want in cases:
            with self.subTest(name):
                self.assertEqual(sorted(self.batches(files)), sorted(want))


if __name__ == "__main__":
    unittest.main()
