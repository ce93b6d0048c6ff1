# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# What the tests that give a window one face of the list alone share; sourced, not run.

# face_file PATTERN: prints the first (by name) of the files of the faces fontconfig matches to
# PATTERN, nothing when none; returns 2, saying so, when fc-list did not answer.
face_file() {
  local files
  if ! files=$(fc-list -f '%{file}\n' "$1"); then
    echo "fc-list did not answer for $1" >&2
    return 2
  fi
  [ -z "$files" ] || sort <<<"$files" | head -n 1
}

# one_face_config FACE DIR: writes DIR/fonts.conf, a fontconfig whose one <dir> (DIR/fonts) holds
# only the file of the face's regular style as this system's fontconfig knows it, and prints its
# path; prints nothing and returns 1 when the system lacks the face, 2 (saying why) when
# fontconfig did not answer.
one_face_config() {
  local face=$1 dir=$2 file
  file=$(face_file ":family=$face:style=Regular") || return 2
  [ -n "$file" ] || file=$(face_file ":family=$face") || return 2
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
