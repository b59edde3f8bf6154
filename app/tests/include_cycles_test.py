#!/usr/bin/env python3
"""The include-circle check (include_cycles.py) on small trees made here: a circle closed only
through a class's source file, one closed through an include beside the file, and trees without
one (a chain, includes of files outside the folder)."""

import os
import subprocess
import sys
import tempfile

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "include_cycles.py")

# (name, {path: text}, expected exit status, lines the output must hold)
CASES = [
    ("a header's class reaches back through its source",
     {"app/a/View.h": '#include "app/b/Work.h"\n',
      "app/a/View.cpp": '#include "app/a/View.h"\n',
      "app/b/Work.h": "struct Work {};\n",
      "app/b/Work.cpp": '#include "app/b/Work.h"\n#include "app/a/View.h"\n'},
     1, ['app/a/View.h:1: #include "app/b/Work.h"', 'app/b/Work.cpp:2: #include "app/a/View.h"',
         "include circle of 2 classes:"]),
    ("three classes, one include named beside its file",
     {"app/a/One.h": '#include "app/b/Two.h"\n',
      "app/b/Two.h": '#include "app/c/Three.h"\n',
      "app/c/Three.h": "struct Three {};\n",
      "app/c/Three.cpp": '  #  include "../a/One.h"\n'},
     1, ["include circle of 3 classes:", 'app/c/Three.cpp:1: #include "../a/One.h"']),
    ("a chain down the rooms",
     {"app/a/Top.cpp": '#include "app/b/Middle.h"\n',
      "app/b/Middle.h": '#include "app/c/Bottom.h"\n',
      "app/b/Middle.cpp": '#include "app/b/Middle.h"\n#include "app/c/Bottom.h"\n',
      "app/c/Bottom.h": "#include <vector>\n"},
     0, ["no include circle among the 3 classes of app/"]),
    ("includes of files outside the folder, and a file including itself",
     {"app/a/Map.h": '#include "lib/Map.h"\n#include "app/a/Map.h"\n',
      "lib/Map.h": '#include "app/a/Map.h"\n'},
     0, ["no include circle among the 1 classes of app/"]),
]


def run_case(name, files, status, lines):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        done = subprocess.run([sys.executable, SCRIPT, "--root", root, "app"], capture_output=True, text=True)
    problems = []
    if done.returncode != status:
        problems.append(f"exit status {done.returncode}, expected {status}")
    for line in lines:
        if line not in done.stdout:
            problems.append(f"missing line: {line}")
    if problems:
        print(f"FAIL {name}:\n  " + "\n  ".join(problems) + "\n--- output:\n" + done.stdout + done.stderr)
        return False
    print(f"ok   {name}")
    return True


def main():
    results = [run_case(*case) for case in CASES]
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
