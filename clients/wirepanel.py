"""Drive a wirepanel window from Python: start it, send commands, read what
the user does.

    import wirepanel
    panel = wirepanel.start("form.ui")

    panel["name"].set_text("Ada")            # or panel.send("name", "set_text", "Ada")
    for event in panel:                      # Event(id, tag, payload)
        if event == ("ok", "clicked", ""):
            break
    print(panel.ask("name"))                 # [Event("name", "text", "Ada")]

Data is escaped on the way out and payloads unescaped on the way in, so any
text arrives as it was sent. wirepanel is ended when the panel is closed, when
a ``with`` block around it ends, and at the latest when the interpreter exits.
For programs that run an event loop, :func:`start_async` gives the same panel
with awaitable calls and ``async for``.

Standard library only. A panel is used from one thread (or one event loop).
"""
from __future__ import annotations

import asyncio
import atexit
import collections
import ctypes
import errno
import inspect
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import weakref
from typing import (Any, AsyncIterator, Callable, Deque, Iterator, List, NamedTuple,
                    Optional, Sequence, Tuple, Union)

__all__ = ["Event", "Panel", "AsyncPanel", "Widget", "WirepanelError", "StartError", "Ended",
           "start", "start_async", "escape", "unescape", "command_line", "parse_feedback"]

PathLike = Union[str, "os.PathLike[str]"]
Fifos = Union[bool, Tuple[PathLike, PathLike]]

# What a widget's id and an action may hold; anything else could not be
# addressed, or would smuggle a second command into the line.
_ID = re.compile(r"[0-9A-Za-z_-]+\Z")
_ACTION = re.compile(r"[0-9A-Za-z_]+\Z")
_ESCAPED = re.compile(r"\\(.?)", re.S)
_URL = re.compile(r"wirepanel-web: open (\S+) in a web browser")
_WEB_ANNOUNCED = re.compile(r"wirepanel-web: (open \S+ in a web browser|serving on the Unix socket)")


class Event(NamedTuple):
    """One feedback line: the widget's id, the tag and the unescaped payload."""
    id: str
    tag: str
    payload: str


class WirepanelError(Exception):
    """Base of the errors of this module."""


class StartError(WirepanelError):
    """wirepanel did not start. ``message`` is what it wrote on standard error
    (it names the file and line of a faulty UI description), ``status`` its
    exit status, or None where it is not known (a failure after going to the
    background, or no answer in time)."""

    def __init__(self, message: str, status: Optional[int]):
        self.message = message
        self.status = status
        how = "exit status %d" % status if status is not None else "no exit status"
        super().__init__("wirepanel did not start (%s): %s" % (how, message or "no message"))


class Ended(WirepanelError):
    """wirepanel has ended: nothing more can be sent or will be answered."""


def escape(text: str) -> str:
    """Text as a command's data: backslash, line feed and carriage return
    escaped, so that the line stays one line and reads back unchanged."""
    return text.replace("\\", "\\\\").replace("\n", "\\n").replace("\r", "\\r")


def unescape(text: str) -> str:
    """A payload as it was: backslash-n is a line feed, backslash-r a carriage
    return, a backslash before any other character stands for that character,
    and a backslash at the very end stands for nothing."""
    return _ESCAPED.sub(lambda m: {"n": "\n", "r": "\r"}.get(m.group(1), m.group(1)), text)


def _word(value: Any) -> str:
    if isinstance(value, bool):      # truth values are the numbers 0 and 1
        return "1" if value else "0"
    return str(value)


def command_line(id: str, action: str, *data: Any) -> bytes:
    """The line that carries out ``action`` on widget ``id``; several data
    values are joined with blanks. Raises ValueError for an id or action that
    no widget could answer to and for a NUL character, which would silently
    cut the data short."""
    if not _ID.match(id):
        raise ValueError("not a widget id: %r" % (id,))
    if not _ACTION.match(action):
        raise ValueError("not an action: %r" % (action,))
    text = " ".join(_word(value) for value in data)
    if "\0" in text:
        raise ValueError("a NUL character cannot be sent (%s:%s)" % (id, action))
    return ("%s:%s %s\n" % (id, action, escape(text))).encode("utf-8", "surrogateescape")


