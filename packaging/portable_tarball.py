#!/usr/bin/env python3
"""Writes the portable Linux package: one folder, clicker-VERSION-linux-x86_64, in a .tar.gz that is
the same bytes wherever and whenever it is made from the same files: names sorted, owner root, every
file's time the release's date, modes 0755 for programs and 0644 for the rest, the program
stripped, gzip's header with no name and the same time.

usage: portable_tarball.py VERSION EPOCH OUT NAME=FILE...   (a NAME ending in "*" is a program; a NAME
       may name a file in a folder of the package's: icons/hicolor/16x16/apps/clicker.png)
"""

import gzip
import io
import os
import subprocess
import sys
import tarfile
import tempfile


def entry(name, mode, mtime, size=0, kind=tarfile.REGTYPE):
    info = tarfile.TarInfo(name)
    info.type, info.mode, info.mtime, info.size = kind, mode, mtime, size
    info.uid = info.gid = 0
    info.uname = info.gname = "root"
    return info


def main():
    version, epoch, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    top = "clicker-%s-linux-x86_64" % version
    files = []
    for arg in sys.argv[4:]:
        name, path = arg.split("=", 1)
        files.append((name.rstrip("*"), path, name.endswith("*")))
    files.sort()
    data = io.BytesIO()
    with tempfile.TemporaryDirectory() as tmp, tarfile.open(fileobj=data, mode="w", format=tarfile.GNU_FORMAT) as tar:
        tar.addfile(entry(top + "/", 0o755, epoch, kind=tarfile.DIRTYPE))
        folders = set()
        for name, path, program in files:
            # Each folder once, before what it holds.
            parts = name.split("/")[:-1]
            for depth in range(1, len(parts) + 1):
                folder = "/".join(parts[:depth])
                if folder not in folders:
                    folders.add(folder)
                    tar.addfile(entry("%s/%s/" % (top, folder), 0o755, epoch, kind=tarfile.DIRTYPE))
            if name == "clicker":
                stripped = os.path.join(tmp, name)
                subprocess.run(["strip", "--strip-all", "-o", stripped, path], check=True)
                path = stripped
            with open(path, "rb") as f:
                content = f.read()
            tar.addfile(entry("%s/%s" % (top, name), 0o755 if program else 0o644, epoch, len(content)),
                        io.BytesIO(content))
    with open(out + ".part", "wb") as f, gzip.GzipFile(filename="", mode="wb", fileobj=f, mtime=epoch,
                                                      compresslevel=9) as z:
        z.write(data.getvalue())
    os.replace(out + ".part", out)


if __name__ == "__main__":
    main()
