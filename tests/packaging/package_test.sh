#!/usr/bin/env bash
# Builds the Debian package, installs it as a user would, checks what it put in place, removes it
# and checks that nothing is left. Needs root and apt; skipped (77) otherwise.
#   package_test.sh <source dir> <release build dir>
set -euo pipefail

SOURCE_DIR=$1
BUILD_DIR=$2
APP_ID=org.quillon.Quillon

if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
    echo "package test needs root and apt-get; skipped"
    exit 77
fi

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

INSTALLED_FILES=(
    /usr/bin/quillon
    /usr/share/applications/$APP_ID.desktop
    /usr/share/metainfo/$APP_ID.metainfo.xml
    /usr/share/icons/hicolor/scalable/apps/$APP_ID.svg
    /usr/share/icons/hicolor/48x48/apps/$APP_ID.png
    /usr/share/icons/hicolor/256x256/apps/$APP_ID.png
    /usr/share/man/man1/quillon.1.gz
    /usr/lib/udev/rules.d/70-quillon-motorola.rules
)

build_package() {
    if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
        cmake -S "$SOURCE_DIR" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLON_TESTS=OFF
    fi
    cmake --build "$BUILD_DIR"
    rm -f "$BUILD_DIR"/quillon_*.deb
    (cd "$BUILD_DIR" && cpack -G DEB)
}

check_package_contents() {
    local deb=$1
    local depends
    depends=$(dpkg-deb --field "$deb" Depends)
    for library in libqt6widgets6 libusb-1.0-0 libudev1 libsgutils2; do
        grep -q "$library" <<<"$depends" || fail "no $library among the dependencies: $depends"
    done
}

check_installed() {
    for f in "${INSTALLED_FILES[@]}"; do
        [ -e "$f" ] || [ -e "${f/#\/usr\/lib/\/lib}" ] || fail "not installed: $f"
    done
    timeout 20 /usr/bin/quillon --version | grep -q "1.0.1.25" || fail "quillon --version"
    desktop-file-validate /usr/share/applications/$APP_ID.desktop || fail "desktop entry"
    appstreamcli validate --no-net /usr/share/metainfo/$APP_ID.metainfo.xml || fail "metainfo"
}

check_removed() {
    for f in "${INSTALLED_FILES[@]}"; do
        [ ! -e "$f" ] || fail "left after removal: $f"
    done
    if dpkg-query -W quillon >/dev/null 2>&1 && dpkg-query -W -f='${Status}' quillon | grep -q installed; then
        fail "package still installed"
    fi
}

build_package
DEB=$(ls "$BUILD_DIR"/quillon_*.deb)
check_package_contents "$DEB"
trap 'DEBIAN_FRONTEND=noninteractive apt-get purge -y -q quillon >/dev/null 2>&1 || true' EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$DEB"
check_installed
DEBIAN_FRONTEND=noninteractive apt-get purge -y -q quillon
check_removed
echo "package test passed: $(basename "$DEB")"
