#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "accounts/account_operations.hpp"
#include "accounts/claude_credentials.hpp"
#include "accounts/codex_credentials.hpp"
#include "accounts/login.hpp"
#include "fake_tool_support.hpp"
#include "fake_tools.hpp"
#include "log_capture.hpp"
#include "platform/file_io.hpp"
#include "poller/poll_cycle.hpp"
#include "poller/poll_scheduler.hpp"
#include "provider_answers.hpp"
#include "scripted_server.hpp"
#include "support/manual_clock.hpp"
#include "support/temp_folder.hpp"
#include "text/debug_text.hpp"
#include "text/path_text.hpp"

namespace {

using accounts::Account;
using accounts::Provider;
using poller::ModelBar;
using poller::UsageBar;
using poller::UsageData;
using poller::UsageSnapshot;
using test_http::Reply;
using test_support::write_text;

constexpr platform::FileTime at(std::int64_t unix_seconds) {
    return platform::file_time_from_unix_seconds(unix_seconds);
}
platform::FileTime fixed_now() {
    return at(1767225600);
}  // 2026-01-01T00:00:00Z

constexpr const char* CLAUDE_USAGE = "/api/oauth/usage";
constexpr const char* CODEX_USAGE = "/backend-api/wham/usage";
constexpr const char* MESSAGES = "/v1/messages";

const char* const LIMITS_BODY = R"({
  "five_hour": {"utilization": 12.5, "resets_at": "2026-01-01T05:00:00Z"},
  "seven_day": {"utilization": 40, "resets_at": "2026-01-05T00:00:00Z"},
  "limits": [{"kind": "weekly_scoped", "percent": 30.5, "resets_at": "2026-01-06T00:00:00Z",
              "scope": {"model": {"display_name": "Sonnet"}}},
             {"kind": "weekly_scoped", "percent": 3, "scope": {"model": {"display_name": "Opus"}}}]})";
const char* const PLAIN_BODY = R"({
  "five_hour": {"utilization": 1, "resets_at": "2026-01-01T04:00:00Z"},
  "seven_day": {"utilization": 2, "resets_at": "2026-01-04T00:00:00Z"}})";
const char* const CODEX_BODY = R"({"rate_limit": {
  "primary_window": {"used_percent": 55, "reset_at": 1767240000},
  "secondary_window": {"used_percent": 5, "reset_at": 1767800000}}})";

class RecordingNotifier : public poller::UiNotifier {
  public:
    void stop_retry_timer() override { events.push_back("stop retry timer"); }
    void usage_updated() override { events.push_back("usage updated"); }
    std::vector<std::string> events;
};

class PollCycle : public ::testing::Test {
  protected:
    void SetUp() override {
        state::AppState s;
        slot_.install(s);
    }

    std::filesystem::path claude_account(const char* id, std::int64_t expires_at_ms, const char* email) {
        const auto dir = root_ / (std::string("accounts/") + id);
        std::filesystem::create_directories(dir);
        write_text(dir / ".credentials.json",
                   std::string(R"({"claudeAiOauth": {"accessToken": "sk-ant-oat01-)") + id +
                       R"(", "expiresAt": )" + std::to_string(expires_at_ms) + "}}");
        write_text(dir / ".claude.json",
                   std::string(R"({"oauthAccount": {"emailAddress": ")") + email + "\"}}");
        return dir;
    }

    std::filesystem::path codex_account(const char* id, const char* email) {
        const auto dir = root_ / (std::string("accounts/") + id);
        std::filesystem::create_directories(dir);
        // The tool signs in (and later refreshes) with this address.
        write_text(dir / "fake-tool-scenario.json", std::string(R"({"email": ")") + email + "\"}");
        EXPECT_TRUE(accounts::login(Provider::Codex, dir, tools_));
        std::filesystem::remove(dir / "fake-tool-log.jsonl");
        return dir;
    }

    void set_accounts(std::vector<Account> list) {
        auto guard = slot_.lock();
        guard->accounts = std::move(list);
    }

    poller::PollContext context() {
        poller::PollContext c;
        c.slot = &slot_;
        c.notifier = &notifier_;
        c.endpoints = server_.endpoints();
        c.tools = tools_;
        c.cache = &cache_;
        c.cooldowns = &cooldowns_;
        c.retired_models = &retired_;
        c.sequence = &sequence_;
        c.labels = &labels_;
        c.now = fixed_now;
        return c;
    }

    std::vector<UsageSnapshot> stored() {
        auto guard = slot_.lock();
        return guard->usage.value_or(std::vector<UsageSnapshot>{});
    }

    test_support::TempFolder root_{"Zo\xC3\xAB-poll"};
    state::StateSlot slot_;
    RecordingNotifier notifier_;
    test_fakes::ScriptedServer server_;
    accounts::ToolSession tools_ = test_tools::fake_tool_session();
    poller::WeeklyScopedCache cache_;
    poller::UsageCooldowns cooldowns_;
    poller::RetiredModels retired_;
    poller::PollSequence sequence_;
    accounts::LabelCache labels_;
};

