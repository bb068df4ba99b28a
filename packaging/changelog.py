#!/usr/bin/env python3
"""Writes a package's changelog from CHANGELOG.md: one entry per release, newest first, each
change a bullet that names its platform ("Linux: ...") as the user-facing changelog groups them;
in Debian's format for the .deb, as the %changelog section of the .rpm's build recipe, or as the
releases of the AppStream metainfo (its template's @RELEASES@ line). Fails where the newest release
is not the version being built, so that the two cannot drift. With "date", prints the release's
date as seconds since 1970 (00:00 UTC): the time that the portable package's files carry.

usage: changelog.py deb|rpm CHANGELOG.md VERSION OUT
       changelog.py metainfo CHANGELOG.md VERSION OUT TEMPLATE
       changelog.py date CHANGELOG.md VERSION
"""

import datetime
import re
from xml.sax.saxutils import escape
import sys
import textwrap

AUTHOR = "the Clicker authors <clicker@example.org>"


def releases(text):
    """(version, date, [(section, change)]) for each release, in the file's order."""
    found = []
    section = None
    for line in text.splitlines():
        m = re.match(r"^## (\d+\.\d+\.\d+) \((\d{4}-\d\d-\d\d)\)$", line)
        if m:
            found.append((m.group(1), datetime.date.fromisoformat(m.group(2)), []))
            section = None
        elif line.startswith("### ") and found:
            section = line[4:].strip()
        elif line.startswith("- ") and found:
            found[-1][2].append([section, line[2:].strip()])
        elif line.startswith("  ") and found and found[-1][2]:
            found[-1][2][-1][1] += " " + line.strip()
    return found


def plain(text):
    """Markdown's code marks and emphasis left out: the changelog is plain text."""
    return re.sub(r"[`*]", "", text)


def bullets(changes):
    """Each change as one line of plain text, its platform named."""
    for section, change in changes:
        if section not in (None, "Both"):
            first = change.split()[0]
            change = "%s: %s" % (section, change if first.isupper() and len(first) > 1 else change[0].lower() + change[1:])
        yield plain(change)


def debian(found):
    entries = []
    for version, date, changes in found:
        lines = ["clicker (%s) unstable; urgency=medium" % version, ""]
        for text in bullets(changes):
            lines += textwrap.wrap(text, 76, initial_indent="  * ", subsequent_indent="    ")
        stamp = datetime.datetime(date.year, date.month, date.day, 12, tzinfo=datetime.timezone.utc)
        lines += ["", " -- %s  %s" % (AUTHOR, stamp.strftime("%a, %d %b %Y %H:%M:%S +0000")), ""]
        entries.append("\n".join(lines))
    return "\n".join(entries)


def rpm(found):
    # A % in a change would be a macro to rpmbuild: doubled, it stands for itself.
    entries = []
    for version, date, changes in found:
        lines = ["* %s %s - %s-1" % (date.strftime("%a %b %d %Y"), AUTHOR, version)]
        for text in bullets(changes):
            lines += textwrap.wrap(text.replace("%", "%%"), 76, initial_indent="- ", subsequent_indent="  ")
        entries.append("\n".join(lines) + "\n")
    return "\n".join(entries)


def metainfo(found, template):
    """The releases as AppStream has them: each with its version and date, and its changes as a
    list, in the template's place."""
    lines = []
    for version, date, changes in found:
        lines.append('    <release version="%s" date="%s">' % (version, date.isoformat()))
        lines += ["      <description>", "        <ul>"]
        lines += ["          <li>%s</li>" % escape(text) for text in bullets(changes)]
        lines += ["        </ul>", "      </description>", "    </release>"]
    with open(template, encoding="utf-8") as f:
        text = f.read()
    if "@RELEASES@\n" not in text:
        sys.exit("%s: no @RELEASES@ line" % template)
    return text.replace("@RELEASES@\n", "\n".join(lines) + "\n")


def main():
    kind, source, version = sys.argv[1:4]
    with open(source, encoding="utf-8") as f:
        found = releases(f.read())
    if not found or found[0][0] != version:
        sys.exit("%s: the newest release is %s, the build is %s" % (source, found[0][0] if found else "none", version))
    if kind == "date":
        date = found[0][1]
        print(int(datetime.datetime(date.year, date.month, date.day, tzinfo=datetime.timezone.utc).timestamp()))
        return
    written = metainfo(found, sys.argv[5]) if kind == "metainfo" else {"deb": debian, "rpm": rpm}[kind](found)
    with open(sys.argv[4], "w", encoding="utf-8") as f:
        f.write(written)


if __name__ == "__main__":
    main()
