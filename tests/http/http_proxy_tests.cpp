// HTTPS through real proxies started for the test: tinyproxy (CONNECT) and microsocks (SOCKS5),
// chosen by our rule from the variables, and never by libcurl's own reading of them.
#include <gtest/gtest.h>

#include <map>

#include "http_test_server.hpp"
#include "local_proxy.hpp"
#include "platform/environment.hpp"
#include "poller/http_client.hpp"
#include "support/temp_folder.hpp"
#include "test_certificates.hpp"

namespace poller {
namespace {

using test_http::LocalProxy;
using test_http::Reply;
using test_http::SeenRequest;
using test_http::TestServer;
using Environment = std::map<std::string, std::string>;

// Sets process variables for one test and puts the old values back.
class ScopedEnvironment {
  public:
    explicit ScopedEnvironment(const std::map<std::string, std::optional<std::string>>& values) {
        for (const auto& [name, value] : values) {
            saved_.emplace(name, platform::get_env(name));
            platform::set_env(name, value);
        }
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) {
            platform::set_env(name, value);
        }
    }

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

class ProxyTest : public testing::Test {
  protected:
    void SetUp() override {
        server_.route("GET", "/backend-api/wham/usage", [](const SeenRequest&) {
            return Reply{200, {}, "{}"};
        });
        server_.start();
    }

    HttpSettings settings(Environment environment) const {
        HttpSettings settings;
        settings.ca_file = certificates_.ca_file;
        settings.deadline = std::chrono::seconds(20);
        settings.environment = [environment](std::string_view name) -> std::optional<std::string> {
            const auto found = environment.find(std::string(name));
            if (found == environment.end()) {
                return std::nullopt;
            }
            return found->second;
        };
        return settings;
    }

    HttpResult fetch(HttpSettings with) const {
        auto client = make_http_client(std::move(with));
        if (!client) {
            return TransportError{"no client"};
        }
        return client->send({"GET", url(), {{"Authorization", "Bearer t"}}, {}});
    }

    std::string url() const { return server_.url("/backend-api/wham/usage"); }
    // A proxy address where nothing listens.
    static std::string dead_proxy() {
        return "http://127.0.0.1:" + std::to_string(test_http::free_loopback_port());
    }
    std::string tunnel_line() const { return "CONNECT 127.0.0.1:" + std::to_string(server_.port()); }