TEST_F(PollCycle, ASteadyPollAsksTheClaudeToolForTheAddressOnlyAfterAChange) {
    const auto dir = claude_account("claude-1", 9999999999999, "one@example.com");
    set_accounts({{"claude-1", Provider::Claude, dir, "stored@example.com", 0}});
    server_.route("GET", CLAUDE_USAGE, [](const test_http::SeenRequest&) {
        return Reply{200, {}, PLAIN_BODY};
    });
    server_.start();
    test_support::ManualClock clock;
    auto polls = context();
    polls.tools.clock = &clock;
    const auto status_queries = [&] {
        std::size_t n = 0;
        for (const auto& call : fake_tool::read_invocations(dir / "fake-tool-log.jsonl")) {
            n += call.args == std::vector<std::string>{"auth", "status"};
        }
        return n;
    };
    const struct {
        const char* name;
        std::function<void()> change;
        std::size_t queries;  // in all, after this poll
        const char* label;
    } steps[] = {
        {"first poll", [] {}, 1, "one@example.com"},
        {"nothing changed", [] {}, 1, "one@example.com"},
        {"29 minutes on", [&] { clock.advance(std::chrono::minutes(29)); }, 1, "one@example.com"},
        {"30 minutes on", [&] { clock.advance(std::chrono::minutes(1)); }, 2, "one@example.com"},
        {"signed in again as another",
         [&] {
             write_text(dir / ".claude.json", R"({"oauthAccount": {"emailAddress": "two@example.com"}})");
             write_text(dir / ".credentials.json",
                        R"({"claudeAiOauth": {"accessToken": "sk-ant-oat01-another-one"}})");
         },
         3, "two@example.com"},
        {"signed out", [&] { std::filesystem::remove(dir / ".credentials.json"); }, 4, "stored@example.com"},
        {"still signed out", [] {}, 4, "stored@example.com"},
    };
    for (const auto& step : steps) {
        step.change();
        poller::poll_all_accounts(polls);
        EXPECT_EQ(status_queries(), step.queries) << step.name;
        const auto usage = stored();
        ASSERT_EQ(usage.size(), 1u);
        EXPECT_EQ(usage[0].label, step.label) << step.name;
    }
}

