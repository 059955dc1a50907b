"""wirepanel-web: wirepanel on a Broadway display of its own, used through a
real browser (headless Chromium under Selenium) by the person and through
the standard streams by the client, and taken down with wirepanel however
wirepanel ends."""
import http.client
import json
import os
import re
import signal
import socket
import ssl
import stat
import subprocess
import tempfile
import time
import zlib
from pathlib import Path

import pytest
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.common.exceptions import UnexpectedAlertPresentException
from selenium.webdriver.common.by import By

from conftest import TIMEOUT, WIREPANEL, Panel, mode_of, window_ui

WIREPANEL_WEB = os.environ.get("WIREPANEL_WEB", str(Path(WIREPANEL).parent / "wirepanel-web"))
URL_LINE = re.compile(r"wirepanel-web: open (https?://([0-9.]+):(\d+)/\?token=([\w.~-]+)) "
                      r"in a web browser$")

# A button big enough that the middle of the window is always on it.
FORM_UI = window_ui(
    '<child><object class="GtkBox" id="box"><property name="visible">1</property>'
    '<property name="orientation">vertical</property>'
    '<child><object class="GtkButton" id="b"><property name="visible">1</property>'
    '<property name="label">Press</property><property name="width-request">400</property>'
    '<property name="height-request">300</property></object></child>'
    '<child><object class="GtkEntry" id="e"><property name="visible">1</property></object></child>'
    '</object></child>')
# Nothing that blinks, so the page is still until a command changes it.
STILL_UI = window_ui(
    '<child><object class="GtkBox" id="box"><property name="visible">1</property>'
    '<property name="orientation">vertical</property>'
    '<child><object class="GtkLabel" id="l"><property name="visible">1</property>'
    '<property name="label">before</property></object></child>'
    '<child><object class="GtkProgressBar" id="p"><property name="visible">1</property>'
    '<property name="width-request">300</property></object></child>'
    '</object></child>')


def until(probe, what, timeout=TIMEOUT, pause=0.05):
    """The first true result of probe within the timeout."""
    deadline = time.monotonic() + timeout
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(pause)


def spawn_web(workdir, ui=FORM_UI, args=(), env=None):
    workdir.mkdir(exist_ok=True)
    return Panel(workdir, ui, args=args, stdio=True, program=WIREPANEL_WEB, env=env)


def take_url(p):
    """Reads the URL that wirepanel-web printed into the panel's record."""
    line = p.stderr.wait_for(lambda text: "wirepanel-web: open " in text)
    m = URL_LINE.search(line)  # broadwayd may have left a line unfinished
    assert m, line
    p.url, p.address, p.port, p.token = m.group(1), m.group(2), int(m.group(3)), m.group(4)
    return p


def start_web(workdir, ui=FORM_UI, args=(), env=None):
    """A wirepanel-web on its standard streams, with the URL it printed."""
    return take_url(spawn_web(workdir, ui, args, env))


@pytest.fixture
def web(tmp_path):
    """Factory: web(ui, args, name) starts a wirepanel-web in its own directory."""
    started = []

    def start(ui=FORM_UI, args=(), name="web", env=None):
        p = start_web(tmp_path / name, ui, args, env)
        started.append(p)
        return p

    yield start
    for p in started:
        p.close()


@pytest.fixture(scope="session")
def browser():
    """One headless Chromium for every test here, with a fresh profile."""
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for arg in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--window-size=1280,1024"):
        options.add_argument(arg)
    # The page says "disconnected" in an alert when its panel has ended.
    options.set_capability("unhandledPromptBehavior", "dismiss")
    with tempfile.TemporaryDirectory(prefix="wirepanel-chromium-") as profile:
        options.add_argument("--user-data-dir=" + profile)
        driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        driver.set_page_load_timeout(TIMEOUT * 3)
        yield driver
        driver.quit()


def navigate(browser, url):
    """Goes to the URL past the "disconnected" alert of a page whose panel
    has ended, which the browser dismisses while it reports it."""
    for _ in range(3):
        try:
            return browser.get(url)
        except UnexpectedAlertPresentException:
            pass
    browser.get(url)


@pytest.fixture
def page(browser):
    """The shared browser, leaving the page before the test's panels end."""
    yield browser
    navigate(browser, "about:blank")


def open_window(browser, url, width=400, height=300):
    """Opens the URL and returns the page element of the window "main" once
    it is shown at least as large as its content asks."""
    navigate(browser, url)

    def shown():
        return [c for c in browser.find_elements(By.TAG_NAME, "canvas") if c.is_displayed()
                and c.size["width"] >= width and c.size["height"] >= height]
    return until(shown, "the window in the page")[0]


def still_picture(element):
    """A screenshot of the element once two in a row are the same."""
    last = [element.screenshot_as_png]

    def settled():
        time.sleep(0.2)
        shot = element.screenshot_as_png
        same, last[0] = shot == last[0], shot
        return same
    until(settled, "the page to settle", pause=0)
    return last[0]


def process_state(pid):
    """The state letter of a process, or None when it is gone."""
    try:
        return Path("/proc/%d/stat" % pid).read_text().rsplit(")", 1)[1].split()[0]
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return None


