#!/bin/sh
# Makes the test disc of the DVD tests in <out>/VIDEO_TS, once: later runs find the
# stamp and return at once. Small PAL pictures, short clips, no B-frames.
#   first play -> root menu of title set 1 (green, two buttons: title 1, title 2)
#   title 1: 6 s red, chapters at 0, 2 and 4 s, English and Spanish sound, one subtitle
#   title 2: 3 s blue
# Usage: make-dvd-fixture.sh <out folder>
set -eu
out=$1
[ -f "$out/.done" ] && exit 0
# Tests run side by side: one makes the disc while the others wait for it.
mkdir -p "$(dirname "$out")"
exec 9>"$out.lock"
flock 9
[ -f "$out/.done" ] && exit 0
rm -rf "$out"
mkdir -p "$out/work"
w=$out/work
export VIDEO_FORMAT=PAL
clip() { # name colour seconds
  ffmpeg -loglevel error -y -f lavfi -i "color=$2:size=352x288:rate=25" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000" -f lavfi -i "sine=frequency=880:sample_rate=48000" \
    -map 0:v -map 1:a -map 2:a -t "$3" -target pal-dvd -s 352x288 -b:v 400k -maxrate 900k -bf 0 -g 5 \
    -c:a ac3 -b:a 64k "$w/$1.mpg"
}
clip title1 red 6
clip title2 blue 3
# The menu: one green second, held as a still.
ffmpeg -loglevel error -y -f lavfi -i "color=green:size=352x288:rate=25" -f lavfi -i "anullsrc=r=48000:cl=stereo" \
  -t 1 -target pal-dvd -s 352x288 -b:v 400k -bf 0 -g 5 -c:a ac3 -b:a 64k "$w/menu0.mpg"
# Subtitle and button pictures: black is transparent.
ffmpeg -loglevel error -y -f lavfi -i "color=black:size=352x288,drawbox=x=96:y=230:w=160:h=30:color=white:t=fill" \
  -frames:v 1 "$w/sub.png"
ffmpeg -loglevel error -y -f lavfi \
  -i "color=black:size=352x288,drawbox=x=40:y=100:w=112:h=80:color=yellow:t=4,drawbox=x=200:y=100:w=112:h=80:color=yellow:t=4" \
  -frames:v 1 "$w/buttons.png"
cat > "$w/sub.xml" <<XML
<subpictures><stream>
  <spu start="00:00:00.00" end="00:00:05.00" image="$w/sub.png" transparent="000000"/>
</stream></subpictures>
XML
cat > "$w/menu.xml" <<XML
<subpictures><stream>
  <spu start="00:00:00.00" force="yes" highlight="$w/buttons.png" select="$w/buttons.png" transparent="000000">
    <button name="b1" x0="40" y0="100" x1="152" y1="180" right="b2"/>
    <button name="b2" x0="200" y0="100" x1="312" y1="180" left="b1"/>
  </spu>
</stream></subpictures>
XML
spumux -m dvd "$w/sub.xml" < "$w/title1.mpg" > "$w/title1s.mpg" 2>/dev/null
spumux -m dvd "$w/menu.xml" < "$w/menu0.mpg" > "$w/menu.mpg" 2>/dev/null
cat > "$w/disc.xml" <<XML
<dvdauthor dest="$out">
  <vmgm>
    <fpc>jump titleset 1 menu;</fpc>
  </vmgm>
  <titleset>
    <menus>
      <video format="pal"/>
      <pgc entry="root" pause="inf">
        <button name="b1">jump title 1;</button>
        <button name="b2">jump title 2;</button>
        <vob file="$w/menu.mpg" pause="inf"/>
      </pgc>
    </menus>
    <titles>
      <video format="pal"/>
      <audio lang="en"/>
      <audio lang="es"/>
      <subpicture lang="en"/>
      <pgc>
        <vob file="$w/title1s.mpg" chapters="0,00:00:02.000,00:00:04.000"/>
        <post>call menu entry root;</post>
      </pgc>
      <pgc>
        <vob file="$w/title2.mpg"/>
        <post>call menu entry root;</post>
      </pgc>
    </titles>
  </titleset>
</dvdauthor>
XML
dvdauthor -x "$w/disc.xml" >"$w/dvdauthor.log" 2>&1
rm -f "$w"/*.mpg
touch "$out/.done"
