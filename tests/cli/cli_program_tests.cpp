// The built gaugelet-cli run as a child process, as a script would run it: a settings file in a
// temporary APPDATA, the fake provider tools first in PATH, the scripted server behind the
// developer overrides. The Windows build of this suite runs gaugelet-cli.exe under Wine and
// expects the very same JSON.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "accounts/login.hpp"
#include "fake_tool_support.hpp"
#include "fake_tools.hpp"
#include "platform/environment.hpp"
#include "platform/process.hpp"
#include "scripted_server.hpp"
#include "support/temp_folder.hpp"
#include "text/path_text.hpp"

namespace {

using test_http::Reply;
using test_support::write_text;

constexpr const char* CLAUDE_USAGE = "/api/oauth/usage";
constexpr const char* CODEX_USAGE = "/backend-api/wham/usage";
constexpr const char* MESSAGES = "/v1/messages";

const char* const LIMITS_BODY = R"({
  "five_hour": {"utilization": 12.5, "resets_at": "2026-01-01T05:00:00Z"},
  "seven_day": {"utilization": 40, "resets_at": "2026-01-05T00:00:00Z"},
  "limits": [{"kind": "weekly_scoped", "percent": 30.5, "resets_at": "2026-01-06T00:00:00Z",
              "scope": {"model": {"display_name": "Sonnet"}}},
             {"kind": "weekly_scoped", "percent": 3, "scope": {"model": {"display_name": "Opus"}}}]})";
const char* const CODEX_BODY = R"({"rate_limit": {
  "primary_window": {"used_percent": 55, "reset_at": 1767240000},
  "secondary_window": {"used_percent": 5.25, "reset_at": 1767800000}}})";

std::filesystem::path cli_program() {
    std::string path = GAUGELET_CLI_PROGRAM;
#ifdef _WIN32
    // The cross build knows its folders by their POSIX paths; Wine shows them on drive Z:.
    if (!path.empty() && path[0] == '/') {
        path = "Z:" + path;
    }
    for (char& c : path) {
        c = c == '/' ? '\\' : c;
    }
#endif
    return test_support::utf8_path(path);
}

std::string utf8(const std::filesystem::path& path) {
    return text::path_to_utf8(path).value();
}

struct Outcome {
    std::uint32_t exit_code = 0;
    std::string out;
    std::string err;
};

class CliProgram : public ::testing::Test {
  protected:
    std::filesystem::path settings_file() const { return root_.path() / "Quotavane" / "settings.json"; }

    void write_settings(const std::string& text) const {
        std::filesystem::create_directories(settings_file().parent_path());
        write_text(settings_file(), text);
    }

    // A settings file holding these accounts, with the language fixed so the texts are too.
    void write_accounts(const std::vector<nlohmann::json>& accounts, const char* language = "en") const {
        write_settings(
            nlohmann::json{{"language", language}, {"accounts", nlohmann::json(accounts)}}.dump(2));
    }

