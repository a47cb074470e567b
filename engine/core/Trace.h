#pragma once
// Named values that components publish for --trace. The engine samples them every
// --trace-every seconds of game time and writes one JSON line per sample.
#include <string>
#include <nlohmann/json.hpp>

namespace wf::Trace {
void Set(const std::string& key, nlohmann::json value);
void Remove(const std::string& key);
const nlohmann::json& Values();  // sorted by key
void ClearValues();
bool Enabled();

// Engine side.
bool Open(const std::string& path, float every);
bool Close();  // false when any line could not be written
void Sample();  // called once per frame; writes when a sample is due
}  // namespace wf::Trace
