# wirepanel.bash: drive a wirepanel window from a bash script.
#
#   source /usr/share/wirepanel/wirepanel.bash
#   wp_start form.ui
#
#   wp_send name set_text "Ada"          # data is escaped for you
#   while wp_read; do                    # sets WP_ID, WP_TAG, WP_PAYLOAD
#       case $WP_ID:$WP_TAG in
#           ok:clicked) break ;;
#       esac
#   done
#   wp_ask name && echo "$WP_PAYLOAD"    # the widget's state, as feedback
#   wp_stop
#
# Functions (each returns 0 on success):
#   wp_start [-f] UI [OPTION...]  start wirepanel with the UI description and
#                 wirepanel's own options; as a coprocess, or with -f in the
#                 background on two FIFOs in a private directory. Returns when
#                 the window answers; otherwise 1 (wirepanel's own message is
#                 on standard error). wirepanel is stopped when the script
#                 exits (an EXIT trap that runs before one set earlier).
#                 With -f, what wirepanel says on standard error is kept in
#                 a file and shown when wp_stop runs.
#   wp_send ID ACTION [DATA...]   one command; DATA words are joined by blanks.
#                 2 for an id or action that no widget answers to; 1 when
#                 wirepanel has gone.
#   wp_read [-t SECONDS]   the next feedback line into WP_ID, WP_TAG,
#                 WP_PAYLOAD (unescaped) and WP_LINE (as received); 1 at the
#                 end of the channel (wirepanel ended), 2 after the time-out.
#   wp_ping [ID]  returns once every command sent so far has run; lines that
#                 arrive meanwhile are kept for wp_read.
#   wp_ask ID     the widget's state: its lines in WP_TAGS and WP_PAYLOADS
#                 (arrays), the first also in WP_TAG and WP_PAYLOAD.
#   wp_stop       ends wirepanel, waits for it; its exit status in WP_STATUS.
#   wp_escape TEXT / wp_unescape TEXT   the line format's escaping, into REPLY.
# Settings: WIREPANEL, the program (default: wirepanel on PATH);
# WP_TIMEOUT, seconds that wp_start, wp_ping and wp_ask wait (default 10).
#
# Writing to a wirepanel that has gone must not kill the script, so SIGPIPE
# is ignored from wp_start on. Works under set -euo pipefail.

# The WP_ variables are the library's answers to the script that sources it.
# shellcheck disable=SC2034
WP_PID="" WP_IN="" WP_OUT="" WP_DIR="" WP_STATUS=""
WP_ID="" WP_TAG="" WP_PAYLOAD="" WP_LINE=""
WP_QUEUE=() WP_TAGS=() WP_PAYLOADS=()

