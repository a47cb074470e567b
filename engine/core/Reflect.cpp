/*
 * Keeps the table of component types, indexed by name and by C++ type, and turns JSON into float
 * groups, colours and rotations. Component lookup by type name goes through that table and then
 * follows the base chain of each component on the object. The readers report malformed input
 * through the LoadContext and return false.
 */
#include "engine/core/Reflect.h"

#include <map>

namespace wf {

namespace {
struct Registry {
    std::map<std::string, TypeInfo*> byName;
    std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> byType;
};
// A function-local static is built on first use, so types can be registered from static
// initialisers of other files, whatever order those run in.
Registry& R() {
    static Registry r;
    return r;
}
}  // namespace

namespace TypeRegistry {
TypeInfo* FindByName(const std::string& name) {
    auto it = R().byName.find(name);
    return it == R().byName.end() ? nullptr : it->second;
}
TypeInfo* FindByType(std::type_index t) {
    auto it = R().byType.find(t);
    return it == R().byType.end() ? nullptr : it->second.get();
}
TypeInfo& Add(const std::string& name, std::type_index t) {
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->type = t;
    TypeInfo* raw = info.get();
    // byType owns the TypeInfo and byName merely points at it. The heap object keeps its address
    // as the maps grow, which base pointers and returned references rely on.
    R().byType[t] = std::move(info);
    R().byName[name] = raw;
    return *raw;
}
void Rename(TypeInfo& info, const std::string& name) {
    // Only the name index changes; the TypeInfo stays in place, so derived types that already
    // point at it as their base remain correct.
    R().byName.erase(info.name);
    info.name = name;
    R().byName[name] = &info;
}
std::vector<const TypeInfo*> All() {
    std::vector<const TypeInfo*> out;
    for (auto& [n, t] : R().byName) out.push_back(t);
    return out;
}
}  // namespace TypeRegistry

Component* FindComponentOnObject(GameObject* go, const std::string& typeName) {
    if (!go) return nullptr;
    const TypeInfo* want = TypeRegistry::FindByName(typeName);
    if (!want) return nullptr;
    for (auto& c : go->components()) {
        const TypeInfo* t = c->GetType();
        // IsA also accepts derived types, so asking for a base name returns the first component,
        // in the object's own order, that is or derives from it.
        if (t && t->IsA(want)) return c.get();
    }
    return nullptr;
}

namespace reflect {
bool ReadFloats(const json& j, float* out, int n, LoadContext& ctx) {
    if (j.is_object()) {
        // The object form is a partial update: {"y": 5} read over (1, 2, 3) gives (1, 5, 3),
        // because absent or non-numeric keys leave their element alone. n must not exceed the four
        // names.
        static const char* names[] = {"x", "y", "z", "w"};
        for (int i = 0; i < n; ++i)
            if (auto it = j.find(names[i]); it != j.end() && it->is_number()) out[i] = it->get<float>();
        return true;
    }
    if (!j.is_array() || int(j.size()) != n) {
        ctx.Error("expected a list of " + std::to_string(n) + " numbers");
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (!j[i].is_number()) {
            ctx.Error("expected numbers");
            return false;
        }
        out[i] = j[i].get<float>();
    }
    return true;
}

static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ReadColor(const json& j, Color& out, LoadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (!s.empty() && s[0] == '#') s = s.substr(1);
        if (s.size() != 6 && s.size() != 8) {
            ctx.Error("colour must be \"#rrggbb\" or \"#rrggbbaa\"");
            return false;
        }
        // Alpha starts at 1 and is replaced when the input has a fourth component. "#ff8000"
        // becomes (1, 128/255, 0, 1). The array form further down takes its numbers as they are,
        // without dividing by 255.
        float v[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < s.size() / 2; ++i) {
            int hi = Hex(s[2 * i]), lo = Hex(s[2 * i + 1]);
            if (hi < 0 || lo < 0) {
                ctx.Error("bad hex digit in colour");
                return false;
            }
            v[i] = float(hi * 16 + lo) / 255.f;
        }
        out = Color(v[0], v[1], v[2], v[3]);
        return true;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) {
        ctx.Error("colour must be [r, g, b] or [r, g, b, a]");
        return false;
    }
    float v[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) {
            ctx.Error("colour components must be numbers");
            return false;
        }
        v[i] = j[i].get<float>();
    }
    out = Color(v[0], v[1], v[2], v[3]);
    return true;
}

bool ReadQuat(const json& j, Quat& out, LoadContext& ctx) {
    if (j.is_array() && j.size() == 3) {
        Vec3 e;
        if (!ReadFloats(j, &e.x, 3, ctx)) return false;
        out = Quaternion::Euler(e);
        return true;
    }
    if (j.is_array() && j.size() == 4) {
        float v[4];
        if (!ReadFloats(j, v, 4, ctx)) return false;
        // JSON order is x, y, z, w, but the Quat constructor takes w first. Normalising lets the
        // file hold rounded values.
        out = glm::normalize(Quat(v[3], v[0], v[1], v[2]));
        return true;
    }
    ctx.Error("rotation must be Euler degrees [x, y, z] or a quaternion [x, y, z, w]");
    return false;
}

void SplitRef(const std::string& s, std::string& path, std::string& type) {
    // The first '#' splits: "Top/Child#Foo" gives "Top/Child" and "Foo". Without one, the type is
    // empty and ReadPtr looks the component up by the field's C++ type.
    auto h = s.find('#');
    if (h == std::string::npos) {
        path = s;
        type.clear();
    } else {
        path = s.substr(0, h);
        type = s.substr(h + 1);
    }
}
}  // namespace reflect

}  // namespace wf