def gone(pid):
    return process_state(pid) in (None, "Z")


def children(pid, name):
    """The live child processes of pid with this command name."""
    found = []
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                text = (entry / "stat").read_text()
            except OSError:
                continue
            comm = text[text.index("(") + 1:text.rindex(")")]
            ppid = int(text.rsplit(")", 1)[1].split()[1])
            if ppid == pid and comm == name and not gone(int(entry.name)):
                found.append(int(entry.name))
    return found


def command_line(pid):
    try:
        return Path("/proc/%d/cmdline" % pid).read_bytes().decode().split("\0")[:-1]
    except OSError:
        return []


def orphaned_broadwayds():
    """The live broadwayd processes whose private directory is gone: a
    wirepanel-web removes it only after its display server has ended."""
    found = []
    for entry in Path("/proc").iterdir():
        args = command_line(int(entry.name)) if entry.name.isdigit() else []
        if args and args[0].endswith("broadwayd") and "--unixsocket" in args \
                and not Path(args[args.index("--unixsocket") + 1]).parent.exists() \
                and not gone(int(entry.name)):
            found.append(int(entry.name))
    return found


def fresh_port():
    """A port that was free a moment ago, away from the range from 8080 on
    that other Broadway servers on the machine take."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def port_open(port, host="127.0.0.1"):
    with socket.socket() as s:
        return s.connect_ex((host, port)) == 0


def listening_hosts(port):
    """The IPv4 addresses that a listening TCP socket holds this port on."""
    hosts = []
    for line in Path("/proc/net/tcp").read_text().splitlines()[1:]:
        local, state = line.split()[1], line.split()[3]
        address, hexport = local.split(":")
        if state == "0A" and int(hexport, 16) == port:
            hosts.append(socket.inet_ntoa(bytes.fromhex(address)[::-1]))
    return hosts


def page_over(connection, token):
    """The page, asked with the token and then with the cookie it gives."""
    connection.request("GET", "/?token=" + token)
    response = connection.getresponse()
    response.read()
    assert (response.status, response.getheader("Location")) == (303, "./")
    cookie = response.getheader("Set-Cookie").split(";")[0]
    connection.request("GET", "/", headers={"Cookie": cookie})
    return connection.getresponse().read().decode()


class UnixHTTPConnection(http.client.HTTPConnection):
    def __init__(self, path):
        super().__init__("localhost", timeout=TIMEOUT)
        self.path = str(path)

    def connect(self):
        self.sock = socket.socket(socket.AF_UNIX)
        self.sock.settimeout(TIMEOUT)
        self.sock.connect(self.path)


def run_web(args, env=None, cwd=None):
    proc = subprocess.run([WIREPANEL_WEB] + list(args), capture_output=True, text=True,
                          timeout=TIMEOUT * 2, env=env, cwd=cwd, stdin=subprocess.DEVNULL)
    return proc.returncode, proc.stdout, proc.stderr


def test_click_and_typing_in_the_page_reach_the_client(web, page):
    p = web()
    window = open_window(page, p.url)
    ActionChains(page).move_to_element(window).click().perform()
    assert p.read_line() == "b:clicked "
    p.send("e:grab_focus")
    assert p.ping() == []
    ActionChains(page).send_keys("ab c").perform()
    assert [p.read_line() for _ in range(4)] == ["e:text a", "e:text ab", "e:text ab ",
                                                 "e:text ab c"]
    assert p.ping() == []


def test_a_command_changes_what_the_page_shows(web, page):
    p = web(STILL_UI)
    window = open_window(page, p.url, 300, 20)
    before = still_picture(window)
    p.send("l:set_text after a command", "p:set_fraction 1")
    assert p.ping() == []
    until(lambda: window.screenshot_as_png != before, "the page to change")
    after = still_picture(window)
    p.send("l:set_text before", "p:set_fraction 0")
    assert p.ping() == []
    until(lambda: window.screenshot_as_png == before, "the page to change back")
    assert after != before


# An event box to the right of a label as wide as itself: the middle of the
# window is its left edge.
POINTER_UI = window_ui(
    '<child><object class="GtkBox" id="box"><property name="visible">1</property>'
    '<child><object class="GtkLabel" id="l"><property name="visible">1</property>'
    '<property name="width-request">200</property><property name="height-request">200</property>'
    '</object></child>'
    '<child><object class="GtkEventBox" id="ev"><property name="visible">1</property>'
    '<property name="width-request">200</property><property name="height-request">200</property>'
    '</object></child>'
    '</object></child>')
PRESS = re.compile(r"ev:button_press 1 (\d+)\.0 (\d+)\.0")


def test_an_event_box_reports_positions_from_its_own_corner(web, page):
    p = web(POINTER_UI)
    window = open_window(page, p.url, 400, 200)
    points = []
    for dx, dy in ((60, 0), (110, 20)):  # from the middle of the window
        ActionChains(page).move_to_element_with_offset(window, dx, dy).click().perform()
        press = p.read_line()
        m = PRESS.fullmatch(press)
        assert m, press
        assert p.read_line() == press.replace("press", "release")
        points.append((int(m.group(1)), int(m.group(2))))
    (x1, y1), (x2, y2) = points
    assert 0 <= x1 < x2 < 200 and 0 <= y1 < y2 < 200, points
    assert (x2 - x1, y2 - y1) == (50, 20)
    assert p.ping() == []


def kill_wirepanel(p):
    for pid in children(p.proc.pid, "wirepanel"):
        os.kill(pid, signal.SIGKILL)


# How wirepanel ends, the status wirepanel-web then ends with, and whether
# it has ended broadwayd by then: killed itself, it cannot, and the kernel
# ends broadwayd a moment later instead.
ENDINGS = [
    ("main_quit", lambda p: p.send("main:main_quit"), 0, True),
    ("SIGTERM", lambda p: p.proc.send_signal(signal.SIGTERM), -signal.SIGTERM, True),
    ("SIGINT", lambda p: p.proc.send_signal(signal.SIGINT), -signal.SIGINT, True),
    ("SIGHUP", lambda p: p.proc.send_signal(signal.SIGHUP), -signal.SIGHUP, True),
    ("wirepanel dies", kill_wirepanel, -signal.SIGKILL, True),
    ("wirepanel-web is killed", lambda p: p.proc.kill(), -signal.SIGKILL, False),
]


@pytest.mark.parametrize("end, status, ended", [e[1:] for e in ENDINGS],
                         ids=[e[0] for e in ENDINGS])
def test_the_display_ends_with_wirepanel(web, page, end, status, ended):
    p = web(args=("--port", str(fresh_port())))
    open_window(page, p.url)
    assert port_open(p.port)
    broadwayd = children(p.proc.pid, "broadwayd")
    panel = children(p.proc.pid, "wirepanel")
    assert len(broadwayd) == 1 and len(panel) == 1
    end(p)
    assert p.wait_exit() == status
    if ended:  # with a viewer still there, the display server ends quietly
        assert p.all_errors() == ["wirepanel-web: open %s in a web browser" % p.url]
    if not ended:
        until(lambda: not port_open(p.port), "the port to close")
    for pid in broadwayd + panel:
        until(lambda: gone(pid), "process %d to end" % pid)
    assert not port_open(p.port)
    assert orphaned_broadwayds() == []


def test_a_start_up_failure_of_wirepanel_ends_the_display(web):
    p = web(args=("--port", str(fresh_port()), "-u", "missing.ui"))
    assert p.wait_exit() == 1
    assert any("missing.ui" in line for line in p.errors())
    assert not port_open(p.port)
    assert orphaned_broadwayds() == []


def test_the_client_streams_belong_to_wirepanel_alone(web):
    p = web()
    p.send("e:set_text from the client")
    assert p.read_line() == "e:text from the client"
    assert p.ping() == []
    p.proc.stdin.close()  # end of input ends only the reader
    with pytest.raises(subprocess.TimeoutExpired):
        p.proc.wait(0.5)
    p.proc.send_signal(signal.SIGTERM)
    assert p.wait_exit() == -signal.SIGTERM
    assert os.read(p.rfd, 100) == b""


def test_two_instances_started_at_once_each_get_their_own_port(tmp_path, page):
    both = [spawn_web(tmp_path / name) for name in ("first", "second")]
    try:
        first, second = [take_url(p) for p in both]
        assert first.port != second.port
        for p in both:
            window = open_window(page, p.url)
            ActionChains(page).move_to_element(window).click().perform()
            assert p.read_line() == "b:clicked "
        assert first.ping() == [] and second.ping() == []
        navigate(page, "about:blank")
    finally:
        for p in both:
            p.close()


def hold_ports(ports):
    """Listening sockets on those of the ports that are free (other programs
    may hold the rest)."""
    held = []
    for port in ports:
        s = socket.socket()
        try:
            s.bind(("127.0.0.1", port))
            s.listen()
            held.append(s)
        except OSError:
            s.close()
    return held


def test_serves_on_loopback_and_skips_taken_ports(web):
    held = hold_ports(range(8080, 8090))
    try:
        assert held
        p = web()
        assert p.port >= 8080 and p.port not in [s.getsockname()[1] for s in held]
    finally:
        for s in held:
            s.close()
    assert listening_hosts(p.port) == ["127.0.0.1"]
    assert "broadway" in page_over(http.client.HTTPConnection("127.0.0.1", p.port,
                                                              timeout=TIMEOUT), p.token)
    assert p.ping() == []


def test_a_requested_port_that_is_taken_is_refused():
    with socket.socket() as holder:
        holder.bind(("127.0.0.1", 0))
        holder.listen()
        port = holder.getsockname()[1]
        status, out, err = run_web(["--port", str(port), "-u", "unused.ui"])
    assert (status, out, err) == (1, "", "wirepanel-web: port %d on 127.0.0.1 is in use\n" % port)


def test_a_non_loopback_address_is_served_with_a_warning(web):
    p = web(args=("--address", "0.0.0.0"))
    assert p.errors()[0] == ("wirepanel-web: warning: serving on 0.0.0.0, which is not a "
                             "loopback address, without TLS: whoever can watch the network can "
                             "read the token and operate this interface")
    assert p.address == "0.0.0.0"
    assert listening_hosts(p.port) == ["0.0.0.0"]
    assert p.quit() == 0


def test_a_certificate_and_key_serve_https(web, tmp_path):
    cert, key = tmp_path / "cert.pem", tmp_path / "key.pem"
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                    "-subj", "/CN=localhost", "-keyout", str(key), "-out", str(cert)],
                   capture_output=True, timeout=TIMEOUT * 3, check=True)
    # The leak checker of a sanitizer build stumbles over the thread-local
    # storage of the TLS module that GIO loads, unless it leaves it alone.
    asan = os.environ.get("ASAN_OPTIONS")
    env = dict(os.environ, ASAN_OPTIONS=asan + ":intercept_tls_get_addr=0") if asan else None
    p = web(args=("--cert", str(cert), "--key", str(key), "--port", str(fresh_port())), env=env)
    assert p.url.startswith("https://")
    context = ssl.create_default_context(cafile=str(cert))
    context.check_hostname = False
    assert "broadway" in page_over(http.client.HTTPSConnection("127.0.0.1", p.port,
                                                               timeout=TIMEOUT, context=context),
                                   p.token)
    assert p.quit() == 0


def test_a_unix_socket_is_private_and_removed_at_the_end(tmp_path):
    path = tmp_path / "private" / "panel.sock"
    p = Panel(tmp_path, FORM_UI, args=("--socket", str(path)), stdio=True, program=WIREPANEL_WEB)
    try:
        line = p.stderr.wait_for(lambda line: "wirepanel-web:" in line)
        m = re.fullmatch(r"wirepanel-web: serving on the Unix socket (.*); forward a port to it "
                         r"\(ssh -L 8080:(.*) host\) and open http://localhost:8080/\?token=(\w{32})",
                         line)
        assert m and m.group(1) == m.group(2) == str(path), line
        token = m.group(3)
        assert mode_of(path.parent) == 0o700
        assert stat.S_ISSOCK(os.stat(path).st_mode) and mode_of(path) == 0o600
        assert "broadway" in page_over(UnixHTTPConnection(path), token)
        assert p.ping() == []
        assert p.quit() == 0
        assert not path.exists()
        assert orphaned_broadwayds() == []
    finally:
        p.close()


def test_a_unix_socket_in_a_shared_directory_is_refused(tmp_path):
    tmp_path.chmod(0o755)
    status, out, err = run_web(["--socket", str(tmp_path / "panel.sock")])
    assert (status, out) == (1, "")
    assert err == ("wirepanel-web: %s is open to other users; give --socket a path in a "
                   "private directory\n" % tmp_path)


def test_a_missing_broadwayd_names_its_package(tmp_path):
    env = dict(os.environ, PATH=str(tmp_path))
    assert run_web(["-u", "unused.ui"], env=env) == (
        1, "", "wirepanel-web: broadwayd not found; it comes with the Debian package "
        "libgtk-3-bin\n")


@pytest.mark.parametrize("option", ["-V", "-G"])
def test_version_and_toolkit_lines_need_no_display_server(tmp_path, option):
    env = dict(os.environ, PATH=str(tmp_path))  # no broadwayd to start
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "BROADWAY_DISPLAY"):
        env.pop(name, None)
    direct = subprocess.run([WIREPANEL, option], capture_output=True, text=True, env=env,
                            timeout=TIMEOUT)
    assert run_web([option], env=env) == (0, direct.stdout, "")
    assert direct.returncode == 0 and direct.stdout


def test_help_goes_to_standard_output():
    status, out, err = run_web(["--help"])
    assert (status, err) == (0, "")
    assert out.startswith(USAGE)
    assert "--token-file" in out


USAGE = ("usage: wirepanel-web [--address ip] [--port port | --socket path [--no-token]]\n"
         "                     [--cert certificate --key key] [--host name]...\n"
         "                     [--token-file file | --token-env name] [--url-file file]\n"
         "                     [wirepanel-option...]\n"
         "       wirepanel-web -h | --help\n")


@pytest.mark.parametrize("args, message", [
    (["--port", "0"], "0 is not a port number (1 to 65535)\n" + USAGE),
    (["--port=65536"], "65536 is not a port number (1 to 65535)\n" + USAGE),
    (["--port", "80x"], "80x is not a port number (1 to 65535)\n" + USAGE),
    (["--port"], "--port needs an argument\n" + USAGE),
    (["--socket="], "--socket needs an argument\n" + USAGE),
    (["--address", "localhost"], "localhost is not an IP address\n" + USAGE),
    (["--socket", "s", "--port", "9000"], "--socket excludes --port and --address\n" + USAGE),
    (["--cert", "cert.pem"], "--cert and --key need each other\n" + USAGE),
    (["-b", "-i", "in", "-o", "out"], "-b is not supported: the display ends with wirepanel, "
     "so wirepanel stays in the foreground; put wirepanel-web itself in the background "
     "instead\n"),
    (["--display", ":0"], "--display is not taken: wirepanel-web makes the display itself\n"),
], ids=["port 0", "port too large", "port with garbage", "port without argument", "empty socket",
        "host name", "socket and port", "cert without key", "background", "display"])
def test_bad_options_are_refused(tmp_path, args, message):
    assert run_web(args, cwd=tmp_path) == (1, "", "wirepanel-web: " + message)


def test_options_of_wirepanel_are_passed_on_verbatim(web):
    # "--port" here is the name of wirepanel's log file, not an option of ours.
    p = web(args=("-l", "--port"))
    p.send("e:set_text x")
    assert p.read_line() == "e:text x"
    assert p.ping() == []
    assert p.quit() == 0
    assert "e:set_text x" in (p.dir / "--port").read_text()


def test_installed_beside_wirepanel():
    """meson install puts wirepanel-web in the same directory as the
    wirepanel it runs, and its name in the manual's directory."""
    build = Path(WIREPANEL).resolve().parents[1]
    if not (build / "meson-info").is_dir():
        pytest.skip("%s is not a meson build directory" % build)
    proc = subprocess.run(["meson", "introspect", "--installed", str(build)], capture_output=True,
                          text=True, timeout=60, check=True)
    installed = {Path(source).name: Path(target) for source, target in json.loads(proc.stdout).items()}
    assert installed["wirepanel-web"].parent == installed["wirepanel"].parent
    assert installed["wirepanel-web.1"].parent == installed["wirepanel.1"].parent


