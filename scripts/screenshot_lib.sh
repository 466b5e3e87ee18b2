# Shared by the screenshot scripts: a private X server and the tools that drive the real
# program from outside (keys through xdotool, pictures through ImageMagick's import).
# Source it; then: start_x, wait_window NAME, shot WINDOW FILE, stop_x.
command -v xdotool >/dev/null || { apt-get install -y -q xdotool >/dev/null 2>&1 || {
  echo "xdotool is needed (apt-get install xdotool)" >&2; exit 1; }; }
command -v Xvfb >/dev/null || { echo "Xvfb is needed (bash scripts/setup.sh)" >&2; exit 1; }

start_x() {
  local n
  for n in $(seq 90 120); do [ -e "/tmp/.X$n-lock" ] || break; done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && return; sleep 0.1; done
  xdotool getmouselocation >/dev/null 2>&1 || true
}
stop_x() { kill "$XVFB_PID" 2>/dev/null || true; }
# The id of the first window whose title matches NAME (waits up to 20 s).
wait_window() { timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -n 1; }
shot() { sleep 0.4; import -window "$1" "$2"; }
