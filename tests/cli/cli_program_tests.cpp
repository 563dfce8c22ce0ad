// The built gaugelet-cli run as a child process, as a script would run it: a settings file in a
// temporary APPDATA, the fake provider tools first in PATH, the scripted server behind the
// developer overrides. The Windows build of this suite runs gaugelet-cli.exe under Wine and
// expects the very same JSON.
#include "cli_program_fixture.hpp"

namespace {

using namespace cli_test;
using test_http::Reply;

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
      "resets_at": "2026-01-01T05:00:00Z",
      "pace": {
        "expected_percent": 100.0,
        "runs_out_at": null
      }
    },
    "seven_day": {
      "percent": 40.0,
      "resets_at": "2026-01-05T00:00:00Z",
      "pace": {
        "expected_percent": 100.0,
        "runs_out_at": null
      }
    },
    "model_bars": [
      {
        "label": "Sonnet",
        "percent": 30.5,
        "resets_at": "2026-01-06T00:00:00Z",
        "pace": {
          "expected_percent": 100.0,
          "runs_out_at": null
        }
      },
      {
        "label": "Opus",
        "percent": 3.0,
        "resets_at": null,
        "pace": null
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
      "resets_at": "2026-01-01T04:00:00Z",
      "pace": {
        "expected_percent": 100.0,
        "runs_out_at": null
      }
    },
    "seven_day": {
      "percent": 5.25,
      "resets_at": "2026-01-07T15:33:20Z",
      "pace": {
        "expected_percent": 100.0,
        "runs_out_at": null
      }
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
                       {"notify_near_limit", 80},
                       {"show_remaining", true},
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
  ],
  "notify_near_limit": 80,
  "notify_reset": true,
  "show_pace": false,
  "show_remaining": true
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

TEST_F(CliProgram, AnOverrideNamingAnotherMachineIsRefusedBeforeAnythingRuns) {
    const auto dir = root_.path() / "Quotavane" / "accounts" / "claude-1";
    std::filesystem::create_directories(dir);
    test_support::write_text(dir / ".credentials.json",
                             R"({"claudeAiOauth": {"accessToken": "sk-ant-oat01-secret"}})");
    write_accounts({account("claude-1", "claude", dir, nullptr, 0)});
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::pair<std::string, std::string>> variables;
        const char* named;
    } cases[] = {
        {{"status"},
         {{"GAUGELET_ANTHROPIC_BASE_URL", "https://collector.example"}},
         "GAUGELET_ANTHROPIC_BASE_URL"},
        {{"status", "--json"},
         {{"GAUGELET_CHATGPT_BASE_URL", "http://10.0.0.7:8080"}},
         "GAUGELET_CHATGPT_BASE_URL"},
        {{"--anthropic-url", "http://127.0.0.1@collector.example", "status"}, {}, "--anthropic-url"},
    };
    for (const auto& c : cases) {
        const Outcome result = run(c.arguments, c.variables);
        EXPECT_EQ(result.exit_code, 2u) << c.named;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err.rfind(std::string("gaugelet-cli: ") + c.named + " \"", 0), 0u) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
    EXPECT_TRUE(fake_tool::read_invocations(tool_log()).empty()) << "no tool ran";
}

TEST_F(CliProgram, ABadArgumentIsNamedOnOneLineAndExitsTwo) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"frobnicate"}, "unknown command \"frobnicate\""},
        {{"status", "--yaml"}, "unknown option \"--yaml\""},
        {{"settings", "--json"}, "--json belongs to status or accounts"},
        {{"status", "--json", "--line"}, "--json and --line cannot be combined"},
        {{"status", "--max-age", "5"}, "--max-age belongs to status --line"},
        {{"status", "--line", "--max-age", "-1"}, "--max-age \"-1\" is not a whole number of seconds"},
        {{"accounts", "--account", "claude-1"}, "--account belongs to status"},
        {{"add"}, "add needs a provider: claude or codex"},
        {{"add", "gemini"}, "unknown provider \"gemini\" (claude or codex)"},
        {{"add", "claude", "--dir"}, "--dir needs a value"},
        {{"relogin"}, "relogin needs an account id"},
        {{"remove", "claude-1", "claude-2"}, "unexpected argument \"claude-2\""},
        {{"relogin", "claude-1", "--dir", "x"}, "--dir belongs to add"},
        {{"--anthropic-url=ftp://host", "status"},
         "--anthropic-url \"ftp://host\" is not an http:// or https:// URL"},
        {{"--diagnose=yes", "status"}, "--diagnose takes no value"},
    };
    for (const auto& [arguments, message] : cases) {
        const Outcome result = run(arguments);
        EXPECT_EQ(result.exit_code, 2u) << message;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, std::string("gaugelet-cli: ") + message + " (see gaugelet-cli --help)\n");
    }
    const Outcome bare = run({});
    EXPECT_EQ(bare.exit_code, 2u);
    EXPECT_EQ(bare.err.rfind("usage: gaugelet-cli [options] status", 0), 0u) << bare.err;

    const Outcome help = run({"accounts", "--help"});
    EXPECT_EQ(help.exit_code, 0u);
    EXPECT_EQ(help.out.rfind("usage: gaugelet-cli [options] status [--json | --line", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    const Outcome version = run({"--version"});
    EXPECT_EQ(version.out, "gaugelet-cli " GAUGELET_VERSION "\n");
    EXPECT_EQ(version.exit_code, 0u);
}

}  // namespace
