// The gate of the front: which Host, token, cookie and Origin pass.
#include "web/gate.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The token and session are fixed strings that gate_on puts into every gate, so each case can send
// back matching or spoilt credentials. The WrongToken case depends on them being equal in length.
const std::string token = "0123456789abcdef0123456789abcdef";
const std::string session = "fedcba9876543210fedcba9876543210";

// The gate comes from make_gate with "Panel.Example" as its one extra name. The token and session
// are then overwritten, so requests can be built from the constants above.
gate gate_on(const std::string &address, int port, bool unix_socket = false, bool tls = false)
{
    gate g = make_gate(address, port, unix_socket, {"Panel.Example"}, tls);
    g.token = token;
    g.session = session;
    return g;
}

// The page's own WebSocket on 127.0.0.1:8080, to be spoilt by each case.
request_view good_socket()
{
    // The cookie string puts another cookie first, so the gate must pick its own cookie by its
    // name "wirepanel-" plus the port. The Origin repeats the Host with http because the loopback
    // gate has no TLS.
    request_view r;
    r.host = "127.0.0.1:8080";
    r.cookie = "other=1; wirepanel-8080=" + session;
    r.origin = "http://127.0.0.1:8080";
    r.websocket = true;
    return r;
}

// Each row pairs a gate with a function that changes one thing in the good request. It also holds
// the exact refusal text expected, where "" means the request passes.
struct gate_case {
    const char *name;
    gate g;
    void (*change)(request_view &);
    std::string refusal;
};

class GateCases : public testing::TestWithParam<gate_case> {};

TEST_P(GateCases, Decide)
{
    // Each case starts from the same good request, so a refusal can only come from that case's
    // change.
    request_view r = good_socket();
    GetParam().change(r);
    EXPECT_EQ(check_request(GetParam().g, r).refusal, GetParam().refusal);
}

const gate loopback = gate_on("127.0.0.1", 8080);

INSTANTIATE_TEST_SUITE_P(
    Table, GateCases,
    testing::Values(
        gate_case{"PageSocket", loopback, [](request_view &) {}, ""},
        gate_case{"Localhost", loopback, [](request_view &r) {
            // The Host is compared without regard to case, and the name localhost passes for a
            // gate bound to a loopback address.
            r.host = "LocalHost:8080"; r.origin = "http://localhost:8080"; }, ""},
        gate_case{"ProxyName", loopback, [](request_view &r) {
            // A configured name passes without a port and with an https Origin. Compare
            // NoPortMeansEighty below, where the address literal without a port stands for port 80
            // and is refused.
            r.host = "panel.example"; r.origin = "https://panel.example"; }, ""},
        gate_case{"RebindingName", loopback, [](request_view &r) { r.host = "attacker.example:8080"; },
                  "Host attacker.example:8080 is not served here"},
        gate_case{"OtherPort", loopback, [](request_view &r) { r.host = "127.0.0.1:9000"; },
                  "Host 127.0.0.1:9000 is not served here"},
        gate_case{"NoPortMeansEighty", loopback, [](request_view &r) { r.host = "127.0.0.1"; },
                  "Host 127.0.0.1 is not served here"},
        gate_case{"BadPort", loopback, [](request_view &r) { r.host = "127.0.0.1:80x"; },
                  "Host 127.0.0.1:80x is not served here"},
        gate_case{"ControlCharacters", loopback, [](request_view &r) { r.host = "a\nb"; },
                  "Host a?b is not served here"},
        gate_case{"NoCookie", loopback, [](request_view &r) { r.cookie = "wirepanel-9090=" + session; },
                  "no token or cookie"},
        gate_case{"WrongCookie", loopback, [](request_view &r) { r.cookie = "wirepanel-8080=x"; },
                  "wrong cookie"},
        gate_case{"Token", loopback, [](request_view &r) { r.cookie = ""; r.has_token = true; r.token = token; }, ""},
        gate_case{"WrongToken", loopback, [](request_view &r) {
            // Dropping the first character and appending "0" keeps the length of the real token,
            // so only the content differs.
            r.has_token = true; r.token = token.substr(1) + "0"; }, "wrong token"},
        gate_case{"EmptyToken", loopback, [](request_view &r) { r.has_token = true; }, "wrong token"},
        gate_case{"NoOrigin", loopback, [](request_view &r) { r.origin = ""; }, "no Origin"},
        gate_case{"OtherPortOrigin", loopback, [](request_view &r) { r.origin = "http://127.0.0.1:9000"; },
                  "Origin http://127.0.0.1:9000 is not this page's"},
        gate_case{"NullOrigin", loopback, [](request_view &r) { r.origin = "null"; },
                  "Origin null is not this page's"},
        gate_case{"TlsOriginWithoutTls", loopback, [](request_view &r) { r.origin = "https://127.0.0.1:8080"; },
                  "Origin https://127.0.0.1:8080 is not this page's"},
        gate_case{"PageNeedsNoOrigin", loopback, [](request_view &r) { r.origin = ""; r.websocket = false; }, ""},
        gate_case{"OtherAddressLiteral", gate_on("192.0.2.7", 8080), [](request_view &r) {
            // On a gate bound to a non-loopback address, localhost is refused.
            r.host = "localhost:8080"; r.origin = "http://localhost:8080"; },
                  "Host localhost:8080 is not served here"},
        gate_case{"OwnAddressLiteral", gate_on("192.0.2.7", 8080), [](request_view &r) {
            // The gate's own address literal passes with its port.
            r.host = "192.0.2.7:8080"; r.origin = "http://192.0.2.7:8080"; }, ""},
        gate_case{"WildcardTakesAnyLiteral", gate_on("0.0.0.0", 8080), [](request_view &r) {
            r.host = "[2001:db8::1]:8080"; r.origin = "http://[2001:db8::1]:8080"; }, ""},
        gate_case{"WildcardNoName", gate_on("::", 8080), [](request_view &r) {
            // Even a wildcard gate refuses a name that was not configured.
            r.host = "attacker.example:8080"; }, "Host attacker.example:8080 is not served here"},
        gate_case{"V6Loopback", gate_on("::1", 8080), [](request_view &r) {
            // An IPv6 Host is written in brackets, with the port after the closing bracket.
            r.host = "[::1]:8080"; r.origin = "http://[::1]:8080"; }, ""},
        gate_case{"TlsDefaultPort", gate_on("127.0.0.1", 443, false, true), [](request_view &r) {
            // With TLS on port 443, a Host without a port stands for 443 and the https Origin
            // drops it too. The cookie name still carries the port, "wirepanel-443".
            r.host = "127.0.0.1"; r.origin = "https://127.0.0.1"; r.cookie = "wirepanel-443=" + session; }, ""},
        gate_case{"SocketAnyPortEitherScheme", gate_on("", 0, true), [](request_view &r) {
            // A Unix socket gate, made with "" and port 0, takes any port in the Host and either
            // scheme in the Origin. Its cookie is plain "wirepanel" with no port.
            r.host = "localhost:4000"; r.origin = "https://localhost:4000"; r.cookie = "wirepanel=" + session; }, ""},
        gate_case{"SocketStillNeedsItsNames", gate_on("", 0, true), [](request_view &r) {
            // A socket gate still refuses a Host that is not one of its names.
            r.host = "attacker.example"; }, "Host attacker.example is not served here"}),
    [](const testing::TestParamInfo<gate_case> &info) { return info.param.name; });

