#!/usr/bin/env bash
# Set-up, build, then start the editor.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/setup.sh"
exec "$root/build/src/vorvideoeditor" "$@"
