#!/bin/bash
# Runs a command under Xorg's dummy driver with two displays side by side: 1920x1080 at
# 0,0 (primary) and 1280x720 at 1920,0; with XDUMMY_DISPLAYS=3 a third, 1024x768 at
# 3200,0 (control, main output and stage). Xvfb cannot give the toolkit two monitors.
# Needs xserver-xorg-core, xserver-xorg-video-dummy and x11-xserver-utils; runs as root.
# Exits 77 without running the command when the server cannot be started or cannot be
# given its displays, so a caller can tell a machine that cannot host the test from
# a test that fails.
set -u
COUNT=${XDUMMY_DISPLAYS:-2}
case $COUNT in 2) WIDTH=3200 ;; 3) WIDTH=4224 ;; *) echo "xdummy-run: XDUMMY_DISPLAYS must be 2 or 3" >&2; exit 2 ;; esac
unavailable() { echo "xdummy-run: $1; the command was not run" >&2; exit 77; }
command -v Xorg >/dev/null && command -v xrandr >/dev/null || unavailable "Xorg or xrandr is not installed"
n=90; while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n+1)); done
DISP=":$n"; WORK=$(mktemp -d /tmp/xdummy.XXXXXX)
cat > "$WORK/xorg.conf" <<EOF
Section "ServerFlags"
    Option "DontVTSwitch" "true"
    Option "AutoAddDevices" "false"
    Option "AutoEnableDevices" "false"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 256000
EndSection
Section "Monitor"
    Identifier "mon0"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
EndSection
Section "Screen"
    Identifier "screen0"
    Device "dummy"
    Monitor "mon0"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual $WIDTH 1080
    EndSubSection
EndSection
EOF
Xorg "$DISP" -config "$WORK/xorg.conf" -noreset -nolisten tcp -logfile "$WORK/xorg.log" >"$WORK/xorg.out" 2>&1 &
XPID=$!
cleanup() { kill "$XPID" 2>/dev/null; wait "$XPID" 2>/dev/null; rm -rf "$WORK"; }
trap cleanup EXIT
up=0
for _ in $(seq 100); do
    xrandr -display "$DISP" -q >/dev/null 2>&1 && { up=1; break; }
    kill -0 "$XPID" 2>/dev/null || break
    sleep 0.05
done
if [ "$up" != 1 ]; then
    tail -n 20 "$WORK/xorg.log" "$WORK/xorg.out" >&2 2>/dev/null
    unavailable "the dummy X server did not start on $DISP"
fi
export DISPLAY="$DISP"
xrandr --newmode 1920x1080_60 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
xrandr --newmode 1280x720_60 74.25 1280 1390 1430 1650 720 725 730 750 +hsync +vsync
xrandr --addmode DUMMY0 1920x1080_60
xrandr --addmode DUMMY1 1280x720_60
third=()
if [ "$COUNT" = 3 ]; then
    xrandr --newmode 1024x768_60 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
    xrandr --addmode DUMMY2 1024x768_60
    third=(--output DUMMY2 --mode 1024x768_60 --pos 3200x0)
fi
xrandr --output DUMMY0 --mode 1920x1080_60 --pos 0x0 --primary \
       --output DUMMY1 --mode 1280x720_60 --pos 1920x0 "${third[@]}" \
    || unavailable "xrandr could not set up the $COUNT displays"
# A full re-probe: without it the added outputs still read as disconnected to GDK.
xrandr -q >/dev/null
"$@"