def parse_feedback(line: bytes) -> Event:
    """A feedback line (without its line feed) as an Event. Bytes that are
    not UTF-8 are kept as surrogates, so that they can be sent back as they were."""
    text = line.decode("utf-8", "surrogateescape")
    head, _, payload = text.partition(" ")
    id, _, tag = head.partition(":")
    return Event(id, tag, unescape(payload))


class Widget:
    """One widget of a panel: ``panel["name"].set_text("Ada")`` sends the
    command "name:set_text Ada"; any action name works the same way."""

    def __init__(self, panel: "_Base", id: str):
        self._panel = panel
        self._id = id

    def __getattr__(self, action: str) -> Callable[..., None]:
        if action.startswith("__"):
            raise AttributeError(action)
        return lambda *data: self._panel.send(self._id, action, *data)

    def __repr__(self) -> str:
        return "<wirepanel widget %s>" % self._id


class _Waiter:
    """A ping in flight: done when "ID:ping" comes back; an ask also keeps the
    lines of its widget that come before."""

    def __init__(self, id: str, collect: bool, future: Optional[asyncio.Future] = None):
        self.id = id
        self.lines: Optional[List[Event]] = [] if collect else None
        self.done = False
        self.future = future


def _default_program(web: bool) -> str:
    program = os.environ.get("WIREPANEL", "")
    if not web:
        return program or "wirepanel"
    if os.environ.get("WIREPANEL_WEB"):
        return os.environ["WIREPANEL_WEB"]
    # Beside the wirepanel that was named, as the build tree and the
    # package both have it.
    if os.sep in program:
        return os.path.join(os.path.dirname(program), "wirepanel-web")
    return "wirepanel-web"


def _parent_death_signal() -> Optional[Callable[[], None]]:
    """A function for the child, before it runs wirepanel, that has the kernel
    end it when we die without cleaning up (killed, or crashed in C). The
    signal follows the thread that started the child, so only the main
    thread asks for it."""
    if threading.current_thread() is not threading.main_thread() or not sys.platform.startswith("linux"):
        return None
    try:
        prctl = ctypes.CDLL(None, use_errno=True).prctl
    except (OSError, AttributeError):
        return None
    return lambda: prctl(1, int(signal.SIGTERM))      # PR_SET_PDEATHSIG


_open_panels: "weakref.WeakSet[_Base]" = weakref.WeakSet()


@atexit.register
def _close_all() -> None:
    for panel in list(_open_panels):
        try:
            panel._shutdown(5.0)
        except Exception:       # nothing is to stop the interpreter's exit
            pass


