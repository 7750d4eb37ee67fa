# Sourced by ./run, ./test and ./package.

# The Debian packages that building, packaging and testing the program need.
# pkg-config finds libzip and libxlsxwriter for CMake.
RCBEAM_BUILD_PACKAGES=(cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools qt6-svg-dev
                       qt6-qpa-plugins fonts-dejavu-core libdragonbox-dev libqpdf-dev libzip-dev
                       libxlsxwriter-dev pkg-config)
# CPack's DEB generator needs `file` to find the executables and dpkg-shlibdeps (dpkg-dev) to
# work out the package's dependencies.
RCBEAM_PACKAGE_PACKAGES=("${RCBEAM_BUILD_PACKAGES[@]}" dpkg-dev file)
RCBEAM_TEST_PACKAGES=("${RCBEAM_PACKAGE_PACKAGES[@]}" libgtest-dev libbenchmark-dev clang
                      libclang-rt-14-dev clang-format desktop-file-utils appstream lintian
                      man-db adwaita-icon-theme locales xvfb
                      xauth dbus-daemon at-spi2-core poppler-utils fonts-noto-core
                      python3-openpyxl python3-odf)

# ensure_packages PACKAGE...: installs, with apt-get, those of the packages that are missing.
# apt's own output goes to a log; the terminal gets one line per step, and the log's path when
# a step fails.
ensure_packages() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local as_root=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null; then
            echo "rcbeam: missing Debian packages, and no sudo to install them; as root, run:" \
                "apt-get install ${missing[*]}" >&2
            return 1
        fi
        as_root=(sudo)
    fi
    echo "Installing ${#missing[@]} missing Debian packages: ${missing[*]}"
    # A password prompt must reach the terminal before apt's output goes to the log.
    [ ${#as_root[@]} -eq 0 ] || sudo -v || return 1
    local log
    log=$(mktemp "${TMPDIR:-/tmp}/rcbeam-apt.XXXXXX.log")
    echo "  updating the package lists"
    "${as_root[@]}" apt-get update >>"$log" 2>&1 ||
        { echo "rcbeam: apt-get update failed; its output is in $log" >&2; return 1; }
    echo "  downloading and installing"
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-install-recommends "${missing[@]}" >>"$log" 2>&1 ||
        { echo "rcbeam: apt-get install failed; its output is in $log" >&2; return 1; }
    echo "  done"
    rm -f "$log"
}
