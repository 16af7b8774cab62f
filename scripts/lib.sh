# Shared helpers for the scripts; sourced, not run.
ZELMORA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export ZELMORA_ROOT

log() { printf '[zelmora] %s\n' "$*" >&2; }

as_root() {
    if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

# Configures (once) the tree in $1 from the CMake preset "default" (CMakePresets.json, the one
# place that holds the build options), with any extra CMake arguments after it.
configure_tree() {
    local dir=$1; shift
    export CCACHE_BASEDIR="$ZELMORA_ROOT" CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
    if [[ ! -f "$dir/build.ninja" ]]; then
        (cd "$ZELMORA_ROOT" && cmake --preset default -B "$dir" "$@" >/dev/null)
    elif (($#)); then
        cmake "$dir" "$@" >/dev/null
    fi
}

# Configures (once) and builds the tree in $1 with any extra CMake arguments after it.
build_tree() {
    configure_tree "$@"
    cmake --build "$1" --parallel "$(nproc)"
}

# Configures (once) and builds the CMake preset $1 (CMakePresets.json), in build-$1/.
build_preset() {
    local preset=$1
    export CCACHE_BASEDIR="$ZELMORA_ROOT" CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
    if [[ ! -f "$ZELMORA_ROOT/build-$preset/build.ninja" ]]; then
        (cd "$ZELMORA_ROOT" && cmake --preset "$preset" >/dev/null)
    fi
    (cd "$ZELMORA_ROOT" && cmake --build --preset "$preset" --parallel "$(nproc)")
}

# Checks every tracked C++ file against .clang-format without changing any.
check_format() {
    (cd "$ZELMORA_ROOT" && git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror)
}