TEST_F(PollCycle, PollsEveryAccountInOrderWithRefreshesAndLabels) {
    const auto fresh = claude_account("claude-1", 9999999999999, "one@example.com");
    const auto expired = claude_account("claude-2", 1000, "two@example.com");
    const auto codex = codex_account("codex-1", "three@example.com");
    const auto codex_token_before = accounts::load_codex_tokens(codex)->access_token;
    set_accounts({{"claude-1", Provider::Claude, fresh, "stored-one@example.com", 0},
                  {"claude-2", Provider::Claude, expired, std::nullopt, 1},
                  {"codex-1", Provider::Codex, codex, std::nullopt, 2}});
    server_.script("GET", CLAUDE_USAGE, {Reply{200, {}, LIMITS_BODY}, Reply{200, {}, PLAIN_BODY}});
    server_.script("GET", CODEX_USAGE, {Reply{401, {}, "{}"}, Reply{200, {}, CODEX_BODY}});
    server_.start();

    const test_fakes::LogCapture log;
    poller::poll_all_accounts(context());

    const std::vector<UsageSnapshot> expected = {
        {"claude-1", "one@example.com",
         UsageData{{ModelBar{"Sonnet", UsageBar{30.5, at(1767657600)}},
                    ModelBar{"Opus", UsageBar{3.0, std::nullopt}}},
                   UsageBar{12.5, at(1767243600)},
                   UsageBar{40.0, at(1767571200)}},
         Provider::Claude},
        {"claude-2", "two@example.com",
         UsageData{{}, UsageBar{1.0, at(1767240000)}, UsageBar{2.0, at(1767484800)}}, Provider::Claude},
        {"codex-1", "three@example.com",
         UsageData{{}, UsageBar{55.0, at(1767240000)}, UsageBar{5.0, at(1767800000)}}, Provider::Codex},
    };
    EXPECT_EQ(stored(), expected);
    EXPECT_TRUE(slot_.lock()->has_polled);
    EXPECT_EQ(notifier_.events, (std::vector<std::string>{"stop retry timer", "usage updated"}));

    // The refreshed tokens are the ones sent.
    const auto claude_requests = server_.requests(CLAUDE_USAGE);
    ASSERT_EQ(claude_requests.size(), 2u);
    EXPECT_EQ(claude_requests[0].header("Authorization"), "Bearer sk-ant-oat01-claude-1");
    const auto renewed = accounts::load_claude_credentials({expired});
    ASSERT_TRUE(renewed);
    EXPECT_EQ(claude_requests[1].header("Authorization"), "Bearer " + renewed->access_token);
    const auto codex_requests = server_.requests(CODEX_USAGE);
    ASSERT_EQ(codex_requests.size(), 2u);
    EXPECT_EQ(codex_requests[0].header("Authorization"), "Bearer " + codex_token_before);
    EXPECT_EQ(codex_requests[1].header("Authorization"),
              "Bearer " + accounts::load_codex_tokens(codex)->access_token);
    EXPECT_TRUE(server_.requests(MESSAGES).empty());

    const std::string claude_program = text::path_to_utf8(fake_tool::tool_path("claude")).value();
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{
                  "poll claude account dir=claude-1",
                  "usage endpoint ok: 2 weekly_scoped [Sonnet, Opus]",
                  "poll claude account dir=claude-2",
                  "attempting Windows Claude token refresh via " + claude_program + " (dir=Some(" +
                      text::debug_path(expired) + "))",
                  "usage endpoint ok: 0 weekly_scoped []",
                  "Codex usage endpoint returned auth error status 401; refresh required",
                  "attempting Windows Codex token refresh (dir=Some(" + text::debug_path(codex) + "))",
              }));
    // One refresh child per account that needed it, and no token in the log.
    EXPECT_EQ(log.text().find("sk-ant-oat01"), std::string::npos);
    EXPECT_EQ(log.text().find("fake-codex-access"), std::string::npos);
}

