// The display server's life: a private directory, a free display number,
// a start that is only over once it serves, and a quiet end.
#include "web/display.h"

#include "web/children.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ctime>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int display_tries = 1000;
constexpr int start_tries = 20;
constexpr int ready_seconds = 30;
constexpr int stale_seconds = 60;

// The abstract Unix socket on which broadwayd takes the clients of a display;
// the toolkit names it the same way from the same runtime directory.
std::string display_socket_name(int display)
{
    std::string base = concat("broadway", std::to_string(display + 1), ".socket");
    gchar *path = g_build_filename(g_get_user_runtime_dir(), base.c_str(), nullptr);
    std::string name = path;
    g_free(path);
    return name;
}

bool abstract_socket_answers(const std::string &name)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (name.size() + 1 >= sizeof addr.sun_path)
        return false;
    memcpy(addr.sun_path + 1, name.data(), name.size());
    socklen_t len = offsetof(sockaddr_un, sun_path) + 1 + name.size();
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool answers = fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&addr), len) == 0;
    if (fd >= 0)
        close(fd);
    return answers;
}

int next_free_display(int from)
{
    for (int display = from; display < from + display_tries; display++)
        if (!abstract_socket_answers(display_socket_name(display)))
            return display;
    fail("no free Broadway display from :%d to :%d\n", from, from + display_tries - 1);
}

// The inode of the listening Unix socket with this name as /proc shows it
// ("@" before an abstract name), or 0.
unsigned long listening_inode(const std::string &name)
{
    FILE *f = fopen("/proc/net/unix", "r");
    if (!f)
        return 0;
    char line[4352];
    unsigned long found = 0;
    while (!found && fgets(line, sizeof line, f)) {
        unsigned flags = 0;
        unsigned long inode = 0;
        char path[4097];
        if (sscanf(line, "%*s %*x %*x %x %*x %*x %lu %4096s", &flags, &inode, path) == 3 &&
            (flags & 0x10000) && name == path)
            found = inode;
    }
    fclose(f);
    return found;
}

bool process_owns_socket(pid_t pid, unsigned long inode)
{
    std::string dir = concat("/proc/", std::to_string(pid), "/fd");
    std::string wanted = concat("socket:[", std::to_string(inode), "]");
    DIR *d = opendir(dir.c_str());
    if (!d)
        return false;
    bool owns = false;
    while (dirent *e = readdir(d)) {
        char target[64];
        ssize_t n = readlinkat(dirfd(d), e->d_name, target, sizeof target - 1);
        if (n > 0 && wanted.compare(0, std::string::npos, target, n) == 0)
            owns = true;
    }
    closedir(d);
    return owns;
}

// broadwayd takes its HTTP socket before the display's socket, so it is
// ready once it owns the latter. Owning it, not merely finding it answer,
// tells our broadwayd from another one that took the same display a moment
// earlier. Where /proc does not show sockets, answering must do.
bool display_ready(const display_server &d)
{
    if (access("/proc/net/unix", R_OK) != 0)
        return abstract_socket_answers(display_socket_name(d.display));
    unsigned long inode = listening_inode(concat("@", display_socket_name(d.display)));
    return inode && process_owns_socket(d.pid, inode);
}

// Waits until broadwayd is ready; false when it ended first.
bool wait_ready(display_server &d, const sigset_t &watched)
{
    for (int ms = 0; ms < ready_seconds * 1000; ms += 20) {
        int sig = wait_signal(watched, 20);
        if (is_stop_signal(sig)) {
            stop_display(d);
            die_by(sig);
        }
        int status;
        if (waitpid(d.pid, &status, WNOHANG) == d.pid) {
            d.pid = -1;
            return false;
        }
        if (display_ready(d))
            return true;
    }
    stop_display(d);
    fail("broadwayd did not start within %d seconds\n", ready_seconds);
}

// Its standard error comes to us, so that its end can be kept quiet.
pid_t spawn_display(const std::string &program, display_server &d)
{
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0)
        fail("pipe: %s\n", strerror(errno));
    std::vector<std::string> args = {program, concat(":", std::to_string(d.display)),
                                     "--unixsocket", d.socket};
    pid_t pid = spawn(args, true, 0077, pipe_fds[1]);
    close(pipe_fds[1]);
    if (d.err_fd >= 0)
        close(d.err_fd);
    d.err_fd = pipe_fds[0];
    return pid;
}

bool socket_refuses(const std::string &path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path)
        return false;
    memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool refused = fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 &&
                   errno == ECONNREFUSED;
    if (fd >= 0)
        close(fd);
    return refused;
}

// A killed wirepanel-web cannot remove its directory; the next start does,
// once its socket has long been there with nobody serving it.
void sweep_dead_directories()
{
    const char *tmp = g_get_tmp_dir();
    DIR *d = opendir(tmp);
    if (!d)
        return;
    time_t now = time(nullptr);
    while (dirent *e = readdir(d)) {
        if (strncmp(e->d_name, "wirepanel-web-", 14) != 0 || strlen(e->d_name) != 20)
            continue;
        std::string dir = concat(tmp, "/", e->d_name);
        std::string socket = dir + "/display.socket";
        struct stat st;
        if (lstat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != geteuid() ||
            now - st.st_mtime < stale_seconds || !socket_refuses(socket))
            continue;
        unlink(socket.c_str());
        rmdir(dir.c_str());
    }
    closedir(d);
}

// Hands on whatever it said before it failed, which tells why.
void pass_on_errors(display_server &d)
{
    char buffer[4096];
    ssize_t n;
    while (d.err_fd >= 0 && (n = read(d.err_fd, buffer, sizeof buffer)) > 0)
        fwrite(buffer, 1, n, stderr);
}

} // namespace

std::string display_name(const display_server &d)
{
    return concat(":", std::to_string(d.display));
}

display_server start_display(const std::string &program, const sigset_t &watched)
{
    display_server d;
    sweep_dead_directories();
    GError *error = nullptr;
    gchar *dir = g_dir_make_tmp("wirepanel-web-XXXXXX", &error);
    if (!dir)
        fail("making a private directory: %s\n", error->message);
    d.dir = dir;
    g_free(dir);
    d.socket = d.dir + "/display.socket";
    if (d.socket.size() >= sizeof(sockaddr_un::sun_path)) {
        rmdir(d.dir.c_str());
        fail("%s: a Unix socket path has at most %zu bytes; set TMPDIR to a shorter directory\n",
             d.socket.c_str(), sizeof(sockaddr_un::sun_path) - 1);
    }
    d.display = 0;
    for (int attempt = 0; attempt < start_tries; attempt++) {
        d.display = next_free_display(d.display);
        d.pid = spawn_display(program, d);
        if (wait_ready(d, watched))
            return d;
        pass_on_errors(d);
        unlink(d.socket.c_str());
        // Another display server may have taken the number meanwhile.
        if (!abstract_socket_answers(display_socket_name(d.display)))
            break;
        d.display++;
    }
    stop_display(d);
    fail("broadwayd failed to start\n");
}

void stop_display(display_server &d)
{
    if (d.pid > 0)
        end_child(d.pid);
    d.pid = -1;
    if (d.err_fd >= 0)
        close(d.err_fd);
    d.err_fd = -1;
    if (!d.socket.empty())
        unlink(d.socket.c_str());
    if (!d.dir.empty())
        rmdir(d.dir.c_str());
}