    std::filesystem::path claude_account(const char* id, const char* email) const {
        const auto dir = root_.path() / "Quotavane" / "accounts" / id;
        std::filesystem::create_directories(dir);
        write_text(dir / ".credentials.json",
                   std::string(R"({"claudeAiOauth": {"accessToken": "sk-ant-oat01-)") + id +
                       R"(", "expiresAt": 9999999999999}})");
        write_text(dir / ".claude.json",
                   std::string(R"({"oauthAccount": {"emailAddress": ")") + email + "\"}}");
        return dir;
    }

    std::filesystem::path codex_account(const char* id, const char* email) const {
        const auto dir = root_.path() / "Quotavane" / "accounts" / id;
        std::filesystem::create_directories(dir);
        write_text(dir / "fake-tool-scenario.json", std::string(R"({"email": ")") + email + "\"}");
        EXPECT_TRUE(accounts::login(accounts::Provider::Codex, dir, test_tools::fake_tool_session()));
        return dir;
    }

    static nlohmann::json account(const char* id, const char* provider, const std::filesystem::path& dir,
                                  const nlohmann::json& email, int order) {
        return {{"id", id}, {"provider", provider}, {"dir", utf8(dir)}, {"email", email}, {"order", order}};
    }

    Outcome run(std::vector<std::string> arguments,
                const std::vector<std::pair<std::string, std::string>>& variables = {}) {
        platform::ChildCommand command;
        command.program = utf8(cli_program());
        command.arguments = std::move(arguments);
        command.standard_input = platform::StdioMode::Discard;
        command.standard_output = platform::StdioMode::Capture;
        command.standard_error = platform::StdioMode::Capture;
        command.set_env("APPDATA", utf8(root_.path()));
#ifdef _WIN32
        constexpr const char* separator = ";";
#else
        constexpr const char* separator = ":";
#endif
        command.set_env(
            "PATH", utf8(fake_tool::tool_directory()) + separator + platform::get_env("PATH").value_or(""));
        for (const char* proxy :
             {"ALL_PROXY", "HTTPS_PROXY", "HTTP_PROXY", "all_proxy", "https_proxy", "http_proxy"}) {
            command.remove_env(proxy);
        }
        command.remove_env("GAUGELET_FAKE_TOOL_LOG");
        if (started_) {
            const auto endpoints = server_.endpoints();
            command.set_env("GAUGELET_ANTHROPIC_BASE_URL", endpoints.anthropic);
            command.set_env("GAUGELET_CHATGPT_BASE_URL", endpoints.chatgpt + "/");
            if (endpoints.http.ca_file) {
                command.set_env("GAUGELET_CA_FILE", utf8(*endpoints.http.ca_file));
            }
        } else {
            // Nothing may be asked of the real hosts: point both at a port where nothing listens.
            command.set_env("GAUGELET_ANTHROPIC_BASE_URL", "http://127.0.0.1:9");
            command.set_env("GAUGELET_CHATGPT_BASE_URL", "http://127.0.0.1:9");
        }
        for (const auto& [name, value] : variables) {
            command.set_env(name, value);
        }
        const auto output = platform::run_with_timeout(command, std::chrono::seconds(120));
        EXPECT_TRUE(output) << "gaugelet-cli did not finish";
        if (!output) {
            return {};
        }
        return {output->exit_code, output->standard_output, output->standard_error};
    }

    void start_server() {
        server_.start();
        started_ = true;
    }

    test_support::TempFolder root_{"Zo\xC3\xAB-cli"};
    test_fakes::ScriptedServer server_;
    bool started_ = false;
};

TEST_F(CliProgram, StatusJsonListsEveryAccountAndExitsThreeWhenOneFailed) {
    const auto claude = claude_account("claude-1", "one@example.com");
    const auto codex = codex_account("codex-1", "three@example.com");
    const auto broken = root_.path() / "Quotavane" / "accounts" / "codex-2";  // never signed in
    std::filesystem::create_directories(broken);
    write_accounts({account("claude-1", "claude", claude, "stored@example.com", 0),
                    account("codex-1", "codex", codex, nullptr, 1),
                    account("codex-2", "codex", broken, "old@example.com", 2)});
    server_.script("GET", CLAUDE_USAGE, {Reply{200, {}, LIMITS_BODY}});
    server_.script("GET", CODEX_USAGE, {Reply{200, {}, CODEX_BODY}});
    start_server();

    const Outcome result = run({"status", "--json"});
    EXPECT_EQ(result.out, R"([
  {
    "account_id": "claude-1",
    "provider": "claude",
    "label": "one@example.com",
    "ok": true,
    "five_hour": {
      "percent": 12.5,
      "resets_at": "2026-01-01T05:00:00Z"
    },
    "seven_day": {
      "percent": 40.0,
      "resets_at": "2026-01-05T00:00:00Z"
    },
    "model_bars": [
      {
        "label": "Sonnet",
        "percent": 30.5,
        "resets_at": "2026-01-06T00:00:00Z"
      },
      {
        "label": "Opus",
        "percent": 3.0,
        "resets_at": null
      }
    ]
  },
  {
    "account_id": "codex-1",
    "provider": "codex",
    "label": "three@example.com",
    "ok": true,
    "five_hour": {
      "percent": 55.0,
      "resets_at": "2026-01-01T04:00:00Z"
    },
    "seven_day": {
      "percent": 5.25,
      "resets_at": "2026-01-07T15:33:20Z"
    },
    "model_bars": []
  },
  {
    "account_id": "codex-2",
    "provider": "codex",
    "label": "old@example.com",
    "ok": false,
    "five_hour": null,
    "seven_day": null,
    "model_bars": []
  }
]
)");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_code, 3u);
    // The token of the account's own directory went to the overridden host.
    const auto requests = server_.requests(CLAUDE_USAGE);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer sk-ant-oat01-claude-1");
    EXPECT_EQ(server_.requests(CODEX_USAGE).size(), 1u);
    EXPECT_TRUE(server_.requests(MESSAGES).empty());
}

