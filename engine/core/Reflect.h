/*
 * Describes component types at run time, so that they can be created, filled from JSON, cloned,
 * written back and called by name. RegisterComponentType keeps one TypeInfo per C++ type and
 * passes it to T::Reflect through a TypeBuilder, which stores each member as closures over
 * ReadValue, CopyValue and WriteValue. Loading has two steps: plain values are written at once,
 * while references wait in LoadContext::deferred until the objects exist. The macros register
 * types during static initialisation, in no fixed order between source files, so a derived type
 * may enter its base first as a placeholder.
 */
#pragma once
// Component types, their serialisable fields and their methods callable by name.
//
//   class Foo : public wf::Component {
//   public:
//       float speed = 3;                 // the constructor value is the default
//       wf::Ptr<wf::Transform> target;   // JSON: "Top/Child" path in the same file
//       void Go();
//       static void Reflect(wf::TypeBuilder<Foo>& t) {
//           t.Field("speed", &Foo::speed);
//           t.Field("target", &Foo::target);
//           t.Method("Go", &Foo::Go);
//       }
//   };
//   WF_COMPONENT(Foo)   // once, in Foo.cpp
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>
#include <nlohmann/json.hpp>
#include "engine/core/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Resources.h"

namespace wf {

using json = nlohmann::json;

// State of one file being loaded: where we are (for error messages) and references to
// resolve once every object of the file exists.
struct LoadContext {
    std::string file;
    std::string object;  // path of the object being read
    std::string field;
    // Resolves a reference path ("Top/Child", "." for the template root) to an object.
    std::function<GameObject*(const std::string&)> resolve;
    // Each closure queued by ReadPtr holds the address of this context and of the field to fill,
    // so neither may move or be destroyed before the closures have run.
    std::vector<std::function<void()>> deferred;
    int errors = 0;
    void Error(const std::string& message);
};

// Original -> clone, for references inside an object tree being copied.
struct CloneMap {
    std::unordered_map<const Object*, Object*> map;
    // A pointer that is not in the map comes back unchanged, so a reference to something outside
    // the copied tree still points at the original. The cast is unchecked: the map must pair each
    // object with a clone of the same type.
    template <class T> T* Remap(T* p) const {
        if (!p) return nullptr;
        auto it = map.find(static_cast<const Object*>(p));
        return it == map.end() ? p : static_cast<T*>(it->second);
    }
};

// One field with its C++ type erased. The closures cast the Component to the type that registered
// the field, so they may only be given an instance of that type or of one derived from it.
struct FieldInfo {
    std::string name;
    std::function<void(Component*, const json&, LoadContext&)> read;
    std::function<void(Component*, const Component*, const CloneMap&)> copy;
    std::function<json(const Component*)> write;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    // Next link of the chain walked by IsA, FindField and FindMethod; null ends it. The fields and
    // methods of a base stay in the base's own TypeInfo and are not copied down.
    const TypeInfo* base = nullptr;
    // Left empty for abstract types and for those without a default constructor, so test it before
    // calling.
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::unordered_map<std::string, std::function<void(Component*)>> methods;
    bool placeholder = false;  // registered as a base before its own registration ran
    // Which per-frame calls the type overrides (the frame loop skips the others).
    bool hasUpdate = true, hasLateUpdate = true, hasFixedUpdate = true, hasOnGUI = true;
    // Which contact calls it overrides, one bit each: collision enter, stay, exit, then
    // trigger enter, stay, exit (the physics world skips objects where nobody listens).
    unsigned contactCalls = 0x3f;

