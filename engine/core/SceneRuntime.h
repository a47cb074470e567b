#pragma once
// Engine-internal: the lifecycle bookkeeping shared by GameObject, Component, the scene
// loader and the frame loop. Game code never includes this.
#include <memory>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"

namespace wf {

class SceneRuntime {
public:
    static Scene* active();
    static Scene* persistent();
    static void Reset();

    // Gives an object (and its subtree) to a scene and activates it.
    static void Place(std::unique_ptr<GameObject> root, Scene* scene, std::vector<std::unique_ptr<GameObject>>& subtree);
    static void RegisterComponent(Component* c);
    static void Activate(GameObject* go, bool parentActive);
    static void CallAwakeEnable(Component* c);
    static void CallDisable(Component* c);
    static void QueueStart(Component* c);
    static void RunPendingStarts();

    // The call lists: Relist after anything that decides whether a component is called
    // (started, enabled, its object's activity, destroy, its scene) changed; Appended when it
    // is added to the end of a scene's component list.
    static void Relist(Component* c);
    static void Unlist(Component* c);
    static void Appended(Component* c);
    // Compares every list with what it should hold; empty when they agree (tests).
    static std::string CheckLists();
    // Passes note components freed while they run, so that their snapshot skips them.
    // EnterPass returns the mark to hand to FreedInPass.
    static size_t EnterPass();
    static void LeavePass();
    static bool FreedInPass(const Component* c, size_t since);
    static void NoteFreed(const Component* c);

    static void MarkDestroy(Object* o);
    static void ScheduleDestroy(Object* o, float delay);
    static void ProcessDestroys();
    static void FreeObjectTree(GameObject* go, bool callbacks);

    // Builds an unplaced object tree from JSON. `all` receives every object created.
    static std::unique_ptr<GameObject> BuildObject(const nlohmann::json& j, LoadContext& ctx,
                                                   std::vector<std::unique_ptr<GameObject>>& all,
                                                   const std::string& pathPrefix, int depth);
    static std::unique_ptr<GameObject> BuildPrefab(const Prefab& p, std::vector<std::unique_ptr<GameObject>>& all);
    static std::unique_ptr<GameObject> CloneTree(GameObject* src, std::vector<std::unique_ptr<GameObject>>& all);

    static bool LoadSceneJson(const nlohmann::json& j, const std::string& name, const std::string& file);
    static void UnloadActive();
    static void MoveToPersistent(GameObject* go);
    static void ProcessSceneRequests();
    static void TickAsync();

    // Invokes and routines.
    struct InvokeEntry {
        Ptr<Component> comp;
        std::string method;
        double due;
        float repeat;
        uint64_t order;
    };
    static std::vector<InvokeEntry>& invokes();
    struct RoutineEntry {
        Ptr<Component> comp;
        std::unique_ptr<Routine> routine;
    };
    static std::vector<RoutineEntry>& routines();
    static void RunInvokes();
    static void RunRoutines();
    static void StopRoutinesOf(Component* c);
};

}  // namespace wf
