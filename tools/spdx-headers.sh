#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
# Licence headers of the project's source files:
#   tools/spdx-headers.sh --check   lists the files without one; status 1 if any
#   tools/spdx-headers.sh --apply   gives each of them its header
# A header is two comment lines in the file's own comment style, placed at
# the top (after a "#!" line, an XML declaration or a DOCTYPE):
#   SPDX-License-Identifier: GPL-3.0-or-later
#   SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
# The AppStream metadata is CC0-1.0, as it declares itself. Data that must
# stay byte for byte (test fixtures, fuzz seeds, pictures), the changelog,
# the copyright file, the licence and the documents are left alone.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-}
[ "$mode" = --check ] || [ "$mode" = --apply ] || { echo "Usage: $0 --check|--apply" >&2; exit 2; }

copyright='SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>'

# The comment style of a file, or nothing for a file that takes no header.
style() {
    case $1 in
        tests/data/* | fuzz/seeds/* | LICENSE | packaging/copyright | packaging/changelog) ;;
        # The Debian packaging's data files, whose formats have no room for it
        # or state the licence themselves (debian/copyright).
        debian/changelog | debian/copyright | debian/control | debian/watch | debian/*.install | debian/*.lintian-overrides \
            | debian/source/* | debian/upstream/* | debian/tests/control) ;;
        *.png | *.jpg | *.md | .gitignore | */.gitattributes | */.keep) ;;
        *.cpp | *.h | *.h.in) echo cpp ;;
        CMakeLists.txt | */CMakeLists.txt | *.cmake | *.cmake.in | *.sh | *.py | *.desktop \
            | *.bash-completion | *.dict | *.supp) echo hash ;;
        *.xml | *.xml.in | *.ui | *.qrc | *.svg | *.html) echo xml ;;
        *.1 | *.1.in) echo roff ;;
        *) head -c2 "$1" | grep -q '^#!' && echo hash ;;
    esac
}

licence() {
    case $1 in
        *.metainfo.xml.in) echo CC0-1.0 ;;
        *) echo GPL-3.0-or-later ;;
    esac
}

header() { # STYLE LICENCE
    local id="SPDX-License-Identifier: $2"
    case $1 in
        cpp) printf '// %s\n// %s\n' "$id" "$copyright" ;;
        hash) printf '# %s\n# %s\n' "$id" "$copyright" ;;
        xml) printf '<!-- %s\n     %s -->\n' "$id" "$copyright" ;;
        roff) printf '.\\" %s\n.\\" %s\n' "$id" "$copyright" ;;
    esac
}

if git rev-parse --git-dir >/dev/null 2>&1; then
    files=$(git ls-files)
else
    files=$(find . -path ./.git -prune -o -path './build*' -prune -o -type f -print | sed 's|^\./||' | sort)
fi

lacking=0
while IFS= read -r file; do
    [ -f "$file" ] || continue
    kind=$(style "$file")
    [ -n "$kind" ] || continue
    head -n 10 "$file" | grep -q 'SPDX-License-Identifier:' && continue
    lacking=$((lacking + 1))
    if [ "$mode" = --check ]; then
        echo "no licence header: $file"
        continue
    fi
    # The header goes after a first line that must stay first.
    keep=0
    case $(head -n1 "$file") in '#!'* | '<?xml'* | '<!DOCTYPE'* | '<!doctype'*) keep=1 ;; esac
    tmp=$(mktemp "$file.XXXXXX")
    { head -n "$keep" "$file"; header "$kind" "$(licence "$file")"; tail -n +"$((keep + 1))" "$file"; } >"$tmp"
    chmod --reference="$file" "$tmp"
    mv "$tmp" "$file"
    echo "header added: $file"
done <<<"$files"

if [ "$mode" = --check ] && [ "$lacking" -gt 0 ]; then
    echo "$lacking files lack a licence header; run tools/spdx-headers.sh --apply" >&2
    exit 1
fi
exit 0