    // Compares addresses, which works because a C++ type has a single TypeInfo. A type counts as
    // being itself.
    bool IsA(const TypeInfo* other) const {
        for (const TypeInfo* t = this; t; t = t->base)
            if (t == other) return true;
        return false;
    }
    // The most derived type is searched first, so its field hides one of the same name in a base.
    // The result points into a vector and is invalidated if more fields are added to that type.
    const FieldInfo* FindField(const std::string& n) const {
        for (const TypeInfo* t = this; t; t = t->base)
            for (auto& f : t->fields)
                if (f.name == n) return &f;
        return nullptr;
    }
    const std::function<void(Component*)>* FindMethod(const std::string& n) const {
        for (const TypeInfo* t = this; t; t = t->base) {
            auto it = t->methods.find(n);
            if (it != t->methods.end()) return &it->second;
        }
        return nullptr;
    }
};

namespace TypeRegistry {
TypeInfo* FindByName(const std::string& name);
TypeInfo* FindByType(std::type_index t);
// The returned reference has to survive further Add calls: RegisterComponentType still holds it
// while T::Reflect may register a base type.
TypeInfo& Add(const std::string& name, std::type_index t);
void Rename(TypeInfo& info, const std::string& name);
std::vector<const TypeInfo*> All();
}  // namespace TypeRegistry

// Resolves a component reference of type T on an object (or "#TypeName" was given).
Component* FindComponentOnObject(GameObject* go, const std::string& typeName);

// ---------------- value readers ----------------
namespace reflect {
// These traits let ReadValue, CopyValue and WriteValue recognise vectors, Ptr and Res whatever
// their element type.
template <class T> struct is_vector : std::false_type {};
template <class T, class A> struct is_vector<std::vector<T, A>> : std::true_type {};
template <class T> struct is_ptr : std::false_type {};
template <class T> struct is_ptr<Ptr<T>> : std::true_type {};
template <class T> struct is_res : std::false_type {};
template <class T> struct is_res<Res<T>> : std::true_type {};

bool ReadFloats(const json& j, float* out, int n, LoadContext& ctx);
bool ReadColor(const json& j, Color& out, LoadContext& ctx);
bool ReadQuat(const json& j, Quat& out, LoadContext& ctx);
// Splits "Path#Type" into the path and the type name.
void SplitRef(const std::string& s, std::string& path, std::string& type);

template <class T> void ReadValue(const json& j, T& out, LoadContext& ctx);

// Null clears the reference at once; a string is only split here and resolved later, because the
// object it names may not have been read yet. Any other JSON type is an error and leaves the old
// value.
template <class T>
void ReadPtr(const json& j, Ptr<T>& out, LoadContext& ctx) {
    if (j.is_null()) {
        out.reset();
        return;
    }
    if (!j.is_string()) {
        ctx.Error("expected a reference path (string)");
        return;
    }
    std::string path, type;
    SplitRef(j.get<std::string>(), path, type);
    Ptr<T>* target = &out;
    LoadContext* c = &ctx;
    // Copied by value because the context moves on to other objects and fields before the closure
    // runs.
    std::string file = ctx.file, obj = ctx.object, field = ctx.field;
    ctx.deferred.push_back([target, c, path, type, file, obj, field] {
        GameObject* go = c->resolve ? c->resolve(path) : nullptr;
        auto err = [&](const std::string& m) {
            // Puts the context back to where the reference was read, so the error is reported
            // against that object and field rather than the last one loaded.
            c->object = obj;
            c->field = field;
            c->Error(m);
        };
        if (!go) {
            err("reference \"" + path + "\" not found");
            return;
        }
        if constexpr (std::is_same_v<T, GameObject>) {
            target->reset(go);
        } else if constexpr (std::is_same_v<T, Transform>) {
            target->reset(go->transform());
        } else {
            T* comp = nullptr;
            // With "Door#Lever" the component is looked up by the type name "Lever", and the
            // dynamic_cast gives null if what is found is not a T. With plain "Door" the object is
            // asked for a T directly.
            if (!type.empty())
                comp = dynamic_cast<T*>(FindComponentOnObject(go, type));
            else
                comp = go->GetComponent<T>();
            // On failure the field keeps the value it had before loading.
            if (!comp) {
                err("object \"" + path + "\" has no component of the referenced type");
                return;
            }
            target->reset(comp);
        }
    });
}

// Picks the conversion at compile time from the field's type. For most types a JSON value of the
// wrong kind is reported through ctx.Error and the field keeps its earlier value, so one bad entry
// does not stop the load. The order of the branches matters: bool is also an integral type and has
// to be caught first.
template <class T> void ReadValue(const json& j, T& out, LoadContext& ctx) {
    if constexpr (std::is_same_v<T, json>) {
        out = j;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (j.is_boolean()) out = j.get<bool>();
        else if (j.is_number()) out = j.get<double>() != 0;
        else ctx.Error("expected a boolean");
    } else if constexpr (std::is_enum_v<T>) {
        if (j.is_number_integer()) out = static_cast<T>(j.get<int>());
        else ctx.Error("expected an integer (enum)");
    } else if constexpr (std::is_integral_v<T>) {
        // Goes through double, so a file that says 3.0 is accepted for an integer field, and 2.7
        // is cut to 2.
        if (j.is_number()) out = static_cast<T>(j.get<double>());
        else ctx.Error("expected an integer");
    } else if constexpr (std::is_floating_point_v<T>) {
        if (j.is_number()) out = static_cast<T>(j.get<double>());
        else ctx.Error("expected a number");
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (j.is_string()) out = j.get<std::string>();
        else if (j.is_null()) out.clear();
        else ctx.Error("expected a string");
    } else if constexpr (std::is_same_v<T, Vec2>) {
        // Passing the address of x relies on the components lying one after another as floats; the
        // same goes for Vec3 and Vec4 below.
        ReadFloats(j, &out.x, 2, ctx);
    } else if constexpr (std::is_same_v<T, Vec3>) {
        ReadFloats(j, &out.x, 3, ctx);
    } else if constexpr (std::is_same_v<T, Vec4>) {
        ReadFloats(j, &out.x, 4, ctx);
    } else if constexpr (std::is_same_v<T, Quat>) {
        ReadQuat(j, out, ctx);
    } else if constexpr (std::is_same_v<T, Color>) {
        ReadColor(j, out, ctx);
    } else if constexpr (std::is_same_v<T, Rect>) {
        // Read into a temporary array, so the Rect is replaced only when ReadFloats reports
        // success.
        float v[4] = {out.x, out.y, out.width, out.height};
        if (ReadFloats(j, v, 4, ctx)) out = Rect(v[0], v[1], v[2], v[3]);
    } else if constexpr (std::is_same_v<T, AnimationCurve>) {
        std::string err;
        if (!AnimationCurve::FromJson(j, out, &err)) ctx.Error(err);
    } else if constexpr (is_ptr<T>::value) {
        ReadPtr(j, out, ctx);
    } else if constexpr (is_res<T>::value) {
        using R = typename std::remove_reference_t<decltype(*out.ptr)>;
        if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
            out = {};
        } else if (j.is_string()) {
            // The name is set before loading and stays set if loading fails, so WriteValue still
            // writes out the name that was asked for.
            out.name = j.get<std::string>();
            out.ptr = Resources::Load<R>(out.name);
            if (!out.ptr) ctx.Error("resource \"" + out.name + "\" could not be loaded");
        } else {
            ctx.Error("expected a resource name");
        }
    } else if constexpr (is_vector<T>::value) {
        if (!j.is_array()) {
            ctx.Error("expected a list");
            return;
        }
        out.clear();
        // Sized before any element is read: ReadPtr keeps the address of its element for later,
        // and growing the list one by one could move the elements away from it. The clear() makes
        // elements start from their default instead of leftover values. The vector must not be
        // resized until the deferred references have run.
        out.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) ReadValue(j[i], out[i], ctx);
    } else if constexpr (std::is_class_v<T> && requires(T& t, const json& jj, LoadContext& c) { t.ReadJson(jj, c); }) {
        out.ReadJson(j, ctx);
    } else {
        // The condition depends on T, so it fails only when a field of an unsupported type is
        // actually registered, not whenever this header is included.
        static_assert(sizeof(T) == 0, "this field type cannot be serialised");
    }
}