TEST_F(PollCycle, AnAccountRemovedDuringTheCycleGetsNoToolInItsFolder) {
    // The Codex answer needs a refresh and the Claude account's label needs its tool; both
    // accounts are removed while the server answers, so neither tool may run (and re-create the folder).
    const auto codex = codex_account("codex-1", "three@example.com");
    const auto claude = claude_account("claude-1", 9999999999999, "one@example.com");
    set_accounts({{"codex-1", Provider::Codex, codex, std::nullopt, 0},
                  {"claude-1", Provider::Claude, claude, std::nullopt, 1}});
    accounts::OperationContext operations;
    operations.slot = &slot_;
    operations.settings_path = root_ / "settings.json";
    operations.tools = tools_;
    const auto remove_while_answering = [&](const char* id, const std::filesystem::path& dir,
                                            Provider provider, test_http::Reply reply) {
        return [&, id, dir, provider, reply](const test_http::SeenRequest&) {
            accounts::remove_account(id, provider, dir, operations);
            return reply;
        };
    };
    server_.route("GET", CODEX_USAGE,
                  remove_while_answering("codex-1", codex, Provider::Codex, Reply{401, {}, "{}"}));
    server_.route("GET", CLAUDE_USAGE,
                  remove_while_answering("claude-1", claude, Provider::Claude, Reply{200, {}, PLAIN_BODY}));
    server_.start();
    const test_fakes::LogCapture log;
    poller::poll_all_accounts(context());

    EXPECT_FALSE(std::filesystem::exists(codex));
    EXPECT_FALSE(std::filesystem::exists(claude));
    EXPECT_EQ(log.text().find("token refresh"), std::string::npos);
    const auto usage = stored();
    ASSERT_EQ(usage.size(), 2u) << "the cycle's own list still shows them";
    EXPECT_EQ(usage[1].label, std::nullopt) << "no status query ran for the removed Claude account";
}

TEST_F(PollCycle, AFallbackReadingKeepsTheCachedModelBarsAndSaysSo) {
    const auto dir = claude_account("claude-1", 9999999999999, "one@example.com");
    set_accounts({{"claude-1", Provider::Claude, dir, std::nullopt, 0}});
    server_.script("GET", CLAUDE_USAGE, {Reply{200, {}, LIMITS_BODY}, Reply{500, {}, "{}"}});
    server_.script("POST", MESSAGES,
                   {Reply{200, {{"anthropic-ratelimit-unified-5h-utilization", "0.5"}}, "{}"}});
    server_.start();
    poller::poll_all_accounts(context());
    const test_fakes::LogCapture log;
    poller::poll_all_accounts(context());
    const auto usage = stored();
    ASSERT_EQ(usage.size(), 1u);
    ASSERT_TRUE(usage[0].usage);
    EXPECT_EQ(usage[0].usage->five_hour.percent, 50.0);
    ASSERT_EQ(usage[0].usage->model_bars.size(), 2u);
    EXPECT_EQ(usage[0].usage->model_bars[0].bar.percent, 30.5);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "poll claude account dir=claude-1",
                               "usage endpoint status 500; falling back to Messages API (model bars lost)",
                               "reusing 2 cached weekly_scoped bar(s) for claude-1",
                           }));
}

TEST_F(PollCycle, CodexRefreshRules) {
    const auto twice_rejected = codex_account("codex-1", "a@x.io");
    const auto server_error = codex_account("codex-2", "b@x.io");
    const auto no_file = root_ / "accounts/codex-3";
    std::filesystem::create_directories(no_file);
    set_accounts({{"codex-1", Provider::Codex, twice_rejected, std::nullopt, 0},
                  {"codex-2", Provider::Codex, server_error, std::nullopt, 1},
                  {"codex-3", Provider::Codex, no_file, "kept@x.io", 2}});
    server_.script("GET", CODEX_USAGE, {Reply{403, {}, "{}"}, Reply{401, {}, "{}"}, Reply{500, {}, "{}"}});
    server_.start();
    poller::poll_all_accounts(context());

    const auto usage = stored();
    ASSERT_EQ(usage.size(), 3u);
    for (const auto& entry : usage) {
        EXPECT_FALSE(entry.usage) << entry.account_id;
    }
    EXPECT_EQ(usage[0].label, "a@x.io");
    EXPECT_EQ(usage[2].label, "kept@x.io") << "the stored address when none can be read";
    EXPECT_EQ(server_.requests(CODEX_USAGE).size(), 3u)
        << "one refresh and one more request, only after 401/403";
    const auto refreshes = [](const std::filesystem::path& dir) {
        std::size_t n = 0;
        for (const auto& call : fake_tool::read_invocations(dir / "fake-tool-log.jsonl")) {
            n += call.args == std::vector<std::string>{"exec", "."};
        }
        return n;
    };
    EXPECT_EQ(refreshes(twice_rejected), 1u);
    EXPECT_EQ(refreshes(server_error), 0u);
    EXPECT_TRUE(fake_tool::read_invocations(no_file / "fake-tool-log.jsonl").empty()) << "no child at all";
}

