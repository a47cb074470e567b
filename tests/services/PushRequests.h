/*
 * Cuts the raw request texts held by the loopback server at their first two spaces and at the
 * blank line ending the headers, and returns the pieces in the server's order.
 */
#pragma once
// The requests a LoopbackServer got, split into method, path and body.
#include <string>
#include <vector>

#include "../web/LoopbackServer.h"

struct SeenRequest {
    std::string method, path, body;
};

inline std::vector<SeenRequest> Seen(const LoopbackServer& s) {
    std::vector<SeenRequest> out;
    for (const std::string& r : s.requests()) {
        SeenRequest q;
        const size_t sp1 = r.find(' '), sp2 = r.find(' ', sp1 == std::string::npos ? 0 : sp1 + 1);
        // Without a space sp1 is npos, so the whole text becomes the method and the path stays
        // empty.
        q.method = r.substr(0, sp1);
        if (sp1 != std::string::npos) q.path = r.substr(sp1 + 1, sp2 - sp1 - 1);
        const size_t end = r.find("\r\n\r\n");
        if (end != std::string::npos) q.body = r.substr(end + 4);
        out.push_back(q);
    }
    return out;
}

// A JSON reply.
inline std::string JsonReply(int code, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(code) + " X\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}
