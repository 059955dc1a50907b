// wirepanel: a GUI server for scripts. Loads a UI description, shows its
// window "main", carries out commands read line by line and reports what
// the user does, one line per interaction.
#include "startup/option_letters.h"
#include "startup/startup.h"
#include "widgets/widgets.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <glib-unix.h>
#include <libxml/parser.h>
#include <pthread.h>
#include <unistd.h>

namespace {

struct options {
    const char *in_fifo = nullptr;
    const char *out_fifo = nullptr;
    bool background = false;
    const char *ui_file = "wirepanel.ui";
    const char *log_file = nullptr;
    const char *err_file = nullptr;
    const char *xid = nullptr;
    bool quit_at_end = false;
};

// Whether the end of the input ends the program too (-q): a coprocess's
// window then goes when the script that drove it has gone.
bool quit_at_end_of_input = false;

// The stop signal that ended the main loop, or 0.
volatile sig_atomic_t stop_signal = 0;

options parse_options(int argc, char **argv)
{
    options opt;
    opterr = 0;
    int c;
    while ((c = getopt(argc, argv, wirepanel_option_letters)) != -1) {
        switch (c) {
        case 'b': opt.background = true; break;
        case 'G': print_versions();
        case 'h': exit_with_message(0, stdout, "%s", usage_text);
        case 'e': opt.xid = optarg; break;
        case 'i': opt.in_fifo = optarg; break;
        case 'l': opt.log_file = optarg; break;
        case 'o': opt.out_fifo = optarg; break;
        case 'O': opt.err_file = optarg; break;
        case 'q': opt.quit_at_end = true; break;
        case 'u': opt.ui_file = optarg; break;
        case 'V': exit_with_message(0, stdout, "%s\n", WIREPANEL_VERSION);
        default: exit_with_message(1, stderr, "%s", usage_text);
        }
    }
    if (optind < argc)
        exit_with_message(1, stderr, "illegal parameter '%s'\n%s", argv[optind], usage_text);
    return opt;
}

// The quit is queued behind every command read before the end, as a
// "main_quit" line would be.
void *reader_main(void *reader)
{
    auto *main_reader = static_cast<info *>(reader);
    digest_cmd(main_reader);
    if (quit_at_end_of_input && !reader_stop_requested()) {
        command_data *quit = command_new(main_reader, "", 0);
        quit->fn = update_main_quit;
        hand_over(quit);
    }
    return nullptr;
}

// A stop signal ends the program as "main_quit" does: the reader stops, the
// FIFOs go and the log is flushed, in the main loop's own time. The handler
// only writes the signal's number into a pipe that the main loop watches:
// GLib's own signal sources are served by a worker thread, which a fork to
// the background leaves behind wherever the toolkit had started it already
// (on Wayland it has, for the session bus), and the signal would go unheard.
int signal_pipe[2] = {-1, -1};

void note_signal(int number)
{
    unsigned char byte = static_cast<unsigned char>(number);
    int saved = errno;
    if (write(signal_pipe[1], &byte, 1) < 0) {
        // A full pipe already holds a signal that will end the program.
    }
    errno = saved;
}

gboolean stop_on_signal(gint fd, GIOCondition, gpointer)
{
    unsigned char byte;
    if (read(fd, &byte, 1) == 1 && stop_signal == 0) {
        stop_signal = byte;
        gtk_main_quit();
        cancel_waiting_dialogs();
    }
    return G_SOURCE_CONTINUE;
}

// Set up after the fork to the background. A signal ignored from the start
// stays ignored, as nohup and a shell's background jobs expect.
void stop_on_signals()
{
    if (pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    g_unix_fd_add(signal_pipe[0], G_IO_IN, stop_on_signal, nullptr);
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction now;
        if (sigaction(number, nullptr, &now) == 0 && now.sa_handler == SIG_IGN)
            continue;
        struct sigaction heard = {};
        heard.sa_handler = note_signal;
        sigemptyset(&heard.sa_mask);
        heard.sa_flags = SA_RESTART;
        sigaction(number, &heard, nullptr);
    }
}

// After an orderly end the signal is raised again with its default action,
// so that the parent sees the status that the signal conventionally gives.
[[noreturn]] void exit_as_stopped()
{
    int number = stop_signal;
    if (number == 0)
        exit(0);
    fflush(nullptr);
    signal(number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(number);
    exit(128 + number);
}

// Stops the reader, also while it waits for input; a reader stuck in a call
// that the wake-up cannot reach (opening a FIFO as a command file) is
// cancelled after a grace period.
void stop_reader_thread(pthread_t reader)
{
    stop_reader();
    struct timespec deadline;
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += 2;
    if (pthread_timedjoin_np(reader, nullptr, &deadline) != 0) {
        pthread_cancel(reader);
        pthread_join(reader, nullptr);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    setenv("G_ENABLE_DIAGNOSTIC", "0", 0);
    // A client that goes away must cost its feedback lines, not the process.
    signal(SIGPIPE, SIG_IGN);
    // -h, -G and -V need no display: a missing one is reported only after
    // the options have had their say.
    bool have_display = gtk_init_check(&argc, &argv);
    survive_x_errors();
    options opt = parse_options(argc, argv);
    if (!have_display)
        exit_without_display();
    redirect_stderr(opt.err_file);
    FILE *in = open_fifo(opt.in_fifo, "r", stdin, _IONBF);
    FILE *out = open_fifo(opt.out_fifo, "w", stdout, _IOLBF);
    go_background(opt.background, in, out, opt.err_file);
    stop_on_signals();
    quit_at_end_of_input = opt.quit_at_end;
    xmlInitParser();
    LIBXML_TEST_VERSION
    GtkBuilder *builder = load_builder(opt.ui_file);
    FILE *log = open_log(opt.log_file);

    static info reader = {.out = out, .in = in, .log = log, .builder = builder,
                          .txt = nullptr};
    prepare_reader_wakeup();
    attach_command_queue();
    pthread_t reader_thread;
    int started = pthread_create(&reader_thread, nullptr, reader_main, &reader);
    if (started != 0)
        exit_with_message(1, stderr, "starting the command reader: %s\n", strerror(started));

    GtkWindow *window = find_main_window(builder, opt.ui_file);
    prepare_widgets(builder, opt.ui_file, out);
    show_or_embed(opt.xid, window);
    report_started();
    gtk_main();

    stop_reader_thread(reader_thread);
    flush_log(log);
    xmlCleanupParser();
    close_fifo(stdin, in, opt.in_fifo);
    close_fifo(stdout, out, opt.out_fifo);
    exit_as_stopped();
}