class _Base:
    """What the plain and the asyncio panel share: the process, the two
    channels, and the routing of feedback lines to pings, asks and readers."""

    def __init__(self, ui: PathLike, fifos: Optional[Fifos], background: bool, web: bool,
                 port: Optional[int], address: Optional[str], socket: Optional[PathLike],
                 cert: Optional[PathLike], key: Optional[PathLike], options: Sequence[str],
                 program: Optional[str], timeout: float, cwd: Optional[PathLike],
                 env: Optional[dict]):
        web = web or any(v is not None for v in (port, address, socket, cert, key))
        self.timeout = timeout
        self.url: Optional[str] = None
        self.pid: Optional[int] = None
        self.status: Optional[int] = None
        self._proc: Optional[subprocess.Popen] = None
        self._rfd = self._wfd = -1
        self._buffer = b""
        self._seen_output = False
        self._eof = False
        self._closed = False
        self._pending: Deque[Event] = collections.deque()
        self._waiters: List[_Waiter] = []
        self._callbacks: List[Tuple[Optional[str], Optional[str], Callable]] = []
        self._dir: Optional[str] = None
        self._err_file: Optional[str] = None
        self._stderr: List[str] = []
        self._stderr_lock = threading.Lock()
        self._started = threading.Event()      # from then on stderr is passed on
        self._announced = threading.Event()    # the browser mode said where it serves
        self._stderr_done = threading.Event()
        self._background = background
        self._web = web
        argv, self._in_path, self._out_path = self._argv(
            ui, fifos, background, web, port, address, socket, cert, key, options, program)
        self._spawn(argv, fifos, cwd, env)
        _open_panels.add(self)

    # --- starting ----------------------------------------------------------

    def _argv(self, ui, fifos, background, web, port, address, socket, cert, key, options,
              program) -> Tuple[List[str], Optional[str], Optional[str]]:
        argv = [program or _default_program(web)]
        if web:
            for name, value in (("--port", port), ("--address", address), ("--socket", socket),
                                ("--cert", cert), ("--key", key)):
                if value is not None:
                    argv += [name, os.fspath(value) if not isinstance(value, int) else str(value)]
        argv += ["-u", os.fspath(ui)]
        in_path = out_path = None
        if fifos is True or background:
            self._dir = tempfile.mkdtemp(prefix="wirepanel-")
        if fifos is True:
            in_path, out_path = os.path.join(self._dir, "in"), os.path.join(self._dir, "out")
            # Made here, so that both exist before wirepanel runs; it takes
            # them over and removes them when it ends.
            os.mkfifo(in_path, 0o600)
            os.mkfifo(out_path, 0o600)
        elif fifos:
            in_path, out_path = (os.fspath(p) for p in fifos)
        if in_path:
            argv += ["-i", in_path, "-o", out_path]
        if background:
            argv.append("-b")
            # In the background wirepanel's standard error is gone: a file
            # keeps what it says about a start that fails after that point.
            if "-O" not in options:
                self._err_file = os.path.join(self._dir, "errors")
                argv += ["-O", self._err_file]
        return argv + list(options), in_path, out_path

    def _spawn(self, argv: List[str], fifos, cwd, env) -> None:
        pipes = not fifos
        self._proc = subprocess.Popen(
            argv, cwd=cwd, env=env, stdin=subprocess.PIPE if pipes else subprocess.DEVNULL,
            stdout=subprocess.PIPE if pipes or self._background else subprocess.DEVNULL,
            stderr=subprocess.PIPE,
            preexec_fn=None if self._background else _parent_death_signal())
        self.pid = self._proc.pid
        threading.Thread(target=self._collect_stderr, args=(self._proc.stderr,), daemon=True,
                         name="wirepanel stderr").start()
        if pipes:
            self._wfd, self._rfd = self._proc.stdin.fileno(), self._proc.stdout.fileno()
            os.set_blocking(self._rfd, False)
        if self._background:
            self._go_background()

    def _go_background(self) -> None:
        """The parent prints the process id of the child and ends."""
        try:
            status = self._proc.wait(self.timeout)
        except subprocess.TimeoutExpired:
            raise self._start_error(None, "it did not go to the background within %g s"
                                    % self.timeout) from None
        out = self._proc.stdout.read()
        if status != 0 or not out.strip().isdigit():
            raise self._start_error(status)
        self.pid = int(out)

    def _collect_stderr(self, stream) -> None:
        """Keeps what wirepanel says until the start has succeeded (a failed
        start puts it into the exception), and passes it on after that."""
        for raw in iter(stream.readline, b""):
            line = raw.decode("utf-8", "replace")
            match = _URL.search(line)
            if match:
                self.url = match.group(1)
            announced = _WEB_ANNOUNCED.search(line)
            with self._stderr_lock:
                held = not self._started.is_set()
                if held:
                    self._stderr.append(line)
            if not held:
                sys.stderr.write(line)
                sys.stderr.flush()
            if announced:
                self._announced.set()
        stream.close()
        self._stderr_done.set()

    def _try_open_fifos(self) -> bool:
        """Opens our ends of the FIFOs once wirepanel has them; False while it
        is not that far yet."""
        try:
            if self._rfd < 0:
                self._rfd = os.open(self._out_path, os.O_RDONLY | os.O_NONBLOCK)
            # Writing fails with ENXIO until wirepanel has its end open.
            self._wfd = os.open(self._in_path, os.O_WRONLY | os.O_NONBLOCK)
        except OSError as error:
            if error.errno not in (errno.ENOENT, errno.ENXIO):
                raise
            if not self._alive():
                raise self._start_error(self._exit_status())
            return False
        os.set_blocking(self._wfd, True)
        return True

    def _start_error(self, status: Optional[int], note: str = "") -> StartError:
        """The exception for a start that failed, with what wirepanel said;
        whatever is left of it is ended and cleared away."""
        self._kill()
        self._stderr_done.wait(1.0)
        with self._stderr_lock:
            message = "".join(self._stderr).strip()
        if self._err_file and os.path.exists(self._err_file):
            with open(self._err_file, errors="replace") as f:
                message = (message + "\n" + f.read().strip()).strip()
        self._release()
        return StartError((message + "\n" + note).strip(), status)

    def _started_now(self) -> None:
        with self._stderr_lock:
            held, self._stderr = self._stderr, []
            self._started.set()
        if held:
            sys.stderr.write("".join(held))
            sys.stderr.flush()

    # --- the process ---------------------------------------------------------

    def _alive(self) -> bool:
        if not self._background:
            return self._proc.poll() is None
        try:
            with open("/proc/%d/stat" % self.pid) as f:
                return f.read().rpartition(")")[2].split()[0] != "Z"
        except (OSError, IndexError):
            return False

    def _exit_status(self) -> Optional[int]:
        """wirepanel's exit status (a signal as its negative number); not known
        for one in the background, which is not our child."""
        if self._background:
            return None
        return self._proc.wait()

    def _wait_end(self, timeout: float) -> bool:
        deadline = time.monotonic() + timeout
        while self._alive():
            if time.monotonic() > deadline:
                return False
            time.sleep(0.01)
        return True

    def _kill(self) -> None:
        if self._background and self.pid and self._alive():
            os.kill(self.pid, signal.SIGTERM)
            self._wait_end(2.0)
        elif self._proc and self._proc.poll() is None:
            self._proc.terminate()
            try:
                self._proc.wait(2.0)
            except subprocess.TimeoutExpired:
                self._proc.kill()
                self._proc.wait()

    def _release(self) -> None:
        if self._out_path:      # the pipes' descriptors belong to their streams
            for fd in (self._rfd, self._wfd):
                if fd >= 0:
                    os.close(fd)
        self._rfd = self._wfd = -1
        if self._proc:
            for stream in (self._proc.stdin, self._proc.stdout):
                if stream:
                    try:
                        stream.close()
                    except OSError:
                        pass
        if self._dir:
            shutil.rmtree(self._dir, ignore_errors=True)
            self._dir = None
        self._closed = True
        _open_panels.discard(self)

    def _shutdown(self, timeout: float) -> Optional[int]:
        """Asks wirepanel to quit, waits for it, ends it if it will not."""
        if self._closed:
            return self.status
        try:
            self._write(command_line("main", "main_quit"))
        except Ended:
            pass
        if not self._wait_end(timeout):
            self._kill()
        self.status = self._exit_status()
        self._stderr_done.wait(1.0)     # its last complaints are passed on first
        self._pass_on_err_file()
        self._release()
        return self.status

    def _pass_on_err_file(self) -> None:
        """What wirepanel complained about in the background, late but kept."""
        if self._err_file and os.path.exists(self._err_file):
            with open(self._err_file, errors="replace") as f:
                text = f.read()
            if text:
                sys.stderr.write(text)
                sys.stderr.flush()

    # --- the channels --------------------------------------------------------

    def _write(self, line: bytes) -> None:
        if self._closed or self._wfd < 0:
            raise Ended("wirepanel has ended")
        try:
            view = memoryview(line)
            while view:
                view = view[os.write(self._wfd, view):]
        except (BrokenPipeError, ConnectionResetError) as error:
            raise Ended("wirepanel has ended") from error

    def _read_available(self) -> bool:
        """Reads what the output channel holds and routes its lines; False
        when there was nothing yet."""
        try:
            chunk = os.read(self._rfd, 65536)
        except BlockingIOError:
            return False
        if not chunk:
            # A FIFO that wirepanel has not opened yet reads as ended too.
            if not self._seen_output and self._out_path and self._alive():
                return False
            self._eof = True
            return True
        self._seen_output = True
        lines = (self._buffer + chunk).split(b"\n")
        self._buffer = lines.pop()
        for line in lines:
            self._route(parse_feedback(line))
        return True

    def _route(self, event: Event) -> None:
        for waiter in self._waiters:
            if waiter.id != event.id:
                continue
            if event.tag == "ping" and event.payload == "":
                waiter.done = True
                self._waiters.remove(waiter)
                if waiter.future and not waiter.future.done():
                    waiter.future.set_result(waiter.lines)
                return
            if waiter.lines is not None:
                waiter.lines.append(event)
                return
            break       # the ask's lines follow the earlier ping's answer
        self._pending.append(event)

    def _ping_waiters(self, id: str, ask: bool, future: Callable[[], Any] = lambda: None) -> _Waiter:
        """Sends a ping, or for an ask a ping, the ask and a ping: what the
        widget reports before the first answer is an event of its own, what
        comes between the two answers is its state. Returns the last waiter."""
        waiters = [_Waiter(id, False)]
        if ask:
            waiters.append(_Waiter(id, True))
        waiters[-1].future = future()
        self._waiters += waiters
        try:
            self._write(command_line(id, "ping"))
            if ask:
                self._write(command_line(id, "ask"))
                self._write(command_line(id, "ping"))
        except Ended:
            self._forget(waiters)
            raise
        return waiters[-1]

    def _forget(self, waiters: List[_Waiter]) -> None:
        self._waiters = [w for w in self._waiters if w not in waiters]

    def _handlers(self, event: Event) -> List[Callable]:
        return [fn for id, tag, fn in self._callbacks
                if id in (None, event.id) and tag in (None, event.tag)]

    # --- what both panels offer ------------------------------------------------

    def send(self, id: str, action: str, *data: Any) -> None:
        """Sends one command: ``send("name", "set_text", "Ada")``. Data values
        are joined with blanks and escaped; True and False go as 1 and 0.
        Raises Ended when wirepanel has gone."""
        self._write(command_line(id, action, *data))

    def __getitem__(self, id: str) -> Widget:
        return Widget(self, id)

    def on(self, id: Optional[str] = None, tag: Optional[str] = None,
           callback: Optional[Callable] = None) -> Callable:
        """Calls ``callback(event)`` for every event of this id and tag (None
        matches any) as the panel is read or run; events that have a callback
        go to it and are not returned by reading. Without a callback, a
        decorator: ``@panel.on("ok", "clicked")``."""
        def register(fn: Callable) -> Callable:
            self._callbacks.append((id, tag, fn))
            return fn
        return register(callback) if callback else register

    @property
    def running(self) -> bool:
        """Whether wirepanel is still there to talk to."""
        return not self._closed and not self._eof

    def __repr__(self) -> str:
        return "<wirepanel panel pid %s%s>" % (self.pid, "" if self.running else ", ended")


