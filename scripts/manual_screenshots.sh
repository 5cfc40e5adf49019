#!/usr/bin/env bash
# Makes the pictures of the user manual (docs/manual/bilder) from the real
# program: a small bookkeeping is made with bftulo in a temporary home, the
# window program runs on a virtual display (Xvfb) with a window manager, and
# xdotool drives it while ImageMagick takes the pictures.
#   scripts/manual_screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(cd "${1:-build}" && pwd)"
out="$(pwd)/docs/manual/bilder"
bftulo="$build/src/cli/bftulo"
window="$build/src/app/bftulow64"
for tool in Xvfb openbox xdotool import; do
  command -v "$tool" >/dev/null || { echo "saknas: $tool (apt-get install xvfb openbox xdotool imagemagick)"; exit 1; }
done

home="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
export XDG_RUNTIME_DIR="$home/runtime" TMPDIR="$home/tmp" XDG_DOCUMENTS_DIR="$home/Documents"
mkdir -p "$XDG_RUNTIME_DIR" "$TMPDIR" "$XDG_DOCUMENTS_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export LANG=sv_SE.UTF-8 LC_ALL=C.UTF-8

# A household's first months.
data="$home/Documents/BFTULOW64/data"
mkdir -p "$data"
# The data folder is the configuration's own, so that the window opens it.
run() { "$bftulo" --yes "$@" >/dev/null; }
run init
run base new --name "Hemmet 2027" --from 2027-01-01 --to 2027-12-31 --group "1=Bilen 5600-5699" --group "2=Mat 4000-4099"
run base select 1
run account add 1910 --name Kassa --side + --opening 1500
run account add 1930 --name Bank --side + --opening 24000
run account add 3010 --name Lön --side -
run account add 4010 --name Mat --side + --budget 48000
run account add 5610 --name Bensin --side + --budget 12000
run voucher post --text "Lön januari" 1930:+:25000 3010:=
run voucher post --text "Mat vecka 2" 4010:+:1245.50 1930:=
run voucher post --text "Tankning" 5610:+:780 1910:=

export DISPLAY=:77
Xvfb "$DISPLAY" -screen 0 1280x900x24 -nolisten tcp &
sleep 1
openbox &
sleep 1
export QT_QPA_PLATFORM=xcb
"$window" &
sleep 4
wid="$(xdotool search --sync --onlyvisible --name BFTULOW64 | head -1)"
xdotool windowactivate --sync "$wid" 2>/dev/null || true
sleep 1
import -window "$wid" "$out/huvudfonster.png"
echo "skrev $out/huvudfonster.png"

