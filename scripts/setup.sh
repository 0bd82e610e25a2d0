#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Idempotent: installs only what is missing; runs apt-get update once before an install.
# Names given as arguments are installed too (scripts/fuzz.sh adds its compiler).
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # The browser view and the HTML panes.
  qt6-webengine-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  flex bison
  libuchardet-dev libpoppler-cpp-dev libhunspell-dev hunspell-en-us
  libsqlite3-dev libicu-dev
  edict
  libmecab-dev mecab-ipadic-utf8
  sgml-data opensp
  dbus dbus-x11
  xdg-utils
  fonts-noto-cjk
  # The tool buttons' icons where the desktop names no icon theme.
  adwaita-icon-theme
  xvfb
  # Qt's own dialog texts in the user's language; the printing tests read their PDFs back.
  qt6-translations-l10n poppler-utils
  # The script host's engine, the script editor, and D-Bus for Python scripts.
  qt6-declarative-dev libqscintilla2-qt6-dev python3-dbus
  # The translation-memory benchmark's peer, and TMX files of another tool in the tests.
  translate-toolkit
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
