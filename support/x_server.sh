# SPDX-License-Identifier: MIT
# What the shell tests on a virtual X server share; sourced, not run.

# The virtual screen every such test runs on, as xvfb-run's server arguments.
XVFB_SERVER_ARGS="-screen 0 1024x768x24 -nolisten tcp"

# require_tools TOOL...: exits 77 (skipped) naming the first tool that is not installed.
require_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "skipped: $tool is not installed"
      exit 77
    fi
  done
}
