#!/usr/bin/env bash
# Lets the plug-in scanner of Debian's qtractor, a real third-party CLAP host, load the
# plug-in and checks what it reports: the audio channels in and out and the parameter count.
# Usage: QtractorScanTest.sh <Quorvel.clap> <expected parameter count>
set -euo pipefail

clap=$(realpath "$1")
expected_parameters=$2

scanner=$(dpkg -L qtractor 2>/dev/null | grep '/qtractor_plugin_scan$' | head -n 1 || true)
if [ -z "$scanner" ] || [ ! -x "$scanner" ]; then
    echo "qtractor's plug-in scanner is not installed (apt-get install qtractor)" >&2
    exit 1
fi

# One line per plug-in: CLAP|name|audio in:out|midi in:out|parameters in:out|flags|path|index|id
report=$(printf 'CLAP:%s\n' "$clap" | "$scanner")
echo "$report"

line=$(echo "$report" | grep '^CLAP|Quorvel|' | head -n 1 || true)
if [ -z "$line" ]; then
    echo "the scanner did not report Quorvel" >&2
    exit 1
fi

IFS='|' read -r _ name audio midi parameters _ <<< "$line"
status=0
[ "$audio" = "2:2" ] || { echo "audio channels: expected 2:2, got $audio" >&2; status=1; }
[ "$midi" = "0:0" ] || { echo "MIDI ports: expected 0:0, got $midi" >&2; status=1; }
[ "${parameters%%:*}" = "$expected_parameters" ] || { echo "parameters: expected $expected_parameters, got ${parameters%%:*}" >&2; status=1; }
exit $status
