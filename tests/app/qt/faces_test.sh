#!/usr/bin/env bash
# The Qt window with each face of the build's list that this system has, given to fontconfig
# alone (a fonts.conf whose one <dir> holds only that face's file), at 96 dpi and at a scale of
# 1.5 (144 dpi): face_check finds that face chosen, every caption whole and every glyph there.
# Faces the system lacks are named and passed by; exits 77 (skipped) when it has none of them.
# Usage: faces_test.sh <face_check> <faces.txt>
set -euo pipefail
check=$1 faces=$2
command -v fc-list >/dev/null || { echo "fc-list is missing"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

here=$(dirname "$(readlink -f "$0")")
# shellcheck source=support/one_face.sh
. "$here/../../../support/one_face.sh"

tested=0 failed=()
while IFS= read -r face; do
  status=0
  config=$(one_face_config "$face" "$work/${face// /_}") || status=$?
  if [ "$status" = 1 ]; then
    echo "-- $face: not installed here"
    continue
  fi
  [ "$status" = 0 ] || { echo "FAIL: no fontconfig of $face alone" >&2; exit 1; }
  for scale in 1 1.5; do
    echo "== $face ($(ls "$work/${face// /_}/fonts")) at scale $scale"
    status=0
    FONTCONFIG_FILE=$config QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=$scale \
      TAVREL_EXPECTED_FACE=$face timeout 120 "$check" >"$work/out" 2>&1 || status=$?
    grep -v '^PASS\|^Totals\|^Testing\|^Config\|XDG_RUNTIME_DIR' "$work/out" || true
    [ "$status" = 0 ] || failed+=("$face at scale $scale")
  done
  tested=$((tested + 1))
done <"$faces"

[ "$tested" -gt 0 ] || { echo "none of the faces is installed"; exit 77; }
if [ "${#failed[@]}" -gt 0 ]; then
  printf 'FAIL: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "ok: $tested faces"
