#!/usr/bin/env bash
# Installation checks of the test command, on a built build folder (default build/ci):
#   1. cmake --install into a staging folder (DESTDIR): desktop-file-validate and
#      appstreamcli validate accept the desktop entry and the metainfo (whose newest release is
#      this version), the session MIME type builds and owns *.telvix, man --warnings has nothing to say on any manual page, the icons have their
#      sizes, the bash completion offers exactly the commands and options that --help lists, and
#      every installed program starts (--version);
#   2. cpack -G DEB: lintian finds no error, and no warning beyond those README.md accepts
#      (packaging/lintian-accepted);
#   3. the package installed with apt-get: telvix-cli --version, the window starts and paints
#      (off screen), and decode of the installed sample gives what the build's telvix-cli gives
#      for samples/drive.bin. The package is removed again at the end, so the machine is left
#      as found.
# Usage: check-install.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/ci}
version=$(sed -n 's/^project(telvix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
app_id=$(sed -n 's/^set(TELVIX_APP_ID "\(.*\)")$/\1/p' CMakeLists.txt)
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8

fail() {
    echo "check-install: $*" >&2
    exit 1
}
as_root=()
if [[ $(id -u) -ne 0 ]]; then
    as_root=(sudo)
fi

scratch=$(mktemp -d)
stage=$scratch/stage
package_installed=0
clean_up() {
    if ((package_installed)); then
        DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get remove -y -qq telvix >/dev/null
    fi
    rm -rf "$scratch"
}
trap clean_up EXIT

# --- 1. The staged installation ---------------------------------------------------------------
cmake --build "$build" -j"$(nproc)" >/dev/null
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
share=$stage/usr/share

printf 'desktop entry: '
report=$(desktop-file-validate "$share/applications/$app_id.desktop" 2>&1) || true
[[ -z $report ]] || fail "desktop-file-validate: $report"
echo valid

printf 'metainfo: '
metainfo=$share/metainfo/$app_id.metainfo.xml
appstreamcli validate --no-net "$metainfo" >"$scratch/appstream.log" 2>&1 ||
    fail "appstreamcli validate: $(cat "$scratch/appstream.log")"
newest=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1)
[[ $newest == "$version" ]] || fail "the metainfo's newest release is $newest, not $version"
echo "valid, release $newest"

printf 'session MIME type: '
# A private MIME database of the shared one and ours: the type must build without a warning,
# own the extension and be what the desktop entry offers to open.
mime=$scratch/mime
mkdir -p "$mime/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$share/mime/packages/$app_id.xml" "$mime/packages/"
XDG_DATA_DIRS=$scratch update-mime-database "$mime" >"$scratch/mime.log" 2>&1 ||
    fail "update-mime-database: $(cat "$scratch/mime.log")"
[[ ! -s $scratch/mime.log ]] || fail "update-mime-database: $(cat "$scratch/mime.log")"
grep -q '^[0-9]*:application/x-telvix-session:\*\.telvix$' "$mime/globs2" ||
    fail "*.telvix is not application/x-telvix-session in the MIME database"
grep -qx 'MimeType=application/x-telvix-session;' "$share/applications/$app_id.desktop" ||
    fail "the desktop entry does not open application/x-telvix-session"
echo "*.telvix is application/x-telvix-session, opened by the window"

printf 'manual pages: '
pages=("$share"/man/man1/*.1.gz)
((${#pages[@]} == 3)) || fail "expected 3 manual pages, found: ${pages[*]##*/}"
for page in "${pages[@]}"; do
    report=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [[ -z $report ]] || fail "man --warnings ${page##*/}: $report"
done
echo "${pages[*]##*/} without warnings"

printf 'icons: '
python3 - "$share/icons/hicolor" "$app_id" <<'EOF'
import pathlib, struct, sys
theme, app_id = pathlib.Path(sys.argv[1]), sys.argv[2]
for size in (16, 22, 24, 32, 48, 64, 128, 256):
    png = (theme / f"{size}x{size}" / "apps" / f"{app_id}.png").read_bytes()
    if png[:8] != b"\x89PNG\r\n\x1a\n" or struct.unpack(">II", png[16:24]) != (size, size):
        sys.exit(f"check-install: the {size} px icon is not a {size} x {size} PNG")
if not (theme / "scalable" / "apps" / f"{app_id}.svg").is_file():
    sys.exit("check-install: no scalable icon")
EOF
echo "16 to 256 px and scalable"

printf 'programs: '
for program in telvix telvix-cli telvix-sim; do
    shown=$("$stage/usr/bin/$program" --version) || fail "$program --version failed"
    [[ $shown == *"$version" ]] || fail "$program --version printed '$shown'"
