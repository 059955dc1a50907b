// Listening sockets for the front.
#include "web/listen.h"

#include "web/children.h"

#include <glib.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// When no port is given, the search covers 8080 to 9079.
constexpr int first_port = 8080;
constexpr int port_tries = 1000;

// len stays 0 when the text is neither an IPv4 nor an IPv6 address.
struct bind_address {
    sockaddr_storage addr{};
    socklen_t len = 0;
};

// Tried as IPv4 first, then as IPv6. If neither parses, the family stays 0, socket() then fails,
// and try_port ends the process.
bind_address parse_address(const std::string &text, int port)
{
    bind_address a;
    auto *v4 = reinterpret_cast<sockaddr_in *>(&a.addr);
    auto *v6 = reinterpret_cast<sockaddr_in6 *>(&a.addr);
    if (inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        a.len = sizeof *v4;
    } else if (inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        a.len = sizeof *v6;
    }
    return a;
}

// A listening socket on the port, or -1 when the port is in use.
int try_port(const std::string &address, int port)
{
    bind_address a = parse_address(address, port);
    int fd = socket(a.addr.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        fail("making a socket: %s\n", strerror(errno));
    int on = 1;
    // Lets a port be bound again while connections from an earlier run are still in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // An IPv6 socket then does not also claim the IPv4 side of the same port.
    if (a.addr.ss_family == AF_INET6)
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    if (bind(fd, reinterpret_cast<sockaddr *>(&a.addr), a.len) == 0 && listen(fd, 64) == 0)
        return fd;
    int error = errno;
    close(fd);
    // Only a port in use lets the search go on; any other bind or listen error ends the process.
    if (error != EADDRINUSE)
        fail("cannot serve on %s port %d: %s\n", address.c_str(), port, strerror(error));
    return -1;
}

// A successful connect means a live server owns the path. A refused connect means the socket was
// left behind.
bool unix_socket_answers(const std::string &path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool answers = fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    if (fd >= 0)
        close(fd);
    return answers;
}

// A socket path is only served from a directory that no other user can
// enter, made for the purpose when missing; a socket left behind by an
// earlier run is replaced, one in use is not.
void prepare_socket_path(const std::string &path)
{
    // sun_path must also hold the terminating NUL.
    if (path.size() >= sizeof(sockaddr_un::sun_path))
        fail("%s: a Unix socket path has at most %zu bytes\n", path.c_str(),
             sizeof(sockaddr_un::sun_path) - 1);
    gchar *dir = g_path_get_dirname(path.c_str());
    std::string directory = dir;
    g_free(dir);
    struct stat st;
    if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST)
        fail("making directory %s: %s\n", directory.c_str(), strerror(errno));
    if (stat(directory.c_str(), &st) != 0)
        fail("%s: %s\n", directory.c_str(), strerror(errno));
    // The directory must belong to the effective user and have no group or other permission bits.
    if (st.st_uid != geteuid() || (st.st_mode & 077))
        fail("%s is open to other users; give --socket a path in a private directory\n",
             directory.c_str());
    // Nothing is at the path, so there is nothing to replace.
    if (lstat(path.c_str(), &st) != 0)
        return;
    if (!S_ISSOCK(st.st_mode))
        fail("%s exists and is not a socket\n", path.c_str());
    if (unix_socket_answers(path))
        fail("%s is in use\n", path.c_str());
    // Only a socket that did not answer is removed, so that bind can succeed.
    unlink(path.c_str());
}

} // namespace

bool is_loopback(const std::string &address)
{
    in6_addr v6;
    in_addr v4;
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    return inet_pton(AF_INET6, address.c_str(), &v6) == 1 &&
           (IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127));
}

int listen_tcp(const std::string &address, int &port)
{
    // A given port is taken exactly or not at all. Port 0 starts the search, and port is left at
    // the one bound.
    if (port) {
        int fd = try_port(address, port);
        if (fd < 0)
            fail("port %d on %s is in use\n", port, address.c_str());
        return fd;
    }
    // The search also stops at 65535.
    for (port = first_port; port < first_port + port_tries && port <= 65535; port++) {
        int fd = try_port(address, port);
        if (fd >= 0)
            return fd;
    }
    fail("no free port from %d to %d on %s\n", first_port, first_port + port_tries - 1,
         address.c_str());
}

int listen_unix(const std::string &path)
{
    prepare_socket_path(path);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A umask of 0177 makes bind create the socket as 0600 from the start, with no moment of wider
    // access. The chmod below then sets the mode explicitly.
    mode_t mask = umask(0177);
    bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    umask(mask);
    if (!bound || chmod(path.c_str(), 0600) != 0 || listen(fd, 64) != 0)
        fail("serving on %s: %s\n", path.c_str(), strerror(errno));
    return fd;
}