// Vectors are copied element by element instead of by plain assignment, so that each Ptr inside
// them goes through Remap and ends up pointing into the clone.
template <class T> void CopyValue(T& dst, const T& src, const CloneMap& m) {
    if constexpr (is_ptr<T>::value) {
        dst.reset(m.Remap(src.get()));
    } else if constexpr (is_vector<T>::value) {
        dst.resize(src.size());
        for (size_t i = 0; i < src.size(); ++i) CopyValue(dst[i], src[i], m);
    } else {
        dst = src;
    }
}

template <class T> json WriteValue(const T& v) {
    if constexpr (std::is_same_v<T, json>) return v;
    else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) return v;
    else if constexpr (std::is_enum_v<T>) return int(v);
    else if constexpr (std::is_same_v<T, Vec2>) return json::array({v.x, v.y});
    else if constexpr (std::is_same_v<T, Vec3>) return json::array({v.x, v.y, v.z});
    else if constexpr (std::is_same_v<T, Vec4>) return json::array({v.x, v.y, v.z, v.w});
    else if constexpr (std::is_same_v<T, Quat>) return json::array({v.x, v.y, v.z, v.w});
    else if constexpr (std::is_same_v<T, Color>) return json::array({v.r, v.g, v.b, v.a});
    else if constexpr (std::is_same_v<T, AnimationCurve>) return v.ToJson();
    else if constexpr (is_ptr<T>::value) return v ? json(v->name()) : json();
    else if constexpr (is_res<T>::value) return v.name;
    else if constexpr (is_vector<T>::value) {
        json a = json::array();
        for (auto& e : v) a.push_back(WriteValue(e));
        return a;
    } else return json();
}
}  // namespace reflect

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // C may be a base of T, since the address of an inherited member has the base's type; V and C
    // are both deduced from the pointer. Fields are kept in the order of these calls.
    template <class V, class C>
    TypeBuilder& Field(const std::string& name, V C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        FieldInfo f;
        f.name = name;
        // A type that keeps state derived from its fields hears of every write through here
        // (`OnFieldsWritten`), wherever it comes from: scene data, templates, animation.
        f.read = [member](Component* c, const json& j, LoadContext& ctx) {
            reflect::ReadValue(j, static_cast<T*>(c)->*member, ctx);
            if constexpr (requires(T& x) { x.OnFieldsWritten(); }) static_cast<T*>(c)->OnFieldsWritten();
        };
        // Needs the complete CloneMap: an object not yet entered in it would be taken for an
        // outside one, and the copy would keep pointing at the original.
        f.copy = [member](Component* d, const Component* s, const CloneMap& m) {
            reflect::CopyValue(static_cast<T*>(d)->*member, static_cast<const T*>(s)->*member, m);
            if constexpr (requires(T& x) { x.OnFieldsWritten(); }) static_cast<T*>(d)->OnFieldsWritten();
        };
        f.write = [member](const Component* c) { return reflect::WriteValue(static_cast<const T*>(c)->*member); };
        info_.fields.push_back(std::move(f));
        return *this;
    }
    template <class C>
    TypeBuilder& Method(const std::string& name, void (C::*fn)()) {
        // Registering a name twice for the same type replaces the earlier method. A method found
        // through FindMethod in a base's TypeInfo casts to that base, so it also works on derived
        // instances.
        info_.methods[name] = [fn](Component* c) { (static_cast<T*>(c)->*fn)(); };
        return *this;
    }
    // Inherits the fields and methods registered for a base component type.
    template <class B>
    TypeBuilder& Base() {
        info_.base = TypeRegistry::FindByType(typeid(B));
        // Happens when the derived type's static initialiser runs before the base's own.
        // Registering the base here gives info_.base a valid target at once.
        if (!info_.base) info_.base = &EnsureRegistered<B>();
        return *this;
    }

    template <class B> static TypeInfo& EnsureRegistered();

