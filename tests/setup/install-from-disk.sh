#!/bin/sh
# Installs Quillbase from the product folder into a fresh home folder as a user would (the
# default folder accepted), checks the copied files and the menu entries, then starts the
# installed program the way its menu entry does, on a sample Database, and closes it.
# Usage: install-from-disk.sh DISK_FOLDER
set -eu
DISK=$(cd "$1" && pwd)
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
export HOME="$T/home"
mkdir -p "$HOME" "$T/run"
chmod 700 "$T/run"
export XDG_RUNTIME_DIR="$T/run"
unset XDG_DATA_HOME XDG_CONFIG_HOME
export QT_QPA_PLATFORM=offscreen
fail() { echo "install-from-disk: $*" >&2; exit 1; }

cd "$DISK"
QB_SETUP_TARGET='~/quillcor' timeout 120 ./setup
Q="$HOME/quillcor"
for f in qbs qbs-help.html setup read.me cards.dsn cards.lbl orders.rpt overdue.cnd formats.ext; do
  [ -f "$Q/$f" ] || fail "$f was not installed"
done
[ "$(ls "$Q" | wc -l)" -eq 52 ] || fail "expected 52 files in $Q, found $(ls "$Q" | wc -l)"
cmp -s "$DISK/qbs" "$Q/qbs" || fail "qbs differs from the product folder's"
[ -x "$Q/qbs" ] || fail "qbs lost its execute permission"

ENTRY="$HOME/.local/share/applications/quillcor-qbs.desktop"
[ -f "$ENTRY" ] || fail "no menu entry"
[ -f "$HOME/.local/share/desktop-directories/Quillcor.directory" ] || fail "no menu folder"
grep -q '<Filename>quillcor-qbs.desktop</Filename>' "$HOME/.config/menus/applications-merged/quillcor.menu" ||
  fail "the menu file does not list the entry"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$ENTRY"; fi
EXEC=$(sed -n 's/^Exec=//p' "$ENTRY")
WORKDIR=$(sed -n 's/^Path=//p' "$ENTRY")
[ "$EXEC" = "$Q/qbs" ] || fail "Exec=$EXEC"
[ "$WORKDIR" = "$Q" ] || fail "Path=$WORKDIR"
[ -z "$(find "$T" -newer "$DISK/qbs" -type f ! -path "$HOME/*" ! -path "$T/run/*")" ] ||
  fail "files written outside the home folder"

# Started as the menu starts it: in its folder, where it keeps qbs.cfg.
printf 'wait 300\nclose\n' >"$T/keys"
(cd "$WORKDIR" && QB_KEY_SCRIPT="$T/keys" timeout 60 "$EXEC" cards.dsn) || fail "qbs did not start and close"
[ -f "$Q/qbs.cfg" ] || fail "qbs did not keep its settings in its folder"
echo "install-from-disk: installed into $Q and started"