wp_escape() {
    local s=${1//\\/\\\\}
    s=${s//$'\n'/\\n}
    REPLY=${s//$'\r'/\\r}
}

wp_unescape() {
    local s=$1 out="" c
    while [[ $s == *\\* ]]; do
        out+=${s%%\\*}
        s=${s#*\\}
        c=${s:0:1}
        s=${s:1}
        case $c in
            n) out+=$'\n' ;;
            r) out+=$'\r' ;;
            *) out+=$c ;;
        esac
    done
    REPLY=$out$s
}

# Splits a received line into the WP_ variables.
_wp_split() {
    WP_LINE=$1
    local head=${1%% *}
    WP_ID=${head%%:*}
    WP_TAG=${head#*:}
    wp_unescape "${1#* }"
    WP_PAYLOAD=$REPLY
}

wp_send() {
    if [[ ! ${1-} =~ ^[0-9A-Za-z_-]+$ || ! ${2-} =~ ^[0-9A-Za-z_]+$ ]]; then
        printf 'wp_send: not a widget id and action: %q %q\n' "${1-}" "${2-}" >&2
        return 2
    fi
    local id=$1 action=$2 IFS=' '
    shift 2
    wp_escape "$*"
    [ -n "$WP_OUT" ] || return 1
    printf '%s:%s %s\n' "$id" "$action" "$REPLY" 2>/dev/null 1>&"$WP_OUT" || return 1
}

# Reads one line from wirepanel: 0, 1 at the end, 2 after the time-out.
_wp_next() {
    local timeout=$1 status=0
    [ -n "$WP_IN" ] || return 1
    if [ -n "$timeout" ]; then
        IFS= read -r -t "$timeout" -u "$WP_IN" REPLY || status=$?
    else
        IFS= read -r -u "$WP_IN" REPLY || status=$?
    fi
    if ((status > 128)); then
        return 2
    fi
    return "$status"
}

wp_read() {
    local timeout=""
    if [ "${1-}" = -t ]; then
        timeout=$2
    fi
    if ((${#WP_QUEUE[@]})); then
        _wp_split "${WP_QUEUE[0]}"
        WP_QUEUE=("${WP_QUEUE[@]:1}")
        return 0
    fi
    _wp_next "$timeout" || return
    _wp_split "$REPLY"
}

# Seconds (such as 10 or 0.5) as microseconds, into REPLY.
_wp_microseconds() {
    local whole=${1%%.*} fraction=""
    if [[ $1 == *.* ]]; then
        fraction=${1#*.}
    fi
    fraction=${fraction}000000
    REPLY=$((10#${whole:-0} * 1000000 + 10#${fraction:0:6}))
}

# Sends ID:ping (with "ask" then also ID:ask and ID:ping) and reads until
# the last answer; the widget's lines between the answers are its state,
# all other lines are kept for wp_read.
_wp_ping() {
    local id=$1 ask=$2 deadline left status
    wp_send "$id" ping || return
    if [ -n "$ask" ]; then
        # What the widget says before the first answer is an event of its
        # own; between the two answers, its state.
        wp_send "$id" ask || return
        wp_send "$id" ping || return
    fi
    WP_TAGS=() WP_PAYLOADS=()
    _wp_microseconds "${WP_TIMEOUT:-10}"
    deadline=$((${EPOCHREALTIME/[.,]/} + REPLY))
    while :; do
        left=$((deadline - ${EPOCHREALTIME/[.,]/}))
        if ((left <= 0)); then
            echo "wp_ping: no answer from wirepanel to $id:ping within ${WP_TIMEOUT:-10} s" >&2
            return 2
        fi
        printf -v left '%d.%06d' $((left / 1000000)) $((left % 1000000))
        status=0
        _wp_next "$left" || status=$?
        if ((status == 1)); then
            echo "wp_ping: wirepanel ended before it answered $id:ping" >&2
            return 1
        elif ((status == 0)); then
            if [ "$REPLY" = "$id:ping " ]; then
                if [ "$ask" != ask ]; then
                    return 0
                fi
                ask=collect
            elif [ "$ask" = collect ] && [ "${REPLY%%:*}" = "$id" ]; then
                _wp_split "$REPLY"
                WP_TAGS+=("$WP_TAG")
                WP_PAYLOADS+=("$WP_PAYLOAD")
            else
                WP_QUEUE+=("$REPLY")
            fi
        fi
    done
}

wp_ping() {
    _wp_ping "${1:-main}" ""
}

wp_ask() {
    _wp_ping "$1" ask || return
    WP_TAG=${WP_TAGS[0]-} WP_PAYLOAD=${WP_PAYLOADS[0]-}
}

# Whether the wirepanel process still runs (one in the background is not
# our child, so wait cannot tell).
_wp_alive() {
    [ -n "$WP_PID" ] && kill -0 "$WP_PID" 2>/dev/null &&
        ! grep -q '^[0-9]* (.*) Z' "/proc/$WP_PID/stat" 2>/dev/null
}

wp_stop() {
    local i
    [ -n "$WP_PID" ] || return 0
    wp_send main main_quit || true
    for ((i = 0; i < 500; i++)); do
        _wp_alive || break
        sleep 0.01
    done
    if _wp_alive; then
        kill -TERM "$WP_PID" 2>/dev/null || true
    fi
    WP_STATUS=""
    if [ -z "$WP_DIR" ]; then
        WP_STATUS=0
        wait "$WP_PID" 2>/dev/null || WP_STATUS=$?
    fi
    [ -z "$WP_OUT" ] || exec {WP_OUT}>&-
    [ -z "$WP_IN" ] || exec {WP_IN}<&-
    if [ -n "$WP_DIR" ]; then
        # What wirepanel complained about in the background, late but kept.
        if [ -s "$WP_DIR/errors" ]; then
            cat "$WP_DIR/errors" >&2
        fi
        rm -rf "$WP_DIR"
    fi
    WP_PID="" WP_IN="" WP_OUT="" WP_DIR=""
}

# Starts wirepanel in the background on FIFOs: it has them open before its
# parent prints the child's process id.
_wp_start_fifos() {
    local ui=$1 pid status=0
    shift
    WP_DIR=$(mktemp -d "${TMPDIR:-/tmp}/wirepanel.XXXXXX")
    pid=$("${WIREPANEL:-wirepanel}" -u "$ui" -i "$WP_DIR/in" -o "$WP_DIR/out" -b \
        -O "$WP_DIR/errors" "$@") || status=$?
    if ((status)); then
        cat "$WP_DIR/errors" >&2 2>/dev/null || true
        rm -rf "$WP_DIR"
        WP_DIR=""
        echo "wp_start: wirepanel did not start (exit status $status)" >&2
        return 1
    fi
    WP_PID=$pid
    # Opened with a second end held for a moment, so that neither open
    # waits for a wirepanel that has ended meanwhile.
    local hold
    exec {hold}<>"$WP_DIR/in" {WP_OUT}>"$WP_DIR/in" {hold}>&-
    exec {hold}<>"$WP_DIR/out" {WP_IN}<"$WP_DIR/out" {hold}>&-
}

_wp_start_coprocess() {
    local ui=$1
    shift
    coproc WP_COPROC { exec "${WIREPANEL:-wirepanel}" -u "$ui" "$@"; }
    WP_PID=$WP_COPROC_PID
    # Our own copies of the ends: bash drops the coprocess's when it ends,
    # and the lines it wrote before are still to be read.
    exec {WP_OUT}>&"${WP_COPROC[1]}" {WP_IN}<&"${WP_COPROC[0]}"
}

wp_start() {
    local fifos=""
    if [ "${1-}" = -f ]; then
        fifos=1
        shift
    fi
    if [ -n "$WP_PID" ]; then
        echo "wp_start: wirepanel is running already (pid $WP_PID)" >&2
        return 1
    fi
    trap '' PIPE
    if [ -n "$fifos" ]; then
        _wp_start_fifos "$@" || return 1
    else
        _wp_start_coprocess "$@"
    fi
    local old
    old=$(trap -p EXIT)
    old=${old#trap -- \'}
    old=${old%\' EXIT}
    old=${old//\'\\\'\'/\'}
    if [[ $old != "wp_stop; "* ]]; then
        # shellcheck disable=SC2064 # the earlier trap's text, taken now
        trap "wp_stop; $old" EXIT
    fi
    if ! wp_ping main 2>/dev/null; then
        wp_stop
        echo "wp_start: wirepanel did not start${WP_STATUS:+ (exit status $WP_STATUS)}" >&2
        return 1
    fi
}
