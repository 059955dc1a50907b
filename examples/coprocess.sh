#!/bin/bash
# wirepanel as a bash coprocess: its standard input and output become two
# pipes of this script, no files needed. The window turns whatever the
# user types around, in capitals when "Shout" is ticked.
#
# usage: coprocess.sh
#   WIREPANEL  the program to run (default: wirepanel, found on PATH)
#   AUTOPLAY   if set, type a text, tick "Shout" and close by itself
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)   # where the UI file is
lib=$here/../clients/wirepanel.bash                       # the source tree's library,
[ -f "$lib" ] || lib=/usr/share/wirepanel/wirepanel.bash  # else the installed one
source "$lib"

wp_start "$here/coprocess.ui"

text="" shout=0
turn() {                     # sets REPLY: the text turned around
    local i
    REPLY=""
    for ((i = ${#text} - 1; i >= 0; i--)); do REPLY+=${text:i:1}; done
    if ((shout)); then REPLY=${REPLY^^}; fi
}
show() { turn; wp_send output set_text "$REPLY"; }

if [ -n "${AUTOPLAY-}" ]; then
    wp_send input set_text "hello, world"   # the entry reports it like typing
    wp_send shout force                     # ticks the check button
    wp_send close force                     # clicks Close
fi

# One event per user action; the payload arrives unescaped.
while wp_read; do
    case $WP_ID:$WP_TAG in
        input:text) text=$WP_PAYLOAD; show ;;
        shout:[01]) shout=$WP_TAG; show ;;
        close:clicked) break ;;
    esac
done
wp_stop
turn
echo "last output: $REPLY"
