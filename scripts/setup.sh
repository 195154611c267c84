#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git
  # Qt 6 core, quick, controls
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools libqt6svg6 qt6-svg-dev
  libqt6opengl6-dev libgl-dev libxkbcommon-dev
  # QML runtime modules (the dev packages don't pull these in)
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-dialogs
  qml6-module-qtquick-shapes qml6-module-qtqml-workerscript qml6-module-qtcore
  qml6-module-qt-labs-folderlistmodel qml6-module-qt-labs-qmlmodels qml6-module-qttest
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qt-labs-settings
  qml6-module-qtquick-particles
  # async and secrets
  qcoro-qt6-dev qtkeychain-qt6-dev libsecret-1-dev
  # D-Bus, keyring for headless tests
  dbus dbus-x11 gnome-keyring libpam-gnome-keyring
  # web views, charts, media, speech, pdf
  qt6-webengine-dev qt6-webengine-dev-tools qml6-module-qtwebengine qml6-module-qtwebchannel
  qt6-charts-dev qml6-module-qtcharts
  qt6-multimedia-dev qml6-module-qtmultimedia libqt6multimedia6 gstreamer1.0-plugins-good
  # the camera's recorder: sound from PulseAudio (VP8/Vorbis in WebM come with the good and base sets)
  gstreamer1.0-plugins-base gstreamer1.0-pulseaudio
  # photos: WebP and TIFF besides Qt's own JPEG, PNG, GIF; the JPEG library, whose own reading
  # of a JPEG's markers finds its frame before a picture is decoded
  qt6-image-formats-plugins libjpeg62-turbo-dev
  qt6-speech-dev qml6-module-qttexttospeech qt6-speech-speechd-plugin speech-dispatcher speech-dispatcher-espeak-ng
  # a sound server for the speech tests (a null sink); the desktop's mail hand-over
  pulseaudio xdg-utils
  # speech input: the recogniser with its English model; espeak-ng speaks the tests' sentences,
  # played into the tests' own sound server (pactl, paplay)
  libpocketsphinx-dev libsphinxbase-dev pocketsphinx-en-us espeak-ng pulseaudio-utils
  qt6-pdf-dev qml6-module-qtquick-pdf
  # media composition, OCR, barcodes, compression
  libavformat-dev libavcodec-dev libavfilter-dev libswresample-dev libavutil-dev libswscale-dev
  libtesseract-dev tesseract-ocr tesseract-ocr-eng tesseract-ocr-ara
  libzxing-dev zlib1g-dev
  # relative dates ("yesterday", "2 hours ago") and text encodings of plain-text documents
  libicu-dev
  # the self-update: unpacking (libarchive), the signature check (libsodium), signing releases
  libarchive-dev libsodium-dev minisign
  # encrypting PDFs in the document reader's tests
  qpdf
  # page numbers, page boxes and document information of exported pages
  libqpdf-dev
  # benchmarks
  libbenchmark-dev
  # fuzz targets (libFuzzer and the sanitizers come with clang's runtime)
  clang libclang-rt-14-dev
  # headless display, screenshots, window properties (xprop), fonts with Arabic glyphs
  xvfb xauth x11-utils imagemagick
  fonts-noto-core fonts-noto-color-emoji fonts-dejavu-core fonts-kacst fonts-hosny-amiri
  # typing into a real window under Xvfb (tools/testing/drive-*.sh); the keyring's token as the
  # drives read it (secret-tool); a long text on the clipboard for the paste of a drive (xclip)
  xdotool libsecret-tools xclip
  # the desktop entry and the software centre's metadata, checked after an install
  desktop-file-utils appstream
  # pgrep in the self-update's tests
  procps
  # a full disk for the stores' tests: a small tmpfs mounted in a namespace of the test's own
  util-linux mount
  # the local stand-in service
  python3
  # the accessibility bus and its registry (Qt's bridge speaks to them), and the tree read back
  # over it as a screen reader reads it (tests/tools/a11y)
  at-spi2-core python3-pyatspi
  # a JavaScript runtime (node) for the test machine's checks of scripts
  nodejs
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# One query over the whole list: the names of those installed; the rest are missing.
declare -A installed=()
while read -r name state; do
  [ "$state" = "installed" ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ -n "$SUDO" ] && ! command -v sudo >/dev/null; then
    echo "sudo is missing: run scripts/setup.sh as root to install ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
