/*
 * Numbers objects from 1 upwards and clears the shared cell so that Ptr<T> stops resolving them.
 */
#include "engine/core/Object.h"

namespace wf {
namespace {
int g_nextId = 1;
}
Object::Object() : id_(g_nextId++), alive_(std::make_shared<Object*>(this)) {}
Object::~Object() {
    destroyed_ = true;
    *alive_ = nullptr;
}
void Object::MarkDestroyed() {
    destroyed_ = true;
    *alive_ = nullptr;
}
}  // namespace wf
