/*
 * Marks its own object during Awake, with no further call needed.
 */
#include "game/core/DontDestroy.h"

void DontDestroy::Awake() { wf::DontDestroyOnLoad(gameObject()); }

WF_COMPONENT(DontDestroy)
