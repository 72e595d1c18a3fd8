#!/usr/bin/env bash
# Takes the pictures of the help books from the running program: the main window with a
# small service, the cue editor, the Songs deck and the settings pages, in English
# (help/en/images) and in Spanish (help/es/images). Each language runs the program once on
# a virtual display of its own (Xvfb with openbox) with a fresh user folder, driven with
# xdotool; ffmpeg grabs and scales the pictures and keeps them small (a palette of a few
# colours). The pictures are committed, so building the books needs no display.
#
#   scripts/help-screenshots.sh [build-dir [language...]]   (default: build en es)
#
# Needs Xvfb, openbox, xdotool, xwininfo and ffmpeg (all in scripts/packages.txt), and
# unshare (util-linux) with unprivileged user namespaces for the private /home.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
shift || true
[ $# -gt 0 ] && languages=("$@") || languages=(en es)
program="$build/bin/cantivo"
[ -x "$program" ] || { echo "no program at $program: build it first" >&2; exit 1; }
for tool in Xvfb openbox xdotool xwininfo ffmpeg; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/packages.txt)" >&2; exit 1; }
done

# The pictures show the user's folders: they read as an ordinary volunteer's home
# (/home/volunteer), made in a private mount namespace over an empty /home, so that
# nothing is written to the real /home and no temporary folder's name shows.
if [ -z "${CANTIVO_SHOTS_PRIVATE_HOME:-}" ]; then
  if unshare --user --map-root-user --mount true 2>/dev/null; then
    exec env CANTIVO_SHOTS_PRIVATE_HOME=1 unshare --user --map-root-user --mount "$0" "$build" "${languages[@]}"
  fi
  echo "cannot make a private /home here (unprivileged user namespaces are off): the pictures show a temporary folder" >&2
  volunteer=""
else
  # Only ever inside the namespace made above: its root is the user, mapped alone.
  [ "$(awk '{print $1, $3}' /proc/self/uid_map)" = "0 1" ] || { echo "not in a private namespace" >&2; exit 1; }
  mount -t tmpfs -o mode=755 tmpfs /home
  volunteer=/home/volunteer
fi

work=$(mktemp -d /tmp/help-screenshots.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# ---------------------------------------------------------------- helpers

# The first visible window whose name matches; waits up to 20 s.
window() {
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  echo "no window '$1'" >&2
  xdotool search --onlyvisible --name . getwindowname %@ >&2 || true
  return 1
}

# The window's client area on the screen: "x y width height".
client_rect() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
                           /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}

# grab OUT X Y W H WIDTH: a part of the screen, scaled to WIDTH pixels wide, with a palette
# (taken from the still picture: the palette of a live grab would wait for its end).
grab() {
  local out=$1 x=$2 y=$3 w=$4 h=$5 width=$6 raw="$work/grab.png"
  ffmpeg -nostdin -loglevel error -y -f x11grab -draw_mouse 0 -video_size "${w}x${h}" -i "$DISPLAY+$x,$y" -frames:v 1 "$raw"
  ffmpeg -nostdin -loglevel error -y -i "$raw" \
    -vf "scale=${width}:-1:flags=lanczos,split[a][b];[a]palettegen=max_colors=40:stats_mode=full[p];[b][p]paletteuse=dither=none" \
    "$out"
}

grab_window() {
  local id=$1 out=$2 width=$3
  read -r x y w h < <(client_rect "$id")
  grab "$out" "$x" "$y" "$w" "$h" "$width"
}

click() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool click 1; sleep "${3:-0.8}"; }

# Clicks a point given in the window's client coordinates.
click_in() {
  local x y w h
  read -r x y w h < <(client_rect "$1")
  click $((x + $2)) $((y + $3)) "${4:-0.8}"
}

# ---------------------------------------------------------------- one language

