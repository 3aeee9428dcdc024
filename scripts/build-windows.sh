#!/usr/bin/env bash
# Cross-builds the panel, the updater, the stand-in libraries and the tests for
# Windows (x86_64, mingw-w64), runs the tests under Wine and packages
# dist/korvel-windows-x64.zip.
#
# The Windows dependencies (Qt 5.15 qtbase, zlib with minizip, libsodium) are built once
# from Debian's own source packages into a cache outside the tree and reused:
#   KORVEL_WINDOWS_CACHE  (default: $HOME/.cache/korvel-windows)
# Other knobs:
#   KORVEL_WINDOWS_JOBS   parallel jobs for the Qt build (default: every core)
#   KORVEL_WINDOWS_BUILD  build folder (default: build-windows in the tree)
#   KORVEL_SIGN_CERT, KORVEL_SIGN_KEY (and KORVEL_SIGN_PASS, KORVEL_SIGN_CA,
#   KORVEL_SIGN_TIMESTAMP): a code-signing certificate; when given, every exe
#                         and dll of the package and the installer are signed
#                         with osslsigncode and verified (scripts/windows/sign.sh)
#   KORVEL_WINDOWS_STEPS  steps to run (default: "deps qt zlib sodium build test package";
#                         "demo" also runs the panel under Wine on a virtual X
#                         server against the Linux korvelSimFront and takes a
#                         screenshot)
#
# Run as root or a user with sudo (packages). Idempotent.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
cache="${KORVEL_WINDOWS_CACHE:-$HOME/.cache/korvel-windows}"
jobs="${KORVEL_WINDOWS_JOBS:-$(nproc)}"
build="${KORVEL_WINDOWS_BUILD:-$here/build-windows}"
steps="${KORVEL_WINDOWS_STEPS:-deps qt zlib sodium build test package}"
triple=x86_64-w64-mingw32
qt_prefix="$cache/qt5"
zlib_prefix="$cache/zlib"
sodium_prefix="$cache/sodium"
export WINEPREFIX="${WINEPREFIX:-$cache/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

say() { printf '== %s\n' "$*"; }
want() { case " $steps " in *" $1 "*) return 0 ;; *) return 1 ;; esac; }

packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools
  wine wine64 xvfb xauth x11-apps imagemagick
  g++ make perl cmake ninja-build python3 dpkg-dev zip unzip openssl ca-certificates
  fonts-wqy-microhei nsis osslsigncode
  # Qt's Chinese texts, shipped beside the panel.
  qttranslations5-l10n
  # libsodium's Debian source carries no generated configure script.
  autoconf automake libtool
)

install_packages() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    say "installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get -o DPkg::Lock::Timeout=900 update -y
    $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends "${missing[@]}"
  fi
}