class Panel(_Base):
    """A running wirepanel. Made by :func:`start`."""

    def __init__(self, ui: PathLike, **kwargs: Any):
        super().__init__(ui, **kwargs)
        try:
            if self._out_path:
                deadline = time.monotonic() + self.timeout
                while not self._try_open_fifos():
                    if time.monotonic() > deadline:
                        raise self._start_error(None, "its FIFOs did not open within %g s" % self.timeout)
                    time.sleep(0.01)
            self._ping("main", False, self.timeout)
        except Ended:
            raise self._start_error(self._exit_status()) from None
        except TimeoutError:
            raise self._start_error(None, "no answer within %g s" % self.timeout) from None
        if self._web:
            self._announced.wait(self.timeout)
        self._started_now()

    def _pump(self, deadline: Optional[float]) -> None:
        """Waits for output until the deadline and routes it."""
        while True:
            left = None if deadline is None else max(0.0, deadline - time.monotonic())
            ready, _, _ = select.select([self._rfd], [], [], left)
            if not ready:
                raise TimeoutError("no feedback from wirepanel within the time-out")
            if self._read_available():
                return
            time.sleep(0.01)

    def _ping(self, id: str, ask: bool, timeout: Optional[float]) -> List[Event]:
        waiter = self._ping_waiters(id, ask)
        try:
            deadline = None if timeout is None else time.monotonic() + timeout
            while not waiter.done:
                if self._eof:
                    raise Ended("wirepanel ended before it answered %s:ping" % id)
                self._pump(deadline)
        finally:
            self._forget([w for w in self._waiters if w.id == id and not w.future])
        return waiter.lines or []

    def ping(self, id: str = "main", timeout: Optional[float] = 10.0) -> None:
        """Returns once every command sent so far has been carried out.
        Events that arrive meanwhile stay queued for reading. Raises
        TimeoutError or Ended."""
        self._ping(id, False, timeout)

    def ask(self, id: str, timeout: Optional[float] = 10.0) -> List[Event]:
        """The widget's state as the lines its feedback would write now, for
        instance ``[Event("name", "text", "Ada")]``."""
        return self._ping(id, True, timeout)

    def read(self, timeout: Optional[float] = None) -> Optional[Event]:
        """The next event that has no callback (those with one are handed to
        it on the way); None once wirepanel has ended; TimeoutError when none
        came within the time-out (in seconds)."""
        deadline = None if timeout is None else time.monotonic() + timeout
        while True:
            while self._pending and not self._closed:
                event = self._pending.popleft()
                handlers = self._handlers(event)
                if not handlers:
                    return event
                for fn in handlers:
                    fn(event)
            if self._eof or self._closed:
                return None
            self._pump(deadline)

    def __iter__(self) -> Iterator[Event]:
        """The events until wirepanel ends (the user closed the window, or a
        "main_quit" was sent)."""
        while (event := self.read()) is not None:
            yield event

    def run(self) -> None:
        """Hands events to their callbacks until wirepanel ends or a callback
        closes the panel; events without a callback are dropped."""
        for _ in self:
            pass

    def close(self, timeout: float = 10.0) -> Optional[int]:
        """Ends wirepanel (if it is still running), waits for it and returns
        its exit status (None for one in the background)."""
        return self._shutdown(timeout)

    def __enter__(self) -> "Panel":
        return self

    def __exit__(self, *exc: Any) -> None:
        self.close()