# Three songs in the program's own song text format, for the Songs deck and the script.
write_songs() {
  if [ "$1" = es ]; then
    cat <<'EOF'
Title: Santo, Santo, Santo
Author: Reginald Heber; trad. Juan B. Cabrera
Copyright: Dominio público
PlayOrder: Verso1, Verso2, Verso3

Verso 1:
¡Santo, Santo, Santo! Señor omnipotente,
siempre el labio mío loores te dará.

Verso 2:
¡Santo, Santo, Santo! La inmensa muchedumbre
de ángeles que cumplen tu santa voluntad.

Verso 3:
¡Santo, Santo, Santo! Por más que estés velado
e imposible sea tu gloria contemplar.

Title: Castillo fuerte es nuestro Dios
Author: Martín Lutero; trad. Juan B. Cabrera
Copyright: Dominio público
PlayOrder: Verso1, Verso2

Verso 1:
Castillo fuerte es nuestro Dios,
defensa y buen escudo.

Verso 2:
Nuestro valor es nada aquí,
con él todo es perdido.

Title: Cuán grande es Él
Author: Tradicional
Copyright: Dominio público
PlayOrder: Verso1, Coro1

Verso 1:
Señor, mi Dios, al contemplar los cielos,
el firmamento y las estrellas mil.

Coro 1:
Mi corazón entona esta canción:
¡Cuán grande es Él!
EOF
  else
    cat <<'EOF'
Title: Amazing Grace
Author: John Newton
Copyright: Public domain
PlayOrder: Verse1, Verse2, Verse3

Verse 1:
Amazing grace! how sweet the sound
That saved a wretch like me!

Verse 2:
'Twas grace that taught my heart to fear,
And grace my fears relieved.

Verse 3:
Through many dangers, toils and snares,
I have already come.

Title: Holy, Holy, Holy
Author: Reginald Heber
Copyright: Public domain
PlayOrder: Verse1, Verse2

Verse 1:
Holy, holy, holy! Lord God Almighty!
Early in the morning our song shall rise to Thee.

Verse 2:
Holy, holy, holy! All the saints adore Thee,
Casting down their golden crowns around the glassy sea.

Title: Be Thou My Vision
Author: Traditional Irish
Copyright: Public domain
PlayOrder: Verse1, Verse2

Verse 1:
Be Thou my vision, O Lord of my heart;
Naught be all else to me, save that Thou art.

Verse 2:
Be Thou my wisdom, and Thou my true word;
I ever with Thee and Thou with me, Lord.
EOF
  fi
}

