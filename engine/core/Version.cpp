/*
 * Returns the engine version as a string literal, valid for the whole run.
 */
namespace wf {
const char* EngineVersion() { return "0.1.0"; }
}