def test_an_address_of_another_host_is_refused():
    status, out, err = run_web(["--address", "192.0.2.1", "-u", "unused.ui"])
    assert (status, out) == (1, "")
    assert err.splitlines()[1:] == ["wirepanel-web: cannot serve on 192.0.2.1 port 8080: "
                                    "Cannot assign requested address"]


# The front: only the browser that was invited gets in.

WS_KEY = "dGhlIHNhbXBsZSBub25jZQ=="


def raw_request(port, path, headers, websocket=False, connect=None):
    """A GET with exactly these headers; its status line's code and the open
    socket (left open after a WebSocket's 101)."""
    sock = connect() if connect else socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT)
    sock.settimeout(TIMEOUT)
    lines = ["GET %s HTTP/1.1" % path] + ["%s: %s" % h for h in headers.items() if h[1] is not None]
    if websocket:
        lines += ["Upgrade: websocket", "Connection: Upgrade", "Sec-WebSocket-Key: " + WS_KEY,
                  "Sec-WebSocket-Version: 13", "Sec-WebSocket-Protocol: broadway"]
    sock.sendall(("\r\n".join(lines) + "\r\n\r\n").encode())
    head = b""
    while b"\r\n\r\n" not in head:
        chunk = sock.recv(1)
        if not chunk:
            break
        head += chunk
    return int(head.split(b" ")[1]), sock


