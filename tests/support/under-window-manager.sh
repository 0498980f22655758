#!/bin/sh
# Runs a command on the display of DISPLAY under openbox, once openbox has taken the screen, so
# that windows get the frames a desktop gives them; where openbox or xprop is missing, as it is.
manager=
if command -v openbox >/dev/null 2>&1 && command -v xprop >/dev/null 2>&1; then
  openbox >/dev/null 2>&1 &
  manager=$!
  # Waits for the manager's mark on the root window, for at most 60 seconds.
  tries=0
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 600 ] || ! kill -0 "$manager" 2>/dev/null; then
      echo "openbox did not take the screen; running without it" >&2
      break
    fi
    sleep 0.1
  done
fi
"$@"
status=$?
if [ -n "$manager" ]; then kill "$manager" 2>/dev/null; fi
exit $status
