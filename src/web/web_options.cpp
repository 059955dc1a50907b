// The command line of wirepanel-web: its own options, read from a table,
// and everything else handed on to wirepanel as it was given.
#include "web/web_options.h"

#include "startup/option_letters.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

// Appended by refuse to most refusals, so a mistaken command line is answered with the usage below
// the reason.
const char web_usage_text[] =
    "usage: wirepanel-web [--address ip] [--port port | --socket path [--no-token]]\n"
    "                     [--cert certificate --key key] [--host name]...\n"
    "                     [--token-file file | --token-env name] [--url-file file]\n"
    "                     [wirepanel-option...]\n"
    "       wirepanel-web -h | --help\n";

const char web_help_text[] =
    "Runs wirepanel with the given wirepanel options (see wirepanel -h) on a\n"
    "Broadway display of its own and prints the address to open in a web browser.\n"
    "  --address ip       the address to serve on (default 127.0.0.1)\n"
    "  --port port        the port to serve on (default: the first free one from 8080)\n"
    "  --socket path      serve on a Unix socket of mode 0600 instead of a port; its\n"
    "                     directory must be private to the user (made 0700 if missing)\n"
    "  --no-token         with --socket: let in without the token whoever reaches the\n"
    "                     socket (for a reverse proxy that authenticates)\n"
    "  --cert, --key      serve HTTPS with this certificate and private key\n"
    "  --host name        a name that a reverse proxy gives in the Host header\n"
    "  --token-file file  take the token from this file instead of a fresh one\n"
    "  --token-env name   take the token from this environment variable\n"
    "  --url-file file    also write the address to this file, of mode 0600\n"
    "The address carries a token; only a browser that opened it gets in.\n";

