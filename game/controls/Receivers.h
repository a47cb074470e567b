#pragma once
// Finding the components of other parts by what they can do: the first component of an object
// that has a method registered under that name (the map, the pause screen, the mission manager
// and the text layer are reached this way, by their method names).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

inline wf::Component* FindReceiver(wf::GameObject* go, const std::string& method) {
    if (!go) return nullptr;
    for (auto& c : go->components())
        if (const wf::TypeInfo* t = c->GetType(); t && t->FindMethod(method)) return c.get();
    return nullptr;
}

inline wf::Component* FindReceiver(const std::string& objectName, const std::string& method) {
    return FindReceiver(wf::GameObject::FindIncludingInactive(objectName), method);
}