private:
    TypeInfo& info_;
};

namespace reflect {
// True when T::Reflect can be called with a TypeBuilder for T itself. The int overload is the
// better match for 0 and drops out if that call does not compile, leaving the variadic one. A
// Reflect merely inherited from a base that takes the base's TypeBuilder does not match, so the
// base's fields are not registered again under T.
template <class T> struct has_reflect {
    template <class U> static auto test(int) -> decltype(U::Reflect(std::declval<TypeBuilder<U>&>()), std::true_type{});
    template <class> static std::false_type test(...);
    static constexpr bool value = decltype(test<T>(0))::value;
};
}  // namespace reflect

// Safe to call again for the same type: the existing TypeInfo is returned and T::Reflect does not
// run a second time. If a derived type had entered it as a placeholder, this call gives it its
// real name in place, so base pointers already taken to it stay valid.
template <class T>
TypeInfo& RegisterComponentType(const std::string& name) {
    if (TypeInfo* existing = TypeRegistry::FindByType(typeid(T))) {
        if (existing->placeholder && existing->name != name) {
            TypeRegistry::Rename(*existing, name);
            existing->placeholder = false;
        }
        return *existing;
    }
    TypeInfo& info = TypeRegistry::Add(name, typeid(T));
    // Checked at compile time because new T() would not compile for an abstract type.
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        info.create = [] { return std::unique_ptr<Component>(new T()); };
    if constexpr (reflect::has_reflect<T>::value) {
        TypeBuilder<T> b(info);
        T::Reflect(b);
    }
    // A member pointer still typed on Component means T kept the empty default.
    info.hasUpdate = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    // An override inherited from a class between Component and T counts too, since the pointer
    // then has that class's type and not Component's.
    info.hasLateUpdate = !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
    info.hasFixedUpdate = !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
    info.hasOnGUI = !std::is_same_v<decltype(&T::OnGUI), void (Component::*)()>;
    using CollisionCall = void (Component::*)(const Collision&);
    using TriggerCall = void (Component::*)(Collider*);
    // A type that overrides only OnCollisionEnter and OnTriggerExit gets 1 | 32 = 33; one that
    // overrides none gets 0.
    info.contactCalls = (std::is_same_v<decltype(&T::OnCollisionEnter), CollisionCall> ? 0u : 1u) |
                        (std::is_same_v<decltype(&T::OnCollisionStay), CollisionCall> ? 0u : 2u) |
                        (std::is_same_v<decltype(&T::OnCollisionExit), CollisionCall> ? 0u : 4u) |
                        (std::is_same_v<decltype(&T::OnTriggerEnter), TriggerCall> ? 0u : 8u) |
                        (std::is_same_v<decltype(&T::OnTriggerStay), TriggerCall> ? 0u : 16u) |
                        (std::is_same_v<decltype(&T::OnTriggerExit), TriggerCall> ? 0u : 32u);
    return info;
}