shoot() {
  local lang=$1 images="$top/help/$1/images"
  local home="${volunteer:-$work/$lang}"
  rm -rf "$home"
  mkdir -p "$home/run" "$images"
  chmod 700 "$home/run"

  # A display of its own: the server picks a free number.
  exec 3>"$work/display-$lang"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb-$lang.log" 2>&1 &
  pids+=($!)
  exec 3>&-
  local n=""
  for _ in $(seq 100); do n=$(head -n1 "$work/display-$lang" 2>/dev/null || true); [ -n "$n" ] && break; sleep 0.1; done
  [ -n "$n" ] || { echo "the virtual display did not start" >&2; exit 1; }

  (
    export DISPLAY=":$n" HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
    export CANTIVO_COMMON_APPDATA="$home/common" CANTIVO_PUBLIC_DOCUMENTS="$home/Public"
    export XDG_DOCUMENTS_DIR="$home/Documents" XDG_RUNTIME_DIR="$home/run"
    openbox >"$work/openbox-$lang.log" 2>&1 &
    local wm=$!
    "$program" --prepare-settings
    local ini
    ini=$(find "$home/common" -name cantivo.ini | head -n1)
    [ "$lang" = es ] && sed -i 's/^Language=9/Language=10/' "$ini"
    write_songs "$lang" >"$home/songs.txt"

    "$program" >"$work/program-$lang.log" 2>&1 &
    local running=$!
    local es=0
    [ "$lang" = es ] && es=1
    local names_setup=("Setup Assistant" "Asistente de configuraci") names_start=("Start Page" "Página de inicio")
    local names_editor=("Cue Editor" "Editor de cues") names_settings=("^Settings$" "^Configuración$")
    local menu_insert=(154 198) menu_tools=(248 369)      # the menu bar's Insert and Tools
    local text_name=("Welcome" "Bienvenida") text_body=("Welcome to Grace Church
Please switch off your phones" "Bienvenidos a la Iglesia de la Gracia
Por favor, apaguen sus teléfonos")

    # "Open Cantivo" (the question's Cancel), then "Create a New Presentation".
    xdotool windowactivate --sync "$(window "${names_setup[$es]}")" key Escape
    local start
    start=$(window "${names_start[$es]}")
    sleep 1
    click_in "$start" 200 100 2
    local main mx my mw mh
    main=$(window "^Cantivo 4")
    xdotool windowactivate --sync "$main"
    read -r mx my mw mh < <(client_rect "$main")
    # Screen points of the main window's parts (its client area starts at mx, my).
    at() { echo $((mx + $1)) $((my + $2)); }

    # The songs, imported from the text file through the Songs deck's library tools:
    # Add Songs > From Files..., "Song text file", the file, Next, Import.
    click $(at 76 73) 1.5
    click $(at 249 101) 1
    # By keys: the menu's width (and where its submenu opens) differs between languages.
    xdotool key Down; sleep 0.3; xdotool key Right; sleep 0.5
    xdotool key Down; sleep 0.3; xdotool key Return; sleep 2
    local dialog
    dialog=$(window "Import Songs")
    xdotool windowactivate --sync "$dialog" key Down Return; sleep 2
    dialog=$(window "Import Songs")
    xdotool type --delay 10 "$home/songs.txt"; sleep 0.5
    click_in "$dialog" 172 135 2          # Next
    dialog=$(window "Import Songs")
    click_in "$dialog" 139 376 4          # Import
    xdotool windowactivate --sync "$(window "Import Song")" key Escape; sleep 1.5

    # A small service: a welcome text and two songs.
    xdotool windowactivate --sync "$main"
    click $(at 700 400) 0.5
    click $(at "${menu_insert[$es]}" 11) 0.8    # Insert
    xdotool key Down Return; sleep 2.5    # Text...
    local editor
    editor=$(window "${names_editor[$es]}")
    click_in "$editor" 185 22 0.3         # the cue's name
    xdotool key ctrl+a; xdotool type --delay 30 "${text_name[$es]}"
    printf '%s' "${text_body[$es]}" | xclip -selection clipboard
    click_in "$editor" 583 359 0.5        # into the preview
    xdotool key ctrl+v; sleep 1
    click_in "$editor" 593 570 2          # Ok
    for row in 0 1; do
      click $(at 90 $((281 + 23 * row))) 1.5     # the song in the list
      xdotool mousemove $(at 167 217); sleep 0.3; xdotool mousedown 1; sleep 0.3
      for x in 180 220 300 400 500 600 700; do xdotool mousemove $(at $x $((230 + 40 * row))); sleep 0.1; done
      xdotool mousemove $(at 700 $((400 + 40 * row))); sleep 0.5; xdotool mouseup 1; sleep 2
      [ $row = 0 ] && { click $(at 22 217) 1.5; }   # back to the list
    done

    # The main window and the Songs deck, showing the second song.
    click $(at 700 160) 1.5
    grab "$images/main-window.png" "$mx" "$my" "$mw" "$mh" 700
    grab "$images/songs-deck.png" "$mx" $((my + 65)) 290 600 290

    # The cue editor over the welcome text.
    click $(at 700 160) 0.5
    click $(at 424 690) 2.5               # Edit
    editor=$(window "${names_editor[$es]}")
    grab_window "$editor" "$images/cue-editor.png" 640
    click_in "$editor" 683 570 1.5        # Cancel

    # The settings pages.
    click $(at "${menu_tools[$es]}" 11) 0.8     # Tools
    xdotool key Down Return; sleep 3      # Settings...
    local settings
    settings=$(window "${names_settings[$es]}")
    local page=0
    for name in files screens controls script songs bibles applications remotes; do
      click_in "$settings" 40 $((22 + 23 * page)) 1.5
      grab_window "$settings" "$images/settings-$name.png" 560
      page=$((page + 1))
    done
    xdotool key Escape; sleep 1
    kill "$running" "$wm" 2>/dev/null || true
    wait "$running" 2>/dev/null || true
  )
}

for lang in "${languages[@]}"; do
  shoot "$lang"
done
ls -l "$top"/help/*/images
