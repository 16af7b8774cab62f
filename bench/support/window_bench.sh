# Shared by the window benchmarks; sourced. Runs bench/support/window_probe.py on a program in
# its own private X server, D-Bus session with a Secret Service, and temporary HOME.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="${ZELMORA_BUILD_DIR:-$root/build}"
app_program="$build/src/zelmora-vpn"
baseline_program="$build/bench/baseline_window/baseline_window"
for program in "$app_program" "$baseline_program"; do
    if [[ ! -x "$program" ]]; then
        echo "$(basename "$0"): $program is missing; build first (bench/run does)" >&2
        exit 1
    fi
done

# probe_window <probe options...> [--baseline <program>] -- <program> : prints the probe's JSON.
probe_window() {
    "$root/tests/support/isolated" --keyring env QT_QPA_PLATFORM=xcb \
        xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/python3 \
        "$root/bench/support/window_probe.py" "$@"
}

# json_field <json> <field>
json_field() { /usr/bin/python3 -c 'import json,sys; print(json.loads(sys.argv[1])[sys.argv[2]])' "$1" "$2"; }
