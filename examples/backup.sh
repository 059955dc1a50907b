#!/bin/bash
# A background job with a tray icon: the icon's tooltip follows the job's
# progress, and a notification with a button says when it is done.
#
# usage: backup.sh [FILES]
#   WIREPANEL  the program to run (default: wirepanel, found on PATH)
#   FILES      how many files the pretend job copies (default 10)
#   TICK       seconds per file (default 0.3)
#   AUTOPLAY   if set, close the notification and quit by itself
set -e
wirepanel=${WIREPANEL:-wirepanel}
files=${1:-10}
tick=${TICK:-0.3}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
here=$(cd "$(dirname "$0")" && pwd)

# wirepanel takes over the FIFOs made here; it runs beside the script
# rather than going to the background with -b, since the tray and the
# notifications talk to the session bus, which a process forked after the
# toolkit has touched it cannot use.
mkfifo -m 0600 "$dir/in" "$dir/out"
"$wirepanel" -u "$here/backup.ui" -i "$dir/in" -o "$dir/out" &
panel=$!
exec 3>"$dir/in" 4<"$dir/out"
echo "main:set_visible 0" >&3    # the tray icon is the job's face

# The job runs beside the loop that reads the answers.
(
    for i in $(seq "$files"); do
        sleep "$tick"
        echo "tray:set_tooltip_text Backup: $i of $files files"
        echo "status:set_text Copied $i of $files files"
        echo "progress:set_fraction $(awk "BEGIN { print $i / $files }")"
    done
    echo "tray:set_from_icon_name emblem-ok"
    echo "tray:set_tooltip_text Backup: done"
    # The button comes back as "done:action open", a click on the
    # notification as "done:clicked", its closing as "done:closed REASON".
    echo "done:notify_action open Show progress"
    echo "done:notify icon=emblem-ok Backup finished\\n$files files copied"
    if [ -n "${AUTOPLAY-}" ]; then echo "done:notify_close"; fi
) >&3 &
job=$!

while IFS= read -r -u 4 line; do
    case "$line" in
        "show_item:active "*|"done:action open"|"done:clicked ")
            echo "main:set_visible 1" >&3 ;;
        "done:closed "*)
            echo "notification closed: ${line#done:closed }"
            if [ -n "${AUTOPLAY-}" ]; then echo "quit_item:force" >&3; fi ;;
        "quit_item:active "*|"main:closed "*)
            break ;;
    esac
done
kill "$job" 2>/dev/null || true
wait "$job" 2>/dev/null || true
echo "main:main_quit" >&3
wait "$panel"
echo "backup of $files files finished"