// The real steady clock moved on by as much as the test says.
class SteppedClock final : public platform::MonotonicClock {
  public:
    [[nodiscard]] TimePoint now() const override { return std::chrono::steady_clock::now() + offset; }
    std::chrono::steady_clock::duration offset{};
};

// A refresh that left the credential file as it was is not run again for 30 minutes, unless the
// file changes or the account reads its usage: a block page in front of the Codex endpoint, and a
// Claude token the tool cannot renew.
TEST_F(PollCycle, ARefreshThatChangedNothingWaitsHalfAnHour) {
    struct Poll {
        int minute;
        bool touch_file;  // the credentials change before this poll (a re-login, another program)
        bool answers;     // the Codex endpoint reads usage again
        std::size_t refreshes;
    };
    const Poll polls[] = {
        {0, false, false, 1},  {1, false, false, 1}, {29, false, false, 1}, {30, false, false, 2},
        {31, false, false, 2}, {32, true, false, 3}, {33, false, false, 3},
    };
    const Poll codex_only[] = {{34, false, true, 3}, {35, false, false, 4}, {36, false, false, 4}};

    const auto claude = claude_account("claude-1", 1000, "one@example.com");
    write_text(claude / "fake-tool-scenario.json", R"({"skip_rewrite": true})");
    const auto codex = codex_account("codex-1", "two@example.com");
    write_text(codex / "fake-tool-scenario.json", R"({"skip_rewrite": true})");
    set_accounts({{"claude-1", Provider::Claude, claude, std::nullopt, 0},
                  {"codex-1", Provider::Codex, codex, std::nullopt, 1}});
    std::atomic<bool> answers{false};
    server_.route("GET", CODEX_USAGE, [&answers](const test_http::SeenRequest&) {
        return answers.load() ? Reply{200, {}, CODEX_BODY} : test_fakes::chatgpt_block_page();
    });
    server_.start();

    SteppedClock clock;
    accounts::RefreshLimit limit;
    tools_.clock = &clock;
    tools_.refresh_limit = &limit;
    const auto refreshes = [](const std::filesystem::path& dir, const std::vector<std::string>& args) {
        std::size_t n = 0;
        for (const auto& call : fake_tool::read_invocations(dir / "fake-tool-log.jsonl")) {
            n += call.args == args;
        }
        return n;
    };
    const auto run = [&](const Poll& poll, bool with_claude) {
        clock.offset = std::chrono::minutes(poll.minute);
        answers = poll.answers;
        if (poll.touch_file) {
            for (const auto& file : {claude / ".credentials.json", codex / "auth.json"}) {
                write_text(file, std::get<std::string>(platform::read_file(file)) + "\n");
            }
        }
        poller::poll_all_accounts(context());
        if (with_claude) {
            EXPECT_EQ(refreshes(claude, {"-p", "."}), poll.refreshes) << "Claude, minute " << poll.minute;
        }
        EXPECT_EQ(refreshes(codex, {"exec", "."}), poll.refreshes) << "Codex, minute " << poll.minute;
    };
    for (const Poll& poll : polls) {
        run(poll, true);
    }
    for (const Poll& poll : codex_only) {
        run(poll, false);
    }
    EXPECT_EQ(server_.requests(CODEX_USAGE).size(), 2 * 4 + 6u)
        << "a second request only after a refresh that ran";
}

