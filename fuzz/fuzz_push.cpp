// What the push side reads from outside: the push server's identity reply and a notification
// payload (--notification). An identity that is not a plain identifier is a failure, as is
// any crash.
#include <cstdlib>

#include "fuzz_common.h"
#include "game/services/PushClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietEngine();
    const std::string text = fuzz::Text(data, size);
    std::string why;
    if (auto id = PushClient::ReadIdentity(text, &why)) {
        if (!PushClient::ValidId(id->playerId)) std::abort();
        if (!id->pushToken.empty() && !PushClient::ValidId(id->pushToken)) std::abort();
    }
    (void)PushClient::ParsePayload(text, &why);
    return 0;
}
