# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# What the tests that give a window one face of the list alone share; sourced, not run.

# one_face_config FACE DIR: writes DIR/fonts.conf, a fontconfig whose one <dir> (DIR/fonts) holds
# only the file of the face's regular style as this system's fontconfig knows it, and prints its
# path; prints nothing and returns 1 when the system lacks the face.
one_face_config() {
  local face=$1 dir=$2 file
  file=$(fc-list -f '%{file}\n' ":family=$face:style=Regular" | sort | head -n 1)
  [ -n "$file" ] || file=$(fc-list -f '%{file}\n' ":family=$face" | sort | head -n 1)
  [ -n "$file" ] || return 1
  mkdir -p "$dir/fonts" "$dir/cache"
  ln -sfn "$file" "$dir/fonts/$(basename "$file")"
  cat >"$dir/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$dir/fonts</dir>
  <cachedir>$dir/cache</cachedir>
</fontconfig>
CONF
  echo "$dir/fonts.conf"
}