TEST(Gate, TheTokenOnceShownSetsAStrictCookie)
{
    request_view r = good_socket();
    r.has_token = true;
    r.token = token;
    // token_shown reports that the request carried the right token. set_cookie_value names the
    // cookie by the port and adds Secure only for a TLS gate, as the 8443 case shows.
    EXPECT_TRUE(check_request(loopback, r).token_shown);
    EXPECT_EQ(set_cookie_value(loopback), "wirepanel-8080=" + session + "; Path=/; HttpOnly; SameSite=Strict");
    EXPECT_EQ(set_cookie_value(gate_on("127.0.0.1", 8443, false, true)),
              "wirepanel-8443=" + session + "; Path=/; HttpOnly; SameSite=Strict; Secure");
    // Once the Host is refused, the right token no longer counts as shown, so no cookie is offered
    // for a foreign name.
    r.host = "attacker.example:8080";
    EXPECT_FALSE(check_request(loopback, r).token_shown);
}

TEST(Gate, WithoutATokenOnlyHostAndOriginCount)
{
    gate g = gate_on("", 0, true);
    // With the token cleared, a request without a cookie or token passes.
    g.token.clear();
    request_view r = good_socket();
    r.cookie.clear();
    EXPECT_EQ(check_request(g, r).refusal, "");
    r.origin = "http://localhost:9000";
    EXPECT_EQ(check_request(g, r).refusal, "Origin http://localhost:9000 is not this page's");
}

TEST(Gate, SecretsAreFreshAndTokensPlain)
{
    std::string a = random_secret(), b = random_secret();
    // random_secret gives 32 characters, and two calls give different values.
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, b);
    // token_acceptable takes a long token of letters, digits and "-_.~". It refuses one that is
    // too short, one with blanks and one with "&".
    EXPECT_TRUE(token_acceptable("a-token-of-the-scripts-own_choosing.~"));
    EXPECT_FALSE(token_acceptable("too-short-a-token"));
    EXPECT_FALSE(token_acceptable("a token with blanks in it, long enough"));
    EXPECT_FALSE(token_acceptable("an&ampersand-would-end-the-query-early"));
}

} // namespace