done
echo "all start from the staging folder"

printf 'bash completion: '
cli=$stage/usr/bin/telvix-cli
completion=$share/bash-completion/completions/telvix-cli
# What the completion offers after "telvix-cli WORDS... CURRENT", one a line, sorted.
offered() {
    local current=$1
    shift
    PATH="$stage/usr/bin:$PATH" bash -c '
        source /usr/share/bash-completion/bash_completion
        source "$1"
        current=$2
        shift 2
        COMP_WORDS=(telvix-cli "$@" "$current")
        COMP_CWORD=$(($# + 1))
        COMP_LINE="${COMP_WORDS[*]}"
        COMP_POINT=${#COMP_LINE}
        _telvix_cli telvix-cli "$current" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}"' completion "$completion" "$current" "$@" | sort -u
}
# What --help of the command path lists: options (every spelling) or the commands under it.
help_options() {
    "$cli" "$@" --help | awk '/^  -/ { sub(/^  /, ""); split($0, typed, "  ");
        n = split(typed[1], names, ", "); for (i = 1; i <= n; i++) { sub(/ .*/, "", names[i]); print names[i] } }' |
        sort -u
}
help_commands() {
    "$cli" "$@" --help | sed -n '/^Commands:$/,/^$/{s/^  \([^ ][^ ]*\) .*/\1/p}' | sort -u
}
check_completion() {
    local listed
    listed=$(help_options "$@")
    [[ $(offered - "$@") == "$listed" ]] ||
        fail "completion after 'telvix-cli $*' offers $(offered - "$@" | xargs), --help lists $(xargs <<<"$listed")"
    listed=$(help_commands "$@")
    if [[ -n $listed && $(offered '' "$@") != "$listed" ]]; then
        fail "completion after 'telvix-cli $*' offers commands $(offered '' "$@" | xargs), --help lists $(xargs <<<"$listed")"
    fi
    local command
    for command in $listed; do
        check_completion "$@" "$command"
    done
}
check_completion
[[ $(offered '' monitor --format) == $'csv\njsonl' ]] || fail "completion of --format"
echo "every command and option of --help"

# --- 2. The Debian package ---------------------------------------------------------------------
printf 'package: '
rm -f "$build"/telvix_*.deb
(cd "$build" && cpack -G DEB >"$scratch/cpack.log" 2>&1) || fail "cpack: $(cat "$scratch/cpack.log")"
debs=("$build"/telvix_"$version"-*.deb)
deb=${debs[0]}
[[ -f $deb ]] || fail "cpack made no package"
echo "${deb##*/}: depends on $(dpkg-deb --field "$deb" Depends)"

printf 'lintian: '
lintian --fail-on error,warning --suppress-tags-from-file packaging/lintian-accepted "$deb" \
    >"$scratch/lintian.log" 2>&1 || fail "lintian: $(cat "$scratch/lintian.log")"
echo "no errors, no warnings beyond: $(grep -v '^#' packaging/lintian-accepted | xargs)"

# --- 3. The package installed ------------------------------------------------------------------
printf 'installed package: '
if dpkg-query -W -f='${Status}' telvix 2>/dev/null | grep -q "install ok installed"; then
    fail "a telvix package is installed already; this check would replace and remove it"
fi
package_installed=1
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "$PWD/$deb" \
    >"$scratch/apt.log" 2>&1 || fail "apt-get install: $(cat "$scratch/apt.log")"
[[ $(/usr/bin/telvix-cli --version) == "telvix-cli $version" ]] || fail "installed telvix-cli --version"
# The window with what the package brought: it closes itself after its first paint (the
# timeout only ends a window that hangs).
painted=$(TELVIX_FIRST_PAINT_PROBE=1 timeout 60 /usr/bin/telvix 2>"$scratch/window.log") ||
    fail "the installed window did not start: $(cat "$scratch/window.log")"
[[ $painted == "first paint after"* ]] || fail "the installed window did not paint"
/usr/bin/telvix-cli decode /usr/share/doc/telvix/examples/drive.bin >"$scratch/installed.jsonl"
"$build/cli/telvix-cli" decode samples/drive.bin >"$scratch/built.jsonl"
[[ -s $scratch/installed.jsonl ]] || fail "decoding the installed sample gave nothing"
cmp -s "$scratch/installed.jsonl" "$scratch/built.jsonl" ||
    fail "decoding the installed sample differs from the build's decoding of samples/drive.bin"
[[ $(man -w telvix-cli) == /usr/share/man/man1/telvix-cli.1.gz ]] || fail "man telvix-cli not found"
echo "the window paints; telvix-cli $version decodes the installed sample ($(wc -l <"$scratch/installed.jsonl") events)"
