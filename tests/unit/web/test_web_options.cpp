// The command line of wirepanel-web: what it takes itself, what it hands on
// to wirepanel, and what it refuses.
#include "web/web_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The options as parsed, with the refusal text, which is "" when the command line is accepted.
struct parsed {
    web_options opt;
    std::string refusal;
};

parsed parse(const std::vector<const char *> &args)
{
    // argv is built as main would receive it: the program name first, then char pointers into the
    // strings of texts. texts gets all its entries before any pointer is taken, so no pointer is
    // left dangling.
    std::vector<std::string> texts = {"wirepanel-web"};
    texts.insert(texts.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &t : texts)
        argv.push_back(t.data());
    argv.push_back(nullptr);
    parsed p;
    // argc counts the program name but not the null pointer that ends argv.
    p.refusal = parse_web_options(static_cast<int>(texts.size()), argv.data(), p.opt);
    return p;
}

using strings = std::vector<std::string>;

TEST(WebOptions, OwnOptionsAreTakenAndTheRestHandedOnInOrder)
{
    // --port and --host come in both the "=value" and the separate-argument forms. "x" and
    // everything after "--" is handed on, so "--port 1" there is never read as a port.
    parsed p = parse({"-u", "a.ui", "--port=9000", "--host", "panel.example", "-l", "--port",
                      "--host=b.example", "--url-file", "url", "-io", "in", "x", "--", "--port",
                      "1"});
    ASSERT_EQ(p.refusal, "");
    EXPECT_EQ(p.opt.port, 9000);
    // Repeated --host options gather in the order given.
    EXPECT_EQ(p.opt.hosts, (strings{"panel.example", "b.example"}));
    EXPECT_EQ(p.opt.url_file, "url");
    // "--port" after -l is the log file's name; "-io in" gives -o its argument.
    EXPECT_EQ(p.opt.passed, (strings{"-u", "a.ui", "-l", "--port", "-io", "in", "x", "--",
                                      "--port", "1"}));
}

TEST(WebOptions, TokenOptionsAndTheSocketWithoutToken)
{
    // --no-token is accepted here only because --socket is present; without it the NoTokenOnPort
    // row refuses it.
    parsed p = parse({"--socket", "/run/p/s", "--no-token"});
    ASSERT_EQ(p.refusal, "");
    EXPECT_TRUE(p.opt.no_token);
    EXPECT_EQ(p.opt.socket_path, "/run/p/s");
    EXPECT_EQ(parse({"--token-env", "T"}).opt.token_env, "T");
    EXPECT_EQ(parse({"--token-file=f"}).opt.token_file, "f");
}

TEST(WebOptions, PrintingOptionsOfWirepanelNeedNoDisplay)
{
    // -V marks a printing option even in the cluster "-Vl", where l takes "log" as its argument.
    EXPECT_TRUE(parse({"-V"}).opt.prints_only);
    EXPECT_TRUE(parse({"-Vl", "log"}).opt.prints_only);
    EXPECT_FALSE(parse({"-uG", "x"}).opt.prints_only); // "G" is the file -u names
    // help is set by -h even when it stands among other options.
    EXPECT_TRUE(parse({"-u", "x", "-h", "--port=0"}).opt.help);
    EXPECT_TRUE(parse({"--help"}).opt.help);
}

// with_usage false means the message is the whole refusal, with no usage text after it.
struct refused_case {
    const char *name;
    std::vector<const char *> args;
    std::string message; // the usage follows when with_usage
    bool with_usage;
};

class WebOptionsRefused : public testing::TestWithParam<refused_case> {};

TEST_P(WebOptionsRefused, SaysWhy)
{
    const refused_case &c = GetParam();
    // A refusal that comes with the usage is the message followed at once by web_usage_text.
    std::string expected = c.message + (c.with_usage ? web_usage_text : "");
    EXPECT_EQ(parse(c.args).refusal, expected);
}

// Ports must be plain digits from 1 to 65535, so a sign is refused. --address takes only an IP
// literal. Options that exclude or need each other are refused with the usage. -b and --display
// are refused without the usage, and the messages give the reason.
INSTANTIATE_TEST_SUITE_P(
    Table, WebOptionsRefused,
    testing::Values(
        refused_case{"PortZero", {"--port", "0"}, "0 is not a port number (1 to 65535)\n", true},
        refused_case{"PortTooLarge", {"--port=65536"}, "65536 is not a port number (1 to 65535)\n", true},
        refused_case{"PortSigned", {"--port", "+80"}, "+80 is not a port number (1 to 65535)\n", true},
        refused_case{"PortMissing", {"--port"}, "--port needs an argument\n", true},
        refused_case{"EmptyHost", {"--host="}, "--host needs an argument\n", true},
        refused_case{"FlagWithValue", {"--socket", "s", "--no-token=1"}, "--no-token takes no argument\n", true},
        refused_case{"HostName", {"--address", "localhost"}, "localhost is not an IP address\n", true},
        refused_case{"SocketAndPort", {"--socket", "s", "--port", "9000"}, "--socket excludes --port and --address\n", true},
        refused_case{"NoTokenOnPort", {"--no-token"}, "--no-token needs --socket\n", true},
        refused_case{"NoTokenWithToken", {"--socket", "s", "--no-token", "--token-env", "T"},
                     "--no-token excludes --token-file and --token-env\n", true},
        refused_case{"TwoTokens", {"--token-env", "T", "--token-file", "f"},
                     "--token-file and --token-env exclude each other\n", true},
        refused_case{"CertAlone", {"--cert", "c.pem"}, "--cert and --key need each other\n", true},
        refused_case{"Background", {"-i", "in", "-Vb"},
                     "-b is not supported: the display ends with wirepanel, so wirepanel stays in the "
                     "foreground; put wirepanel-web itself in the background instead\n", false},
        refused_case{"Display", {"--display=:0"},
                     "--display is not taken: wirepanel-web makes the display itself\n", false}),
    [](const testing::TestParamInfo<refused_case> &info) { return info.param.name; });

} // namespace
