#!/usr/bin/env bash
# Starts a headless PulseAudio daemon with a null sink, unless one already answers.
set -euo pipefail
command -v pulseaudio >/dev/null || { sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo;
  $sudo apt-get update -qq; DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq pulseaudio pulseaudio-utils >/dev/null; }
if pactl info >/dev/null 2>&1; then exit 0; fi
pulseaudio -D --exit-idle-time=-1 --system=false --disallow-exit 2>/dev/null || true
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl list short sinks | grep -q vve_null || pactl load-module module-null-sink sink_name=vve_null >/dev/null
pactl set-default-sink vve_null
