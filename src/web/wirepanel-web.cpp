// wirepanel-web: runs wirepanel on a private Broadway display and serves it
// to a web browser through a front that lets in only the browser invited by
// the address it prints. The display lives exactly as long as wirepanel;
// standard input and output belong to wirepanel alone.
#include "web/children.h"
#include "web/display.h"
#include "web/front.h"
#include "web/listen.h"
#include "web/token.h"
#include "web/web_options.h"

#include <glib-unix.h>
#include <glib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int farewell_ms = 500;

// What runs while wirepanel does.
struct running {
    display_server display;
    front *f = nullptr;
    pid_t panel = -1;
    int status = 0;
    guint display_watch = 0;
    guint error_watch = 0;
    GMainLoop *loop = nullptr;
};

// The wirepanel beside this program, unless the environment names another.
std::string wirepanel_program()
{
    const char *override = g_getenv("WIREPANEL_WEB_PROGRAM");
    if (override && *override)
        return override;
    gchar *self = g_file_read_link("/proc/self/exe", nullptr);
    if (!self)
        fail("cannot find my own location: %s\n", strerror(errno));
    gchar *dir = g_path_get_dirname(self);
    gchar *path = g_build_filename(dir, "wirepanel", nullptr);
    std::string program = path;
    g_free(path);
    g_free(dir);
    g_free(self);
    return program;
}

// -V and -G print without any display, so no server is started for them.
[[noreturn]] void run_without_display(const std::string &program, const web_options &opt)
{
    std::vector<char *> args = {const_cast<char *>(program.c_str())};
    for (const std::string &arg : opt.passed)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);
    execv(program.c_str(), args.data());
    fail("%s: %s\n", program.c_str(), strerror(errno));
}

web_options read_options(int argc, char **argv)
{
    web_options opt;
    std::string refusal = parse_web_options(argc, argv, opt);
    if (!refusal.empty())
        fail("%s", refusal.c_str());
    if (opt.help) {
        fputs(web_usage_text, stdout);
        fputs(web_help_text, stdout);
        exit(0);
    }
    return opt;
}

std::string find_broadwayd()
{
    gchar *found = g_find_program_in_path("broadwayd");
    if (!found)
        fail("broadwayd not found; it comes with the Debian package libgtk-3-bin\n");
    std::string program = found;
    g_free(found);
    return program;
}

int take_listening_socket(web_options &opt)
{
    if (!opt.socket_path.empty())
        return listen_unix(opt.socket_path);
    if (!is_loopback(opt.address) && opt.cert.empty())
        fprintf(stderr, "wirepanel-web: warning: serving on %s, which is not a loopback "
                "address, without TLS: whoever can watch the network can read the token and "
                "operate this interface\n", opt.address.c_str());
    return listen_tcp(opt.address, opt.port);
}

std::string address_of(const web_options &opt, const std::string &token)
{
    std::string scheme = opt.cert.empty() ? "http" : "https";
    std::string query = token.empty() ? "" : "?token=" + token;
    if (!opt.socket_path.empty())
        return scheme + "://localhost:8080/" + query;
    bool v6 = opt.address.find(':') != std::string::npos;
    return concat(scheme, "://", v6 ? "[" : "", opt.address, v6 ? "]" : "", ":",
                  std::to_string(opt.port), "/", query);
}

void announce(const web_options &opt, const std::string &url)
{
    if (!opt.url_file.empty())
        write_url_file(opt.url_file, url);
    if (!opt.socket_path.empty())
        fprintf(stderr, "wirepanel-web: serving on the Unix socket %s; forward a port to it "
                "(ssh -L 8080:%s host) and open %s\n", opt.socket_path.c_str(),
                opt.socket_path.c_str(), url.c_str());
    else
        fprintf(stderr, "wirepanel-web: open %s in a web browser\n", url.c_str());
}

gate gate_for(const web_options &opt, const std::string &token)
{
    gate g = make_gate(opt.address, opt.port, !opt.socket_path.empty(), opt.hosts, !opt.cert.empty());
    g.token = token;
    g.session = random_secret();
    if (g.session.empty())
        fail("no random numbers from the system: %s\n", strerror(errno));
    return g;
}

// The display's own messages reach our standard error while it runs.
gboolean forward_errors(gint fd, GIOCondition, gpointer data)
{
    char buffer[4096];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
        fwrite(buffer, 1, n, stderr);
        return G_SOURCE_CONTINUE;
    }
    static_cast<running *>(data)->error_watch = 0;
    return G_SOURCE_REMOVE;
}

