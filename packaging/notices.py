#!/usr/bin/env python3
"""Writes THIRD_PARTY_NOTICES.txt for one build of the program: Dear ImGui, compiled in, and what
the program links.

  windows:  the runtime that the toolchain links statically (notices-windows-runtime.txt).
  linux:    every library the program names as needed, but for the C and C++ runtime, with the
            copyright file of the system package that provides it.
  portable: what the portable program carries inside: SDL2, from its source's license; X-Resource,
            with the copyright file of the system package whose static library it is; the C++
            runtime. The libraries it takes from the system are the system's, not the package's.

usage: notices.py windows VERSION IMGUI_LICENSE OUT
       notices.py linux VERSION IMGUI_LICENSE OUT PROGRAM
       notices.py portable VERSION IMGUI_LICENSE OUT SDL2_LICENSE XRES_ARCHIVE
"""

import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# The C library and the compiler's runtime, which every program on the system links.
SYSTEM_RUNTIME = re.compile(r"^(libc|libm|libdl|libpthread|librt|libstdc\+\+|libgcc_s)\.so")


def needed(program):
    out = subprocess.run(["objdump", "-p", program], capture_output=True, text=True, check=True).stdout
    return [m.group(1) for m in re.finditer(r"^\s*NEEDED\s+(\S+)", out, re.M)]


def package_of(soname):
    out = subprocess.run(["dpkg", "-S", "*/x86_64-linux-gnu/" + soname], capture_output=True, text=True,
                         check=True).stdout
    return out.splitlines()[0].split(":")[0]


def copyright_of(package):
    with open("/usr/share/doc/%s/copyright" % package, encoding="utf-8") as f:
        return f.read().strip()


def runtime_section(heading):
    """One section of the toolchain's runtime notices, by the start of its heading."""
    with open(os.path.join(HERE, "notices-windows-runtime.txt"), encoding="utf-8") as f:
        sections = re.split(r"(?m)^(?=== )", f.read())
    return next(p for p in sections if p.startswith("== " + heading)).strip() + "\n"


def main():
    platform, version, imgui_license, out = sys.argv[1:5]
    parts = ["Third-party software in Clicker %s\n\n"
             "Clicker's own license is in LICENSE. The program includes or links the software below;\n"
             "each part's notice follows its heading.\n" % version]
    with open(imgui_license, encoding="utf-8") as f:
        parts.append("== Dear ImGui ==\n\nThe panel is drawn with Dear ImGui, compiled into the program.\n\n"
                     + f.read().strip() + "\n")
    if platform == "windows":
        with open(os.path.join(HERE, "notices-windows-runtime.txt"), encoding="utf-8") as f:
            parts.append(f.read().strip() + "\n")
    elif platform == "portable":
        sdl_license, xres_archive = sys.argv[5:7]
        with open(sdl_license, encoding="utf-8") as f:
            parts.append("== SDL2 ==\n\nThe panel's window and renderer are SDL2's, compiled into the program.\n\n"
                         + f.read().strip() + "\n")
        package = package_of(os.path.basename(xres_archive))
        parts.append("== %s (libXRes) ==\n\nThe program carries the X-Resource library, from the system's %s\n"
                     "package; that package's copyright file follows.\n\n%s\n"
                     % (package, package, copyright_of(package)))
        parts.append(runtime_section("GCC runtime libraries").replace(
            "clicker.exe links the GCC runtime libraries statically.",
            "The program carries GCC's C++ runtime library (libstdc++), linked statically;\nits other runtime library, libgcc_s, is the system's."))
    else:
        for soname in needed(sys.argv[5]):
            if SYSTEM_RUNTIME.match(soname):
                continue
            package = package_of(soname)
            parts.append("== %s (%s) ==\n\nThe program links %s, which the system's %s package provides;\n"
                         "that package's copyright file follows.\n\n%s\n"
                         % (package, soname, soname, package, copyright_of(package)))
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n\n".join(parts))


if __name__ == "__main__":
    main()