namespace {

// Thrown from anywhere in the parse and caught only in parse_web_options, which returns its text;
// the parsing functions need no error returns.
struct refusal {
    std::string text;
};

// with_usage is false for refusals where the usage would not help, such as -b or --display.
[[noreturn]] void refuse(std::string text, bool with_usage = true)
{
    if (with_usage)
        text += web_usage_text;
    throw refusal{text};
}

int parse_port(const char *text)
{
    char *end = nullptr;
    errno = 0;
    long port = strtol(text, &end, 10);
    // strtol alone would accept " 80", "+80" and "-1", so the first character must be a digit.
    // *end rejects "80x", and errno catches overflow. For example, "08080" gives 8080, while
    // "65536" is refused.
    if (errno || end == text || *end || port < 1 || port > 65535 || *text < '0' || *text > '9')
        refuse(std::string(text) + " is not a port number (1 to 65535)\n");
    return static_cast<int>(port);
}

// Our own options, scanned top to bottom; value says whether one follows.
struct web_option {
    const char *name;
    bool value;
    void (*take)(web_options &opt, const char *value);
};

// A repeated option overwrites the earlier value, except --host, which collects. --address also
// records that it was given, because address has a default that check_options must tell apart from
// an explicit value.
constexpr web_option web_option_table[] = {
    {"--address", true, [](web_options &o, const char *v) { o.address = v; o.address_given = true; }},
    {"--port", true, [](web_options &o, const char *v) { o.port = parse_port(v); }},
    {"--socket", true, [](web_options &o, const char *v) { o.socket_path = v; }},
    {"--no-token", false, [](web_options &o, const char *) { o.no_token = true; }},
    {"--cert", true, [](web_options &o, const char *v) { o.cert = v; }},
    {"--key", true, [](web_options &o, const char *v) { o.key = v; }},
    {"--host", true, [](web_options &o, const char *v) { o.hosts.push_back(v); }},
    {"--token-file", true, [](web_options &o, const char *v) { o.token_file = v; }},
    {"--token-env", true, [](web_options &o, const char *v) { o.token_env = v; }},
    {"--url-file", true, [](web_options &o, const char *v) { o.url_file = v; }},
};

// The option's value: after "=", or the next argument.
const char *option_value(const web_option &row, int argc, char **argv, int &i)
{
    size_t n = strlen(row.name);
    const char *value = nullptr;
    // The caller has matched the name, so argv[i][n] is either '=' or '\0'. "--port=80" takes "80"
    // in place. "--port 80" takes the next word, even one that starts with "-", and advances i so
    // the loop skips it.
    if (argv[i][n] == '=')
        value = argv[i] + n + 1;
    else if (i + 1 < argc)
        value = argv[++i];
    // "--port=" and a trailing "--port" are both refused here.
    if (!value || !*value)
        refuse(std::string(row.name) + " needs an argument\n");
    return value;
}

// Takes "--name value" or "--name=value" at argv[i]; false when it is not ours.
bool take_web_option(web_options &opt, int argc, char **argv, int &i)
{
    for (const web_option &row : web_option_table) {
        size_t n = strlen(row.name);
        // The name must be followed by '\0' or '=', so "--hosts" is not taken as --host and goes
        // to wirepanel instead.
        if (strncmp(argv[i], row.name, n) != 0 || (argv[i][n] != '\0' && argv[i][n] != '='))
            continue;
        if (!row.value && argv[i][n] == '=')
            refuse(std::string(row.name) + " takes no argument\n");
        row.take(opt, row.value ? option_value(row, argc, argv, i) : nullptr);
        return true;
    }
    return false;
}

// Whether wirepanel's letter takes an argument, as its getopt string says.
bool letter_takes_argument(char letter)
{
    // The search starts one character into the getopt string. ':' itself is excluded because it
    // would be found there and must not count as a letter.
    const char *at = strchr(wirepanel_option_letters + 1, letter);
    return letter != ':' && at && at[1] == ':';
}

// Hands one of wirepanel's short-option clusters on, with the argument of its
// last letter when that letter takes one, so that a file named like one of
// our options is never mistaken for it.
void pass_short_options(web_options &opt, int argc, char **argv, int &i)
{
    const char *cluster = argv[i];
    opt.passed.push_back(cluster);
    // In "-ab file", where b takes an argument, "file" is handed on with the cluster. In "-bfile"
    // the rest of the cluster is the argument, so the scan returns before reading its characters
    // as letters.
    for (const char *c = cluster + 1; *c; c++) {
        if (*c == 'b')
            refuse("-b is not supported: the display ends with wirepanel, so wirepanel stays "
                   "in the foreground; put wirepanel-web itself in the background instead\n",
                   false);
        // -V or -G anywhere in a cluster marks the run as one that only prints.
        if (*c == 'V' || *c == 'G')
            opt.prints_only = true;
        if (letter_takes_argument(*c)) {
            if (c[1] == '\0' && i + 1 < argc)
                opt.passed.push_back(argv[++i]);
            return;
        }
    }
}

bool is_ip_address(const std::string &text)
{
    // A buffer of IPv6 size also fits IPv4. Names such as "localhost" are refused.
    unsigned char buffer[sizeof(in6_addr)];
    return inet_pton(AF_INET, text.c_str(), buffer) == 1 ||
           inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

void check_options(const web_options &opt)
{
    // address_given is tested rather than address, since address is never empty.
    if (!opt.socket_path.empty() && (opt.port || opt.address_given))
        refuse("--socket excludes --port and --address\n");
    if (opt.no_token && opt.socket_path.empty())
        refuse("--no-token needs --socket\n");
    if (opt.no_token && !(opt.token_file.empty() && opt.token_env.empty()))
        refuse("--no-token excludes --token-file and --token-env\n");
    if (!opt.token_file.empty() && !opt.token_env.empty())
        refuse("--token-file and --token-env exclude each other\n");
    if (opt.cert.empty() != opt.key.empty())
        refuse("--cert and --key need each other\n");
    // With --socket the address is not used, so it is not checked.
    if (opt.socket_path.empty() && !is_ip_address(opt.address))
        refuse(opt.address + " is not an IP address\n");
}

void parse(int argc, char **argv, web_options &opt)
{
    // -h seen before any refusal ends the parse at once, and check_options is skipped, so
    // conflicting options are not reported alongside the help.
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        if (!strcmp(arg, "-h") || !strcmp(arg, "--help")) {
            opt.help = true;
            return;
        }
        if (!strcmp(arg, "--")) {
            // "--" and everything after it go to wirepanel untouched.
            opt.passed.insert(opt.passed.end(), argv + i, argv + argc);
            break;
        }
        // This matches "--display" and "--display=..." only.
        if (!strncmp(arg, "--display", 9) && (arg[9] == '\0' || arg[9] == '='))
            refuse("--display is not taken: wirepanel-web makes the display itself\n", false);
        if (take_web_option(opt, argc, argv, i))
            continue;
        // "-" alone and long options that are not ours are handed on as they stand.
        if (arg[0] == '-' && arg[1] != '-' && arg[1] != '\0')
            pass_short_options(opt, argc, argv, i);
        else
            opt.passed.push_back(arg);
    }
    check_options(opt);
}

} // namespace

// Also returns "" when help was asked for; the caller then checks opt.help.
std::string parse_web_options(int argc, char **argv, web_options &opt)
{
    try {
        parse(argc, argv, opt);
    } catch (const refusal &r) {
        return r.text;
    }
    return "";
}