    test_support::TempFolder folder_{"gaugelet-proxy"};
    test_http::TestCertificates certificates_ = test_http::make_test_certificates(folder_.path());
    TestServer server_{certificates_.server};
};

TEST_F(ProxyTest, HttpProxyAloneCarriesHttpsThroughConnect) {
    LocalProxy proxy(LocalProxy::Kind::Tinyproxy, folder_.path());
    const HttpResult result = fetch(settings({{"http_proxy", proxy.address()}}));
    ASSERT_TRUE(std::holds_alternative<HttpResponse>(result)) << error_text(result);
    EXPECT_NE(proxy.output().find(tunnel_line()), std::string::npos) << proxy.output();
}

TEST_F(ProxyTest, VariablesAreConsultedInOrderWhateverTheirCase) {
    LocalProxy proxy(LocalProxy::Kind::Tinyproxy, folder_.path());
    const std::string dead = dead_proxy();
    for (std::size_t chosen = 0; chosen < PROXY_VARIABLES.size(); ++chosen) {
        // The chosen variable names the live proxy and every later one a dead proxy ...
        Environment live_first;
        for (std::size_t i = chosen; i < PROXY_VARIABLES.size(); ++i) {
            live_first[std::string(PROXY_VARIABLES[i])] = i == chosen ? proxy.address() : dead;
        }
        const HttpResult through = fetch(settings(live_first));
        EXPECT_TRUE(std::holds_alternative<HttpResponse>(through))
            << PROXY_VARIABLES[chosen] << ": " << error_text(through);
        // ... and the other way round it must fail, so the chosen one really decided.
        Environment dead_first;
        for (std::size_t i = chosen; i < PROXY_VARIABLES.size(); ++i) {
            dead_first[std::string(PROXY_VARIABLES[i])] = i == chosen ? dead : proxy.address();
        }
        EXPECT_TRUE(std::holds_alternative<TransportError>(fetch(settings(dead_first))))
            << PROXY_VARIABLES[chosen];
    }
}

TEST_F(ProxyTest, AnUnparsableValueIsSkipped) {
    LocalProxy proxy(LocalProxy::Kind::Tinyproxy, folder_.path());
    const Environment environment = {{"ALL_PROXY", "https://127.0.0.1:1"},
                                     {"all_proxy", "127.0.0.1:notaport"},
                                     {"HTTPS_PROXY", proxy.address()}};
    auto client = make_http_client(settings(environment));
    ASSERT_TRUE(client);
    ASSERT_TRUE(client->proxy());
    EXPECT_EQ(client->proxy()->port, proxy.port());
    const HttpResult result = client->send({"GET", url(), {}, {}});
    ASSERT_TRUE(std::holds_alternative<HttpResponse>(result)) << error_text(result);
    EXPECT_NE(proxy.output().find(tunnel_line()), std::string::npos);
}

TEST_F(ProxyTest, ProxyCredentialsAreSentToTheProxy) {
    LocalProxy proxy(LocalProxy::Kind::Tinyproxy, folder_.path(), "alice s3cret");
    const std::string with_user = "http://alice:s3cret@127.0.0.1:" + std::to_string(proxy.port());
    const HttpResult allowed = fetch(settings({{"HTTPS_PROXY", with_user}}));
    EXPECT_TRUE(std::holds_alternative<HttpResponse>(allowed)) << error_text(allowed);
    const HttpResult refused = fetch(settings({{"HTTPS_PROXY", proxy.address()}}));
    ASSERT_TRUE(std::holds_alternative<TransportError>(refused));
    EXPECT_EQ(error_text(refused).find("s3cret"), std::string::npos);
}

TEST_F(ProxyTest, Socks5CarriesHttps) {
    LocalProxy proxy(LocalProxy::Kind::Microsocks, folder_.path());
    const std::string port = std::to_string(proxy.port());
    for (const std::string& address : {"socks5://127.0.0.1:" + port, "socks://127.0.0.1:" + port}) {
        const HttpResult result = fetch(settings({{"all_proxy", address}}));
        EXPECT_TRUE(std::holds_alternative<HttpResponse>(result)) << address << ": " << error_text(result);
    }
    EXPECT_NE(proxy.output().find("connected to 127.0.0.1:" + std::to_string(server_.port())),
              std::string::npos)
        << proxy.output();
}

TEST_F(ProxyTest, ADeadProxyIsATransportError) {
    const std::string port = std::to_string(test_http::free_loopback_port());
    for (const std::string& address : {"http://127.0.0.1:" + port, "socks5://127.0.0.1:" + port}) {
        const HttpResult result = fetch(settings({{"HTTPS_PROXY", address}}));
        EXPECT_TRUE(std::holds_alternative<TransportError>(result)) << address;
    }
}

TEST_F(ProxyTest, LibcurlNeverReadsTheVariablesItself) {
    LocalProxy proxy(LocalProxy::Kind::Tinyproxy, folder_.path());
    const std::string dead = dead_proxy();
    {
        // Dead proxies in the process environment, none in ours: the request goes direct.
        ScopedEnvironment environment({{"http_proxy", dead},
                                       {"https_proxy", dead},
                                       {"HTTPS_PROXY", dead},
                                       {"ALL_PROXY", dead},
                                       {"all_proxy", dead}});
        const HttpResult direct = fetch(settings({}));
        EXPECT_TRUE(std::holds_alternative<HttpResponse>(direct)) << error_text(direct);
    }
    {
        // no_proxy is not part of our rule: the chosen proxy serves every host.
        ScopedEnvironment environment({{"NO_PROXY", "*"}, {"no_proxy", "127.0.0.1"}});
        EXPECT_TRUE(std::holds_alternative<TransportError>(fetch(settings({{"HTTPS_PROXY", dead}}))));
    }
}

TEST_F(ProxyTest, TheProcessEnvironmentIsReadWhenNoneIsInjected) {
    LocalProxy proxy(LocalProxy::Kind::Tinyproxy, folder_.path());
    ScopedEnvironment environment({{"ALL_PROXY", std::nullopt},
                                   {"all_proxy", std::nullopt},
                                   {"HTTPS_PROXY", std::nullopt},
                                   {"https_proxy", std::nullopt},
                                   {"HTTP_PROXY", "not a proxy"},
                                   {"http_proxy", proxy.address()}});
    HttpSettings with = settings({});
    with.environment = nullptr;
    const HttpResult result = fetch(std::move(with));
    ASSERT_TRUE(std::holds_alternative<HttpResponse>(result)) << error_text(result);
    EXPECT_NE(proxy.output().find(tunnel_line()), std::string::npos);
}

}  // namespace
}  // namespace poller
