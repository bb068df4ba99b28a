#!/usr/bin/env python3
"""clang-tidy over the program's own sources (src/) as a build compiles them, with the project's
.clang-tidy: any finding fails. Each source is analysed once: the Linux build's every source, and
the Windows build's own (those in the folders of the Win32 layer and the Windows program), with
the mingw-w64 C++ headers.

usage: clang_tidy.py SOURCE_DIR BUILD_DIR linux|windows
"""

import json
import os
import re
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor


def mingw_headers():
    """The C++ and Windows headers of the cross compiler; not its own intrinsics, which only GCC reads."""
    out = subprocess.run(["x86_64-w64-mingw32-g++-posix", "-E", "-x", "c++", "-", "-v"], input="",
                         capture_output=True, text=True).stderr
    dirs = re.search(r"#include <\.\.\.> search starts here:\n(.*?)End of search list", out, re.S).group(1).split()
    return [os.path.normpath(d) for d in dirs if "/c++" in d or d.rstrip("/").endswith("mingw32/include")]


def main():
    source_dir, build_dir, platform = sys.argv[1:4]
    tidy = shutil.which("clang-tidy-14") or shutil.which("clang-tidy")
    if not tidy:
        print("clang-tidy is missing (run scripts/setup.sh)")
        return 1
    src = os.path.join(os.path.realpath(source_dir), "src") + os.sep
    with open(os.path.join(build_dir, "compile_commands.json")) as f:
        files = sorted({os.path.realpath(e["file"]) for e in json.load(f)})
    files = [f for f in files if f.startswith(src)]
    extra = []
    if platform == "windows":
        files = [f for f in files if os.sep + "win32" + os.sep in f or os.sep + "windows" + os.sep in f]
        extra = ["--extra-arg=--target=x86_64-w64-mingw32"] + ["--extra-arg=-isystem" + d for d in mingw_headers()]
    if not files:
        print("no sources of the program in %s" % build_dir)
        return 1

    def check(path):
        r = subprocess.run([tidy, "-p", build_dir, "--quiet"] + extra + [path], capture_output=True, text=True)
        findings = [line for line in r.stdout.splitlines() if ": error:" in line or ": warning:" in line]
        return path, r.returncode, r.stdout if findings or r.returncode else ""

    failed = 0
    with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for path, code, out in pool.map(check, files):
            print("%s %s" % ("FAIL" if code else "ok  ", os.path.relpath(path, source_dir)))
            if code:
                failed += 1
                print(out)
    print("%d passed, %d failed" % (len(files) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
