#!/bin/sh
# Makes the tool's test clip: three seconds of colour bars as an MPEG-1 system stream.
# GStreamer's libav encoder is tried first, then the mjpegtools one; with none working the
# clip stays empty and the tool is built without it ("Play Clip" then reports the failure).
# Usage: make-test-clip.sh <out file>
out=$1
tmp=$out.part
rm -f "$tmp"
src="videotestsrc num-buffers=75 pattern=smpte ! video/x-raw,format=I420,width=320,height=240,framerate=25/1"
# An MPEG-1 system stream from libav's muxer; GStreamer's own programme-stream muxer
# (which writes MPEG-2 pack headers) when that is missing.
for enc in "avenc_mpeg1video bitrate=600000" "mpeg2enc format=0 bitrate=600"; do
  gst-inspect-1.0 "${enc%% *}" >/dev/null 2>&1 || continue
  for mux in avmux_mpeg mpegpsmux; do
    gst-inspect-1.0 "$mux" >/dev/null 2>&1 || continue
    if gst-launch-1.0 -q $src ! $enc ! $mux ! filesink location="$tmp" >/dev/null 2>&1 && [ -s "$tmp" ]; then
      mv "$tmp" "$out"
      exit 0
    fi
  done
done
rm -f "$tmp"
echo "discprobe: no working MPEG-1 encoder and programme-stream muxer in GStreamer" \
     "(gstreamer1.0-libav or gstreamer1.0-plugins-bad); building the tool without its test clip." >&2
: > "$out"
exit 0
