"""The bash client library, sourced by scripts that run under
`set -euo pipefail`: texts survive the line format both ways, a small form
works end to end, ping and ask keep other lines for wp_read, a failed start
says why, and wirepanel ends with the script."""
import os
import subprocess

import pytest

from conftest import ROOT, TIMEOUT, WIREPANEL
from test_client_python import AWKWARD, FORM, ask_is_known, wait_gone  # noqa: F401

LIBRARY = ROOT / "clients" / "wirepanel.bash"
MODES = pytest.mark.parametrize("mode", ["", "-f"], ids=["coprocess", "fifos"])


def run_bash(tmp_path, body, stdin=b"", env=None):
    """Runs a script that sources the library; returns status, stdout, stderr."""
    (tmp_path / "form.ui").write_text(FORM)
    script = "set -euo pipefail\nsource %s\ncd %s\n%s\n" % (LIBRARY, tmp_path, body)
    proc = subprocess.run(["bash", "-c", script], input=stdin, capture_output=True,
                          timeout=6 * TIMEOUT, env=dict(os.environ, WIREPANEL=WIREPANEL, **(env or {})))
    return proc.returncode, proc.stdout, proc.stderr.decode(errors="replace")


@MODES
def test_texts_round_trip(tmp_path, mode):
    texts = [param.values[0] for param in AWKWARD]
    code, out, err = run_bash(tmp_path, """
        wp_start %s form.ui
        while IFS= read -r -d '' text; do
            wp_escape "$text"
            wp_unescape "$REPLY"
            [ "$REPLY" = "$text" ] || { echo "escaping is not undone: $text" >&2; exit 9; }
            wp_send name set_text "$text"
            wp_read -t %s
            printf '%%s\\0' "$WP_ID:$WP_TAG:$WP_PAYLOAD"
        done
        wp_stop
        echo "status $WP_STATUS"
        """ % (mode, TIMEOUT), stdin="".join(t + "\0" for t in texts).encode())
    assert code == 0, err
    *echoed, last = out.decode().split("\0")
    assert echoed == ["name:text:" + t for t in texts]
    assert last == "status %s\n" % ("0" if mode == "" else "")


@MODES
def test_a_small_form(tmp_path, mode):
    code, out, err = run_bash(tmp_path, r"""
        wp_start %s form.ui
        name="" agree=0
        wp_send name set_text 'Ada \ Lovelace'
        wp_send agree force
        wp_send ok force
        while wp_read; do
            case $WP_ID:$WP_TAG in
                name:text) name=$WP_PAYLOAD ;;
                agree:[01]) agree=$WP_TAG ;;
                ok:clicked) break ;;
            esac
        done
        wp_stop
        printf '%%s|%%s|%%s\n' "$name" "$agree" "$WP_STATUS"
        """ % mode)
    assert (code, out.decode(), err) == \
        (0, "Ada \\ Lovelace|1|%s\n" % ("0" if mode == "" else ""), "")


def test_ping_keeps_lines_and_read_times_out(tmp_path):
    code, out, err = run_bash(tmp_path, """
        wp_start form.ui
        wp_send name set_text one
        wp_send ok force
        wp_ping
        wp_read; echo "$WP_LINE"
        wp_read; echo "$WP_LINE"
        status=0; wp_read -t 0.2 || status=$?; echo "time-out $status"
        status=0; WP_TIMEOUT=0.5 wp_ping nosuch 2>/dev/null || status=$?; echo "no answer $status"
        wp_send main main_quit
        status=0; wp_read || status=$?; echo "end $status"
        status=0; wp_send 'a b' ping 2>/dev/null || status=$?; echo "bad id $status"
        """)
    assert (code, out.decode().splitlines()) == (0, [
        "name:text one", "ok:clicked ", "time-out 2", "no answer 2", "end 1", "bad id 2"]), err


def test_ask(ask_is_known, tmp_path):
    code, out, err = run_bash(tmp_path, """
        wp_start -f form.ui
        wp_send name set_text Ada
        wp_send ok force
        wp_ask name; echo "$WP_TAG $WP_PAYLOAD ${#WP_TAGS[@]}"
        wp_ask agree; echo "$WP_TAG ${#WP_TAGS[@]}"
        wp_read; echo "$WP_LINE"
        wp_read; echo "$WP_LINE"
        """)
    assert (code, out.decode().splitlines()) == (0, [
        "text Ada 1", "0 1", "name:text Ada", "ok:clicked "]), err


@MODES
def test_complaints_reach_standard_error_by_the_stop(tmp_path, mode):
    code, out, err = run_bash(tmp_path, """
        wp_start %s form.ui
        wp_send nosuch ping
        wp_ping
        wp_stop
        """ % mode)
    assert (code, err) == (0, 'ignoring command "nosuch:ping "\n  no object with that id\n')


@MODES
def test_failed_start_says_why(tmp_path, mode):
    code, out, err = run_bash(tmp_path, """
        wp_start %s missing.ui
        echo "not reached"
        """ % mode)
    assert (code, out) == (1, b"")
    assert err.splitlines() == [
        "Failed to open file “missing.ui”: No such file or directory",
        "wp_start: wirepanel did not start (exit status 1)"]
    assert sorted(p.name for p in tmp_path.iterdir()) == ["form.ui"]


@MODES
@pytest.mark.parametrize("ending", ["exit 0", "false", "kill -TERM $$"])
def test_wirepanel_ends_with_the_script(tmp_path, mode, ending):
    """An EXIT trap set before wp_start still runs, after wirepanel's end."""
    code, out, err = run_bash(tmp_path, """
        trap 'echo "own trap"' EXIT
        wp_start %s form.ui
        echo "$WP_PID"
        %s
        """ % (mode, ending))
    lines = out.decode().splitlines()
    assert lines[-1] == "own trap", (out, err)
    wait_gone(int(lines[0]))
