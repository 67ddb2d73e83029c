# shellcheck shell=bash
# Sourced by the benchmark scripts: install_missing NAME PACKAGE... installs the Debian packages a script found
# missing (the next machine may not have them), through sudo unless run as root, or ends the script.
install_missing() {
    local name=$1 sudo=
    shift
    [ $# -gt 0 ] || return 0
    echo "$name: installing $*" >&2
    [ "$(id -u)" = 0 ] || sudo=sudo
    if ! { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$@" >&2; }; then
        echo "$name: cannot install $*" >&2
        exit 1
    fi
}
