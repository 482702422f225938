#!/usr/bin/env python3
"""The unity batches of cmake/unity_groups.py: files go in one batch only when no call, type or
variable of one could silently change, or fail to compile, beside the other."""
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
        ]
        for name, files, want in cases:
            with self.subTest(name):
                self.assertEqual(sorted(self.batches(files)), sorted(want))


if __name__ == "__main__":
    unittest.main()
