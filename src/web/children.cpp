// Child processes, signals and the namespaces they run in.
#include "web/children.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int stop_seconds = 5;

// Opens without O_CREAT, so the file must already exist, as the /proc files written below do; a
// short write counts as failure.
bool write_file(const char *path, const std::string &text)
{
    int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool done = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return done;
}

} // namespace

void fail(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    fputs("wirepanel-web: ", stderr);
    vfprintf(stderr, format, args);
    va_end(args);
    exit(1);
}

pid_t spawn(const std::vector<std::string> &args, bool quiet, mode_t mask, int err_fd)
{
    // The pointers point into args, which must outlive execv; the trailing null ends the list
    // execv reads.
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    // Read before fork, so that the child can tell whether its parent already ended before
    // PR_SET_PDEATHSIG was set, when no signal would ever come.
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0)
        fail("fork: %s\n", strerror(errno));
    if (pid > 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        _exit(1);
    // The blocked mask and ignored signals survive execv, so both go back to the default for the
    // program.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGCHLD, SIGPIPE})
        signal(sig, SIG_DFL);
    if (quiet) {
        // Its own process group, too: a Ctrl-C at the terminal reaches
        // wirepanel, and the display ends after it, not under it.
        setpgid(0, 0);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        if (err_fd >= 0)
            dup2(err_fd, 2);
        // When the descriptor is itself 0, 1 or 2, closing it would undo one of the dups.
        if (null > 2)
            close(null);
    }
    umask(mask);
    execv(argv[0], argv.data());
    // Reached only when execv fails; when quiet, fd 2 is err_fd.
    dprintf(2, "wirepanel-web: running %s: %s\n", argv[0], strerror(errno));
    _exit(1);
}

int wait_signal(const sigset_t &watched, int ms)
{
    // 1500 ms becomes 1 s and 500000000 ns.
    timespec pause{ms / 1000, (ms % 1000) * 1000000L};
    int sig = sigtimedwait(&watched, nullptr, &pause);
    // A timeout or an interrupt gives -1, reported as 0.
    return sig < 0 ? 0 : sig;
}

bool is_stop_signal(int sig)
{
    return sig == SIGINT || sig == SIGTERM || sig == SIGHUP;
}

void die_by(int sig)
{
    // A zero core limit keeps a core-dumping signal from writing a core; the default action and
    // the unblocking make raise end the process, and exit runs only if it does not.
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    signal(sig, SIG_DFL);
    sigset_t just;
    sigemptyset(&just);
    sigaddset(&just, sig);
    sigprocmask(SIG_UNBLOCK, &just, nullptr);
    raise(sig);
    exit(128 + sig);
}

void pass_on(int status)
{
    if (WIFEXITED(status))
        exit(WEXITSTATUS(status));
    die_by(WTERMSIG(status));
}

void end_child(pid_t pid)
{
    kill(pid, SIGTERM);
    int status;
    pid_t done = 0;
    // Up to 500 polls 10 ms apart, stop_seconds in all.
    for (int i = 0; i < stop_seconds * 100 && (done = waitpid(pid, &status, WNOHANG)) == 0; i++) {
        timespec tick{0, 10000000L};
        nanosleep(&tick, nullptr);
    }
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
}

std::string enter_private_network()
{
    // Read before unshare, as the mappings written below need the ids from outside the new
    // namespace.
    uid_t uid = geteuid();
    gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return strerror(errno);
    // Mapped to ourselves, files keep their owners and our rights on them.
    write_file("/proc/self/setgroups", "deny");
    // Each maps one id onto itself, as in "1000 1000 1\n".
    if (!write_file("/proc/self/uid_map", concat(std::to_string(uid), " ", std::to_string(uid), " 1\n")) ||
        !write_file("/proc/self/gid_map", concat(std::to_string(gid), " ", std::to_string(gid), " 1\n")))
        fail("mapping the user into a namespace of its own: %s\n", strerror(errno));
    return "";
}
