"""What the release tests check alike in every Linux package (the .deb, the .rpm, the portable
folder): the icon's files, the icon a desktop entry names as a desktop finds it, and what the
freedesktop.org and AppStream validators say of the entry and the metainfo."""

import os
import re
import subprocess

ICON_SIZES = ["%dx%d" % (n, n) for n in (16, 24, 32, 48, 64, 128, 256)]
# In the hicolor theme, under a data folder (/usr/share, ~/.local/share, the portable folder).
ICON_FILES = ["icons/hicolor/%s/apps/clicker.png" % size for size in ICON_SIZES] + \
    ["icons/hicolor/scalable/apps/clicker.svg"]


def icons_named(entry, themes):
    """The largest PNG of the icon that a desktop entry's Icon key names, as a desktop finds it in
    the hicolor theme under the icon folders given; none where it is not there."""
    names = re.findall(r"^Icon=(.*)$", entry, re.M)
    if len(names) != 1:
        return []
    found = [os.path.join(theme, "hicolor", size, "apps", names[0] + ".png") for theme in themes
             for size in ICON_SIZES]
    return [f for f in found if os.path.isfile(f)][-1:]


def entry_complaints(path):
    """What desktop-file-validate says of a desktop entry: nothing for a valid one."""
    out = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True)
    return (out.stdout + out.stderr).splitlines() + ([] if out.returncode == 0 else ["status %d" % out.returncode])


def metainfo_complaints(path):
    """What appstreamcli says of the metainfo but the id's form: the project has no domain of its
    own for a reverse-DNS id."""
    out = subprocess.run(["appstreamcli", "validate", "--no-net", "--no-color", path], capture_output=True,
                         text=True).stdout
    return [line for line in out.splitlines()
            if re.match(r"^[EWI]: ", line) and "cid-desktopapp-is-not-rdns" not in line]