class AsyncPanel(_Base):
    """A running wirepanel for asyncio programs. Made by :func:`start_async`;
    commands are sent at once, and what waits for wirepanel is awaited."""

    def __init__(self, ui: PathLike, **kwargs: Any):
        super().__init__(ui, **kwargs)
        self._loop = asyncio.get_running_loop()
        self._arrived = asyncio.Event()

    async def _start(self) -> "AsyncPanel":
        try:
            if self._out_path:
                deadline = time.monotonic() + self.timeout
                while not self._try_open_fifos():
                    if time.monotonic() > deadline:
                        raise self._start_error(None, "its FIFOs did not open within %g s" % self.timeout)
                    await asyncio.sleep(0.01)
            self._loop.add_reader(self._rfd, self._on_readable)
            await self._ping("main", False, self.timeout)
        except Ended:
            self._stop_reading()
            status = await asyncio.to_thread(self._exit_status)
            raise await asyncio.to_thread(self._start_error, status) from None
        except asyncio.TimeoutError:
            self._stop_reading()
            raise await asyncio.to_thread(self._start_error, None,
                                          "no answer within %g s" % self.timeout) from None
        if self._web:
            await asyncio.to_thread(self._announced.wait, self.timeout)
        self._started_now()
        return self

    def _on_readable(self) -> None:
        if not self._read_available():
            # A FIFO not open at wirepanel's end yet: look again shortly
            # rather than spin.
            self._loop.remove_reader(self._rfd)
            self._loop.call_later(0.01, self._resume_reading)
            return
        if self._eof:
            self._stop_reading()
            for waiter in self._waiters:
                if waiter.future and not waiter.future.done():
                    waiter.future.set_exception(Ended("wirepanel ended before it answered %s:ping" % waiter.id))
        self._arrived.set()

    def _resume_reading(self) -> None:
        if self._rfd >= 0 and not self._eof:
            self._loop.add_reader(self._rfd, self._on_readable)

    def _stop_reading(self) -> None:
        if self._rfd >= 0:
            self._loop.remove_reader(self._rfd)

    async def _ping(self, id: str, ask: bool, timeout: Optional[float]) -> List[Event]:
        if self._eof:
            raise Ended("wirepanel has ended")
        waiter = self._ping_waiters(id, ask, self._loop.create_future)
        try:
            return await asyncio.wait_for(asyncio.shield(waiter.future), timeout) or []
        finally:
            if not waiter.done:     # timed out: its answers are nobody's now
                self._forget([w for w in self._waiters if w.id == id and not w.done])

    async def ping(self, id: str = "main", timeout: Optional[float] = 10.0) -> None:
        """Returns once every command sent so far has been carried out."""
        await self._ping(id, False, timeout)

    async def ask(self, id: str, timeout: Optional[float] = 10.0) -> List[Event]:
        """The widget's state as the lines its feedback would write now."""
        return await self._ping(id, True, timeout)

    async def read(self, timeout: Optional[float] = None) -> Optional[Event]:
        """The next event without a callback (callbacks, plain or coroutine
        functions, are run on the way); None once wirepanel has ended;
        TimeoutError when none came within the time-out."""
        deadline = None if timeout is None else self._loop.time() + timeout
        while True:
            while self._pending and not self._closed:
                event = self._pending.popleft()
                handlers = self._handlers(event)
                if not handlers:
                    return event
                for fn in handlers:
                    result = fn(event)
                    if inspect.isawaitable(result):
                        await result
            if self._eof or self._closed:
                return None
            self._arrived.clear()
            left = None if deadline is None else max(0.0, deadline - self._loop.time())
            try:
                await asyncio.wait_for(self._arrived.wait(), left)
            except asyncio.TimeoutError:
                raise TimeoutError("no feedback from wirepanel within the time-out") from None

    def __aiter__(self) -> AsyncIterator[Event]:
        return self._events()

    async def _events(self) -> AsyncIterator[Event]:
        while (event := await self.read()) is not None:
            yield event

    async def run(self) -> None:
        """Hands events to their callbacks until wirepanel ends or a callback
        closes the panel."""
        async for _ in self:
            pass

    async def close(self, timeout: float = 10.0) -> Optional[int]:
        """Ends wirepanel, waits for it and returns its exit status."""
        if not self._closed:
            self._stop_reading()
            self._arrived.set()
        return await asyncio.to_thread(self._shutdown, timeout)

    async def __aenter__(self) -> "AsyncPanel":
        return self

    async def __aexit__(self, *exc: Any) -> None:
        await self.close()


