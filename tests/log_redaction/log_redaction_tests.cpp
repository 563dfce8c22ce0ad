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
        Reply{500, {}, "{\"error\": \"bad token " + TOKEN.substr(0, TOKEN.size() - 1) + "\"}"},
        Reply{500, {}, std::string(300, 'x') + TOKEN},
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
    EXPECT_EQ(text.find("0123456789"), std::string::npos) << "no tail of the token either";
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

TEST(RedactSecret, MasksEveryRunOfTwelveCharactersOfTheToken) {
    const std::string token = "abcdefghijklmnopqrstuvwxyz";
    const struct {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"the token without its last character", "t=" + token.substr(0, 25) + ";", "t=[redacted];"},
        {"the token without its first character", token.substr(1), "[redacted]"},
        {"a middle run of twelve", "<" + token.substr(7, 12) + ">", "<[redacted]>"},
        {"eleven characters are not a run", token.substr(0, 11), token.substr(0, 11)},
        {"two pieces around a stray character", token.substr(0, 13) + "#" + token.substr(13),
         "[redacted]#[redacted]"},
        {"a repeated piece", token.substr(0, 12) + token.substr(0, 12), "[redacted][redacted]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(poller::redact_secret(c.text, token), c.expected) << c.name;
    }
}

TEST(ServerTextForLog, CutsToTwoHundredCharactersThenMasks) {
    const std::string token(40, 'k');
    EXPECT_EQ(poller::server_text_for_log(std::string(250, 'a'), token), std::string(200, 'a') + "...");
    EXPECT_EQ(poller::server_text_for_log(std::string(190, 'a') + token + "zzz", token),
              std::string(190, 'a') + "[redacted]...")
        << "the part of the token before the cut is masked too";
    // Characters, not bytes: 200 two-byte letters are kept whole.
    std::string umlauts;
    for (int i = 0; i < 201; ++i) {
        umlauts += "\xC3\xBC";
    }
    EXPECT_EQ(poller::server_text_for_log(umlauts, token), umlauts.substr(0, 400) + "...");
}

TEST(UrlForLog, DropsTheUserAndPassword) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://user:pass@127.0.0.1:8443/base", "https://127.0.0.1:8443/base"},
        {"https://user@localhost", "https://localhost"},
        {"https://127.0.0.1:8443/a@b", "https://127.0.0.1:8443/a@b"},
        {"https://localhost?x=a@b", "https://localhost?x=a@b"},
        {"C:/certs/ca.pem", "C:/certs/ca.pem"},
    };
    for (const auto& [url, expected] : cases) {
        EXPECT_EQ(poller::url_for_log(url), expected) << url;
    }
}

}  // namespace