def read_exactly(sock, size):
    data = bytearray()
    while len(data) < size:
        chunk = sock.recv(min(size - len(data), 1 << 20))
        if not chunk:
            raise EOFError("the socket closed after %d of %d bytes" % (len(data), size))
        data += chunk
    return bytes(data)


def read_frame(sock):
    """The opcode and payload of one unmasked WebSocket frame."""
    head = read_exactly(sock, 2)
    size = head[1] & 127
    if size == 126:
        size = int.from_bytes(read_exactly(sock, 2), "big")
    elif size == 127:
        size = int.from_bytes(read_exactly(sock, 8), "big")
    return head[0] & 15, read_exactly(sock, size)


def cookie_of(p):
    """The cookie the front gives for the token."""
    conn = http.client.HTTPConnection("127.0.0.1", p.port, timeout=TIMEOUT)
    conn.request("GET", "/broadway.js?token=" + p.token)
    response = conn.getresponse()
    response.read()
    assert response.status == 200
    assert response.getheader("Set-Cookie").endswith("; Path=/; HttpOnly; SameSite=Strict")
    return response.getheader("Set-Cookie").split(";")[0]


def invited_headers(p, **changes):
    """The headers of the page's own WebSocket, with changes (None: left out)."""
    headers = {"Host": "127.0.0.1:%d" % p.port, "Cookie": p.cookie,
               "Origin": "http://127.0.0.1:%d" % p.port}
    headers.update({k.replace("_", "-").title(): v for k, v in changes.items()})
    return headers