def start(ui: PathLike = "wirepanel.ui", *, fifos: Optional[Fifos] = None,
          background: bool = False, web: bool = False, port: Optional[int] = None,
          address: Optional[str] = None, socket: Optional[PathLike] = None,
          cert: Optional[PathLike] = None, key: Optional[PathLike] = None,
          options: Sequence[str] = (), program: Optional[str] = None, timeout: float = 10.0,
          cwd: Optional[PathLike] = None, env: Optional[dict] = None) -> Panel:
    """Starts wirepanel with the UI description ``ui`` and returns once its
    window is up and answering.

    fifos:      None: talk over wirepanel's standard input and output; True:
                over two FIFOs in a private directory; (in, out): over these.
    background: wirepanel goes to the background (-b; needs FIFOs).
    web:        the browser mode (wirepanel-web); port, address, socket, cert
                and key are its options and imply it. ``panel.url`` is the
                address to open.
    options:    further options for wirepanel, such as ("-l", "session.log").
    program:    the program to run; default $WIREPANEL, else "wirepanel"
                (for the browser mode $WIREPANEL_WEB, else the wirepanel-web
                beside $WIREPANEL, else "wirepanel-web").
    timeout:    seconds to wait for the first answer.

    Raises StartError with wirepanel's own message and exit status when it
    does not start."""
    return Panel(ui, fifos=fifos, background=background, web=web, port=port, address=address,
                 socket=socket, cert=cert, key=key, options=options, program=program,
                 timeout=timeout, cwd=cwd, env=env)


async def start_async(ui: PathLike = "wirepanel.ui", **kwargs: Any) -> AsyncPanel:
    """Like :func:`start`, from a running event loop, without blocking it."""
    defaults = dict(fifos=None, background=False, web=False, port=None, address=None,
                    socket=None, cert=None, key=None, options=(), program=None, timeout=10.0,
                    cwd=None, env=None)
    unknown = set(kwargs) - set(defaults)
    if unknown:
        raise TypeError("start_async() got unexpected arguments: %s" % ", ".join(sorted(unknown)))
    defaults.update(kwargs)
    panel = AsyncPanel(ui, **defaults)
    return await panel._start()
