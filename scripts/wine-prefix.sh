# Sourced by the test and demo scripts: a Wine prefix of the build tree's own,
# made fresh, with one wineserver kept alive until stop_wine is called.
# Needs $WINEPREFIX set by the caller.

export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;winedbg.exe=d;mscoree=d;mshtml=d"

fresh_prefix() {
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  # One server for the whole run: each program then starts in milliseconds.
  # In the foreground of a background job, so that its process id is known.
  wineserver -f -p >/dev/null 2>&1 &
  WINESERVER_PID=$!
  sleep 1
  wine wineboot -i >/dev/null 2>&1
  seal_prefix
  # The 32-bit side of Debian's Wine does not look into Wine's own font
  # folder, so Marlett (the glyphs of the caption buttons) would be missing:
  # it goes into the prefix's Fonts folder. The other faces keep coming from
  # the system's fonts, which draw bold titles better than Wine's Tahoma.
  if [ -f /usr/share/wine/fonts/marlett.ttf ]; then
    cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  fi
}

# wineboot links the prefix user's Desktop, Documents and the like to the
# Unix home directory: a deletion inside them would reach the machine's own
# files. Each link becomes an empty folder of the prefix before anything runs.
seal_prefix() {
  for user_dir in "$WINEPREFIX"/drive_c/users/*; do
    [ -d "$user_dir" ] || continue
    for entry in "$user_dir"/* "$user_dir"/AppData/Roaming/Microsoft/Windows/Templates; do
      if [ -L "$entry" ]; then
        rm -f "$entry"
        mkdir -p "$entry"
      fi
    done
    # The mark by which a test knows it may try deletions on these folders.
    mkdir -p "$user_dir/Desktop"
    echo "sealed by scripts/wine-prefix.sh" >"$user_dir/Desktop/halvorn-sealed-prefix.txt"
  done
  for entry in "$WINEPREFIX"/drive_c/users/*/*; do
    if [ -L "$entry" ]; then
      echo "wine-prefix: $entry is still a link; refusing to go on" >&2
      return 1
    fi
  done
}

start_display() {
  XVFB_PID=""
  for n in 91 92 93 94 95 96 97 98 99; do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    sleep 1
    if kill -0 "$XVFB_PID" 2>/dev/null; then
      export DISPLAY=":$n"
      return 0
    fi
  done
  echo "no X display could be started" >&2
  return 1
}

# Wine ends its desktop process a moment after the last program with a
# window; a program starting just then cannot create its first window.
# A hidden window of the keeper's holds the desktop for the whole run.
# The keeper says it has its window by writing a file; it is started again
# when the desktop refused it.
keep_desktop() {
  [ -f "$1" ] || return 0
  ready="$WINEPREFIX/drive_c/desktop-keeper.ready"
  for _ in 1 2 3; do
    rm -f "$ready"
    wine "$1" 'C:\desktop-keeper.ready' >/dev/null 2>&1 &
    keeper=$!
    for _ in $(seq 1 100); do
      [ -f "$ready" ] && return 0
      kill -0 "$keeper" 2>/dev/null || break
      sleep 0.2
    done
    kill "$keeper" 2>/dev/null || true
  done
  echo "wine-prefix: the desktop keeper did not start; windows may be refused now and then" >&2
}

stop_wine() {
  # Ends the programs still running in the prefix, then the server itself.
  wineserver -k 2>/dev/null || true
  if [ -n "${WINESERVER_PID:-}" ]; then
    kill "$WINESERVER_PID" 2>/dev/null || true
    wait "$WINESERVER_PID" 2>/dev/null || true
  fi
  if [ -n "${XVFB_PID:-}" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
}