TEST_F(PollCycle, WithoutAccountsStoresAnEmptyListAndStopsTheRetryTimer) {
    server_.start();
    poller::poll_all_accounts(context());
    EXPECT_TRUE(slot_.lock()->usage.has_value());
    EXPECT_TRUE(stored().empty());
    EXPECT_TRUE(slot_.lock()->has_polled);
    EXPECT_EQ(notifier_.events, (std::vector<std::string>{"stop retry timer", "usage updated"}));
}

TEST_F(PollCycle, APassedResetKeepsTheRetryTimer) {
    const auto dir = claude_account("claude-1", 9999999999999, "one@example.com");
    set_accounts({{"claude-1", Provider::Claude, dir, std::nullopt, 0}});
    server_.script("GET", CLAUDE_USAGE, {Reply{200, {}, R"({
        "five_hour": {"utilization": 1, "resets_at": "2025-12-31T23:00:00Z"},
        "seven_day": {"utilization": 2, "resets_at": "2026-01-04T00:00:00Z"}})"}});
    server_.start();
    poller::poll_all_accounts(context());
    EXPECT_EQ(notifier_.events, (std::vector<std::string>{"usage updated"}));
}

TEST_F(PollCycle, WithoutStateItStillTellsTheWindow) {
    state::StateSlot empty;
    server_.start();
    auto c = context();
    c.slot = &empty;
    poller::poll_all_accounts(c);
    EXPECT_FALSE(empty.lock());
    EXPECT_EQ(notifier_.events, (std::vector<std::string>{"usage updated"}));
}

// A cycle that started earlier but finished later must not replace the newer cycle's list.
TEST_F(PollCycle, AnOlderCycleNeverOverwritesANewerOne) {
    const auto dir = claude_account("claude-1", 9999999999999, "one@example.com");
    set_accounts({{"claude-1", Provider::Claude, dir, std::nullopt, 0}});
    std::mutex mutex;
    std::condition_variable changed;
    bool first_entered = false;
    bool release_first = false;
    int calls = 0;
    server_.route("GET", CLAUDE_USAGE, [&](const test_http::SeenRequest&) {
        std::unique_lock<std::mutex> held(mutex);
        if (++calls == 1) {
            first_entered = true;
            changed.notify_all();
            changed.wait(held, [&] { return release_first; });
            return Reply{200, {}, LIMITS_BODY};  // the older cycle's answer
        }
        return Reply{200, {}, PLAIN_BODY};
    });
    server_.start();
    auto c = context();
    c.endpoints.http.deadline = std::chrono::seconds(20);
    std::thread older([&] { poller::poll_all_accounts(c); });
    {
        std::unique_lock<std::mutex> held(mutex);
        changed.wait(held, [&] { return first_entered; });
    }
    poller::poll_all_accounts(c);  // starts later, finishes first
    {
        std::lock_guard<std::mutex> held(mutex);
        release_first = true;
    }
    changed.notify_all();
    older.join();
    const auto usage = stored();
    ASSERT_EQ(usage.size(), 1u);
    ASSERT_TRUE(usage[0].usage);
    EXPECT_EQ(usage[0].usage->five_hour.percent, 1.0) << "the newer cycle's reading stays";
}

TEST(PollScheduler, TenTriggersAtOnceRunAtMostTwoCycles) {
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    int started = 0;
    poller::PollScheduler scheduler([&] {
        std::unique_lock<std::mutex> held(mutex);
        ++started;
        changed.notify_all();
        changed.wait(held, [&] { return release; });
    });
    scheduler.trigger();
    {
        std::unique_lock<std::mutex> held(mutex);
        changed.wait(held, [&] { return started == 1; });
    }
    for (int i = 0; i < 9; ++i) {
        scheduler.trigger();
    }
    {
        std::lock_guard<std::mutex> held(mutex);
        release = true;
    }
    changed.notify_all();
    scheduler.wait_idle();
    EXPECT_EQ(scheduler.cycles_run(), 2u);
    scheduler.trigger();
    scheduler.wait_idle();
    EXPECT_EQ(scheduler.cycles_run(), 3u) << "a trigger after the burst runs again";
}

}  // namespace
