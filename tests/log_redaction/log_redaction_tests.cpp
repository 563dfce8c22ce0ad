// Every failure path of the fetchers and the credential readers, with the diagnostic log on and
// servers that echo the token back wherever they can: the token must never reach the log.

#include <gtest/gtest.h>

#include "accounts/token_refresh.hpp"
#include "fake_tools.hpp"
#include "log_capture.hpp"
#include "poller/claude_usage.hpp"
#include "poller/codex_usage.hpp"
#include "poller/messages_fallback.hpp"
#include "poller/redaction.hpp"
#include "scripted_server.hpp"
#include "support/temp_folder.hpp"

namespace {

using test_http::Reply;

const std::string TOKEN = "sk-ant-oat01-SECRET-TOKEN-0123456789";

// Answers that carry the token in every place a server could put it.
std::vector<Reply> hostile_replies() {
    Reply stalled{200, {}, "{\"five_hour\": {\"utilization\": 1, \"resets_at\": \"" + TOKEN + "\"}}"};
    stalled.stall_after = 20;
    return {
        Reply{500, {{"X-Echo", TOKEN}}, "{\"error\": \"bad token " + TOKEN + "\"}"},
        Reply{200, {}, "\"" + TOKEN},  // an unterminated string: the parser quotes what it read
        Reply{200,
              {},
              "{\"limits\": [{\"kind\": \"weekly_scoped\", \"scope\": {\"model\": {\"display_name\": \"" +
                  TOKEN + "\"}}}], \"five_hour\": null}"},
        Reply{200, {}, "{\"rate_limit\": {\"primary_window\": {\"used_percent\": \"" + TOKEN + "\"}}}"},
        Reply{401, {{"WWW-Authenticate", "Bearer " + TOKEN}}, TOKEN},
        stalled,
        Reply{429, {{"Retry-After", TOKEN}}, TOKEN},
    };
}

TEST(LogRedaction, NoFailurePathWritesTheToken) {
    const test_fakes::LogCapture log;
    const auto replies = hostile_replies();
    test_fakes::ScriptedServer server;
    server.script("GET", "/api/oauth/usage", replies);
    server.script("GET", "/backend-api/wham/usage", replies);
    server.script("POST", "/v1/messages", std::vector<Reply>(2 * replies.size(), Reply{401, {}, TOKEN}));
    server.start();

    poller::WeeklyScopedCache cache;
    poller::UsageCooldowns cooldowns;
    poller::ClaudeFetchContext claude;
    claude.token = [](const std::filesystem::path&) { return std::optional<std::string>(TOKEN); };
    claude.endpoints = server.endpoints();
    claude.cache = &cache;
    claude.cooldowns = &cooldowns;
    for (std::size_t i = 0; i < replies.size(); ++i) {
        (void)poller::fetch_claude_usage("C:/Users/a/.claude", claude);
        (void)poller::fetch_codex_usage(TOKEN, TOKEN, server.endpoints());
    }
    (void)poller::fetch_usage_from_messages(TOKEN, test_fakes::unreachable_endpoints());
    (void)poller::fetch_codex_usage(TOKEN, std::nullopt, test_fakes::unreachable_endpoints());
    claude.endpoints = test_fakes::unreachable_endpoints();
    (void)poller::fetch_claude_usage("C:/Users/a/.claude", claude);

    // Credentials that cannot be renewed, with the token in the file.
    test_support::TempFolder folder;
    test_support::write_text(folder / ".credentials.json",
                             "{\"claudeAiOauth\": {\"accessToken\": \"" + TOKEN + "\", \"expiresAt\": 1}}");
    test_support::write_text(folder / "fake-tool-scenario.json", R"({"skip_rewrite": true})");
    (void)accounts::resolve_claude_credentials(folder.path(), test_tools::fake_tool_session());
    auto missing_tool = test_tools::fake_tool_session(folder / "missing-tool");
    missing_tool.refresh_limit = nullptr;  // the unhelpful refresh above would hold this one back
    (void)accounts::resolve_claude_credentials(folder.path(), missing_tool);

    const std::string text = log.text();
    EXPECT_EQ(text.find(TOKEN), std::string::npos) << text;
    EXPECT_EQ(text.find("SECRET-TOKEN"), std::string::npos);
    // The paths really ran with logging on.
    for (const char* expected :
         {"usage endpoint status 500; falling back to Messages API (model bars lost)",
          "usage endpoint returned non-JSON; falling back to Messages API",
          "usage endpoint returned auth error status 401; re-login required",
          "messages endpoint returned auth error status 401; re-login required",
          "usage endpoint and Messages API fallback both failed", "Codex usage endpoint request failed: ",
          "unable to parse Codex usage response: Failed to read JSON: ",
          "Codex usage endpoint returned auth error status 401; refresh required",
          "still expired after refresh attempt",
          "unable to spawn Windows Claude token refresh: ", "[redacted]"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }
}

TEST(RedactSecret, ReplacesEveryOccurrence) {
    EXPECT_EQ(poller::redact_secret("a tok b tok", "tok"), "a [redacted] b [redacted]");
    EXPECT_EQ(poller::redact_secret("toktok", "tok"), "[redacted][redacted]");
    EXPECT_EQ(poller::redact_secret("nothing", ""), "nothing");
    EXPECT_EQ(poller::redact_secret("[redacted]", "redacted"), "[[redacted]]");
}

}  // namespace
