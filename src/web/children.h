// The processes wirepanel-web starts and the signals it hands on to them.
#pragma once

#include <csignal>
#include <string>
#include <sys/types.h>
#include <vector>

[[noreturn]] void fail(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Starts a program; with quiet, its standard input and output are
// /dev/null (and its standard error err_fd, when not negative) so that only
// wirepanel holds ours. The child is ended when we are, however we end.
pid_t spawn(const std::vector<std::string> &args, bool quiet, mode_t mask, int err_fd = -1);
// Waits up to ms milliseconds for a watched signal; returns it, or 0.
int wait_signal(const sigset_t &watched, int ms);
bool is_stop_signal(int sig);
// Ends the process by this signal, without a core file of our own.
[[noreturn]] void die_by(int sig);
// Ends the process the way the wait status says a child ended.
[[noreturn]] void pass_on(int status);
// Ends the child with SIGTERM, or SIGKILL when it takes too long.
void end_child(pid_t pid);
// Moves this process into user and network namespaces of its own, so that
// no other user reaches the abstract sockets of its children; "" or why not.
std::string enter_private_network();

// Joins texts; also keeps clear of a false alarm of GCC 12 about
// "literal" + std::string at -O3.
template <typename... Parts>
std::string concat(const Parts &...parts)
{
    std::string text;
    (text.append(parts), ...);
    return text;
}
