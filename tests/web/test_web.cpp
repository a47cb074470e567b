// Web requests against a tiny server on the loopback address.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <string>
#include <thread>
#include "engine/core/Reflect.h"
#include "engine/web/WebRequest.h"
#include "../core/fixture.h"
#include "LoopbackServer.h"

using namespace wf;

namespace {
// Fetches one address from inside a coroutine. `url` has to be set before Start runs, since Fetch
// reads it as soon as it begins; `got` and `finished` hold the outcome for the test to poll.
class Fetcher : public Component {
public:
    std::string url, got;
    bool finished = false;
    Routine Fetch() {
        // `r` lives in the coroutine's frame, so the request stays alive while the routine is
        // suspended in Wait.
        auto r = WebRequest::Get(url);
        co_await r->Wait();
        got = r->ok() ? r->text() : "error";
        // Set after `got`, so a loop that stops on `finished` finds the result already in place.
        finished = true;
    }
    void Start() override { StartCoroutine(Fetch()); }
};
}  // namespace
WF_COMPONENT(Fetcher)

TEST(Web, RepliesStatusesAndLimits) {
    LoopbackServer server([](const std::string& path) {
        if (path == "/ad/1.json") return Http(200, R"({"slots":[],"containers":[]})");
        if (path == "/big") return Http(200, std::string(64 * 1024, 'x'));
        // Any path not listed gets a 404, which is how /nothing ends up with that status below.
        return Http(404, "no");
    });
    auto ok = WebRequest::Get(server.url("/ad/1.json"));
    ok->Join();
    EXPECT_TRUE(ok->ok());
    EXPECT_EQ(ok->text(), R"({"slots":[],"containers":[]})");

    auto missing = WebRequest::Get(server.url("/nothing"));
    missing->Join();
    EXPECT_FALSE(missing->ok());
    EXPECT_EQ(missing->status(), 404);

    WebRequest::Options small;
    // The body of /big is 65536 bytes against a limit of 1000. The request must fail with empty
    // text, not hand over the first 1000 bytes.
    small.maxBytes = 1000;
    auto big = WebRequest::Get(server.url("/big"), small);
    big->Join();
    EXPECT_EQ(big->state(), WebRequest::State::Failed);
    EXPECT_TRUE(big->text().empty());
}

TEST(Web, OnlyWebSchemesAreFetched) {
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://x", "/etc/hosts"}) {
        auto r = WebRequest::Get(url);
        // There is no Join before this check: the refusal has to be settled by the time Get
        // returns.
        EXPECT_EQ(r->state(), WebRequest::State::Failed) << url;
        EXPECT_TRUE(r->text().empty());
    }
}

TEST(Web, UnreachableServerFailsWithoutBlocking) {
    WebRequest::Options o;
    o.timeoutSeconds = 2;
    auto r = WebRequest::Get("http://127.0.0.1:1/", o);  // nothing listens on port 1
    r->Join();
    EXPECT_EQ(r->state(), WebRequest::State::Failed);
    EXPECT_FALSE(r->error().empty());
}

using WebRoutine = EngineFixture;
TEST_F(WebRoutine, WaitingRoutineResumesWhenTheReplyArrives) {
    LoopbackServer server([](const std::string&) { return Http(200, "1\n3\n"); });
    // The object is loaded inactive so that Start does not run while `url` is still empty;
    // SetActive lets it run once the address is filled in.
    ASSERT_TRUE(Load(nlohmann::json::parse(R"({"objects":[{"name":"F","active":false,"components":[{"type":"Fetcher"}]}]})")));
    GameObject* f = GameObject::FindIncludingInactive("F");
    f->GetComponent<Fetcher>()->url = server.url("/heli/version.php?do=new&type=brisklanei6");
    f->SetActive(true);
    auto* fetch = f->GetComponent<Fetcher>();
    // The routine can only move on while frames run, and the sleep gives the server thread real
    // time to answer. 600 turns of 2 ms allow at least 1.2 s before the test gives up.
    for (int i = 0; i < 600 && !fetch->finished; ++i) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(fetch->finished);
    EXPECT_EQ(fetch->got, "1\n3\n");
}

// Plain http goes only to this machine; a redirect is checked hop by hop like the first address.
TEST(Web, PlainHttpOnlyToLoopbackAndRedirectsAreChecked) {
    // The third address merely begins like the loopback one, the fourth has its host after the @,
    // and the last has its scheme in capitals. A plain prefix comparison would misjudge them.
    for (const char* url : {"http://example.com/x", "http://10.0.0.1/", "http://127.0.0.1.evil.example/",
                            "http://user@example.com/", "HTTP://example.com/"}) {
        auto r = WebRequest::Get(url);
        EXPECT_EQ(r->state(), WebRequest::State::Failed) << url;  // refused before any connection
    }
    EXPECT_TRUE(WebRequest::Allowed("https://example.com/feed.json", {}));
    EXPECT_TRUE(WebRequest::Allowed("http://localhost:8080/x", {}));
    EXPECT_TRUE(WebRequest::Allowed("http://[::1]:8080/x", {}));

    // Each reply closes its connection, so every hop uses up one of the 16. /here takes two and
    // /away and /file one each, leaving 12 for the hops of /loop.
    LoopbackServer server([](const std::string& path) {
        auto redirect = [](const std::string& to) {
            return "HTTP/1.1 302 Found\r\nLocation: " + to + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        };
        if (path == "/away") return redirect("http://example.com/stolen");
        if (path == "/file") return redirect("file:///etc/passwd");
        // Leads back to itself, so the request can end only if the client gives up on the chain.
        if (path == "/loop") return redirect("/loop");
        if (path == "/here") return redirect("/final");
        return Http(200, "arrived");
    }, 16);
    auto here = WebRequest::Get(server.url("/here"));
    here->Join();
    EXPECT_TRUE(here->ok());
    EXPECT_EQ(here->text(), "arrived");
    for (const char* path : {"/away", "/file", "/loop"}) {
        auto r = WebRequest::Get(server.url(path));
        r->Join();
        EXPECT_EQ(r->state(), WebRequest::State::Failed) << path;
        EXPECT_TRUE(r->text().empty()) << path;
    }
}

// Dropping a request whose server never answers returns at once instead of waiting out the timeout.
TEST(Web, DroppingAPendingRequestDoesNotWait) {
    // A bare listening socket: the system completes the connection from its queue, but no code
    // accepts it or replies. The port stays 0 in the zeroed address, so the system picks a free
    // one and getsockname reads it back.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(fd, 4), 0);  // connections queue but are never answered
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    WebRequest::Options o;
    o.timeoutSeconds = 60;
    auto r = WebRequest::Get("http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/", o);
    // Gives the request time to connect, so that the drop below hits one already waiting for its
    // reply.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(r->isDone());
    const auto before = std::chrono::steady_clock::now();
    r.reset();
    // The 5 s bound leaves room for a slow machine yet is far below the 60 s timeout, so a drop
    // that waited for the timeout would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    close(fd);
}