TEST_F(CliProgram, StatusTextUsesTheValueTextsOfTheSettingsLanguageAndExitsZero) {
    const auto claude = claude_account("claude-1", "one@example.com");
    write_accounts({account("claude-1", "claude", claude, nullptr, 0)}, "de");
    // Resets long past, so the texts do not depend on the clock or the time zone.
    server_.script("GET", CLAUDE_USAGE, {Reply{200, {}, R"({
  "five_hour": {"utilization": 37.4, "resets_at": "2020-01-01T05:00:00Z"},
  "seven_day": {"utilization": 80, "resets_at": "2020-01-05T00:00:00Z"},
  "limits": [{"kind": "weekly_scoped", "percent": 2.5, "resets_at": "2020-01-06T00:00:00Z",
              "scope": {"model": {"display_name": "Opus"}}}]})"}});
    start_server();

    const Outcome result = run({"status"});
    EXPECT_EQ(result.out,
              "Claude Code \xC2\xB7 one@example.com\n"
              "  5h    37% \xC2\xB7 jetzt\n"
              "  7d    80% \xC2\xB7 jetzt\n"
              "  Opus  2% \xC2\xB7 jetzt\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_code, 0u);
}

TEST_F(CliProgram, StatusWithoutAnAccountThatCanBeReadSaysUnavailable) {
    const auto broken = root_.path() / "Quotavane" / "accounts" / "claude-1";
    std::filesystem::create_directories(broken);  // no credentials: nothing is asked of a server
    write_accounts({account("claude-1", "claude", broken, nullptr, 0)});

    const Outcome result = run({"status"});
    EXPECT_EQ(result.out, "Claude Code \xC2\xB7 claude-1\n  (unavailable)\n");
    EXPECT_EQ(result.exit_code, 3u);
}

TEST_F(CliProgram, SettingsPrintsTheFileInTheFormTheProgramSaves) {
    const auto dir = root_.path() / "Quotavane" / "accounts" / "claude-1";
    write_settings(
        nlohmann::json{{"poll_interval_ms", 5000},
                       {"language", "de-DE"},
                       {"panel_theme", {{"win11-fluent", nullptr}}},
                       {"display_mode", "corner-hover"},
                       {"something_newer", {1, 2}},
                       {"accounts", nlohmann::json::array({account("claude-1", "claude", dir, nullptr, 0)})}}
            .dump());

    const Outcome result = run({"settings"});
    const std::string dir_json = nlohmann::json(utf8(dir)).dump();
    EXPECT_EQ(result.out, R"({
  "tray_offset": 0,
  "poll_interval_ms": 60000,
  "language": "de",
  "widget_visible": true,
  "panel_theme": "win11-fluent",
  "tray_metric": "both",
  "panel_on_tray_hover": true,
  "panel_on_corner_hover": true,
  "pinned": false,
  "hot_corner": "top-left",
  "panel_layout": "columns",
  "accounts": [
    {
      "id": "claude-1",
      "provider": "claude",
      "dir": )" + dir_json + R"(,
      "email": null,
      "order": 0
    }
  ]
}
)");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_code, 0u);
}

TEST_F(CliProgram, AnInvalidSettingsFileIsNamedWithItsPositionAndNothingIsPolled) {
    struct Case {
        const char* text;
        const char* where;  // after the file name
    };
    const Case cases[] = {
        {"{\n  \"pinned\": true,\n  \"pinned\": false\n}", ":3:11: repeated key \"pinned\""},
        {"{\"panel_theme\": \"Hybrid-Dark\"}", ": unknown panel theme \"Hybrid-Dark\""},
        {"{\"poll_interval_ms\": -1}", ": poll_interval_ms must be an unsigned 32-bit integer"},
    };
    start_server();
    for (const auto& c : cases) {
        write_settings(c.text);
        const std::string expected_err =
            utf8(settings_file()) + c.where +
            "\ngaugelet runs on the default settings, with no accounts, until the "
            "file is fixed\n";
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"settings"}, std::vector<std::string>{"status", "--json"}}) {
            const Outcome result = run(command);
            EXPECT_EQ(result.err, expected_err) << c.text;
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.exit_code, 1u);
        }
    }
    EXPECT_TRUE(server_.requests(CLAUDE_USAGE).empty());
    EXPECT_TRUE(server_.requests(CODEX_USAGE).empty());
}

