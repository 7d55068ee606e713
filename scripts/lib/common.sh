# Shared by scripts/run and scripts/test. Source it; it defines the helpers below.
set -euo pipefail

QH_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# packages_for <kind>…: the package names of the given kinds in scripts/lib/packages.txt.
packages_for() {
    local kinds="$*"
    grep -v '^#' "$QH_ROOT/scripts/lib/packages.txt" | while IFS=: read -r kind names; do
        for k in $kinds; do
            [ "$kind" = "$k" ] && echo $names
        done
    done | tr ' ' '\n' | sed '/^$/d' | sort -u
}

# ensure_packages <kind>…: installs what is missing (as root), otherwise says what to run and stops.
ensure_packages() {
    local missing=()
    local pkg
    for pkg in $(packages_for "$@"); do
        if [ "$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null)" != "install ok installed" ]; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages. Run as root:" >&2
        echo "  apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# build <dir> <cmake options…>: configures once, then builds what is out of date (QH_JOBS jobs at a time, default all cores).
build() {
    local dir="$1"; shift
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S "$QH_ROOT" -B "$dir" -G Ninja "$@"
    fi
    cmake --build "$dir" -j "${QH_JOBS:-$(nproc)}"
}