@pytest.fixture(scope="module")
def served(tmp_path_factory):
    """One wirepanel-web for the raw requests, with the cookie of its token."""
    p = start_web(tmp_path_factory.mktemp("served"))
    p.cookie = cookie_of(p)
    yield p
    p.close()


REFUSED = [
    ("no token", "/", False, dict(cookie=None), "no token or cookie"),
    ("no token for the script", "/broadway.js", False, dict(cookie=None), "no token or cookie"),
    ("wrong token", "/?token=" + "0" * 32, False, dict(cookie=None), "wrong token"),
    ("wrong token beside the cookie", "/?token=x", False, {}, "wrong token"),
    ("wrong cookie", "/", False, dict(cookie="wirepanel-{port}=" + "0" * 32), "wrong cookie"),
    ("another instance's cookie", "/", False, dict(cookie="wirepanel-1={session}"),
     "no token or cookie"),
    ("wrong Host", "/", False, dict(host="attacker.example:{port}"),
     "Host attacker.example:{port} is not served here"),
    ("wrong port in Host", "/", False, dict(host="127.0.0.1:1"),
     "Host 127.0.0.1:1 is not served here"),
    ("socket without cookie", "/socket", True, dict(cookie=None), "no token or cookie"),
    ("socket from a wrong Host", "/socket", True, dict(host="attacker.example:{port}"),
     "Host attacker.example:{port} is not served here"),
    ("socket without Origin", "/socket", True, dict(origin=None), "no Origin"),
    ("socket from another port", "/socket", True, dict(origin="http://127.0.0.1:9000"),
     "Origin http://127.0.0.1:9000 is not this page's"),
    ("socket from localhost", "/socket", True, dict(origin="http://localhost:{port}"),
     "Origin http://localhost:{port} is not this page's"),
    ("socket from https", "/socket", True, dict(origin="https://127.0.0.1:{port}"),
     "Origin https://127.0.0.1:{port} is not this page's"),
]