TEST_F(CliProgram, WithoutASettingsFileThereAreTheDefaultsAndNoAccounts) {
    const Outcome settings = run({"settings"});
    EXPECT_EQ(settings.exit_code, 0u);
    EXPECT_NE(settings.out.find("\"poll_interval_ms\": 60000,\n"), std::string::npos) << settings.out;
    EXPECT_EQ(settings.out.find("accounts"), std::string::npos);

    const Outcome json = run({"status", "--json"});
    EXPECT_EQ(json.out, "[]\n");
    EXPECT_EQ(json.exit_code, 0u);
    const Outcome status = run({"status"});
    EXPECT_EQ(status.out, "");
    EXPECT_EQ(status.err, "no accounts in " + utf8(settings_file()) + "\n");
    EXPECT_EQ(status.exit_code, 0u);
}

TEST_F(CliProgram, DiagnoseWritesItsOwnLogBesideTheTrayProgramsOne) {
    const auto broken = root_.path() / "Quotavane" / "accounts" / "claude-1";
    std::filesystem::create_directories(broken);
    write_accounts({account("claude-1", "claude", broken, nullptr, 0)});
    const test_support::TempFolder temp("cli-temp");
    const std::string folder = utf8(temp.path());

    const Outcome result =
        run({"--diagnose", "status"}, {{"TMPDIR", folder}, {"TMP", folder}, {"TEMP", folder}});
    EXPECT_EQ(result.exit_code, 3u);
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "gaugelet.log"));
    const std::string log = test_support::read_text(temp.path() / "gaugelet-cli.log");
    EXPECT_NE(log.find("] gaugelet-cli status\n"), std::string::npos) << log;
    EXPECT_NE(log.find("] developer override GAUGELET_ANTHROPIC_BASE_URL=http://127.0.0.1:9\n"),
              std::string::npos)
        << log;
}

TEST_F(CliProgram, UsageMistakesPrintTheUsageOnStandardErrorAndExitTwo) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{}, "no command given"},
        {{"frobnicate"}, "unknown command \"frobnicate\""},
        {{"status", "--yaml"}, "unknown option \"--yaml\""},
        {{"settings", "--json"}, "--json belongs to status"},
    };
    for (const auto& [arguments, message] : cases) {
        const Outcome result = run(arguments);
        EXPECT_EQ(result.exit_code, 2u) << message;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err.rfind(std::string("gaugelet-cli: ") + message + "\n\nusage: gaugelet-cli", 0),
                  0u)
            << result.err;
    }
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.exit_code, 0u);
    EXPECT_EQ(help.out.rfind("usage: gaugelet-cli [--diagnose] status [--json]\n", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
}

}  // namespace