template <class T>
template <class B>
TypeInfo& TypeBuilder<T>::EnsureRegistered() {
    // Looked up before registering, because afterwards the type is always found. Only an entry
    // made here is marked as a placeholder; a type already registered under its scene name keeps
    // it.
    bool fresh = TypeRegistry::FindByType(typeid(B)) == nullptr;
    TypeInfo& info = RegisterComponentType<B>(typeid(B).name());
    if (fresh) info.placeholder = true;
    return info;
}

}  // namespace wf

// Two levels are needed: arguments next to ## are not expanded, so the outer macro first turns
// __LINE__ into its number. Registrations on different lines of one file thus get different
// variable names.
#define WF_CONCAT_(a, b) a##b
#define WF_CONCAT(a, b) WF_CONCAT_(a, b)
// Registers a component type under its C++ name (qualified names register their last part).
#define WF_COMPONENT(T)                                                                 \
    namespace {                                                                         \
    [[maybe_unused]] const bool WF_CONCAT(wf_registered_, __LINE__) = [] {              \
        std::string n = #T;                                                             \
        auto p = n.rfind("::");                                                         \
        if (p != std::string::npos) n = n.substr(p + 2);                                \
        ::wf::RegisterComponentType<T>(n);                                              \
        return true;                                                                    \
    }();                                                                                \
    }
// Same, with an explicit scene name.
#define WF_COMPONENT_NAMED(T, NAME)                                                     \
    namespace {                                                                         \
    [[maybe_unused]] const bool WF_CONCAT(wf_registered_, __LINE__) = [] {              \
        ::wf::RegisterComponentType<T>(NAME);                                           \
        return true;                                                                    \
    }();                                                                                \
    }
