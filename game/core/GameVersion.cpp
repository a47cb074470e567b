/*
 * Returns a string literal, which the caller must not free.
 */
namespace wrenfield {
const char* GameVersion() { return "0.1.0"; }
}