@pytest.mark.parametrize("path, websocket, changes, reason", [r[1:] for r in REFUSED],
                         ids=[r[0] for r in REFUSED])
def test_requests_without_invitation_are_refused(served, path, websocket, changes, reason):
    session = served.cookie.split("=")[1]
    fill = {"port": served.port, "session": session}
    changes = {k: v.format(**fill) if v else v for k, v in changes.items()}
    before = len(served.all_errors())
    status, sock = raw_request(served.port, path, invited_headers(served, **changes), websocket)
    sock.close()
    assert status == 403
    line = "wirepanel-web: refused GET %s from 127.0.0.1: %s" % (path.split("?")[0],
                                                                reason.format(**fill))
    served.stderr.wait_for(lambda _: len(served.stderr.lines) > before)
    assert served.all_errors()[before:] == [line]


ADMITTED = [
    ("page by cookie", "/", False, {}, 200),
    ("page by token on localhost", "/?token={token}", False,
     dict(cookie=None, host="localhost:{port}"), 303),
    ("script by cookie", "/broadway.js", False, {}, 200),
    ("socket of the page", "/socket", True, {}, 101),
    ("socket of the page on localhost", "/socket", True,
     dict(host="localhost:{port}", origin="http://localhost:{port}"), 101),
]


@pytest.mark.parametrize("path, websocket, changes, status", [r[1:] for r in ADMITTED],
                         ids=[r[0] for r in ADMITTED])
def test_the_invited_are_let_in(served, path, websocket, changes, status):
    fill = {"port": served.port, "token": served.token}
    changes = {k: v.format(**fill) if v else v for k, v in changes.items()}
    got, sock = raw_request(served.port, path.format(**fill), invited_headers(served, **changes),
                            websocket)
    sock.close()
    assert got == status
    assert served.ping() == []


def display_socket_of(p):
    [pid] = children(p.proc.pid, "broadwayd")
    args = command_line(pid)
    return pid, args[args.index("--unixsocket") + 1], args[1]


def full_screen_update(sock):
    """The first message of the display, a picture of the whole window."""
    opcode, payload = read_frame(sock)
    assert opcode == 2
    return payload


