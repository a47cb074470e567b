#pragma once
// A headless engine per test with in-memory storage (the core suite's fixture).
#include "../core/fixture.h"

using LocalizationFixture = EngineFixture;
