#!/bin/sh
# Makes the tool's test clip: three seconds of colour bars as an MPEG-1 system stream.
# GStreamer's libav encoder is tried first, then the mjpegtools one; with neither the clip
# stays empty and the tool is built without it ("Play Clip" then reports the failure).
# Usage: make-test-clip.sh <out file>
out=$1
tmp=$out.part
rm -f "$tmp"
src="videotestsrc num-buffers=75 pattern=smpte ! video/x-raw,format=I420,width=320,height=240,framerate=25/1"
for enc in "avenc_mpeg1video bitrate=600000" "mpeg2enc format=0 bitrate=600"; do
  name=${enc%% *}
  gst-inspect-1.0 "$name" >/dev/null 2>&1 || continue
  if gst-launch-1.0 -q $src ! $enc ! mpegpsmux ! filesink location="$tmp" >/dev/null 2>&1 && [ -s "$tmp" ]; then
    mv "$tmp" "$out"
    exit 0
  fi
done
rm -f "$tmp"
echo "discprobe: no working MPEG-1 encoder and programme-stream muxer in GStreamer" \
     "(gstreamer1.0-libav or gstreamer1.0-plugins-bad); building the tool without its test clip." >&2
: > "$out"
exit 0