def noise_png(path, width, height):
    """A PNG of random pixels, which no encoding makes much smaller."""
    rows = b"".join(b"\0" + os.urandom(width * 3) for _ in range(height))

    def chunk(kind, data):
        return (len(data).to_bytes(4, "big") + kind + data
                + zlib.crc32(kind + data).to_bytes(4, "big"))
    path.write_bytes(b"\x89PNG\r\n\x1a\n"
                     + chunk(b"IHDR", width.to_bytes(4, "big") + height.to_bytes(4, "big")
                             + bytes([8, 2, 0, 0, 0]))
                     + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def test_a_full_screen_update_larger_than_128_kib_passes_intact(tmp_path):
    (tmp_path / "web").mkdir()
    noise_png(tmp_path / "web" / "noise.png", 600, 400)
    p = start_web(tmp_path / "web", window_ui(
        '<child><object class="GtkImage" id="i"><property name="visible">1</property>'
        '<property name="file">noise.png</property></object></child>'))
    try:
        p.cookie = cookie_of(p)
        status, relayed = raw_request(p.port, "/socket", invited_headers(p), websocket=True)
        assert status == 101
        with relayed:
            through_front = full_screen_update(relayed)
        # The display server's own picture for a viewer that comes straight
        # to it; the two differ only in the serial numbers at the start.
        _, path, _ = display_socket_of(p)

        def direct():
            s = socket.socket(socket.AF_UNIX)
            s.connect(path)
            return s
        status, straight = raw_request(0, "/socket", {"Host": "localhost"}, True, direct)
        with straight:
            reference = full_screen_update(straight)
        # The two differ in the serial numbers and bookkeeping at the start,
        # not in the picture after them.
        assert len(through_front) > 128 * 1024
        assert abs(len(through_front) - len(reference)) < 100
        picture = len(reference) - 200
        assert through_front[-picture:] == reference[-picture:]
        assert p.ping() == []
    finally:
        p.close()


def as_nobody(code):
    """Runs Python code as the user nobody; its standard output."""
    return subprocess.run(["runuser", "-u", "nobody", "--", "/usr/bin/python3", "-c", code],
                          capture_output=True, text=True, timeout=TIMEOUT).stdout.strip()


CONNECT = """import socket
s = socket.socket(socket.AF_UNIX)
try:
    s.connect(%r)
    print("connected")
except OSError as e:
    print(type(e).__name__)
"""


@pytest.mark.skipif(os.geteuid() != 0, reason="runuser needs root")
def test_another_user_cannot_reach_the_display(web):
    p = web()
    pid, path, display = display_socket_of(p)
    environ = dict(item.split("=", 1) for item in
                   Path("/proc/%d/environ" % pid).read_text().split("\0") if "=" in item)
    runtime = environ.get("XDG_RUNTIME_DIR") or environ.get("XDG_CACHE_HOME") or \
        os.path.join(environ["HOME"], ".cache")
    abstract = "\0%s/broadway%d.socket" % (runtime, int(display[1:]) + 1)
    assert as_nobody(CONNECT % path) == "PermissionError"
    assert as_nobody(CONNECT % abstract) == "ConnectionRefusedError"
    # From inside the display's own namespaces, the name is right.
    inside = subprocess.run(["nsenter", "-t", str(pid), "-U", "-n", "--preserve-credentials",
                             "/usr/bin/python3", "-c", CONNECT % abstract],
                            capture_output=True, text=True, timeout=TIMEOUT)
    assert inside.stdout.strip() == "connected", inside.stderr
    assert p.ping() == []


def test_the_token_is_in_no_command_line_and_the_address_file_is_private(web, tmp_path):
    url_file = tmp_path / "url"
    p = web(args=("--url-file", str(url_file)))
    assert url_file.read_text() == p.url + "\n"
    assert mode_of(url_file) == 0o600
    ps = subprocess.run(["ps", "-eo", "args"], capture_output=True, text=True,
                        timeout=TIMEOUT).stdout
    assert str(url_file) in ps
    assert p.token not in ps
    assert p.ping() == []


TOKEN = "a-token-of-the-scripts-own-choosing"


@pytest.mark.parametrize("how", ["file", "environment"])
def test_a_script_supplies_its_own_token(tmp_path, how):
    token_file = tmp_path / "token"
    token_file.write_text(TOKEN + "\n")
    args = ("--token-file", str(token_file)) if how == "file" else ("--token-env", "PANEL_TOKEN")
    (tmp_path / "web").mkdir()
    env = dict(os.environ, PANEL_TOKEN=TOKEN) if how == "environment" else None
    p = take_url(Panel(tmp_path / "web", FORM_UI, args=args, stdio=True, program=WIREPANEL_WEB,
                       env=env))
    try:
        assert p.url.endswith("/?token=" + TOKEN)
        for pid in children(p.proc.pid, "broadwayd") + children(p.proc.pid, "wirepanel"):
            assert TOKEN.encode() not in Path("/proc/%d/environ" % pid).read_bytes()
        assert "broadway" in page_over(http.client.HTTPConnection("127.0.0.1", p.port,
                                                                  timeout=TIMEOUT), TOKEN)
        assert p.quit() == 0
    finally:
        p.close()


OPEN_SOCKET = """const done = arguments[arguments.length - 1];
const ws = new WebSocket(arguments[0], "broadway");
ws.onopen = () => { ws.close(); done("open"); };
ws.onerror = () => done("refused");
"""


class OtherSite:
    """A plain page served on another port, as any site the user visits."""

    def __enter__(self):
        import http.server
        import threading
        handler = type("Handler", (http.server.BaseHTTPRequestHandler,), {
            "do_GET": lambda self: (self.send_response(200), self.end_headers(),
                                    self.wfile.write(b"<html><body>elsewhere</body></html>")),
            "log_message": lambda self, *args: None})
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        return self.server.server_address[1]

    def __exit__(self, *exc):
        self.server.shutdown()
        self.server.server_close()


def in_new_tab(browser, action):
    """Runs action in a tab of its own and comes back to the current one."""
    viewer = browser.current_window_handle
    browser.switch_to.new_window("tab")
    try:
        return action()
    finally:
        navigate(browser, "about:blank")
        browser.close()
        browser.switch_to.window(viewer)


@pytest.mark.parametrize("other_host", ["127.0.0.1", "localhost"])
def test_a_page_of_another_origin_cannot_open_the_socket(web, page, other_host):
    p = web(STILL_UI)
    window = open_window(page, p.url, 300, 20)  # the user is in, cookie and all
    with OtherSite() as other_port:
        def attack():
            navigate(page, "http://%s:%d/" % (other_host, other_port))
            return page.execute_async_script(OPEN_SOCKET, "ws://127.0.0.1:%d/socket" % p.port)
        assert in_new_tab(page, attack) == "refused"
    p.stderr.wait_for(lambda line: line.startswith("wirepanel-web: refused GET /socket from "))
    # The user's own page was not thrown off: it still shows what changes.
    before = still_picture(window)
    p.send("l:set_text after the attempt")
    assert p.ping() == []
    until(lambda: window.screenshot_as_png != before, "the page to change")


def test_a_reload_and_a_second_viewer_get_the_window(web, page):
    p = web()
    open_window(page, p.url)
    # The token has left the address bar; the cookie stands in for it.
    assert page.current_url == "http://127.0.0.1:%d/" % p.port
    page.refresh()
    window = open_window(page, page.current_url)
    ActionChains(page).move_to_element(window).click().perform()
    assert p.read_line() == "b:clicked "

    def second_viewer():
        window = open_window(page, p.url)
        ActionChains(page).move_to_element(window).click().perform()
        return p.read_line()
    assert in_new_tab(page, second_viewer) == "b:clicked "
    assert p.ping() == []
    assert p.all_errors() == ["wirepanel-web: open %s in a web browser" % p.url]


def test_a_socket_without_token_still_checks_host_and_origin(tmp_path):
    """For a reverse proxy that authenticates: no token, but the proxy's name
    in Host and the page's own origin on the WebSocket."""
    path = tmp_path / "private" / "panel.sock"
    p = Panel(tmp_path, FORM_UI, args=("--socket", str(path), "--no-token", "--host",
                                       "panel.example"), stdio=True, program=WIREPANEL_WEB)
    try:
        assert p.stderr.wait_for(lambda line: "wirepanel-web:" in line).endswith(
            "and open http://localhost:8080/")

        def connect():
            s = socket.socket(socket.AF_UNIX)
            s.connect(str(path))
            return s
        requests = [
            ("/", False, {"Host": "panel.example"}, 200),
            ("/", False, {"Host": "attacker.example"}, 403),
            ("/socket", True, {"Host": "panel.example", "Origin": "https://panel.example"}, 101),
            ("/socket", True, {"Host": "panel.example", "Origin": "https://attacker.example"}, 403),
        ]
        for where, websocket, headers, expected in requests:
            status, sock = raw_request(0, where, headers, websocket, connect)
            sock.close()
            assert status == expected, (where, headers)
        # A refusal's line may reach us after its answer.
        p.stderr.wait_for(lambda line: "Origin https://attacker.example" in line)
        assert p.errors()[1:] == [
            "wirepanel-web: refused GET /: Host attacker.example is not served here",
            "wirepanel-web: refused GET /socket: Origin https://attacker.example is not this "
            "page's"]
        assert p.quit() == 0
    finally:
        p.close()


def test_without_namespaces_it_says_so_and_goes_on(tmp_path):
    # No user namespace can be made inside this one.
    wrapper = tmp_path / "confined"
    wrapper.write_text("#!/bin/sh\nexec unshare -Ur sh -c 'echo 0 > /proc/sys/user/max_user_namespaces"
                       " && exec \"$0\" \"$@\"' %s \"$@\"\n" % WIREPANEL_WEB)
    wrapper.chmod(0o755)
    (tmp_path / "web").mkdir()
    p = take_url(Panel(tmp_path / "web", FORM_UI, stdio=True, program=str(wrapper)))
    try:
        assert p.errors()[0] == ("wirepanel-web: warning: no network namespace of its own (No "
                                 "space left on device), so other users of this machine can join "
                                 "the display")
        p.send("e:set_text x")
        assert p.read_line() == "e:text x"
        assert p.quit() == 0
    finally:
        p.close()


def dead_socket(directory, age):
    """A display directory as a killed wirepanel-web leaves it behind."""
    directory.mkdir(mode=0o700)
    path = directory / "display.socket"
    with socket.socket(socket.AF_UNIX) as s:
        s.bind(str(path))
    os.utime(path, (time.time() - age, time.time() - age), follow_symlinks=False)
    return directory


def test_a_start_removes_the_directories_of_killed_instances(web, tmp_path):
    tmp = tmp_path / "tmp"
    tmp.mkdir()
    old = dead_socket(tmp / "wirepanel-web-OLD001", 3600)
    young = dead_socket(tmp / "wirepanel-web-NEW001", 0)  # maybe still starting
    p = web(env=dict(os.environ, TMPDIR=str(tmp)))
    assert not old.exists() and young.exists()
    [own] = [d for d in tmp.iterdir() if d not in (young,)]
    assert own.name.startswith("wirepanel-web-") and mode_of(own) == 0o700
    assert p.quit() == 0
    assert not own.exists()


def test_a_temporary_directory_too_deep_for_a_socket_is_named(tmp_path):
    deep = tmp_path / ("d" * 100)
    deep.mkdir()
    status, out, err = run_web(["-u", "unused.ui"], env=dict(os.environ, TMPDIR=str(deep)))
    assert (status, out) == (1, "")
    # (after the warning of a machine without namespaces, if any)
    assert re.fullmatch(r"wirepanel-web: %s/wirepanel-web-\w{6}/display.socket: a Unix socket path "
                        r"has at most 107 bytes; set TMPDIR to a shorter directory"
                        % re.escape(str(deep)), err.splitlines()[-1]), err
    assert list(deep.iterdir()) == []