# The source entries are the machine's own binary entries with Types: deb-src,
# kept in a private apt state under the cache: no archive host is written
# anywhere, and the system's own lists are not touched.
apt_src_opts=()
prepare_sources() {
  local dir="$cache/apt"
  mkdir -p "$dir/sources.list.d" "$dir/lists/partial" "$dir/archives/partial"
  : >"$dir/sources.list"
  local out="$dir/sources.list.d/deb-src.sources"
  : >"$out"
  shopt -s nullglob
  for f in /etc/apt/sources.list.d/*.sources; do
    sed -e 's/^Types:.*$/Types: deb-src/' "$f" >>"$out"
    printf '\n' >>"$out"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n -e 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' "$f" >>"$dir/sources.list"
  done
  shopt -u nullglob
  apt_src_opts=(
    -o "Dir::Etc::SourceList=$dir/sources.list"
    -o "Dir::Etc::SourceParts=$dir/sources.list.d"
    -o "Dir::State::Lists=$dir/lists"
    -o "Dir::Cache=$dir"
    -o "Dir::Cache::archives=$dir/archives"
    -o "APT::Sandbox::User=root"
  )
  if [ ! -f "$dir/updated" ]; then
    say "reading the source package lists (private apt state in $dir)"
    apt-get "${apt_src_opts[@]}" update
    touch "$dir/updated"
  fi
}

fetch_source() { # package into folder
  local pkg="$1" into="$2"
  if [ ! -d "$into" ] || [ -z "$(ls -A "$into" 2>/dev/null)" ]; then
    prepare_sources
    mkdir -p "$into"
    say "apt-get source $pkg"
    if ! (cd "$into" && apt-get "${apt_src_opts[@]}" source "$pkg"); then
      # A mirror may lack the newest upload (a security update, say): take the
      # other versions the source lists offer, newest first.
      local version done=""
      for version in $(apt-cache "${apt_src_opts[@]}" showsrc "$pkg" | sed -n 's/^Version: //p' | sort -u -r -V); do
        rm -rf "${into:?}"/*
        say "apt-get source $pkg=$version"
        if (cd "$into" && apt-get "${apt_src_opts[@]}" source "$pkg=$version"); then
          done=1
          break
        fi
      done
      [ -n "$done" ] || { echo "cannot fetch the source package $pkg" >&2; exit 1; }
    fi
  fi
}

# True when an earlier run finished `prefix` (it leaves .korvel-done there), and says so.
built_before() { # prefix what
  [ -f "$1/.korvel-done" ] || return 1
  say "$2 for Windows cached in $1"
}

# The source package fetched into $cache/src/<name> when it is not there yet;
# sets src to its unpacked folder, or exits.
unpacked_source() { # package name folder-pattern
  fetch_source "$1" "$cache/src/$2"
  src="$(find "$cache/src/$2" -maxdepth 1 -mindepth 1 -type d -name "$3" | head -n1)"
  [ -n "$src" ] || { echo "$2 source not found under $cache/src/$2" >&2; exit 1; }
}

build_qt() {
  if built_before "$qt_prefix" "Qt"; then return; fi
  local src
  unpacked_source qtbase-opensource-src qtbase 'qtbase-opensource-src-*'
  local obj="$cache/obj/qtbase"
  rm -rf "$obj" "$qt_prefix"
  mkdir -p "$obj"
  say "configuring Qt (qtbase) for Windows in $obj"
  # Only the modules the panel and its tests link (Core, Gui, Widgets, Network,
  # Test) and the plugins it ships: no SQL, XML, Concurrent or printing. The
  # Debian source carries no SQLite of its own anyway.
  (cd "$obj" && "$src/configure" -prefix "$qt_prefix" -opensource -confirm-license \
    -xplatform win32-g++ -device-option CROSS_COMPILE=$triple- \
    -release -shared -nomake examples -nomake tests -no-opengl -no-dbus -no-icu \
    -qt-zlib -qt-pcre -qt-libpng -qt-libjpeg -qt-freetype -no-openssl \
    -no-feature-tabletevent -no-sql-sqlite \
    -no-feature-sql -no-feature-xml -no-feature-concurrent -no-feature-printer) >"$cache/qt-configure.log" 2>&1 ||
    { tail -n 40 "$cache/qt-configure.log" >&2; exit 1; }
  say "building Qt with make -j$jobs (log: $cache/qt-build.log)"
  local t0=$SECONDS
  (cd "$obj" && make -j"$jobs" && make install) >"$cache/qt-build.log" 2>&1 ||
    { tail -n 40 "$cache/qt-build.log" >&2; exit 1; }
  say "Qt built in $((SECONDS - t0)) s"
  touch "$qt_prefix/.korvel-done"
}

build_zlib() {
  if built_before "$zlib_prefix" "zlib and minizip"; then return; fi
  local src
  unpacked_source zlib zlib 'zlib-*'
  local obj="$cache/obj/zlib"
  rm -rf "$obj" "$zlib_prefix"
  mkdir -p "$obj" "$zlib_prefix/include/minizip" "$zlib_prefix/lib"
  cp -a "$src/." "$obj/"
  say "building zlib and minizip for Windows"
  # Static libraries compiled file by file: Debian's source has no Windows
  # makefile, and the two libraries need nothing else.
  (
    set -e
    cd "$obj"
    objs=()
    for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees \
      trees uncompr zutil; do
      $triple-gcc-posix -O2 -c "$c.c" -o "$c.o"
      objs+=("$c.o")
    done
    $triple-ar rcs libz.a "${objs[@]}"
    cp zlib.h zconf.h "$zlib_prefix/include/"
    cp libz.a "$zlib_prefix/lib/"
    cd contrib/minizip
    objs=()
    for c in ioapi unzip zip iowin32; do
      $triple-gcc-posix -O2 -I"$obj" -c "$c.c" -o "$c.o"
      objs+=("$c.o")
    done
    $triple-ar rcs libminizip.a "${objs[@]}"
    cp libminizip.a "$zlib_prefix/lib/"
    cp ioapi.h unzip.h zip.h iowin32.h "$zlib_prefix/include/minizip/"
  ) >"$cache/zlib-build.log" 2>&1 || { tail -n 40 "$cache/zlib-build.log" >&2; exit 1; }
  touch "$zlib_prefix/.korvel-done"
}

# libsodium's own autotools build, static, for the updater's signature check.
build_sodium() {
  if built_before "$sodium_prefix" "libsodium"; then return; fi
  local src
  unpacked_source libsodium libsodium 'libsodium-*'
  local obj="$cache/obj/libsodium"
  rm -rf "$obj" "$sodium_prefix"
  mkdir -p "$obj"
  cp -a "$src/." "$obj/"
  say "building libsodium for Windows"
  (
    set -e
    cd "$obj"
    [ -x configure ] || ./autogen.sh -s
    CC=$triple-gcc-posix AR=$triple-ar RANLIB=$triple-ranlib ./configure --host=$triple --prefix="$sodium_prefix" \
      --disable-shared --enable-static --disable-pie --disable-ssp
    make -j"$jobs"
    make install
  ) >"$cache/sodium-build.log" 2>&1 || { tail -n 40 "$cache/sodium-build.log" >&2; exit 1; }
  touch "$sodium_prefix/.korvel-done"
}

mkdir -p "$cache"
if want deps; then install_packages; fi
# The posix thread model: std::thread and std::mutex need it.
if want qt || want zlib || want sodium || want build; then
  for tool in gcc g++; do
    if [ ! -x "/usr/bin/$triple-$tool-posix" ]; then
      echo "missing /usr/bin/$triple-$tool-posix (package $tool-mingw-w64-x86-64-posix)" >&2
      exit 1
    fi
  done
fi
if want qt; then build_qt; fi
if want zlib; then build_zlib; fi
if want sodium; then build_sodium; fi

# The tests of plain logic that run under Wine (the others start Linux
# programs or read /proc).
windows_tests=(
  tst_base_priceTone
  tst_catalogue_loading tst_catalogue_tradingTime tst_catalogue_displayNames tst_catalogue_concurrency
  tst_catalogue_shippedContracts
  tst_market_records
  tst_callbacks_datagram tst_callbacks_dispatcher
  tst_positions_core tst_positions_detail tst_positions_summary tst_positions_account
  tst_ticket_rules
  tst_trading_rtnOrderRecord
  tst_sim_records tst_sim_broker tst_sim_tickEvents tst_sim_frontTicks
  tst_widgets_tableBase tst_widgets_logging
  tst_updater_basics tst_updater_unpack tst_updater_processesWin tst_updater_signature
  tst_app_windowsFaceWin
  tst_callbacks_udp tst_callbacks_datagramLog
  tst_trading_tradeWorker tst_market_worker
  tst_sim_tradeLibrary tst_sim_marketData
  tst_app_window
)
# Cases that measure the Linux host under Wine rather than the program: the
# socket receive buffer is the host's (capped by net.core.rmem_max, where
# Windows grants what the panel asks), and Wine does not deliver a datagram
# sent from another of the machine's addresses to 127.0.0.1. "function" or
# "function:data tag", separated by "|"; everything else of the test runs.
declare -A windows_test_exclusions=(
  [tst_callbacks_udp]="burstAllDispatchedInOrder:20,000 unpaced|otherHostsAreDropped"
)
# Under Wine on a virtual X display with the windows platform: the panel's real
# window is closed with a window message.
windows_gui_tests=(tst_app_closeRestartWin tst_app_installerWin)
programs=(korvelApp korvelUpgrade korvel korvelmd korvelSimFront tst_updater_winHttp tst_updater_flowWin)

# The mingw runtime DLLs that Qt's DLLs need, looked up once the compiler's
# packages are installed (a glob before that finds nothing on a new machine).
mingw_runtime_dlls=()
find_mingw_runtime() {
  [ ${#mingw_runtime_dlls[@]} -eq 0 ] || return 0
  local name found
  for name in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    found="$(find /usr/lib/gcc/$triple /usr/$triple/lib -name "$name" -path '*posix*' 2>/dev/null | sort -V | tail -n1)"
    [ -n "$found" ] || found="$(find /usr/lib/gcc/$triple /usr/$triple/lib -name "$name" 2>/dev/null | sort -V | tail -n1)"
    [ -n "$found" ] || { echo "the mingw runtime $name was not found (package g++-mingw-w64-x86-64-posix)" >&2; exit 1; }
    mingw_runtime_dlls+=("$found")
  done
}

# Qt's DLLs, the mingw runtime and the plugins the panel needs, beside a program:
# the platforms, the style and the JPEG reader of the panel's icon.
deploy_runtime() { # folder [with-test]
  local to="$1"
  find_mingw_runtime
  mkdir -p "$to/platforms" "$to/styles" "$to/imageformats"
  cp -u "$qt_prefix"/bin/Qt5{Core,Gui,Widgets,Network}.dll "$to/"
  if [ "${2:-}" = with-test ]; then cp -u "$qt_prefix/bin/Qt5Test.dll" "$to/"; fi
  cp -u "${mingw_runtime_dlls[@]}" "$to/"
  cp -u "$qt_prefix/plugins/platforms/qwindows.dll" "$qt_prefix/plugins/platforms/qoffscreen.dll" "$to/platforms/"
  cp -u "$qt_prefix/plugins/styles/qwindowsvistastyle.dll" "$to/styles/"
  cp -u "$qt_prefix/plugins/imageformats/qjpeg.dll" "$to/imageformats/"
  # Qt's own texts in Chinese (message box buttons), loaded from the program folder.
  if [ -f /usr/share/qt5/translations/qtbase_zh_CN.qm ]; then
    mkdir -p "$to/translations"
    cp -u /usr/share/qt5/translations/qtbase_zh_CN.qm "$to/translations/"
  else
    say "qtbase_zh_CN.qm is missing (package qttranslations5-l10n): the package's buttons stay English"
  fi
}

build_windows() {
  say "configuring the Windows build in $build"
  mkdir -p "$build"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" -DKORVEL_WINDOWS_DEPS="$cache" >"$build/configure.log" 2>&1 ||
    { tail -n 40 "$build/configure.log" >&2; exit 1; }
  local t0=$SECONDS
  say "building ${programs[*]} and ${#windows_tests[@]} tests"
  cmake --build "$build" -j"${KORVEL_WINDOWS_BUILD_JOBS:-4}" --target "${programs[@]}" "${windows_tests[@]}" \
    "${windows_gui_tests[@]}"
  say "Windows build took $((SECONDS - t0)) s"
  deploy_runtime "$build/bin"
  deploy_runtime "$build/tests/bin" with-test
}

# The tests' own prefix. Wine keeps the host's QT_* variables from its
# programs, so the headless platform is set in the prefix's environment (the
# panel's demo has a prefix of its own).
wine_prefix() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    say "creating the Wine prefix $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    WINEARCH=win64 wineboot -i >/dev/null 2>&1 || true
    wineserver -w || true
  fi
  if [ ! -f "$WINEPREFIX/.korvel-offscreen" ]; then
    wine reg add 'HKCU\Environment' /v QT_QPA_PLATFORM /d offscreen /f >/dev/null 2>&1
    touch "$WINEPREFIX/.korvel-offscreen"
  fi
}

# One test under Wine: QtTest writes to the debugger when the program has no
# console (as under Wine with a pipe), so the log goes to a file and is shown
# afterwards. Prints "<name> <status>" last.
run_wine_test() { # name logfolder
  local name="$1" logs="$2" status=0
  local log selection=()
  log="$(winepath -w "$logs/$name.txt" 2>/dev/null)"
  if [ -f "$logs/$name.exclude" ]; then
    # Every function and data tag the test has, less the excluded ones.
    local line fn tag excluded
    excluded="|$(cat "$logs/$name.exclude")|"
    while IFS= read -r line; do
      line="${line%$'\r'}"
      [ -n "$line" ] || continue
      line="${line#* }"
      fn="${line%% *}"
      tag=""
      [ "$fn" = "$line" ] || tag="${line#* }"
      case "$excluded" in *"|$fn|"* | *"|$fn:$tag|"*) continue ;; esac
      if [ -n "$tag" ]; then selection+=("$fn:$tag"); else selection+=("$fn"); fi
    done < <(cd "$build/tests/bin" && timeout 60 wine "$name.exe" -datatags 2>/dev/null)
    [ ${#selection[@]} -gt 0 ] || { echo "$name 126"; return; }
  fi
  (cd "$build/tests/bin" && KORVEL_BIN_DIR="$build/bin" timeout 300 \
    wine "$name.exe" -o "$log,txt" "${selection[@]}" >"$logs/$name.out" 2>&1) || status=$?
  echo "$name $status"
}
export -f run_wine_test

# The tallies below add to test_windows' own passed, failed and status.
# Counts the "name rc" lines on standard input, each test's failures shown
# from its logs in the folder given.
count_results() { # logfolder
  local logs="$1" name rc
  while read -r name rc; do
    [ -n "$name" ] || continue
    if [ "$rc" = 0 ]; then
      passed=$((passed + 1))
      printf '  %-32s passed  (%s)\n' "$name" "$(grep -h '^Totals:' "$logs/$name.txt" 2>/dev/null | head -n1)"
    else
      failed=$((failed + 1))
      status=1
      printf '  %-32s FAILED  (exit %s)\n' "$name" "$rc"
      grep -h -E '^(FAIL!|   Actual|   Expected|.*failure location|Totals:)' "$logs/$name.txt" 2>/dev/null | sed 's/^/      /'
      tail -n 5 "$logs/$name.out" | sed 's/^/      /'
    fi
  done
}

# Counts one check that is no test program: 0 is a pass, told with `detail`.
count_check() { # result name detail
  if [ "$1" = 0 ]; then
    passed=$((passed + 1))
    printf '  %-32s passed  (%s)\n' "$2" "$3"
  else
    failed=$((failed + 1))
    status=1
    printf '  %-32s FAILED\n' "$2"
  fi
}

test_windows() {
  wine_prefix
  local logs="$build/wine-tests"
  rm -rf "$logs"
  mkdir -p "$logs"
  local excluded
  for excluded in "${!windows_test_exclusions[@]}"; do
    printf '%s' "${windows_test_exclusions[$excluded]}" >"$logs/$excluded.exclude"
  done
  say "running ${#windows_tests[@]} tests under Wine, ${#windows_gui_tests[@]} on a virtual display (logs in $logs)"
  local results
  results="$(printf '%s\n' "${windows_tests[@]}" |
    build="$build" WINEPREFIX="$WINEPREFIX" xargs -P"${KORVEL_WINDOWS_TEST_JOBS:-4}" -I{} bash -c 'run_wine_test "$@"' _ {} "$logs")"
  local passed=0 failed=0 status=0 ok
  count_results "$logs" <<<"$results"
  local gui_results
  gui_results="$(run_gui_tests "$logs")" || status=1
  count_results "$logs" <<<"$gui_results"
  https_check && ok=0 || ok=1
  count_check "$ok" tst_updater_winHttp "$https_totals"
  [ "$flow_failed" = 0 ] && [ -n "$flow_totals" ] && ok=0 || ok=1
  count_check "$ok" tst_updater_flowWin "$flow_totals"
  signing_check && ok=0 || ok=1
  count_check "$ok" signing "program, library and installer signed and verified"
  echo "Windows tests under Wine: $passed passed, $failed failed"
  return $status
}

# Signing, ready for a certificate: a throwaway code-signing certificate signs
# copies of a program, a library and a whole installer (its uninstaller
# inside); osslsigncode verify must accept each, and must refuse an unsigned
# copy and a signed one changed afterwards.
signing_check() {
  local work status=0
  work="$(mktemp -d "${TMPDIR:-/tmp}/korvel-signing.XXXXXX")"
  (
    set -e
    cd "$work"
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Korvel throwaway code signing" \
      -addext keyUsage=critical,digitalSignature -addext extendedKeyUsage=codeSigning \
      -keyout key.pem -out cert.pem 2>/dev/null
    cp "$build/bin/korvelApp.exe" "$build/bin/korvel.dll" .
    cp korvel.dll unsigned.dll
    export KORVEL_SIGN_CERT="$work/cert.pem" KORVEL_SIGN_KEY="$work/key.pem" KORVEL_SIGN_CA="$work/cert.pem"
    bash "$here/scripts/windows/sign.sh" korvelApp.exe korvel.dll
    stage_windows "$work/package/korvel"
    installer_windows "$work/package/korvel" "$work/korvel-setup-x64.exe" >/dev/null
    for f in korvelApp.exe korvel.dll korvel-setup-x64.exe; do
      osslsigncode verify -CAfile cert.pem -in "$f" >"$f.verify" 2>&1 || { echo "  $f: not accepted" >&2; exit 1; }
    done
    if osslsigncode verify -CAfile cert.pem -in unsigned.dll >/dev/null 2>&1; then
      echo "  an unsigned library was accepted" >&2
      exit 1
    fi
    cp korvel.dll changed.dll
    printf 'X' | dd of=changed.dll bs=1 seek=4096 conv=notrunc 2>/dev/null
    if osslsigncode verify -CAfile cert.pem -in changed.dll >/dev/null 2>&1; then
      echo "  a library changed after signing was accepted" >&2
      exit 1
    fi
  ) || status=1
  rm -rf "$work"
  return $status
}

# The tests that need real windows: a virtual X server of their own and a Wine
# prefix of their own (the tests' prefix runs everything offscreen, and its
# server, up without a display, would keep windows off X). One at a time.
# Prints "<name> <status>" per test.
run_gui_tests() { # logfolder
  local logs="$1" gui_prefix="$cache/wineprefix-gui" work
  [ ${#windows_gui_tests[@]} -gt 0 ] || return 0
  work="$(mktemp -d "${TMPDIR:-/tmp}/korvel-wine-gui.XXXXXX")"
  exec 8>"$work/display"
  Xvfb -displayfd 8 -screen 0 1600x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  local xvfb_pid=$!
  exec 8>&-
  local display="" name
  for _ in $(seq 1 100); do
    display="$(cat "$work/display" 2>/dev/null || true)"
    [ -n "$display" ] && break
    sleep 0.1
  done
  if [ -z "$display" ]; then
    echo "virtual display did not start" >&2
    kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
    for name in "${windows_gui_tests[@]}"; do echo "$name 125"; done
    return 0
  fi
  # A server of this prefix left from an interrupted run may be up without a display.
  WINEPREFIX="$gui_prefix" wineserver -k >/dev/null 2>&1 || true
  if [ ! -f "$gui_prefix/system.reg" ]; then
    mkdir -p "$gui_prefix"
    WINEPREFIX="$gui_prefix" WINEARCH=win64 DISPLAY=":$display" wineboot -i >/dev/null 2>&1 || true
  fi
  for name in "${windows_gui_tests[@]}"; do
    local log rc=0
    log="$(WINEPREFIX="$gui_prefix" DISPLAY=":$display" winepath -w "$logs/$name.txt" 2>/dev/null)"
    (cd "$build/tests/bin" && WINEPREFIX="$gui_prefix" DISPLAY=":$display" KORVEL_BIN_DIR="$build/bin" \
      KORVEL_SETUP="$here/dist/korvel-setup-x64.exe" timeout 300 \
      wine "$name.exe" -o "$log,txt" >"$logs/$name.out" 2>&1) || rc=$?
    echo "$name $rc"
  done
  # Only this prefix's server (ours) and our display.
  WINEPREFIX="$gui_prefix" wineserver -k >/dev/null 2>&1 || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}

# The updater's WinHTTP download against an HTTPS server on 127.0.0.1 whose
# certificate comes from a test CA put into the Wine prefix's root store;
# a second server's certificate comes from a CA the store does not hold.
https_totals=""
flow_totals=""
flow_failed=0
trusted_thumb=""
https_check() {
  local work
  work="$(mktemp -d "${TMPDIR:-/tmp}/korvel-winhttp.XXXXXX")"
  local status=0
  (
    set -e
    cd "$work"
    for ca in trusted stranger; do
      openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=korvel test CA $ca" \
        -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign \
        -keyout "$ca-ca.key" -out "$ca-ca.pem" 2>/dev/null
      openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout "$ca.key" -out "$ca.csr" 2>/dev/null
      # Wine matches the host against DNS names only, so 127.0.0.1 is one too.
      printf 'subjectAltName=DNS:127.0.0.1,IP:127.0.0.1\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n' >"$ca.ext"
      openssl x509 -req -in "$ca.csr" -CA "$ca-ca.pem" -CAkey "$ca-ca.key" -CAcreateserial -days 2 \
        -extfile "$ca.ext" -out "$ca.pem" 2>/dev/null
    done
  ) || { echo "https check: cannot make the test certificates" >&2; rm -rf "$work"; return 1; }
  trust_in_wine "$work/trusted-ca.pem" || { echo "https check: cannot add the test CA to Wine's store" >&2; status=1; }
  mkdir -p "$work/root" "$work/flowroot"
  printf 'korvel package bytes\n' >"$work/root/korvelUpgrade.zip"
  head -c 50000 /dev/zero >"$work/root/slow.zip"
  local pids=() ports=() name
  for name in trusted stranger slow flow; do
    local ca="$name" rate=0 root="$work/root"
    if [ "$name" = slow ]; then ca=trusted rate=5000; fi
    # The updater's whole run: the test writes the package it serves.
    if [ "$name" = flow ]; then ca=trusted root="$work/flowroot"; fi
    python3 "$here/tests/updater/httpsServer.py" --cert "$work/$ca.pem" --key "$work/$ca.key" --root "$root" \
      --user korvel --password secret --requests "$work/$name.requests" --rate "$rate" \
      >"$work/$name.port" 2>"$work/$name.err" &
    pids+=($!)
  done
  for ca in trusted stranger slow flow; do
    for _ in $(seq 1 100); do
      [ -s "$work/$ca.port" ] && break
      sleep 0.1
    done
    ports+=("$(head -n1 "$work/$ca.port")")
  done
  local logs="$build/wine-tests"
  mkdir -p "$logs"
  local log
  log="$(winepath -w "$logs/tst_updater_winHttp.txt" 2>/dev/null)"
  (cd "$build/tests/bin" && KORVEL_WINHTTP_TRUSTED="127.0.0.1:${ports[0]}" \
    KORVEL_WINHTTP_STRANGER="127.0.0.1:${ports[1]}" KORVEL_WINHTTP_SLOW="127.0.0.1:${ports[2]}" timeout 300 \
    wine tst_updater_winHttp.exe -o "$log,txt" >"$logs/tst_updater_winHttp.out" 2>&1) || status=1
  local flow_status=0
  log="$(winepath -w "$logs/tst_updater_flowWin.txt" 2>/dev/null)"
  (cd "$build/tests/bin" && KORVEL_BIN_DIR="$build/bin" KORVEL_WINHTTP_FLOW="127.0.0.1:${ports[3]}" \
    KORVEL_WINHTTP_FLOW_ROOT="$work/flowroot" timeout 300 \
    wine tst_updater_flowWin.exe -o "$log,txt" >"$logs/tst_updater_flowWin.out" 2>&1) || flow_status=1
  kill "${pids[@]}" 2>/dev/null || true
  wait "${pids[@]}" 2>/dev/null || true
  rm -rf "$work"
  # The test CA leaves the store with its key.
  if [ -n "$trusted_thumb" ]; then
    wine reg delete "HKLM\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\$trusted_thumb" /f >/dev/null 2>&1 || true
  fi
  https_totals="$(grep -h '^Totals:' "$logs/tst_updater_winHttp.txt" 2>/dev/null | head -n1)"
  flow_totals="$(grep -h '^Totals:' "$logs/tst_updater_flowWin.txt" 2>/dev/null | head -n1)"
  case "$flow_totals" in *" 0 failed, 0 skipped"*) ;; *) flow_status=1 ;; esac
  if [ "$flow_status" != 0 ]; then
    flow_failed=1
    grep -h -E '^(FAIL!|SKIP|   Actual|   Expected|   Loc|.*failure location|Totals:)' \
      "$logs/tst_updater_flowWin.txt" 2>/dev/null | sed 's/^/      /'
  fi
  # A skip would mean the servers were not seen: that is a failure here.
  case "$https_totals" in *" 0 failed, 0 skipped"*) ;; *) status=1 ;; esac
  if [ "$status" != 0 ]; then
    grep -h -E '^(FAIL!|SKIP|   Actual|   Expected|   Loc|.*failure location|Totals:)' \
      "$logs/tst_updater_winHttp.txt" 2>/dev/null | sed 's/^/      /'
  fi
  return $status
}

# Wine's crypt32 reads the machine's root store from the registry: a value
# "Blob" under the certificate's SHA-1 thumbprint holding the DER certificate
# as property 32 (the encoded certificate).
trust_in_wine() { # pem
  wine_prefix
  local der thumb hex len
  der="$(mktemp)"
  openssl x509 -in "$1" -outform DER -out "$der"
  thumb="$(openssl x509 -in "$1" -noout -fingerprint -sha1 | sed -e 's/.*=//' -e 's/://g')"
  len=$(stat -c %s "$der")
  hex="$(printf '20000000010000%s' '00' ; printf '%08x' "$len" | sed -E 's/(..)(..)(..)(..)/\4\3\2\1/'; od -An -v -tx1 "$der" | tr -d ' \n')"
  hex="$(echo "$hex" | sed -E 's/(..)/\1,/g; s/,$//')"
  trusted_thumb="$thumb"
  local reg="$der.reg"
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\%s]\r\n' "$thumb"
    printf '"Blob"=hex:%s\r\n' "$hex"
  } >"$reg"
  # regedit returns once the keys are in the prefix's server; no wait for the
  # server itself (a console host of an earlier run may keep it up).
  wine regedit /S "$(winepath -w "$reg")" >/dev/null 2>&1
  local rc=$?
  rm -f "$der" "$reg"
  return $rc
}

# The installed layout of a MetaTrader 5 data folder, which the updater
# maintains (docs/windows.md): the updater at its top with its settings and
# download folder, the panel, its libraries and everything beside it in
# MQL5\Libraries, where the updater copies a package's MQL5 tree and keeps the
# user's korvel.json. The zip, the update package and the installer are made
# from it.
stage_windows() { # stage folder
  local stage="$1" panel="$1/MQL5/Libraries"
  rm -rf "$stage"
  mkdir -p "$panel" "$stage/korvelDownload"
  cp "$build/bin/korvelUpgrade.exe" "$build/bin/korvelUpgrade.ini" "$stage/"
  find_mingw_runtime
  cp "$(printf '%s\n' "${mingw_runtime_dlls[@]}" | grep winpthread)" "$stage/"
  cp "$build/bin/"{korvelApp.exe,korvel.dll,korvelmd.dll} "$panel/"
  cp "$build/bin/"{korvelApp.ini,korvelSim.ini,allContracts.csv} "$panel/"
  [ -f "$build/bin/korvelSimFront.exe" ] && cp "$build/bin/korvelSimFront.exe" "$panel/"
  deploy_runtime "$panel"
  # Debug information stays in the build folder.
  find "$stage" -name '*.exe' -o -name '*.dll' | xargs $triple-strip --strip-unneeded
}

# The installer's uninstall list: every file it puts under MQL5\Libraries but
# the settings, deepest folders last.
uninstall_list() { # stage
  local stage="$1" rel
  (cd "$stage/MQL5/Libraries" && find . -type f ! -name '*.ini' | sort) | while read -r rel; do
    rel="${rel#./}"
    printf 'Delete "${PANEL_DIR}\\%s"\n' "${rel//\//\\}"
  done
  (cd "$stage/MQL5/Libraries" && find . -mindepth 1 -type d | sort -r) | while read -r rel; do
    rel="${rel#./}"
    printf 'RMDir "${PANEL_DIR}\\%s"\n' "${rel//\//\\}"
  done
}

package_windows() {
  local dist="$here/dist" pkg="$build/package"
  local stage="$pkg/korvel"
  rm -rf "$pkg"
  mkdir -p "$pkg" "$dist"
  stage_windows "$stage"
  if [ -n "${KORVEL_SIGN_CERT:-}" ]; then
    say "signing every exe and dll of the package"
    find "$stage" \( -name '*.exe' -o -name '*.dll' \) -print0 | xargs -0 bash "$here/scripts/windows/sign.sh"
  fi
  rm -f "$dist/korvel-windows-x64.zip" "$dist/korvelUpgrade.zip" "$dist/korvelUpgrade.zip.sha256"
  (cd "$pkg" && zip -qr "$dist/korvel-windows-x64.zip" korvel)
  say "packaged $dist/korvel-windows-x64.zip ($(du -h "$dist/korvel-windows-x64.zip" | cut -f1))"
  # The update package the server offers: the MQL5 tree under the product's
  # folder, without the settings the user may have changed, with its SHA-256.
  mkdir -p "$pkg/update/korvelUpgrade/MQL5"
  cp -r "$stage/MQL5/Libraries" "$pkg/update/korvelUpgrade/MQL5/"
  find "$pkg/update" -name '*.ini' -delete
  (cd "$pkg/update" && zip -qr "$dist/korvelUpgrade.zip" korvelUpgrade)
  (cd "$dist" && sha256sum korvelUpgrade.zip >korvelUpgrade.zip.sha256)
  say "update package $dist/korvelUpgrade.zip ($(du -h "$dist/korvelUpgrade.zip" | cut -f1))"
  installer_windows "$stage" "$dist/korvel-setup-x64.exe"
}

installer_windows() { # stage setup
  local stage="$1" setup="$2" version
  version="$(sed -n 's/^project(korvel VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")"
  cp "$here/resources/korvel.ico" "$stage/../korvel.ico"
  uninstall_list "$stage" >"$stage/../uninstall-files.nsh"
  rm -f "$setup"
  local sign=()
  [ -z "${KORVEL_SIGN_CERT:-}" ] || sign=(-DSIGN="$here/scripts/windows/sign.sh")
  makensis -V2 -INPUTCHARSET UTF8 -DSTAGE="$stage" -DOUTFILE="$setup" -DVERSION="$version" "${sign[@]}" \
    "$here/scripts/windows/korvel-setup.nsi" >"$build/makensis.log" 2>&1 ||
    { tail -n 30 "$build/makensis.log" >&2; exit 1; }
  say "installer $setup ($(du -h "$setup" | cut -f1))"
}

if want build; then build_windows; fi
# The package first: the installer's test installs it.
if want package; then package_windows; fi
test_status=0
if want test; then test_windows || test_status=1; fi
if want demo; then bash "$here/scripts/run-demo-windows.sh"; fi
exit $test_status
