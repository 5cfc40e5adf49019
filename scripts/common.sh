# Shared by run.sh and test.sh: the Debian packages the build needs, the build
# itself and the environment the tests run in.

BF_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-charts-dev libqt6opengl6-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libjpeg62-turbo-dev libsqlite3-dev
  fonts-liberation2 qt6-translations-l10n
  cups cups-bsd printer-driver-cups-pdf poppler-utils qpdf
  libxml2-utils xsltproc
  clang libclang-rt-14-dev
  desktop-file-utils appstream man-db groff-base dpkg-dev
)

bf_install_packages() {
  local missing=()
  for p in "${BF_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installerar: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

bf_build() {
  local dir="$1"; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}

# A CUPS scheduler with a queue on the PDF backend, so that a test prints a
# report on a real printer: starts cupsd when it is not running, lets
# cups-pdf write every user's files into one folder, and adds the queue
# bftulo-pdf. Does nothing (and says so) where no scheduler can be started.
BF_CUPS_QUEUE=bftulo-pdf
BF_CUPS_PDF_DIR=/var/spool/cups-pdf
bf_start_printer() {
  command -v cupsd >/dev/null 2>&1 || { echo "Ingen CUPS: skrivartestet hoppas över"; return 0; }
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo -n"
  if ! lpstat -r 2>/dev/null | grep -q "is running"; then
    $sudo cupsd 2>/dev/null || { echo "cupsd kunde inte startas: skrivartestet hoppas över"; return 0; }
    for _ in $(seq 1 20); do lpstat -r 2>/dev/null | grep -q "is running" && break; sleep 0.5; done
  fi
  local conf=/etc/cups/cups-pdf.conf
  if [ -f "$conf" ]; then
    # One folder per user under BF_CUPS_PDF_DIR; hex strings left as they are.
    $sudo sed -i "s|^#\?Out .*|Out $BF_CUPS_PDF_DIR/\${USER}|; s|^DecodeHexStrings 1|DecodeHexStrings 0|" "$conf" || true
  fi
  # The documents a job printed stay in the spool folder, so the test can
  # read what the program sent.
  if ! grep -q "^PreserveJobFiles Yes" /etc/cups/cupsd.conf 2>/dev/null; then
    echo "PreserveJobFiles Yes" | $sudo tee -a /etc/cups/cupsd.conf >/dev/null || true
    $sudo kill -HUP "$(pgrep -o -x cupsd)" 2>/dev/null || true
    sleep 1
  fi
  if ! lpstat -p "$BF_CUPS_QUEUE" >/dev/null 2>&1; then
    local ppd
    ppd=$(ls /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd 2>/dev/null || true)
    if [ -n "$ppd" ]; then
      $sudo lpadmin -p "$BF_CUPS_QUEUE" -E -v cups-pdf:/ -P "$ppd" 2>/dev/null || true
    else
      $sudo lpadmin -p "$BF_CUPS_QUEUE" -E -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_noopt.ppd 2>/dev/null || true
    fi
  fi
  export BF_CUPS_QUEUE BF_CUPS_PDF_DIR
}

# Tests never touch the real home folder.
bf_test_environment() {
  local home
  home="$(pwd)/$1/testhome"
  mkdir -p "$home/runtime" "$home/tmp" "$home/Documents"
  chmod 700 "$home/runtime"
  export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
  export XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/runtime" TMPDIR="$home/tmp"
  export QT_QPA_PLATFORM=offscreen
}

# The unit tests of the record store, the bookkeeping and the text helpers
# once more, built with AddressSanitizer and UndefinedBehaviorSanitizer.
bf_sanitizer_tests() {
  local dir="$1"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBF_SANITIZE=ON >/dev/null
  cmake --build "$dir" -j"$(nproc)" --target test_recordstore test_bookkeeping test_text
  bf_test_environment "$dir"
  local t
  for t in test_recordstore test_bookkeeping test_text; do
    echo "== $t (AddressSanitizer, UndefinedBehaviorSanitizer)"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
      "$dir/tests/$t" --gtest_brief=1
  done
}

# The fuzzers (clang, libFuzzer). By default each runs a fixed number of
# inputs from a fixed seed, so that a run of ./test.sh explores the same
# inputs every time and CI passes or fails on the code, not on chance
# (about 12 s each on a 2-core machine). BF_FUZZ_SECONDS=<n> instead lets
# each explore at random for n seconds, for hunting new crashes.
# New inputs go to a scratch corpus beside the build; an input that crashes
# a fuzzer is kept in fuzz/corpus/<target>/ as crash-<hash>, where the
# replay test of the normal build runs it from then on. The run fails when
# a fuzzer found a crash.
BF_FUZZ_TARGETS=(plan_import voucher_template config_file file_block real48)
declare -A BF_FUZZ_RUNS=([plan_import]=6000 [voucher_template]=6000 [config_file]=3000 [file_block]=20000 [real48]=2000000)
bf_fuzz() {
  local dir="$1"
  cmake -S fuzz -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ >/dev/null
  cmake --build "$dir" -j"$(nproc)"
  bf_test_environment "$dir"
  local t status=0 budget
  for t in "${BF_FUZZ_TARGETS[@]}"; do
    if [ -n "${BF_FUZZ_SECONDS:-}" ]; then
      budget=(-max_total_time="$BF_FUZZ_SECONDS")
    else
      # A fixed start: the scratch corpus of an earlier run would change the inputs.
      budget=(-seed=1 -runs="${BF_FUZZ_RUNS[$t]}" -max_total_time=120)
      rm -rf "$dir/corpus/$t"
    fi
    mkdir -p "$dir/corpus/$t"
    echo "== fuzz_$t, ${budget[*]}"
    if ! ASAN_OPTIONS=detect_leaks=0 "$dir/fuzz_$t" "$dir/corpus/$t" "fuzz/corpus/$t" \
        "${budget[@]}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="fuzz/corpus/$t/crash-" >"$dir/fuzz_$t.log" 2>&1; then
      status=1
      tail -n 40 "$dir/fuzz_$t.log"
    fi
    grep -aE "^stat::number_of_executed_units" "$dir/fuzz_$t.log" || true
  done
  return "$status"
}