// The signal's number is not given to the callback, so each has its own.
// Once wirepanel has ended there is nobody to hand it to: kill(-1) would
// reach every process of the user.
template <int Sig>
gboolean hand_on(gpointer data)
{
    pid_t panel = static_cast<running *>(data)->panel;
    if (panel > 0)
        kill(panel, Sig);
    return G_SOURCE_CONTINUE;
}

void panel_ended(GPid, gint status, gpointer data)
{
    auto *run = static_cast<running *>(data);
    run->status = status;
    run->panel = -1;
    g_main_loop_quit(run->loop);
}

// Without its display, wirepanel cannot go on.
void display_ended(GPid, gint, gpointer data)
{
    auto *run = static_cast<running *>(data);
    run->display.pid = -1;
    run->display_watch = 0;
    if (run->panel > 0)
        kill(run->panel, SIGTERM);
}

void start_wirepanel(running &run, const std::string &program, const web_options &opt)
{
    g_setenv("GDK_BACKEND", "broadway", TRUE);
    g_setenv("BROADWAY_DISPLAY", display_name(run.display).c_str(), TRUE);
    std::vector<std::string> args = {program};
    args.insert(args.end(), opt.passed.begin(), opt.passed.end());
    mode_t mask = umask(0);
    umask(mask);
    run.panel = spawn(args, false, mask);
    // Only wirepanel holds the client's streams from here on, so the client
    // sees them end exactly when wirepanel's do.
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    if (null > 1)
        close(null);
}

// Runs the front until wirepanel ends.
void run_until_wirepanel_ends(running &run, const sigset_t &watched)
{
    run.loop = g_main_loop_new(nullptr, FALSE);
    g_unix_signal_add(SIGINT, hand_on<SIGINT>, &run);
    g_unix_signal_add(SIGTERM, hand_on<SIGTERM>, &run);
    g_unix_signal_add(SIGHUP, hand_on<SIGHUP>, &run);
    g_child_watch_add(run.panel, panel_ended, &run);
    run.display_watch = g_child_watch_add(run.display.pid, display_ended, &run);
    run.error_watch = g_unix_fd_add(run.display.err_fd, GIOCondition(G_IO_IN | G_IO_HUP), forward_errors, &run);
    // Signals that came meanwhile are taken now, by the loop.
    sigprocmask(SIG_UNBLOCK, &watched, nullptr);
    g_main_loop_run(run.loop);
}

// The viewers are let go before the display server ends, which then has
// nobody left to complain about.
void take_leave(running &run, const web_options &opt)
{
    close_viewers(run.f);
    gint64 deadline = g_get_monotonic_time() + farewell_ms * 1000;
    while (has_viewers(run.f) && g_get_monotonic_time() < deadline)
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(2000);
    if (run.error_watch)
        g_source_remove(run.error_watch);
    if (run.display_watch)
        g_source_remove(run.display_watch);
    stop_display(run.display);
    free_front(run.f);
    g_main_loop_unref(run.loop);
    if (!opt.socket_path.empty())
        unlink(opt.socket_path.c_str());
}

void on_child(int)
{
}

} // namespace

int main(int argc, char **argv)
{
    web_options opt = read_options(argc, argv);
    if (opt.prints_only)
        run_without_display(wirepanel_program(), opt);
    std::string broadwayd = find_broadwayd();
    std::string wirepanel = wirepanel_program();
    if (access(wirepanel.c_str(), X_OK) != 0)
        fail("%s: %s\n", wirepanel.c_str(), strerror(errno));
    for (const std::string *file : {&opt.cert, &opt.key})
        if (!file->empty() && access(file->c_str(), R_OK) != 0)
            fail("%s: %s\n", file->c_str(), strerror(errno));
    std::string token = take_token(opt);
    int listen_fd = take_listening_socket(opt);
    // Before any thread starts: a namespace is only entered single-threaded.
    std::string why = enter_private_network();
    if (!why.empty())
        fprintf(stderr, "wirepanel-web: warning: no network namespace of its own (%s), so other "
                "users of this machine can join the display\n", why.c_str());
    // Signals are taken synchronously until the loop runs, so that none can
    // come between a child's start and our record of it.
    signal(SIGCHLD, on_child);
    signal(SIGPIPE, SIG_IGN);
    sigset_t watched;
    sigemptyset(&watched);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGCHLD})
        sigaddset(&watched, sig);
    sigprocmask(SIG_BLOCK, &watched, nullptr);
    running run;
    run.display = start_display(broadwayd, watched);
    run.f = start_front(listen_fd, gate_for(opt, token), run.display.socket, opt.cert, opt.key);
    announce(opt, address_of(opt, token));
    start_wirepanel(run, wirepanel, opt);
    run_until_wirepanel_ends(run, watched);
    take_leave(run, opt);
    pass_on(run.status);
}
