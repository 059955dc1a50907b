// wirepanel-web's own options, and wirepanel's, which it hands on.
#pragma once

#include <string>
#include <vector>

struct web_options {
    std::string address = "127.0.0.1";
    bool address_given = false;
    int port = 0; // 0: the first free one from 8080
    std::string socket_path;
    std::string cert;
    std::string key;
    std::vector<std::string> hosts; // more names the Host header may give
    std::string token_file;
    std::string token_env;
    std::string url_file;
    bool no_token = false;
    bool help = false;
    std::vector<std::string> passed; // wirepanel's own arguments
    bool prints_only = false;        // -V or -G: wirepanel prints and ends
};

extern const char web_usage_text[];
extern const char web_help_text[];

// Fills opt from the command line; returns "" or the message of a refusal
// (without the program's name, with the usage where it helps).
std::string parse_web_options(int argc, char **argv, web_options &opt);
