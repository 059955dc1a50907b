// Where the token comes from and where its address goes.
#include "web/token.h"

#include "web/children.h"
#include "web/gate.h"

#include <glib.h>

#include <cstring>

namespace {

// Only trailing newlines and carriage returns are stripped, so "abc\n" gives "abc". Any other
// whitespace stays and fails token_acceptable.
std::string token_from_file(const std::string &path)
{
    gchar *text = nullptr;
    GError *error = nullptr;
    if (!g_file_get_contents(path.c_str(), &text, nullptr, &error))
        fail("%s\n", error->message);
    std::string token = text;
    g_free(text);
    while (!token.empty() && (token.back() == '\n' || token.back() == '\r'))
        token.pop_back();
    return token;
}

std::string token_from_environment(const std::string &name)
{
    const char *value = g_getenv(name.c_str());
    if (!value)
        fail("the environment variable %s given to --token-env is not set\n", name.c_str());
    std::string token = value;
    // Removed from this process's environment once read, so programs started later do not inherit
    // it.
    g_unsetenv(name.c_str());
    return token;
}

} // namespace

// With no_token, "" is returned, and the gate then asks for nothing. With neither source given, a
// random token is made. If both are given, the file wins.
std::string take_token(const web_options &opt)
{
    if (opt.no_token)
        return "";
    if (opt.token_file.empty() && opt.token_env.empty()) {
        std::string token = random_secret();
        // errno here is the one left by getrandom inside random_secret.
        if (token.empty())
            fail("no random numbers from the system: %s\n", strerror(errno));
        return token;
    }
    bool from_file = !opt.token_file.empty();
    std::string token = from_file ? token_from_file(opt.token_file) : token_from_environment(opt.token_env);
    if (!token_acceptable(token))
        fail("the token from %s must be at least 22 characters of A-Z, a-z, 0-9, "
             "\"-\", \".\", \"_\" and \"~\"\n",
             (from_file ? opt.token_file : "$" + opt.token_env).c_str());
    return token;
}

// CONSISTENT writes to a temporary file and renames it into place, so a reader never sees half a
// line. Mode 0600 keeps the file to its owner.
void write_url_file(const std::string &path, const std::string &url)
{
    std::string text = url + "\n";
    GError *error = nullptr;
    if (!g_file_set_contents_full(path.c_str(), text.data(), text.size(),
                                  G_FILE_SET_CONTENTS_CONSISTENT, 0600, &error))
        fail("%s\n", error->message);
}
