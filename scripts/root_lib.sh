# Sourced by the scripts that need root. One rule for all of them: as root, do it; with sudo,
# use it; with neither, say exactly what to run as root and stop, rather than fail on a
# missing sudo.

# install_missing WHO PKG...: installs the Debian packages of the list that are not installed.
install_missing() {
  local who=$1 p
  shift
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  local SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "$who needs these Debian packages, and installing them needs root:" >&2
      echo "  ${missing[*]}" >&2
      echo "Run as root (for example: su -c 'apt-get update && apt-get install -y ${missing[*]}')," >&2
      echo "then run this command again." >&2
      exit 1
    fi
    SUDO="sudo"
  fi
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# need_root SCRIPT ARGS...: stops a script that only root can run, saying how to run it.
need_root() {
  [ "$(id -u)" -ne 0 ] || return 0
  local how="su -c 'bash $*'"
  command -v sudo >/dev/null 2>&1 && how="sudo bash $*"
  echo "$1 needs root (it installs packages and mounts a chroot). Run it as root:" >&2
  echo "  $how" >&2
  exit 2
}
