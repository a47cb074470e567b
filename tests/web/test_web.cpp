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
class Fetcher : public Component {
public:
    std::string url, got;
    bool finished = false;
    Routine Fetch() {
        auto r = WebRequest::Get(url);
        co_await r->Wait();
        got = r->ok() ? r->text() : "error";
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
    small.maxBytes = 1000;
    auto big = WebRequest::Get(server.url("/big"), small);
    big->Join();
    EXPECT_EQ(big->state(), WebRequest::State::Failed);
    EXPECT_TRUE(big->text().empty());
}

TEST(Web, OnlyWebSchemesAreFetched) {
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://x", "/etc/hosts"}) {
        auto r = WebRequest::Get(url);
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
    ASSERT_TRUE(Load(nlohmann::json::parse(R"({"objects":[{"name":"F","active":false,"components":[{"type":"Fetcher"}]}]})")));
    GameObject* f = GameObject::FindIncludingInactive("F");
    f->GetComponent<Fetcher>()->url = server.url("/heli/version.php?do=new&type=brisklanei6");
    f->SetActive(true);
    auto* fetch = f->GetComponent<Fetcher>();
    for (int i = 0; i < 600 && !fetch->finished; ++i) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(fetch->finished);
    EXPECT_EQ(fetch->got, "1\n3\n");
}
