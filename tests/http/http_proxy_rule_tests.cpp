// The proxy rule: which addresses parse, and which variable wins.
#include <gtest/gtest.h>

#include <map>

#include "poller/http_proxy.hpp"

namespace poller {
namespace {

struct ParseCase {
    const char* text;
    std::optional<ProxyAddress> expected;
};

ProxyAddress address(ProxyScheme scheme, std::string host, std::uint16_t port, std::string user = {},
                     std::optional<std::string> password = std::nullopt) {
    return ProxyAddress{scheme, std::move(user), std::move(password), std::move(host), port};
}

TEST(ProxyAddressParse, AcceptsTheDocumentedFormsAndNothingElse) {
    const ParseCase cases[] = {
        {"proxy.example:3128", address(ProxyScheme::Http, "proxy.example", 3128)},
        {"proxy.example", address(ProxyScheme::Http, "proxy.example", 80)},
        {"http://10.0.0.1:8080", address(ProxyScheme::Http, "10.0.0.1", 8080)},
        {"HTTP://proxy:8080/", address(ProxyScheme::Http, "proxy", 8080)},
        {"socks4://gate:1081", address(ProxyScheme::Socks4, "gate", 1081)},
        {"socks4a://gate", address(ProxyScheme::Socks4a, "gate", 1080)},
        {"socks://gate", address(ProxyScheme::Socks5, "gate", 1080)},
        {"socks5://gate:9050", address(ProxyScheme::Socks5, "gate", 9050)},
        {"http://alice@proxy:3128", address(ProxyScheme::Http, "proxy", 3128, "alice")},
        {"http://alice:s3cr%t@proxy:3128", address(ProxyScheme::Http, "proxy", 3128, "alice", "s3cr%t")},
        {"alice:p@ss@proxy", address(ProxyScheme::Http, "proxy", 80, "alice", "p@ss")},
        {"alice:@proxy", address(ProxyScheme::Http, "proxy", 80, "alice", "")},
        {"[::1]:3128", address(ProxyScheme::Http, "[::1]", 3128)},
        {"socks5://[fe80::1]", address(ProxyScheme::Socks5, "[fe80::1]", 1080)},
        {"", std::nullopt},
        {"https://proxy:443", std::nullopt},
        {"ftp://proxy", std::nullopt},
        {"://proxy", std::nullopt},
        {"http://", std::nullopt},
        {"http://:3128", std::nullopt},
        {"proxy:", std::nullopt},
        {"proxy:0", std::nullopt},
        {"proxy:65536", std::nullopt},
        {"proxy:80x", std::nullopt},
        {"proxy:1:2", std::nullopt},
        {"proxy/path", std::nullopt},
        {"pro xy:80", std::nullopt},
        {" proxy:80", std::nullopt},
        {"@proxy", std::nullopt},
        {":pw@proxy", std::nullopt},
        {"[::1", std::nullopt},
        {"[zz::1]:80", std::nullopt},
        {"[::1]x", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_proxy_address(c.text), c.expected) << '"' << c.text << '"';
    }
}

struct SelectCase {
    const char* what;
    std::map<std::string, std::string> environment;
    std::optional<std::string> expected_host;
};

TEST(ProxySelection, TakesTheFirstSetAndParsableVariableInOrder) {
    const SelectCase cases[] = {
        {"nothing set", {}, std::nullopt},
        {"all six",
         {{"ALL_PROXY", "a1"},
          {"all_proxy", "a2"},
          {"HTTPS_PROXY", "s1"},
          {"https_proxy", "s2"},
          {"HTTP_PROXY", "h1"},
          {"http_proxy", "h2"}},
         "a1"},
        {"lower-case all_proxy before HTTPS_PROXY", {{"all_proxy", "a2"}, {"HTTPS_PROXY", "s1"}}, "a2"},
        {"HTTPS_PROXY before https_proxy", {{"https_proxy", "s2"}, {"HTTPS_PROXY", "s1"}}, "s1"},
        {"https_proxy before HTTP_PROXY", {{"HTTP_PROXY", "h1"}, {"https_proxy", "s2"}}, "s2"},
        {"upper-case HTTP_PROXY alone", {{"HTTP_PROXY", "h1"}}, "h1"},
        {"http_proxy alone serves https too", {{"http_proxy", "h2"}}, "h2"},
        {"unparsable values are skipped",
         {{"ALL_PROXY", "https://bad"}, {"all_proxy", ""}, {"HTTPS_PROXY", "x:y:z"}, {"http_proxy", "h2:81"}},
         "h2"},
        {"only unparsable values", {{"ALL_PROXY", "bad:port"}, {"http_proxy", "ftp://h"}}, std::nullopt},
        {"other names are ignored",
         {{"Http_Proxy", "x"}, {"no_proxy", "*"}, {"SOCKS_PROXY", "s"}},
         std::nullopt},
    };
    for (const auto& c : cases) {
        const auto chosen = select_proxy([&](std::string_view name) -> std::optional<std::string> {
            const auto found = c.environment.find(std::string(name));
            if (found == c.environment.end()) {
                return std::nullopt;
            }
            return found->second;
        });
        ASSERT_EQ(chosen.has_value(), c.expected_host.has_value()) << c.what;
        if (chosen) {
            EXPECT_EQ(chosen->host, *c.expected_host) << c.what;
        }
    }
}

}  // namespace
}  // namespace poller
